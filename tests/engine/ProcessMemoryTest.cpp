// Pages of zeros handed back to the system: the bytes read the same, and only the pages that held
// nothing but zeros stop taking memory.
#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/platform/ProcessMemory.h"

namespace {

// Which of the block's pages are resident.
std::vector<bool> Resident(const uint8_t* block, size_t pages, size_t page) {
  std::vector<unsigned char> in(pages);
  EXPECT_EQ(mincore(const_cast<uint8_t*>(block), pages * page, in.data()), 0);
  std::vector<bool> out(pages);
  for (size_t i = 0; i < pages; ++i) out[i] = (in[i] & 1) != 0;
  return out;
}

TEST(ProcessMemoryTest, OnlyPagesOfZerosWhollyInsideTheBufferAreGivenBack) {
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  constexpr size_t kPages = 8;
  // A buffer over pages 0..7 (from `start` bytes into page 0 to `end` bytes before page 8's
  // start), and the bytes written non-zero in it; every page is touched first.
  struct Case {
    const char* name;
    size_t start, end;
    std::vector<size_t> written;  // offsets into the block
    std::vector<bool> givenBack;  // per page
  };
  const std::vector<Case> cases = {
      {"all zeros, page-aligned", 0, 0, {}, {true, true, true, true, true, true, true, true}},
      {"no zero page", 0, 0, {0, page, 2 * page + 7, 3 * page + 100, 4 * page, 5 * page, 6 * page, 8 * page - 1},
       {false, false, false, false, false, false, false, false}},
      // The first and last pages are partly outside the buffer: kept, though all zero.
      {"unaligned ends", 16, 16, {3 * page + page - 1}, {false, true, true, false, true, true, true, false}},
      // One non-zero byte anywhere in a page keeps it, the first or the last of it included.
      {"lone bytes", 0, 0, {2 * page, 5 * page + page - 1, 5 * page + 63},
       {true, true, false, true, true, false, true, true}},
  };
  for (const Case& c : cases) {
    void* mapped = mmap(nullptr, kPages * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(mapped, MAP_FAILED);
    uint8_t* block = static_cast<uint8_t*>(mapped);
    for (size_t i = 0; i < kPages; ++i) block[i * page] = 0;  // touched: resident, all zero
    for (size_t offset : c.written) block[offset] = static_cast<uint8_t>(1 + offset % 250);
    std::vector<uint8_t> before(block, block + kPages * page);

    size_t expected = 0;
    for (bool given : c.givenBack) expected += given ? page : 0;
    EXPECT_EQ(engine::ReturnZeroPagesToTheSystem(block + c.start, kPages * page - c.start - c.end), expected) << c.name;

    const std::vector<bool> resident = Resident(block, kPages, page);
    for (size_t i = 0; i < kPages; ++i) EXPECT_EQ(resident[i], !c.givenBack[i]) << c.name << ", page " << i;
    // (Read before the pages are looked at, zeros would map them to the system's page of zeros.)
    EXPECT_EQ(std::memcmp(before.data(), block, before.size()), 0) << c.name << ": the bytes read as before";
    // Written again, a page given back holds what is written.
    block[page + 9] = 42;
    EXPECT_EQ(block[page + 9], 42) << c.name;
    munmap(mapped, kPages * page);
  }
}

}  // namespace
