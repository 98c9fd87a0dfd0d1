// Images from outside are sized from their headers before any decoder runs: a header past the
// side or pixel limits, or one that claims more than its data could ever inflate to, is refused
// by our code, not handed to SDL2_image and the libraries under it.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>
#include <zlib.h>

#include <cstdint>
#include <vector>

#include "engine/scene/Image.h"
#include "tests/support/ScopedTempDir.h"

namespace {

using Bytes = std::vector<uint8_t>;

void chunk(Bytes& out, const char* type, const Bytes& body) {
  const uint32_t n = static_cast<uint32_t>(body.size());
  out.insert(out.end(), {uint8_t(n >> 24), uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n)});
  const size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), body.begin(), body.end());
  const uint32_t crc = static_cast<uint32_t>(crc32(0, &out[start], static_cast<uInt>(out.size() - start)));
  out.insert(out.end(), {uint8_t(crc >> 24), uint8_t(crc >> 16), uint8_t(crc >> 8), uint8_t(crc)});
}

Bytes Png(uint32_t w, uint32_t h, uint8_t depth, uint8_t colour, const Bytes& rows, bool palette = false) {
  Bytes file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  chunk(file, "IHDR", {uint8_t(w >> 24), uint8_t(w >> 16), uint8_t(w >> 8), uint8_t(w), uint8_t(h >> 24),
                       uint8_t(h >> 16), uint8_t(h >> 8), uint8_t(h), depth, colour, 0, 0, 0});
  if (palette) chunk(file, "PLTE", {255, 0, 0, 0, 0, 255});
  uLongf packedSize = compressBound(static_cast<uLong>(rows.size()));
  Bytes packed(packedSize);
  compress(packed.data(), &packedSize, rows.data(), static_cast<uLong>(rows.size()));
  packed.resize(packedSize);
  chunk(file, "IDAT", packed);
  chunk(file, "IEND", {});
  return file;
}

Bytes SmallJpeg(const ScopedTempDir& dir) {
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 12, 8, 32, SDL_PIXELFORMAT_RGBA32);
  SDL_FillRect(surface, nullptr, 0xff336699u);
  const std::string path = dir.file("small.jpg");
  IMG_SaveJPG(surface, path.c_str(), 80);
  SDL_FreeSurface(surface);
  FILE* f = std::fopen(path.c_str(), "rb");
  Bytes bytes;
  if (f == nullptr) return bytes;
  for (int c; (c = std::fgetc(f)) != EOF;) bytes.push_back(static_cast<uint8_t>(c));
  std::fclose(f);
  return bytes;
}

TEST(ImageSizeCheckTest, HeadersThatClaimTooMuchAreRefusedBeforeAnyDecoder) {
  ScopedTempDir dir;
  const Bytes jpeg = SmallJpeg(dir);
  ASSERT_GT(jpeg.size(), 100u);
  Bytes hugeJpeg = jpeg;
  for (size_t i = 0; i + 9 < hugeJpeg.size(); ++i) {
    if (hugeJpeg[i] == 0xFF && hugeJpeg[i + 1] == 0xC0) {
      for (size_t k = 5; k < 9; ++k) hugeJpeg[i + k] = 0xFF;  // 65535 x 65535
      break;
    }
  }
  struct Case {
    const char* name;
    Bytes file;
    bool accepted;
    int width, height;
  };
  const std::vector<Case> cases = {
      {"paletted 2x2, decoded by the general decoder", Png(2, 2, 8, 3, {0, 0, 1, 0, 1, 0}, true), true, 2, 2},
      {"a small JPEG", jpeg, true, 12, 8},
      // About 69 bytes whose header asks for a gigabyte of pixels.
      {"RGBA 16384 x 16384 over nothing", Png(16384, 16384, 8, 6, {}), false, 0, 0},
      // Sides past the limit: libpng was handed one of these (1-bit, 60000 a side) and crashed.
      {"1-bit 60000 x 60000", Png(60000, 60000, 1, 0, Bytes(1000, 0)), false, 0, 0},
      // Within the limits, but a few bytes could never inflate to 4000 x 4000 paletted rows.
      {"paletted 4000 x 4000 over a few bytes", Png(4000, 4000, 8, 3, Bytes(100, 0), true), false, 0, 0},
      {"a PNG colour type that does not exist", Png(2, 2, 8, 5, Bytes(12, 0)), false, 0, 0},
      {"JPEG claiming 65535 x 65535", hugeJpeg, false, 0, 0},
      {"a GIF", Bytes{'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0, ';'}, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int w = 0, h = 0;
    EXPECT_EQ(engine::Image::readDimensions(c.file.data(), c.file.size(), w, h), c.accepted);
    engine::Image image;
    EXPECT_EQ(image.initWithImageData(c.file.data(), c.file.size()), c.accepted);
    if (c.accepted) {
      EXPECT_EQ(image.getWidth(), c.width);
      EXPECT_EQ(image.getHeight(), c.height);
    }
  }
}

}  // namespace
