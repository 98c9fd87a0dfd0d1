#pragma once
// The quick way through the PNG files our content is made of: 8-bit RGBA or RGB, not interlaced.
// The image data is inflated in one call straight into the pixel buffer and the row filters are
// undone in place, so a sheet costs one buffer of its own size and no copies; a corner of it is
// inflated row by row into a buffer of the corner's size. Anything else (other
// depths and colour types, interlacing, damaged files) is left to the general decoder.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

class PngDecoder {
 public:
  // True when `data` is a PNG of the kind above and it decoded: `rgba` holds width × height × 4
  // bytes, straight alpha, rows top to bottom. False leaves the outputs unspecified.
  // With keepWidth × keepHeight (> 0) smaller than an RGBA picture, only its top-left corner of
  // that size is decoded and returned (width and height say so): the rest is never held in memory,
  // and the rows below it are not inflated. An RGB picture comes back whole.
  static bool decodeRGBA8(const uint8_t* data, size_t size, int maxSide, std::vector<uint8_t>& rgba, int& width,
                          int& height, int keepWidth = 0, int keepHeight = 0);
};

}  // namespace engine
