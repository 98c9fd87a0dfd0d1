// Framed integers and texts (ReadIntFromBinary / ReadStringFromBinary) from a plain memory stream
// and from an inflating stream over the same bytes: a length that lies must never read past the
// data or allocate what the data cannot back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzSupport.h"
#include "data/BinaryFraming.h"
#include "data/CMemoryStreams.h"
#include "data/IInputZipStream.h"

namespace {

void ReadAll(IInputStream& stream, size_t size) {
  // Each successful read consumes at least four bytes, so this ends.
  for (size_t i = 0; i <= size / 4 + 1; ++i) {
    std::string text = "unchanged";
    if (!ReadStringFromBinary(stream, text)) {
      if (text != "unchanged") std::abort();
      int value = 0;
      if (!ReadIntFromBinary(stream, value)) return;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  hffuzz::QuietLogs();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  {
    CInputMemoryStream plain(data, static_cast<unsigned int>(size));
    ReadAll(plain, size);
  }
  {
    CInputMemoryStream compressed(data, static_cast<unsigned int>(size));
    IInputZipStream inflating(&compressed);
    if (inflating.Initialize(64)) ReadAll(inflating, size * 8);
  }
  return 0;
}
