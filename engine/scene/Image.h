#pragma once
// Decoded pixels: RGBA8, rows top to bottom. Images come from PNG or JPEG data (decoded with
// SDL2_image, no video subsystem needed), from raw pixels, or from a renderer's read-back, and
// are written out as PNG.
//
// Alpha is straight unless the image says it is premultiplied; textures premultiply on load so
// that every textured draw blends with (ONE, ONE_MINUS_SRC_ALPHA).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class Image {
 public:
  // Images larger than this on either side are refused, whatever the file says.
  static constexpr int kMaxSide = 16384;
  // Nor more pixels than this (64 MiB of RGBA): a small file must not make us allocate a gigabyte.
  static constexpr long long kMaxPixels = 4096LL * 4096;

  // The size a PNG or JPEG says it has, read from its header without decoding anything. False
  // for other data, a damaged header, a size past the limits above, or (PNG) image data too
  // short to ever inflate to that size. Every decoder runs only after this said yes.
  static bool readDimensions(const uint8_t* data, size_t size, int& width, int& height);

  // A file found through FileUtils (PNG or JPEG). False, with a log line, when it is missing or
  // cannot be decoded.
  bool initWithImageFile(const std::string& filename);
  // PNG or JPEG bytes. With keepWidth × keepHeight (> 0), only the picture's top-left corner of
  // that size is kept; our own sheets' PNGs are decoded without ever holding the rest.
  bool initWithImageData(const uint8_t* data, size_t size, int keepWidth = 0, int keepHeight = 0);
  // width × height × 4 bytes of RGBA8.
  bool initWithRawData(const uint8_t* rgba, int width, int height, bool premultiplied = false);
  bool initWithRawData(std::vector<uint8_t>&& rgba, int width, int height, bool premultiplied = false);

  int getWidth() const { return m_width; }
  int getHeight() const { return m_height; }
  bool isValid() const { return m_width > 0 && m_height > 0; }
  const std::vector<uint8_t>& getData() const { return m_data; }
  std::vector<uint8_t>& getData() { return m_data; }
  bool hasPremultipliedAlpha() const { return m_premultiplied; }

  // The pixel at (x, y), y counted from the top; transparent black outside the image.
  uint32_t getPixelRGBA(int x, int y) const;

  void premultiplyAlpha();
  void unpremultiplyAlpha();

  // PNG (8-bit RGBA, straight alpha: a premultiplied image is converted on the way out).
  bool encodePNG(std::vector<uint8_t>& out) const;
  // Writes a PNG; a relative path goes into the writable directory, and missing folders on the
  // way are made. The file appears whole or not at all.
  bool saveToFile(const std::string& path) const;

  // Keeps only the top-left width × height pixels (no larger than the image), in place. False,
  // changing nothing, for an empty size.
  bool cropTo(int width, int height);

  // Drops the pixels.
  void clear();

 private:
  // initWithImageData before the corner is cut (our PNGs come back cut already).
  bool decodeImageData(const uint8_t* data, size_t size, int keepWidth, int keepHeight);

  int m_width = 0;
  int m_height = 0;
  bool m_premultiplied = false;
  std::vector<uint8_t> m_data;
};

}  // namespace engine
