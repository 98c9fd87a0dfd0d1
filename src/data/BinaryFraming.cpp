#include "data/BinaryFraming.h"

#include <algorithm>
#include <cstring>

namespace {
// Reads until uSize bytes arrived or the stream stops delivering.
unsigned int ReadFully(IInputStream& rcStream, unsigned char* pBuffer, unsigned int uSize) {
  unsigned int got = 0;
  while (got < uSize) {
    unsigned int n = rcStream.Read(pBuffer + got, uSize - got);
    if (n == 0) break;
    got += n;
  }
  return got;
}

// The length comes from the file; it is only believed as far as bytes actually arrive, so a
// damaged length cannot make us allocate gigabytes up front.
const unsigned int kReadStep = 64 * 1024;
}  // namespace

bool WriteIntToBinary(IOutputStream& rcStream, int iValue) {
  unsigned int u = static_cast<unsigned int>(iValue);
  unsigned char bytes[4] = {static_cast<unsigned char>(u), static_cast<unsigned char>(u >> 8),
                            static_cast<unsigned char>(u >> 16), static_cast<unsigned char>(u >> 24)};
  return rcStream.Write(bytes, 4) == 4;
}

bool ReadIntFromBinary(IInputStream& rcStream, int& riValue) {
  if (rcStream.IsEndOfStream()) return false;
  unsigned char bytes[4];
  if (ReadFully(rcStream, bytes, 4) != 4) return false;
  riValue = static_cast<int>(static_cast<unsigned int>(bytes[0]) |
                             static_cast<unsigned int>(bytes[1]) << 8 |
                             static_cast<unsigned int>(bytes[2]) << 16 |
                             static_cast<unsigned int>(bytes[3]) << 24);
  return true;
}

bool WriteStringToBinary(IOutputStream& rcStream, const std::string& rsText) {
  if (rsText.size() > 0xFFFFFFFFu) return false;
  if (!WriteIntToBinary(rcStream, static_cast<int>(static_cast<unsigned int>(rsText.size())))) {
    return false;
  }
  // The text goes down in one piece: byte by byte, each byte cost the compressor below a full
  // deflate call and the checksum its own update, which made a save several times slower.
  const unsigned char* p = reinterpret_cast<const unsigned char*>(rsText.data());
  const unsigned int uSize = static_cast<unsigned int>(rsText.size());
  return uSize == 0 || rcStream.Write(p, uSize) == uSize;
}

bool ReadStringFromBinary(IInputStream& rcStream, std::string& rsText) {
  int iLength = 0;
  if (!ReadIntFromBinary(rcStream, iLength)) return false;
  if (rcStream.IsEndOfStream()) return false;
  const unsigned int uLength = static_cast<unsigned int>(iLength);

  std::string bytes;
  unsigned int got = 0;
  while (got < uLength) {
    unsigned int step = std::min(kReadStep, uLength - got);
    bytes.resize(static_cast<size_t>(got) + step);
    unsigned int n = ReadFully(rcStream, reinterpret_cast<unsigned char*>(&bytes[got]), step);
    got += n;
    if (n < step) return false;
  }
  rsText.assign(bytes.data(), strnlen(bytes.data(), bytes.size()));
  return true;
}
