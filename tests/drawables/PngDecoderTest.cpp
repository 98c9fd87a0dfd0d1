// PNG files as other programs write them (libpng itself, with each row filter, RGB and RGBA, the
// image data split over many chunks, interlaced, 16-bit) decode to their pixels; damage is refused.
#include <png.h>

#include <gtest/gtest.h>

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/scene/Image.h"
#include "engine/scene/PngDecoder.h"

namespace {

struct PngCase {
  const char* name;
  int filter;  // PNG_FILTER_* for png_set_filter
  bool alpha;
  int depth;
  bool interlaced;
};

void appendBytes(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

// Pixels with gradients and noise, so that every filter has something to predict.
std::vector<uint8_t> samplePixels(int w, int h, int channels) {
  std::vector<uint8_t> pixels(static_cast<size_t>(w) * h * channels);
  uint32_t noise = 12345;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      noise = noise * 1103515245u + 12345u;
      uint8_t* p = &pixels[(static_cast<size_t>(y) * w + x) * channels];
      p[0] = static_cast<uint8_t>(x * 7 + y);
      p[1] = static_cast<uint8_t>(y * 5 + (noise >> 28));
      p[2] = static_cast<uint8_t>(noise >> 16);
      if (channels == 4) p[3] = static_cast<uint8_t>((x + y) % 3 == 0 ? 255 : (noise >> 8));
    }
  }
  return pixels;
}

// `pixels` are 8-bit; a 16-bit file repeats each byte (v * 257), which reads back as v.
bool writeWithLibpng(const PngCase& c, int w, int h, const std::vector<uint8_t>& pixels, std::vector<uint8_t>& out) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) return false;
  const int channels = c.alpha ? 4 : 3;
  const size_t bytesPerSample = c.depth / 8;
  std::vector<uint8_t> rows(static_cast<size_t>(w) * h * channels * bytesPerSample);
  for (size_t i = 0; i < pixels.size(); ++i) {
    if (bytesPerSample == 1) {
      rows[i] = pixels[i];
    } else {
      rows[2 * i] = rows[2 * i + 1] = pixels[i];
    }
  }
  std::vector<png_bytep> rowPointers(h);
  for (int y = 0; y < h; ++y) rowPointers[y] = &rows[static_cast<size_t>(y) * w * channels * bytesPerSample];
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &out, appendBytes, nullptr);
  png_set_IHDR(png, info, w, h, c.depth, c.alpha ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB,
               c.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_set_filter(png, 0, c.filter);
  png_set_compression_buffer_size(png, 97);  // many small IDAT chunks
  png_write_info(png, info);
  png_write_image(png, rowPointers.data());
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

std::vector<uint8_t> asRGBA(const std::vector<uint8_t>& pixels, bool alpha) {
  if (alpha) return pixels;
  std::vector<uint8_t> rgba;
  for (size_t i = 0; i < pixels.size(); i += 3) rgba.insert(rgba.end(), {pixels[i], pixels[i + 1], pixels[i + 2], 255});
  return rgba;
}

}  // namespace

TEST(PngDecoderTest, FilesFromLibpngDecodeToTheirPixelsWhicheverPathTakesThem) {
  const PngCase cases[] = {
      {"none rgba", PNG_FILTER_NONE, true, 8, false},   {"sub rgba", PNG_FILTER_SUB, true, 8, false},
      {"up rgba", PNG_FILTER_UP, true, 8, false},       {"average rgba", PNG_FILTER_AVG, true, 8, false},
      {"paeth rgba", PNG_FILTER_PAETH, true, 8, false}, {"all filters rgba", PNG_ALL_FILTERS, true, 8, false},
      {"sub rgb", PNG_FILTER_SUB, false, 8, false},     {"paeth rgb", PNG_FILTER_PAETH, false, 8, false},
      {"all filters rgb", PNG_ALL_FILTERS, false, 8, false},
      // Not the quick path's kind: the general decoder answers, with the same pixels.
      {"interlaced", PNG_ALL_FILTERS, true, 8, true},   {"16-bit", PNG_ALL_FILTERS, true, 16, false},
  };
  const int w = 29;  // odd: rows of every length modulo the pixel size
  const int h = 17;
  for (const PngCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<uint8_t> pixels = samplePixels(w, h, c.alpha ? 4 : 3);
    std::vector<uint8_t> png;
    ASSERT_TRUE(writeWithLibpng(c, w, h, pixels, png));
    std::vector<uint8_t> quick;
    int qw = 0, qh = 0;
    const bool quickPath = engine::PngDecoder::decodeRGBA8(png.data(), png.size(), engine::Image::kMaxSide, quick, qw, qh);
    EXPECT_EQ(quickPath, !c.interlaced && c.depth == 8);
    if (quickPath) {
      EXPECT_EQ(qw, w);
      EXPECT_EQ(qh, h);
      EXPECT_EQ(quick, asRGBA(pixels, c.alpha));
    }
    engine::Image image;
    ASSERT_TRUE(image.initWithImageData(png.data(), png.size()));
    EXPECT_EQ(image.getWidth(), w);
    EXPECT_EQ(image.getHeight(), h);
    EXPECT_EQ(image.getData(), asRGBA(pixels, c.alpha));
  }
}

