/*
 * Builds a complete PNG in memory: it paints the raw rows, compresses them with zlib and wraps
 * them in the signature and the three chunks a minimal PNG needs, in their required order.
 */
#include "tools/devserver/PlaceholderPng.h"

#include <zlib.h>

#include <algorithm>
#include <vector>

namespace devserver {

namespace {

// Highest byte first, as PNG requires: 256 becomes 00 00 01 00.
void Put32(std::string& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((value >> shift) & 0xff));
}

// The length counts the data alone, while the checksum covers the type and the data.
void PutChunk(std::string& out, const char* type, const std::string& data) {
  Put32(out, static_cast<uint32_t>(data.size()));
  const std::string typed = std::string(type, 4) + data;
  out += typed;
  Put32(out, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(typed.data()), typed.size())));
}

}  // namespace

std::string PlaceholderPng(int width, int height, uint32_t rgb) {
  width = std::clamp(width, 1, 1024);
  height = std::clamp(height, 1, 1024);
  const unsigned char base[3] = {static_cast<unsigned char>(rgb >> 16), static_cast<unsigned char>(rgb >> 8),
                                 static_cast<unsigned char>(rgb)};
  std::vector<unsigned char> raw;
  raw.reserve(static_cast<size_t>(height) * (1 + 3 * width));
  for (int y = 0; y < height; ++y) {
    raw.push_back(0);  // no filter
    for (int x = 0; x < width; ++x) {
      // x + y is constant along a diagonal, so sums 0 to 15 keep the colour and 16 to 31 get the
      // second tone, where 255 becomes 191 and 0 becomes 64.
      const bool stripe = ((x + y) / 16) % 2 == 0;
      for (unsigned char c : base) raw.push_back(stripe ? c : static_cast<unsigned char>(c / 2 + 64));
    }
  }
  // Room for the worst case; compress2 then stores the real size, to which the string is cut.
  uLongf packedSize = compressBound(raw.size());
  std::string packed(packedSize, '\0');
  compress2(reinterpret_cast<Bytef*>(&packed[0]), &packedSize, raw.data(), raw.size(), Z_BEST_SPEED);
  packed.resize(packedSize);

  std::string header;
  Put32(header, static_cast<uint32_t>(width));
  Put32(header, static_cast<uint32_t>(height));
  header += std::string("\x08\x02\x00\x00\x00", 5);  // 8 bits, RGB, deflate, no filter, no interlace

  std::string png("\x89PNG\r\n\x1a\n", 8);
  PutChunk(png, "IHDR", header);
  PutChunk(png, "IDAT", packed);
  PutChunk(png, "IEND", std::string());
  return png;
}

}  // namespace devserver
