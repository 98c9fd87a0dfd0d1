#include "engine/platform/ProcessMemory.h"

#include <cstdlib>  // defines __GLIBC__ where there is one

#if defined(__GLIBC__)
#include <malloc.h>
#endif
#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

#include <cstdint>
#include <cstring>

namespace engine {

void ReturnLargeBuffersToTheSystem() {
#if defined(__GLIBC__)
  // Setting the limits fixes them (the allocator stops moving them on its own).
  constexpr int kLargeBuffer = 128 * 1024;
  mallopt(M_MMAP_THRESHOLD, kLargeBuffer);
  mallopt(M_TRIM_THRESHOLD, 2 * kLargeBuffer);
  // One heap for every thread: the threads that decode sheets come and go, and each would
  // otherwise leave a heap of its own behind, its pages held for the next such thread.
  mallopt(M_ARENA_MAX, 1);
#endif
}

void ReturnFreedMemoryToTheSystem() {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

size_t ReturnZeroPagesToTheSystem(void* data, size_t size) {
#if defined(__linux__)
  static const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  const uintptr_t begin = reinterpret_cast<uintptr_t>(data);
  const uintptr_t first = (begin + page - 1) / page * page;
  const uintptr_t end = (begin + size) / page * page;
  auto zero = [](const unsigned char* p, size_t n) {
    uint64_t any = 0;
    for (size_t i = 0; i < n; i += sizeof any) {
      uint64_t word;
      std::memcpy(&word, p + i, sizeof word);
      any |= word;
      // Most pages of a sheet hold pixels: one look at each cache line tells.
      if ((i & 63) == 56 && any != 0) return false;
    }
    return any == 0;
  };
  size_t given = 0;
  uintptr_t run = 0;  // the start of the zero pages before this one, or 0
  for (uintptr_t p = first; p <= end; p += page) {
    const bool empty = p < end && zero(reinterpret_cast<const unsigned char*>(p), page);
    if (empty && run == 0) run = p;
    if (!empty && run != 0) {
      if (madvise(reinterpret_cast<void*>(run), p - run, MADV_DONTNEED) == 0) given += p - run;
      run = 0;
    }
  }
  return given;
#else
  (void)data;
  (void)size;
  return 0;
#endif
}

}  // namespace engine
