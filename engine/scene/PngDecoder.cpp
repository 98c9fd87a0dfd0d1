#include "engine/scene/PngDecoder.h"

#include <libdeflate.h>
#include <zlib.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace engine {
namespace {

constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr uint8_t kColourRGB = 2;
constexpr uint8_t kColourRGBA = 6;

uint32_t getU32(const uint8_t* p) {
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

// The predictor of filter 4, without branches: p = a + b - c, and the three distances from p
// are |b - c|, |a - c| and |a + b - 2c|.
inline uint8_t paeth(int a, int b, int c) {
  const int pa = std::abs(b - c);
  const int pb = std::abs(a - c);
  const int pc = std::abs(a + b - 2 * c);
  const int bc = pb <= pc ? b : c;
  return static_cast<uint8_t>(pa <= pb && pa <= pc ? a : bc);
}

#if defined(__SSE2__)
// Four channels a pixel: each pixel's bytes are predicted together, in 16-bit lanes. The pixels
// of a row still go one after the other, each needing the one before it.
inline __m128i loadPixel(const uint8_t* p) {
  int32_t v;
  std::memcpy(&v, p, 4);
  return _mm_unpacklo_epi8(_mm_cvtsi32_si128(v), _mm_setzero_si128());
}

// Adds the predictions (16-bit lanes, each 0..255) to the filtered bytes and stores the pixel;
// returns it, widened, as the next pixel's left neighbour.
inline __m128i storePixel(uint8_t* out, const uint8_t* in, __m128i prediction) {
  int32_t v;
  std::memcpy(&v, in, 4);
  const __m128i sum = _mm_add_epi8(_mm_cvtsi32_si128(v), _mm_packus_epi16(prediction, prediction));
  v = _mm_cvtsi128_si32(sum);
  std::memcpy(out, &v, 4);
  return _mm_unpacklo_epi8(sum, _mm_setzero_si128());
}

inline __m128i abs16(__m128i x) { return _mm_max_epi16(x, _mm_sub_epi16(_mm_setzero_si128(), x)); }

void subRow4(uint8_t* out, const uint8_t* in, size_t rowBytes) {
  __m128i left = _mm_setzero_si128();
  for (size_t i = 0; i < rowBytes; i += 4) left = storePixel(out + i, in + i, left);
}

void averageRow4(uint8_t* out, const uint8_t* in, const uint8_t* up, size_t rowBytes) {
  __m128i left = _mm_setzero_si128();
  for (size_t i = 0; i < rowBytes; i += 4) {
    left = storePixel(out + i, in + i, _mm_srli_epi16(_mm_add_epi16(left, loadPixel(up + i)), 1));
  }
}

void paethRow4(uint8_t* out, const uint8_t* in, const uint8_t* up, size_t rowBytes) {
  __m128i a = _mm_setzero_si128();  // left
  __m128i c = _mm_setzero_si128();  // above left
  for (size_t i = 0; i < rowBytes; i += 4) {
    const __m128i b = loadPixel(up + i);
    const __m128i pa = abs16(_mm_sub_epi16(b, c));
    const __m128i pb = abs16(_mm_sub_epi16(a, c));
    const __m128i pc = abs16(_mm_add_epi16(_mm_sub_epi16(b, c), _mm_sub_epi16(a, c)));
    // a when pa is smallest (ties to a), else b when pb <= pc, else c.
    const __m128i notA = _mm_or_si128(_mm_cmpgt_epi16(pa, pb), _mm_cmpgt_epi16(pa, pc));
    const __m128i notB = _mm_cmpgt_epi16(pb, pc);
    const __m128i bc = _mm_or_si128(_mm_andnot_si128(notB, b), _mm_and_si128(notB, c));
    const __m128i prediction = _mm_or_si128(_mm_andnot_si128(notA, a), _mm_and_si128(notA, bc));
    a = storePixel(out + i, in + i, prediction);
    c = b;
  }
}
#endif

// Undoes the filters of `height` rows of `rowBytes` each, every row preceded by its filter byte,
// moving each row `y + 1` bytes towards the start as it goes: row y is written where its own
// already-read bytes were, so the previous row (the filters' "up") is intact when it is needed.
// Undoes one row's filter: `in` is the filtered row (without its filter byte), `up` the row above
// as already unfiltered (zeros for the first row). `out` may lie before `in` in the same buffer.
// The first pixel of a row has no left neighbour, so it is done apart and the loops over the rest
// carry no tests.
bool unfilterRow(uint8_t* out, const uint8_t* in, uint8_t filter, const uint8_t* up, size_t rowBytes, size_t bpp) {
  const size_t first = bpp < rowBytes ? bpp : rowBytes;
  switch (filter) {
    case 0:
      std::memmove(out, in, rowBytes);
      break;
    case 1:
#if defined(__SSE2__)
      if (bpp == 4) {
        subRow4(out, in, rowBytes);
        break;
      }
#endif
      for (size_t i = 0; i < first; ++i) out[i] = in[i];
      for (size_t i = first; i < rowBytes; ++i) out[i] = static_cast<uint8_t>(in[i] + out[i - bpp]);
      break;
    case 2:
      for (size_t i = 0; i < rowBytes; ++i) out[i] = static_cast<uint8_t>(in[i] + up[i]);
      break;
    case 3:
#if defined(__SSE2__)
      if (bpp == 4) {
        averageRow4(out, in, up, rowBytes);
        break;
      }
#endif
      for (size_t i = 0; i < first; ++i) out[i] = static_cast<uint8_t>(in[i] + (up[i] >> 1));
      for (size_t i = first; i < rowBytes; ++i) {
        out[i] = static_cast<uint8_t>(in[i] + ((out[i - bpp] + up[i]) >> 1));
      }
      break;
    case 4:
#if defined(__SSE2__)
      if (bpp == 4) {
        paethRow4(out, in, up, rowBytes);
        break;
      }
#endif
      for (size_t i = 0; i < first; ++i) out[i] = static_cast<uint8_t>(in[i] + up[i]);
      for (size_t i = first; i < rowBytes; ++i) {
        out[i] = static_cast<uint8_t>(in[i] + paeth(out[i - bpp], up[i], up[i - bpp]));
      }
      break;
    default:
      return false;
  }
  return true;
}

// Rows of rowBytes + 1 bytes (filter byte first) become rows of rowBytes, in the same buffer.
bool unfilterInPlace(uint8_t* buffer, size_t rowBytes, int height, size_t bpp) {
  const std::vector<uint8_t> zeros(rowBytes, 0);
  for (int y = 0; y < height; ++y) {
    const uint8_t* in = buffer + static_cast<size_t>(y) * (rowBytes + 1);
    uint8_t* out = buffer + static_cast<size_t>(y) * rowBytes;
    // Up on the first row is a row of zeros: the same as no filter.
    const uint8_t filter = y == 0 && in[0] == 2 ? 0 : in[0];
    if (!unfilterRow(out, in + 1, filter, y > 0 ? out - rowBytes : zeros.data(), rowBytes, bpp)) return false;
  }
  return true;
}

// The top-left keepWidth x keepHeight pixels of an RGBA image, inflated a band of rows at a time
// so that neither the rows below nor the columns right of the corner are ever held; the rows
// below are not even inflated.
bool decodeCorner(const uint8_t* idat, size_t idatSize, size_t rowBytes, uint32_t keepWidth, uint32_t keepHeight,
                  std::vector<uint8_t>& rgba) {
  z_stream stream{};
  if (idatSize > UINT32_MAX || inflateInit(&stream) != Z_OK) return false;
  stream.next_in = const_cast<Bytef*>(idat);
  stream.avail_in = static_cast<uInt>(idatSize);
  const size_t keptRowBytes = static_cast<size_t>(keepWidth) * 4;
  // About 256 KB of filtered rows per call: few calls into zlib, little memory.
  const uint32_t bandRows = static_cast<uint32_t>(std::max<size_t>(1, (256 << 10) / (rowBytes + 1)));
  std::vector<uint8_t> band((rowBytes + 1) * std::min(bandRows, keepHeight));
  const std::vector<uint8_t> zeros(keptRowBytes, 0);
  rgba.assign(keptRowBytes * keepHeight, 0);
  bool ok = true;
  for (uint32_t y = 0; ok && y < keepHeight;) {
    const uint32_t rows = std::min(bandRows, keepHeight - y);
    stream.next_out = band.data();
    stream.avail_out = static_cast<uInt>((rowBytes + 1) * rows);
    while (ok && stream.avail_out > 0) {
      const int result = inflate(&stream, Z_NO_FLUSH);
      // The stream may end only where the picture does.
      if ((result != Z_OK && result != Z_STREAM_END) || (result == Z_STREAM_END && stream.avail_out > 0)) ok = false;
    }
    for (uint32_t r = 0; ok && r < rows; ++r, ++y) {
      const uint8_t* in = band.data() + (rowBytes + 1) * r;
      uint8_t* out = rgba.data() + keptRowBytes * y;
      ok = unfilterRow(out, in + 1, in[0], y > 0 ? out - keptRowBytes : zeros.data(), keptRowBytes, 4);
    }
  }
  inflateEnd(&stream);
  return ok;
}

struct Decompressor {
  libdeflate_decompressor* d = libdeflate_alloc_decompressor();
  ~Decompressor() {
    if (d) libdeflate_free_decompressor(d);
  }
};

}  // namespace

bool PngDecoder::decodeRGBA8(const uint8_t* data, size_t size, int maxSide, std::vector<uint8_t>& rgba, int& width,
                             int& height, int keepWidth, int keepHeight) {
  if (data == nullptr || size < 8 + 25 || std::memcmp(data, kSignature, 8) != 0) return false;
  // IHDR comes first: 13 bytes of header.
  size_t at = 8;
  if (getU32(data + at) != 13 || std::memcmp(data + at + 4, "IHDR", 4) != 0) return false;
  const uint8_t* header = data + at + 8;
  const uint32_t w = getU32(header);
  const uint32_t h = getU32(header + 4);
  const uint8_t depth = header[8];
  const uint8_t colour = header[9];
  if (w == 0 || h == 0 || w > static_cast<uint32_t>(maxSide) || h > static_cast<uint32_t>(maxSide)) return false;
  if (depth != 8 || (colour != kColourRGBA && colour != kColourRGB) || header[10] != 0 || header[11] != 0 ||
      header[12] != 0) {
    return false;
  }

  // The image data may be split over several chunks; one chunk (what our tools write) is inflated
  // where it lies, more are joined first. Every chunk's checksum is checked, as any reader does.
  const uint8_t* idat = nullptr;
  size_t idatSize = 0;
  std::vector<uint8_t> joined;
  bool ended = false;
  while (!ended) {
    if (size - at < 12) return false;
    const uint32_t length = getU32(data + at);
    if (length > size - at - 12) return false;
    const uint8_t* type = data + at + 4;
    const uint32_t crc = getU32(data + at + 8 + length);
    if (libdeflate_crc32(0, type, length + 4) != crc) return false;
    if (std::memcmp(type, "IDAT", 4) == 0) {
      if (idat == nullptr && joined.empty()) {
        idat = type + 4;
        idatSize = length;
      } else {
        if (joined.empty()) joined.assign(idat, idat + idatSize);
        joined.insert(joined.end(), type + 4, type + 4 + length);
      }
    } else if (std::memcmp(type, "IEND", 4) == 0) {
      ended = true;
    } else if ((type[0] & 0x20) == 0 && std::memcmp(type, "IHDR", 4) != 0) {
      // A critical chunk we do not know (a palette, say): not ours to read.
      return false;
    }
    at += 12 + length;
  }
  if (!joined.empty()) {
    idat = joined.data();
    idatSize = joined.size();
  }
  if (idat == nullptr) return false;

  const size_t channels = colour == kColourRGBA ? 4 : 3;
  const size_t rowBytes = static_cast<size_t>(w) * channels;
  const size_t filtered = (rowBytes + 1) * h;
  // Deflate cannot expand data more than about 1032 times: a small file whose header claims a
  // huge picture is refused before its pixels are allocated.
  if (filtered / 1032 > idatSize + 64) return false;
  const uint32_t keptWidth = keepWidth > 0 ? std::min(static_cast<uint32_t>(keepWidth), w) : w;
  const uint32_t keptHeight = keepHeight > 0 ? std::min(static_cast<uint32_t>(keepHeight), h) : h;
  if (channels == 4 && (keptWidth < w || keptHeight < h)) {
    if (!decodeCorner(idat, idatSize, rowBytes, keptWidth, keptHeight, rgba)) return false;
    width = static_cast<int>(keptWidth);
    height = static_cast<int>(keptHeight);
    return true;
  }
  // RGB rows are widened to RGBA afterwards, so the buffer holds whichever is larger.
  const size_t finalSize = static_cast<size_t>(w) * h * 4;
  rgba.resize(filtered > finalSize ? filtered : finalSize);
  Decompressor inflater;
  if (inflater.d == nullptr) return false;
  size_t produced = 0;
  if (libdeflate_zlib_decompress(inflater.d, idat, idatSize, rgba.data(), filtered, &produced) != LIBDEFLATE_SUCCESS ||
      produced != filtered) {
    return false;
  }
  if (!unfilterInPlace(rgba.data(), rowBytes, static_cast<int>(h), channels)) return false;
  if (channels == 3) {
    // From the last pixel back, so no pixel is overwritten before it is read.
    for (size_t i = static_cast<size_t>(w) * h; i-- > 0;) {
      uint8_t* dst = &rgba[i * 4];
      const uint8_t* src = &rgba[i * 3];
      const uint8_t r = src[0], g = src[1], b = src[2];
      dst[0] = r;
      dst[1] = g;
      dst[2] = b;
      dst[3] = 255;
    }
  }
  rgba.resize(finalSize);
  width = static_cast<int>(w);
  height = static_cast<int>(h);
  return true;
}

}  // namespace engine
