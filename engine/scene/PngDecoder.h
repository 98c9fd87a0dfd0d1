#pragma once
// The quick way through the PNG files our content is made of: 8-bit RGBA or RGB, not interlaced.
// The image data is inflated in one call straight into the pixel buffer and the row filters are
// undone in place, so a sheet costs one buffer of its own size and no copies. Anything else (other
// depths and colour types, interlacing, damaged files) is left to the general decoder.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

class PngDecoder {
 public:
  // True when `data` is a PNG of the kind above and it decoded: `rgba` holds width × height × 4
  // bytes, straight alpha, rows top to bottom. False leaves the outputs unspecified.
  static bool decodeRGBA8(const uint8_t* data, size_t size, int maxSide, std::vector<uint8_t>& rgba, int& width,
                          int& height);
};

}  // namespace engine
