#pragma once
// Our texture archive (the ".pvr.ccz" files of the content): one image, deflated, optionally
// sealed with a key.
//
// Layout (integers big-endian):
//   0  "HFTA"            magic
//   4  u8  version       1
//   5  u8  flags         bit 0: keyed
//   6  u8  payload       0: raw RGBA8 rows top to bottom, straight alpha; 1: PNG file
//   7  u8  reserved      0
//   8  u32 width, 12 u32 height
//  16  u32 inflated length (width × height × 4 for raw)
//  20  u32 deflated length n
//  24  n bytes of zlib data
//  then, when keyed, 32 bytes of HMAC-SHA-256 over everything before them, with the key.
//
// A keyed archive opens only with its key: a wrong key, a missing key or any changed byte fails
// the check before anything is inflated. An unkeyed archive opens with or without a key.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/scene/Image.h"

namespace engine {

class TextureArchive {
 public:
  enum class Payload : uint8_t { RawRGBA8 = 0, PNG = 1 };

  static constexpr size_t kHeaderSize = 24;
  static constexpr size_t kTagSize = 32;

  // True when the bytes start like an archive (the magic); says nothing of their validity.
  static bool isArchive(const uint8_t* data, size_t size);

  // An empty key writes an unkeyed archive.
  static bool encode(const Image& image, const std::vector<uint8_t>& key, Payload payload, std::vector<uint8_t>& out);
  // Writes through FileUtils (relative paths go into the writable directory).
  static bool writeToFile(const Image& image, const std::vector<uint8_t>& key, Payload payload, const std::string& path);

  // False, with a log line that never shows the key, when the data is not a sound archive or
  // the key does not open it.
  // With keepWidth × keepHeight (> 0), `out` is only the picture's top-left corner of that size,
  // decoded without holding the rest.
  static bool decode(const uint8_t* data, size_t size, const std::vector<uint8_t>& key, Image& out, int keepWidth = 0,
                     int keepHeight = 0);
  // Every check decode makes short of inflating (header, lengths, the key's tag), and the picture's
  // size: enough to hand out a texture whose pixels are decoded only when something draws it.
  static bool inspect(const uint8_t* data, size_t size, const std::vector<uint8_t>& key, int& width, int& height);
};

}  // namespace engine