TEST(PngDecoderTest, DamagedOrCutFilesAreRefused) {
  const PngCase c = {"paeth rgba", PNG_FILTER_PAETH, true, 8, false};
  const std::vector<uint8_t> pixels = samplePixels(16, 16, 4);
  std::vector<uint8_t> png;
  ASSERT_TRUE(writeWithLibpng(c, 16, 16, pixels, png));
  std::vector<uint8_t> out;
  int w = 0, h = 0;

  std::vector<uint8_t> flipped = png;
  flipped[flipped.size() / 2] ^= 0x40;  // inside the image data: its chunk's checksum no longer holds
  EXPECT_FALSE(engine::PngDecoder::decodeRGBA8(flipped.data(), flipped.size(), engine::Image::kMaxSide, out, w, h));

  std::vector<uint8_t> cut(png.begin(), png.begin() + png.size() - 20);
  EXPECT_FALSE(engine::PngDecoder::decodeRGBA8(cut.data(), cut.size(), engine::Image::kMaxSide, out, w, h));
  engine::Image image;
  EXPECT_FALSE(image.initWithImageData(cut.data(), cut.size()));

  // A side beyond the limit is not decoded at all.
  EXPECT_FALSE(engine::PngDecoder::decodeRGBA8(png.data(), png.size(), 15, out, w, h));
}

TEST(PngDecoderTest, ATinyFileClaimingAHugePictureIsRefusedBeforeItsPixelsAreAllocated) {
  // Well formed, every checksum right: a 16000 x 16000 header over a few bytes of image data
  // (which could never inflate to the gigabyte the header asks for).
  auto chunk = [](std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& body) {
    const uint32_t n = static_cast<uint32_t>(body.size());
    out.insert(out.end(), {uint8_t(n >> 24), uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n)});
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), body.begin(), body.end());
    const uint32_t crc = static_cast<uint32_t>(crc32(0, &out[start], static_cast<uInt>(out.size() - start)));
    out.insert(out.end(), {uint8_t(crc >> 24), uint8_t(crc >> 16), uint8_t(crc >> 8), uint8_t(crc)});
  };
  std::vector<uint8_t> row(1 + 16 * 4, 0);
  uLongf packedSize = compressBound(static_cast<uLong>(row.size()));
  std::vector<uint8_t> packed(packedSize);
  ASSERT_EQ(compress(packed.data(), &packedSize, row.data(), static_cast<uLong>(row.size())), Z_OK);
  packed.resize(packedSize);
  std::vector<uint8_t> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  const uint32_t side = 16000;
  chunk(file, "IHDR", {uint8_t(side >> 24), uint8_t(side >> 16), uint8_t(side >> 8), uint8_t(side), uint8_t(side >> 24),
                       uint8_t(side >> 16), uint8_t(side >> 8), uint8_t(side), 8, 6, 0, 0, 0});
  chunk(file, "IDAT", packed);
  chunk(file, "IEND", {});
  std::vector<uint8_t> out;
  int w = 0, h = 0;
  EXPECT_FALSE(engine::PngDecoder::decodeRGBA8(file.data(), file.size(), engine::Image::kMaxSide, out, w, h));
  EXPECT_LT(out.capacity(), size_t(1) << 20) << "refused without allocating the claimed picture";
}

// A sheet's texture keeps only the corner its frames use: decoded as a corner, each filter and
// either colour type gives exactly the whole picture's pixels cut to that corner.
TEST(PngDecoderTest, ACornerDecodesToTheWholePicturesPixelsCutToIt) {
  const PngCase files[] = {{"all filters rgba", PNG_ALL_FILTERS, true, 8, false},
                           {"paeth rgba", PNG_FILTER_PAETH, true, 8, false},
                           {"average rgba", PNG_FILTER_AVG, true, 8, false},
                           {"up rgba", PNG_FILTER_UP, true, 8, false},
                           {"all filters rgb", PNG_ALL_FILTERS, false, 8, false}};
  const int w = 29, h = 17;
  struct Corner {
    int width, height;
  };
  const Corner corners[] = {{1, 1}, {5, 4}, {w - 1, h}, {w, h - 3}, {w + 10, h + 10}};
  for (const PngCase& c : files) {
    const std::vector<uint8_t> pixels = asRGBA(samplePixels(w, h, c.alpha ? 4 : 3), c.alpha);
    std::vector<uint8_t> png;
    ASSERT_TRUE(writeWithLibpng(c, w, h, samplePixels(w, h, c.alpha ? 4 : 3), png));
    for (const Corner& k : corners) {
      SCOPED_TRACE(std::string(c.name) + " " + std::to_string(k.width) + "x" + std::to_string(k.height));
      const int kw = std::min(k.width, w), kh = std::min(k.height, h);
      std::vector<uint8_t> expected;
      for (int y = 0; y < kh; ++y) {
        expected.insert(expected.end(), pixels.begin() + static_cast<size_t>(y) * w * 4,
                        pixels.begin() + (static_cast<size_t>(y) * w + kw) * 4);
      }
      engine::Image image;
      ASSERT_TRUE(image.initWithImageData(png.data(), png.size(), k.width, k.height));
      EXPECT_EQ(image.getWidth(), kw);
      EXPECT_EQ(image.getHeight(), kh);
      EXPECT_EQ(image.getData(), expected);
    }
  }
  // A damaged file is refused as a corner too.
  const PngCase c = {"paeth rgba", PNG_FILTER_PAETH, true, 8, false};
  std::vector<uint8_t> png;
  ASSERT_TRUE(writeWithLibpng(c, w, h, samplePixels(w, h, 4), png));
  png[png.size() / 2] ^= 0x40;
  std::vector<uint8_t> out;
  int ow = 0, oh = 0;
  EXPECT_FALSE(engine::PngDecoder::decodeRGBA8(png.data(), png.size(), engine::Image::kMaxSide, out, ow, oh, 5, 4));
}
