#include "engine/backends/sdl/SoftwareRasterizer.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstring>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define HF_RASTER_AVX2 1
#else
#define HF_RASTER_AVX2 0
#endif

namespace engine {
namespace {

// Pixels are handled as one 32-bit word holding the four bytes R, G, B, A as they lie in memory;
// the channel arithmetic below works on two channels at a time (bytes 0 and 2, bytes 1 and 3), each
// in its own 16-bit lane, so it is the same on either byte order. Only alpha's place differs.
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
constexpr int kAlphaShift = 0;
#else
constexpr int kAlphaShift = 24;
#endif
constexpr uint32_t kLanes = 0x00FF00FFu;
constexpr uint32_t kHalf = 0x00800080u;

inline uint32_t loadPixel(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
inline void storePixel(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }
inline uint32_t alphaOf(uint32_t px) { return (px >> kAlphaShift) & 0xFFu; }

// a * b / 255, rounded exactly, for bytes.
inline uint32_t mul255(uint32_t a, uint32_t b) {
  const uint32_t t = a * b + 128u;
  return (t + (t >> 8)) >> 8;
}

// Every channel times k / 255 (k 0..255), rounded as mul255.
inline uint32_t scalePixel(uint32_t px, uint32_t k) {
  uint32_t rb = (px & kLanes) * k + kHalf;
  uint32_t ag = ((px >> 8) & kLanes) * k + kHalf;
  rb = ((rb + ((rb >> 8) & kLanes)) >> 8) & kLanes;
  ag = ((ag + ((ag >> 8) & kLanes)) >> 8) & kLanes;
  return rb | (ag << 8);
}

// Channel by channel a + b, each capped at 255.
inline uint32_t addSaturated(uint32_t a, uint32_t b) {
  uint32_t rb = (a & kLanes) + (b & kLanes);
  uint32_t ag = ((a >> 8) & kLanes) + ((b >> 8) & kLanes);
  rb |= ((rb >> 8) & 0x00010001u) * 0xFFu;
  ag |= ((ag >> 8) & 0x00010001u) * 0xFFu;
  return (rb & kLanes) | ((ag & kLanes) << 8);
}

// a + (b - a) * f / 256 for every channel (f 0..256).
inline uint32_t lerpPixel(uint32_t a, uint32_t b, uint32_t f) {
  const uint32_t g = 256u - f;
  const uint32_t rb = (((a & kLanes) * g + (b & kLanes) * f + kHalf) >> 8) & kLanes;
  const uint32_t ag = ((((a >> 8) & kLanes) * g + ((b >> 8) & kLanes) * f + kHalf) >> 8) & kLanes;
  return rb | (ag << 8);
}

inline uint32_t modulatePixel(uint32_t px, const uint8_t* colour) {
  uint8_t b[4];
  std::memcpy(b, &px, 4);
  for (int i = 0; i < 4; ++i) b[i] = static_cast<uint8_t>(mul255(b[i], colour[i]));
  std::memcpy(&px, b, 4);
  return px;
}

inline int wrapIndex(int i, int size, bool repeat) {
  if (repeat) {
    i %= size;
    return i < 0 ? i + size : i;
  }
  return i < 0 ? 0 : i >= size ? size - 1 : i;
}

inline uint32_t texel(const RasterTexture& t, int x, int y) {
  return loadPixel(t.rgba + (static_cast<size_t>(y) * static_cast<size_t>(t.width) + static_cast<size_t>(x)) * 4);
}

// Texture coordinates arrive in texels, 16.16 fixed point. Bilinear ones are already shifted by
// half a texel, so whole values fall on texel centres.
inline uint32_t sampleBilinear(const RasterTexture& t, int64_t u, int64_t v) {
  const int ix = static_cast<int>(u >> 16), iy = static_cast<int>(v >> 16);
  const uint32_t fx = static_cast<uint32_t>(u >> 8) & 0xFFu, fy = static_cast<uint32_t>(v >> 8) & 0xFFu;
  uint32_t a, b, c, d;
  if (ix >= 0 && iy >= 0 && ix + 1 < t.width && iy + 1 < t.height) {
    const uint8_t* r0 = t.rgba + (static_cast<size_t>(iy) * static_cast<size_t>(t.width) + static_cast<size_t>(ix)) * 4;
    const uint8_t* r1 = r0 + static_cast<size_t>(t.width) * 4;
    a = loadPixel(r0);
    b = loadPixel(r0 + 4);
    c = loadPixel(r1);
    d = loadPixel(r1 + 4);
  } else {
    const int x0 = wrapIndex(ix, t.width, t.repeatU), x1 = wrapIndex(ix + 1, t.width, t.repeatU);
    const int y0 = wrapIndex(iy, t.height, t.repeatV), y1 = wrapIndex(iy + 1, t.height, t.repeatV);
    a = texel(t, x0, y0);
    b = texel(t, x1, y0);
    c = texel(t, x0, y1);
    d = texel(t, x1, y1);
  }
  const uint32_t top = fx == 0 || a == b ? a : lerpPixel(a, b, fx);
  const uint32_t bottom = fx == 0 || c == d ? c : lerpPixel(c, d, fx);
  return fy == 0 || top == bottom ? top : lerpPixel(top, bottom, fy);
}

inline uint32_t sampleNearest(const RasterTexture& t, int64_t u, int64_t v) {
  return texel(t, wrapIndex(static_cast<int>(u >> 16), t.width, t.repeatU),
               wrapIndex(static_cast<int>(v >> 16), t.height, t.repeatV));
}

enum class Sampling { None, Bilinear, Nearest };
enum class BlendOp { Replace, PremultipliedOver, StraightOver, Additive, PremultipliedAdditive, General };
enum class ColourMode { White, Grey, Uniform, Varying };

// GL's blend factor for one channel as a byte: s and d are the source and destination pixels, ch
// the channel (3 is alpha). Unknown factors count as ONE, so a typo in a content file still shows.
inline uint32_t blendFactor(uint32_t factor, const uint8_t* s, const uint8_t* d, int ch) {
  switch (factor) {
    case 0: return 0;
    case 1: return 255;
    case 768: return s[ch];
    case 769: return 255u - s[ch];
    case 770: return s[3];
    case 771: return 255u - s[3];
    case 772: return d[3];
    case 773: return 255u - d[3];
    case 774: return d[ch];
    case 775: return 255u - d[ch];
    default: return 255;
  }
}

template <BlendOp kOp>
inline void blendPixel(uint8_t* p, uint32_t s, const BlendFunc& blend) {
  if constexpr (kOp == BlendOp::Replace) {
    storePixel(p, s);
  } else if constexpr (kOp == BlendOp::PremultipliedOver) {
    const uint32_t sa = alphaOf(s);
    if (sa == 255u) {
      storePixel(p, s);
    } else if (s != 0u) {
      storePixel(p, addSaturated(s, scalePixel(loadPixel(p), 255u - sa)));
    }
  } else if constexpr (kOp == BlendOp::StraightOver) {
    const uint32_t sa = alphaOf(s);
    if (sa == 255u) {
      storePixel(p, s);
    } else if (sa != 0u) {
      storePixel(p, addSaturated(scalePixel(s, sa), scalePixel(loadPixel(p), 255u - sa)));
    }
  } else if constexpr (kOp == BlendOp::Additive) {
    const uint32_t sa = alphaOf(s);
    if (sa != 0u) storePixel(p, addSaturated(sa == 255u ? s : scalePixel(s, sa), loadPixel(p)));
  } else if constexpr (kOp == BlendOp::PremultipliedAdditive) {
    if (s != 0u) storePixel(p, addSaturated(s, loadPixel(p)));
  } else {
    uint8_t sb[4], db[4];
    std::memcpy(sb, &s, 4);
    std::memcpy(db, p, 4);
    for (int i = 0; i < 4; ++i) {
      const uint32_t v = mul255(sb[i], blendFactor(blend.src, sb, db, i)) + mul255(db[i], blendFactor(blend.dst, sb, db, i));
      p[i] = static_cast<uint8_t>(std::min(255u, v));
    }
  }
}

inline uint8_t toByte(float f) {
  return static_cast<uint8_t>(f <= 0.0f ? 0 : f >= 255.0f ? 255 : static_cast<int>(f + 0.5f));
}

// Everything one span of a triangle needs beyond its row: where its attributes start and how they
// step per pixel.
struct SpanAttributes {
  int64_t u = 0, v = 0, du = 0, dv = 0;  // texels, 16.16
  float c[4] = {0, 0, 0, 0}, dc[4] = {0, 0, 0, 0};  // colour 0..255, when it varies
};

#if HF_RASTER_AVX2
std::atomic<bool> g_vectorPath{true};

bool cpuHasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}

// lerpPixel for eight pixels, one in each 32-bit lane; f and g = 256 - f in both 16-bit halves.
__attribute__((target("avx2"))) inline __m256i lerp8(__m256i a, __m256i b, __m256i f, __m256i g) {
  const __m256i lanes = _mm256_set1_epi32(static_cast<int>(kLanes)), half = _mm256_set1_epi16(128);
  const __m256i rb = _mm256_add_epi16(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_and_si256(a, lanes), g),
                                                       _mm256_mullo_epi16(_mm256_and_si256(b, lanes), f)),
                                      half);
  const __m256i ag =
      _mm256_add_epi16(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_and_si256(_mm256_srli_epi32(a, 8), lanes), g),
                                        _mm256_mullo_epi16(_mm256_and_si256(_mm256_srli_epi32(b, 8), lanes), f)),
                       half);
  return _mm256_or_si256(_mm256_srli_epi16(rb, 8), _mm256_slli_epi16(_mm256_srli_epi16(ag, 8), 8));
}

// Each channel of eight pixels times its own factor / 255, rounded as mul255: bytes 0 and 2 by the
// 16-bit halves of `rb`'s lanes, bytes 1 and 3 by those of `ag`'s (factors 0..255).
__attribute__((target("avx2"))) inline __m256i modulate8(__m256i px, __m256i krb, __m256i kag) {
  const __m256i lanes = _mm256_set1_epi32(static_cast<int>(kLanes)), half = _mm256_set1_epi16(128);
  __m256i rb = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_and_si256(px, lanes), krb), half);
  __m256i ag = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_and_si256(_mm256_srli_epi32(px, 8), lanes), kag), half);
  rb = _mm256_srli_epi16(_mm256_add_epi16(rb, _mm256_srli_epi16(rb, 8)), 8);
  ag = _mm256_srli_epi16(_mm256_add_epi16(ag, _mm256_srli_epi16(ag, 8)), 8);
  return _mm256_or_si256(rb, _mm256_slli_epi16(ag, 8));
}

// scalePixel for eight pixels; k (0..255) in both 16-bit halves of each lane.
__attribute__((target("avx2"))) inline __m256i scale8(__m256i px, __m256i k) { return modulate8(px, k, k); }

// A span's colour as its texels are multiplied by it (modulatePixel, scalePixel for a grey one);
// a white one leaves them as they are.
struct Tint8 {
  bool on;
  __m256i rb, ag;
};
__attribute__((target("avx2"))) inline Tint8 tintOf(ColourMode mode, const uint8_t* colour) {
  Tint8 t;
  t.on = mode != ColourMode::White;
  uint8_t c[4];
  std::memcpy(c, colour, 4);
  t.rb = _mm256_set1_epi32(static_cast<int>(c[0] | static_cast<uint32_t>(c[2]) << 16));
  t.ag = _mm256_set1_epi32(static_cast<int>(c[1] | static_cast<uint32_t>(c[3]) << 16));
  return t;
}

// The lanes of the eight pixels from pixel n of a span `count` long. In its last few, the lanes
// past its end repeat its last pixel (so they look at texels it looks at) and are not stored.
struct Lanes8 {
  bool tail;
  __m256i keep;   // all ones in the lanes that are stored
  __m256i index;  // each lane's pixel, from n
};
__attribute__((target("avx2"))) inline Lanes8 lanesAt(int n, int count) {
  const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  const int left = count - n;
  Lanes8 l;
  l.tail = left < 8;
  l.keep = _mm256_cmpgt_epi32(_mm256_set1_epi32(left), lane);
  l.index = l.tail ? _mm256_min_epi32(lane, _mm256_set1_epi32(left - 1)) : lane;
  return l;
}
// A 16.16 coordinate at those lanes: start + step * (n + lane); `steps` is step * lane.
__attribute__((target("avx2"))) inline __m256i coordinate8(int64_t start, int64_t step, int n, const Lanes8& l,
                                                         __m256i steps) {
  return _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(start + step * n)),
                          l.tail ? _mm256_mullo_epi32(l.index, _mm256_set1_epi32(static_cast<int>(step))) : steps);
}

// Premultiplied `src` over the eight pixels at p (only the lanes of `keep` in a `tail`).
// Eight opaque texels replace what is there, eight clear ones leave it: what the blend gives
// then, without reading the pixels.
__attribute__((target("avx2"))) inline void storeOver8(uint8_t* p, __m256i src, bool tail, __m256i keep) {
  if (_mm256_testz_si256(src, src)) return;
  __m256i out = src;
  if (!_mm256_testc_si256(src, _mm256_set1_epi32(static_cast<int>(0xFFu << kAlphaShift)))) {
    __m256i alpha = _mm256_srli_epi32(src, 24);
    alpha = _mm256_or_si256(alpha, _mm256_slli_epi32(alpha, 16));
    const __m256i there = tail ? _mm256_maskload_epi32(reinterpret_cast<const int*>(p), keep)
                               : _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    out = _mm256_adds_epu8(src, scale8(there, _mm256_sub_epi16(_mm256_set1_epi16(255), alpha)));
  }
  if (tail) {
    _mm256_maskstore_epi32(reinterpret_cast<int*>(p), keep, out);
  } else {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), out);
  }
}

// The texels at `pick` (0..7) of the eight from `at`, each lane its own.
__attribute__((target("avx2"))) inline __m256i pickTexels8(const int* at, __m256i pick) {
  return _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(at)), pick);
}
// The same from sixteen (pick 0..15; `upper` is all ones in the lanes picking 8 or more): those
// take theirs from the second eight, as the shuffle looks at a pick's low three bits only.
__attribute__((target("avx2"))) inline __m256i pickTexels16(const int* at, __m256i pick, __m256i upper) {
  return _mm256_blendv_epi8(pickTexels8(at, pick), pickTexels8(at + 8, pick), upper);
}

// blendPixel for eight pixels at p (only the lanes of `keep` in a `tail`), with its arithmetic:
// the same bytes come out. Eight that would change nothing are neither read nor stored.
template <BlendOp kOp>
__attribute__((target("avx2"))) inline void blend8(uint8_t* p, __m256i src, bool tail, __m256i keep) {
  static_assert(kOp != BlendOp::General, "the general blend goes pixel by pixel");
  if constexpr (kOp == BlendOp::PremultipliedOver) {
    storeOver8(p, src, tail, keep);
  } else {
    const __m256i alphas = _mm256_set1_epi32(static_cast<int>(0xFFu << kAlphaShift));
    // Straight alpha leaves what is there where the source's alpha is 0; a premultiplied
    // addition where the source is 0.
    if constexpr (kOp == BlendOp::StraightOver || kOp == BlendOp::Additive) {
      if (_mm256_testz_si256(src, alphas)) return;
    } else if constexpr (kOp == BlendOp::PremultipliedAdditive) {
      if (_mm256_testz_si256(src, src)) return;
    }
    __m256i out = src;
    // Straight alpha laid over replaces what is there where the source's alpha is 255.
    const bool opaque = kOp == BlendOp::StraightOver && _mm256_testc_si256(src, alphas);
    if (kOp != BlendOp::Replace && !opaque) {
      const __m256i there = tail ? _mm256_maskload_epi32(reinterpret_cast<const int*>(p), keep)
                                 : _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
      __m256i alpha = _mm256_srli_epi32(src, 24);
      alpha = _mm256_or_si256(alpha, _mm256_slli_epi32(alpha, 16));
      // (Times 255 / 255 is exact, so a lane of alpha 255 or 0 comes out as the word-wise
      // shortcuts make it.)
      if constexpr (kOp == BlendOp::StraightOver) {
        out = _mm256_adds_epu8(scale8(src, alpha), scale8(there, _mm256_sub_epi16(_mm256_set1_epi16(255), alpha)));
      } else if constexpr (kOp == BlendOp::Additive) {
        out = _mm256_adds_epu8(scale8(src, alpha), there);
      } else if constexpr (kOp == BlendOp::PremultipliedAdditive) {
        out = _mm256_adds_epu8(src, there);
      }
    }
    if (tail) {
      _mm256_maskstore_epi32(reinterpret_cast<int*>(p), keep, out);
    } else {
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), out);
    }
  }
}

// Bilinear texels, tinted by the span's colour, blended into the pixels eight at a time; the same
// arithmetic as the word-wise path, so the same bytes come out (its shortcuts only skip work that
// would change nothing). Returns how many pixels it did: it stops at the first eight that reach
// past the texture's edge, where the word-wise path takes over; -1 when the span's coordinates do
// not fit its 32-bit lanes at all.
//
// From pixel `split` on (when less than `count`) the span is another triangle's, beside it on the
// same row: its pixels take their texels across from `uJoined` + du * pixel instead (the same
// steps and row, as an upright quad's two halves have), so both are filled in one pass. Such a
// span only goes the upright way; where it cannot, nothing is done (0).
template <BlendOp kOp>
__attribute__((target("avx2"))) int fillBilinearAvx2(uint8_t* p, int count, const SpanAttributes& s, const Tint8& tint,
                                                     const RasterTexture& t, int split, int64_t uJoined) {
  // 16.16 coordinates must stay inside 32-bit lanes over the whole span.
  constexpr int64_t kLimit = int64_t(1) << 30;
  const int64_t uEnd = s.u + s.du * count, vEnd = s.v + s.dv * count;
  if (s.u <= -kLimit || s.u >= kLimit || uEnd <= -kLimit || uEnd >= kLimit || s.v <= -kLimit || s.v >= kLimit ||
      vEnd <= -kLimit || vEnd >= kLimit) {
    return -1;
  }
  const bool joined = split < count;
  if (joined) {
    const int64_t from = uJoined + s.du * split, to = uJoined + s.du * count;
    if (from <= -kLimit || from >= kLimit || to <= -kLimit || to >= kLimit) return -1;
  }
  const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  const __m256i stepU = _mm256_mullo_epi32(lane, _mm256_set1_epi32(static_cast<int>(s.du)));
  const __m256i stepV = _mm256_mullo_epi32(lane, _mm256_set1_epi32(static_cast<int>(s.dv)));
  const __m256i byte = _mm256_set1_epi32(0xFF), w256 = _mm256_set1_epi16(256);
  const __m256i width = _mm256_set1_epi32(t.width);
  const __m256i lastX = _mm256_set1_epi32(t.width - 2), lastY = _mm256_set1_epi32(t.height - 2);
  const int* texels = reinterpret_cast<const int*>(t.rgba);
  const size_t texelCount = static_cast<size_t>(t.width) * static_cast<size_t>(t.height);
  // An upright sprite drawn no smaller than half its texels: one row pair and one weight down for
  // the whole span, and each eight pixels' texels among the eight (sixteen, where it is shrunk)
  // after the first one's, so loads and shuffles do what the gathers would (which are slow on
  // some CPUs).
  const int row = static_cast<int>(s.v >> 16);
  if (s.dv == 0 && s.du >= -2 * 65536 && s.du <= 2 * 65536 && row >= 0 && row + 1 < t.height) {
    const __m256i fy = _mm256_set1_epi32(static_cast<int>(((s.v >> 8) & 0xFF) * 0x10001));
    const __m256i gy = _mm256_sub_epi16(w256, fy);
    const int* row0 = texels + static_cast<size_t>(row) * static_cast<size_t>(t.width);
    const size_t rowStart = static_cast<size_t>(row) * static_cast<size_t>(t.width);
    const bool shrunk = s.du > 65536 || s.du < -65536;
    int n = 0;
    for (; n < count; n += 8, p += 32) {
      const Lanes8 lanes = lanesAt(n, count);
      __m256i u = coordinate8(s.u, s.du, n, lanes, stepU);
      bool straddles = false;
      if (joined && n + 8 > split) {
        const __m256i second = coordinate8(uJoined, s.du, n, lanes, stepU);
        if (n >= split) {
          u = second;
        } else {
          // The eight where the second part starts: each lane takes its own part's texels.
          const __m256i later = _mm256_cmpgt_epi32(_mm256_add_epi32(lanes.index, _mm256_set1_epi32(n)), _mm256_set1_epi32(split - 1));
          u = _mm256_blendv_epi8(u, second, later);
          straddles = true;
        }
      }
      const __m256i ix = _mm256_srai_epi32(u, 16);
      int low, high;
      if (straddles) {
        // The two parts need not meet exactly: the lowest and highest of all eight.
        __m256i lo8 = _mm256_min_epi32(ix, _mm256_permute2x128_si256(ix, ix, 1));
        __m256i hi8 = _mm256_max_epi32(ix, _mm256_permute2x128_si256(ix, ix, 1));
        lo8 = _mm256_min_epi32(lo8, _mm256_shuffle_epi32(lo8, 0x4E));
        hi8 = _mm256_max_epi32(hi8, _mm256_shuffle_epi32(hi8, 0x4E));
        lo8 = _mm256_min_epi32(lo8, _mm256_shuffle_epi32(lo8, 0xB1));
        hi8 = _mm256_max_epi32(hi8, _mm256_shuffle_epi32(hi8, 0xB1));
        low = _mm256_cvtsi256_si32(lo8);
        high = _mm256_cvtsi256_si32(hi8);
      } else {
        const int first = _mm256_extract_epi32(ix, 0), last = _mm256_extract_epi32(ix, 7);
        low = first < last ? first : last;
        high = first < last ? last : first;
      }
      // Both texels across inside the texture, in every lane.
      if (low < 0 || high > t.width - 2) break;
      __m256i a, b, c, d;
      const int spread = high - low;  // 0..7 drawn no smaller, up to 15 shrunk
      if (spread > 15) break;
      // Shrunk ever so little (a button swinging about its own size), some eights spread over
      // eight texels and some over nine: such a span takes the sixteen texels' way throughout
      // (the same texels come out) rather than guess at each eight which way it goes.
      const bool eight = spread < 8 && !shrunk;
      const size_t reach = static_cast<size_t>(eight ? 9 : 17);  // texels read past `low`, +1
      if (rowStart + static_cast<size_t>(low) + reach + static_cast<size_t>(t.width) <= texelCount) {
        const __m256i pick = _mm256_sub_epi32(ix, _mm256_set1_epi32(low));
        const int* r0 = row0 + low;
        const int* r1 = r0 + t.width;
        if (eight) {
          a = pickTexels8(r0, pick);
          b = pickTexels8(r0 + 1, pick);
          c = pickTexels8(r1, pick);
          d = pickTexels8(r1 + 1, pick);
        } else {
          const __m256i upper = _mm256_cmpgt_epi32(pick, _mm256_set1_epi32(7));
          a = pickTexels16(r0, pick, upper);
          b = pickTexels16(r0 + 1, pick, upper);
          c = pickTexels16(r1, pick, upper);
          d = pickTexels16(r1 + 1, pick, upper);
        }
      } else {
        a = _mm256_i32gather_epi32(row0, ix, 4);
        b = _mm256_i32gather_epi32(row0 + 1, ix, 4);
        c = _mm256_i32gather_epi32(row0 + t.width, ix, 4);
        d = _mm256_i32gather_epi32(row0 + t.width + 1, ix, 4);
      }
      __m256i fx = _mm256_and_si256(_mm256_srli_epi32(u, 8), byte);
      fx = _mm256_or_si256(fx, _mm256_slli_epi32(fx, 16));
      const __m256i gx = _mm256_sub_epi16(w256, fx);
      __m256i src = lerp8(lerp8(a, b, fx, gx), lerp8(c, d, fx, gx), fy, gy);
      if (tint.on) src = modulate8(src, tint.rb, tint.ag);
      blend8<kOp>(p, src, lanes.tail, lanes.keep);
    }
    return n < count ? n : count;
  }
  if (joined) return 0;
  int n = 0;
  for (; n < count; n += 8, p += 32) {
    const Lanes8 lanes = lanesAt(n, count);
    const __m256i u = coordinate8(s.u, s.du, n, lanes, stepU), v = coordinate8(s.v, s.dv, n, lanes, stepV);
    const __m256i ix = _mm256_srai_epi32(u, 16), iy = _mm256_srai_epi32(v, 16);
    // Both texels across and both down inside the texture, in every lane.
    const __m256i outside = _mm256_or_si256(_mm256_or_si256(_mm256_cmpgt_epi32(_mm256_setzero_si256(), ix),
                                                            _mm256_cmpgt_epi32(ix, lastX)),
                                            _mm256_or_si256(_mm256_cmpgt_epi32(_mm256_setzero_si256(), iy),
                                                            _mm256_cmpgt_epi32(iy, lastY)));
    if (!_mm256_testz_si256(outside, outside)) break;
    // Shrunk or turned: each pixel's texels gathered on their own.
    const __m256i at = _mm256_add_epi32(_mm256_mullo_epi32(iy, width), ix);
    const __m256i a = _mm256_i32gather_epi32(texels, at, 4);
    const __m256i b = _mm256_i32gather_epi32(texels + 1, at, 4);
    const __m256i c = _mm256_i32gather_epi32(texels + t.width, at, 4);
    const __m256i d = _mm256_i32gather_epi32(texels + t.width + 1, at, 4);
    __m256i fx = _mm256_and_si256(_mm256_srli_epi32(u, 8), byte), fy = _mm256_and_si256(_mm256_srli_epi32(v, 8), byte);
    fx = _mm256_or_si256(fx, _mm256_slli_epi32(fx, 16));
    fy = _mm256_or_si256(fy, _mm256_slli_epi32(fy, 16));
    const __m256i gx = _mm256_sub_epi16(w256, fx), gy = _mm256_sub_epi16(w256, fy);
    __m256i src = lerp8(lerp8(a, b, fx, gx), lerp8(c, d, fx, gx), fy, gy);
    if (tint.on) src = modulate8(src, tint.rb, tint.ag);
    blend8<kOp>(p, src, lanes.tail, lanes.keep);
  }
  return n < count ? n : count;
}

// One colour over the pixels, eight at a time: `over` (the colour as it lands, already scaled by
// its alpha for straight alpha) plus each pixel times `keep` (255 - alpha), the arithmetic of the
// word-wise path.
__attribute__((target("avx2"))) void fillColourOverAvx2(uint8_t* p, int count, uint32_t over, uint32_t keep) {
  const __m256i source = _mm256_set1_epi32(static_cast<int>(over)), factor = _mm256_set1_epi16(static_cast<short>(keep));
  int n = 0;
  for (; n + 8 <= count; n += 8, p += 32) {
    const __m256i under = scale8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)), factor);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), _mm256_adds_epu8(source, under));
  }
  if (n < count) {
    const __m256i keepLane = _mm256_cmpgt_epi32(_mm256_set1_epi32(count - n), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
    const __m256i under = scale8(_mm256_maskload_epi32(reinterpret_cast<const int*>(p), keepLane), factor);
    _mm256_maskstore_epi32(reinterpret_cast<int*>(p), keepLane, _mm256_adds_epu8(source, under));
  }
}
#endif

// Pixel by pixel; `s` is left stepped past them.
template <Sampling kSampling, BlendOp kOp>
inline void fillPixels(uint8_t* p, int count, SpanAttributes& s, ColourMode mode, uint32_t colourPixel,
                       const uint8_t* colour, const RasterTexture* texture, const BlendFunc& blend) {
  for (int n = 0; n < count; ++n, p += 4) {
    uint32_t px;
    if (mode == ColourMode::Varying) {
      uint8_t cb[4] = {toByte(s.c[0]), toByte(s.c[1]), toByte(s.c[2]), toByte(s.c[3])};
      for (int i = 0; i < 4; ++i) s.c[i] += s.dc[i];
      if constexpr (kSampling == Sampling::None) {
        std::memcpy(&px, cb, 4);
      } else {
        px = kSampling == Sampling::Bilinear ? sampleBilinear(*texture, s.u, s.v) : sampleNearest(*texture, s.u, s.v);
        px = modulatePixel(px, cb);
      }
    } else if constexpr (kSampling == Sampling::None) {
      px = colourPixel;
    } else {
      px = kSampling == Sampling::Bilinear ? sampleBilinear(*texture, s.u, s.v) : sampleNearest(*texture, s.u, s.v);
      if (mode == ColourMode::Grey) {
        px = scalePixel(px, colour[3]);
      } else if (mode == ColourMode::Uniform) {
        px = modulatePixel(px, colour);
      }
    }
    if constexpr (kSampling != Sampling::None) {
      s.u += s.du;
      s.v += s.dv;
    }
    blendPixel<kOp>(p, px, blend);
  }
}

template <Sampling kSampling, BlendOp kOp>
void fillSpan(uint8_t* p, int count, const SpanAttributes& start, ColourMode mode, uint32_t colourPixel,
              const uint8_t* colour, const RasterTexture* texture, const BlendFunc& blend) {
  SpanAttributes s = start;
#if HF_RASTER_AVX2
  if constexpr (kSampling == Sampling::None && (kOp == BlendOp::PremultipliedOver || kOp == BlendOp::StraightOver)) {
    // A see-through colour laid over (a dimmed strip, a panel): opaque ones are plain stores and
    // clear ones never get here.
    const uint32_t sa = alphaOf(colourPixel);
    if (mode != ColourMode::Varying && sa != 255u && count >= 4 && g_vectorPath.load(std::memory_order_relaxed) &&
        cpuHasAvx2()) {
      fillColourOverAvx2(p, count, kOp == BlendOp::StraightOver ? scalePixel(colourPixel, sa) : colourPixel, 255u - sa);
      return;
    }
  }
  if constexpr (kSampling == Sampling::Bilinear && kOp != BlendOp::General) {
    if (mode != ColourMode::Varying && count >= 4 && g_vectorPath.load(std::memory_order_relaxed) && cpuHasAvx2()) {
      // Eight at a time; eight that reach past the texture's edge (a label's first and last
      // pixels) go pixel by pixel, and the vector path takes over again after them.
      const Tint8 tint = tintOf(mode, colour);
      while (count > 0) {
        const int done = fillBilinearAvx2<kOp>(p, count, s, tint, *texture, count, 0);
        if (done < 0) break;
        p += static_cast<size_t>(done) * 4;
        count -= done;
        s.u += s.du * done;
        s.v += s.dv * done;
        const int edge = std::min(count, 8);
        fillPixels<kSampling, kOp>(p, edge, s, mode, colourPixel, colour, texture, blend);
        p += static_cast<size_t>(edge) * 4;
        count -= edge;
      }
    }
  }
#endif
  fillPixels<kSampling, kOp>(p, count, s, mode, colourPixel, colour, texture, blend);
}

using SpanFiller = void (*)(uint8_t*, int, const SpanAttributes&, ColourMode, uint32_t, const uint8_t*,
                            const RasterTexture*, const BlendFunc&);

template <Sampling kSampling>
SpanFiller pickFiller(BlendOp op) {
  switch (op) {
    case BlendOp::Replace: return &fillSpan<kSampling, BlendOp::Replace>;
    case BlendOp::PremultipliedOver: return &fillSpan<kSampling, BlendOp::PremultipliedOver>;
    case BlendOp::StraightOver: return &fillSpan<kSampling, BlendOp::StraightOver>;
    case BlendOp::Additive: return &fillSpan<kSampling, BlendOp::Additive>;
    case BlendOp::PremultipliedAdditive: return &fillSpan<kSampling, BlendOp::PremultipliedAdditive>;
    case BlendOp::General: break;
  }
  return &fillSpan<kSampling, BlendOp::General>;
}

// Two bilinear spans side by side on a row (an upright quad's halves, the first `split` pixels
// the one starting at `first`, the rest the one whose texels start across at `uSecond`, with the
// same steps, row and colour): one pass where the vector unit can, each on its own for the rest.
template <BlendOp kOp>
void fillJoinedSpan(uint8_t* p, int count, int split, const SpanAttributes& first, int64_t uSecond, ColourMode mode,
                    uint32_t colourPixel, const uint8_t* colour, const RasterTexture* texture, const BlendFunc& blend) {
  int done = 0;
#if HF_RASTER_AVX2
  if (g_vectorPath.load(std::memory_order_relaxed) && cpuHasAvx2()) {
    done = std::max(0, fillBilinearAvx2<kOp>(p, count, first, tintOf(mode, colour), *texture, split, uSecond - first.du * split));
  }
#endif
  if (done < split) {
    SpanAttributes a = first;
    a.u += a.du * done;
    fillSpan<Sampling::Bilinear, kOp>(p + static_cast<size_t>(done) * 4, split - done, a, mode, colourPixel, colour, texture,
                                      blend);
  }
  const int from = std::max(done, split);
  if (from < count) {
    SpanAttributes b = first;
    b.u = uSecond + first.du * (from - split);
    fillSpan<Sampling::Bilinear, kOp>(p + static_cast<size_t>(from) * 4, count - from, b, mode, colourPixel, colour, texture,
                                      blend);
  }
}

using JoinedFiller = void (*)(uint8_t*, int, int, const SpanAttributes&, int64_t, ColourMode, uint32_t, const uint8_t*,
                              const RasterTexture*, const BlendFunc&);

JoinedFiller pickJoinedFiller(BlendOp op) {
  switch (op) {
    case BlendOp::Replace: return &fillJoinedSpan<BlendOp::Replace>;
    case BlendOp::PremultipliedOver: return &fillJoinedSpan<BlendOp::PremultipliedOver>;
    case BlendOp::StraightOver: return &fillJoinedSpan<BlendOp::StraightOver>;
    case BlendOp::Additive: return &fillJoinedSpan<BlendOp::Additive>;
    case BlendOp::PremultipliedAdditive: return &fillJoinedSpan<BlendOp::PremultipliedAdditive>;
    case BlendOp::General: break;
  }
  return nullptr;
}

BlendOp blendOpOf(const BlendFunc& blend) {
  if (blend.src == 1 && blend.dst == 0) return BlendOp::Replace;
  if (blend.src == 1 && blend.dst == 771) return BlendOp::PremultipliedOver;
  if (blend.src == 770 && blend.dst == 771) return BlendOp::StraightOver;
  if (blend.src == 770 && blend.dst == 1) return BlendOp::Additive;
  if (blend.src == 1 && blend.dst == 1) return BlendOp::PremultipliedAdditive;
  return BlendOp::General;
}

// Where a span's texels and colour start. Each in one store: the filler copies the attributes
// in wide loads, and a load that spans separate stores just made cannot be served from them (it
// waits for them to reach the cache, on every span).
inline void setTexelStart(SpanAttributes& s, int64_t u, int64_t v) {
  const int64_t uv[2] = {u, v};
  static_assert(offsetof(SpanAttributes, v) == offsetof(SpanAttributes, u) + sizeof(int64_t), "u and v side by side");
  std::memcpy(&s.u, uv, sizeof uv);
}
inline void setColourStart(SpanAttributes& s, const float (&c)[4]) { std::memcpy(s.c, c, sizeof c); }

// A span's attributes `pixels` further on, exactly as filling them would have stepped them.
inline void stepSpan(SpanAttributes& s, ColourMode mode, int pixels) {
  setTexelStart(s, s.u + s.du * pixels, s.v + s.dv * pixels);
  if (mode == ColourMode::Varying) {
    float c[4] = {s.c[0], s.c[1], s.c[2], s.c[3]};
    for (int n = 0; n < pixels; ++n) {
      for (int i = 0; i < 4; ++i) c[i] += s.dc[i];
    }
    setColourStart(s, c);
  }
}

// One edge's function at the pixel centres of a row: r(i) = r0 + dx * i, inside where positive
// (or zero, for the edge that owns its pixel centres). All values are exact in double.
struct Edge {
  double start, dx, dy;
  double inverseDx;  // 1 / dx (0 for an upright edge): where it crosses a row, roughly
  bool ownsZero;
};

inline bool insideEdge(double r0, double dx, int i, bool ownsZero) {
  const double r = r0 + dx * i;
  return r > 0 || (r == 0 && ownsZero);
}

// Narrows the pixel range [lo, hi] of a row to where the edge is inside.
inline void narrowSpan(const Edge& e, double r0, int& lo, int& hi) {
  if (lo > hi) return;
  if (e.dx == 0) {
    if (!insideEdge(r0, 0, 0, e.ownsZero)) lo = hi + 1;
    return;
  }
  // Where the edge crosses the row, near enough: the steps below settle it exactly.
  const double t = -r0 * e.inverseDx;
  if (e.dx > 0) {
    int first = t <= lo ? lo : t > hi ? hi + 1 : static_cast<int>(std::ceil(t));
    while (first > lo && insideEdge(r0, e.dx, first - 1, e.ownsZero)) --first;
    while (first <= hi && !insideEdge(r0, e.dx, first, e.ownsZero)) ++first;
    lo = first;
  } else {
    int last = t >= hi ? hi : t < lo ? lo - 1 : static_cast<int>(std::floor(t));
    while (last < hi && insideEdge(r0, e.dx, last + 1, e.ownsZero)) ++last;
    while (last >= lo && !insideEdge(r0, e.dx, last, e.ownsZero)) --last;
    hi = last;
  }
}

// std::llround (halves away from zero) without the library call, for what spans start from.
inline int64_t roundToFixed(double x) {
  if (!(std::fabs(x) < 4.0e18)) return std::llround(x);
  const int64_t whole = static_cast<int64_t>(x);  // towards zero
  const double rest = x - static_cast<double>(whole);  // exact
  return whole + static_cast<int64_t>(rest >= 0.5) - static_cast<int64_t>(rest <= -0.5);
}

// The memory a span a few rows down will touch, asked for now (it reaches the cache while this
// row and the next are filled): the pixels it blends into, and the lower of the two texel rows it
// reads (its upper one is a row above's lower one). A frame's pixels and texels are too many to
// stay in the cache from one frame to the next; the first touch of each line would otherwise stall
// the filling. `v` is where this span's texels start, `rowStepV` how far one row down moves it.
constexpr int kPrefetchRows = 2;
// Every cache line of `bytes` from `at`, to be read (kWrite 0) or written (1).
template <int kWrite>
inline void prefetchBytes(const uint8_t* at, size_t bytes) {
  constexpr size_t kLine = 64;
  for (size_t k = 0; k < bytes; k += kLine) __builtin_prefetch(at + k, kWrite);
  __builtin_prefetch(at + bytes - 1, kWrite);  // the last, when they do not start on a line
}
inline void prefetchSpanAhead(const uint8_t* pixels, int count, size_t rowBytes, const RasterTexture* texture, int64_t u,
                              int64_t du, int64_t v, double rowStepV) {
  prefetchBytes<1>(pixels + rowBytes * kPrefetchRows, static_cast<size_t>(count) * 4);
  if (texture == nullptr) return;
  const int w = texture->width, h = texture->height;
  const int row = std::min(h - 1, std::max(0, static_cast<int>((v + static_cast<int64_t>(rowStepV * kPrefetchRows)) >> 16) + 1));
  int x0 = static_cast<int>(u >> 16), x1 = static_cast<int>((u + du * count) >> 16) + 1;
  if (x0 > x1) std::swap(x0, x1);
  x0 = std::min(w - 1, std::max(0, x0));
  x1 = std::min(w - 1, std::max(0, x1));
  const uint8_t* texels = texture->rgba + (static_cast<size_t>(row) * static_cast<size_t>(w) + static_cast<size_t>(x0)) * 4;
  prefetchBytes<0>(texels, static_cast<size_t>(x1 - x0 + 1) * 4);
}

}  // namespace

void setRasterVectorPath(bool enabled) {
#if HF_RASTER_AVX2
  g_vectorPath.store(enabled, std::memory_order_relaxed);
#else
  (void)enabled;
#endif
}

int partsAroundHole(const RasterClip& rect, const RasterClip* hole, RasterClip parts[4]) {
  if (hole == nullptr || hole->x0 >= hole->x1 || hole->y0 >= hole->y1 || hole->x0 >= rect.x1 || hole->x1 <= rect.x0 ||
      hole->y0 >= rect.y1 || hole->y1 <= rect.y0) {
    parts[0] = rect;
    return 1;
  }
  const int top = std::max(rect.y0, hole->y0), bottom = std::min(rect.y1, hole->y1);
  parts[0] = RasterClip{rect.x0, rect.y0, rect.x1, top};
  parts[1] = RasterClip{rect.x0, bottom, rect.x1, rect.y1};
  parts[2] = RasterClip{rect.x0, top, std::max(rect.x0, hole->x0), bottom};
  parts[3] = RasterClip{std::min(rect.x1, hole->x1), top, rect.x1, bottom};
  return 4;
}

void fillRect(const RasterSurface& surface, const RasterClip& rect, const uint8_t rgba[4], const RasterClip* hole) {
  RasterClip parts[4];
  if (partsAroundHole(rect, hole, parts) > 1) {
    for (const RasterClip& part : parts) fillRect(surface, part, rgba);
    return;
  }
  const int x0 = std::max(0, rect.x0), x1 = std::min(surface.width, rect.x1);
  const int y0 = std::max(0, rect.y0), y1 = std::min(surface.height, rect.y1);
  if (x0 >= x1 || y0 >= y1) return;
  const size_t rowBytes = static_cast<size_t>(surface.width) * 4;
  uint8_t* first = surface.rgba + static_cast<size_t>(y0) * rowBytes + static_cast<size_t>(x0) * 4;
  for (int x = 0; x < x1 - x0; ++x) std::memcpy(first + x * 4, rgba, 4);
  const size_t spanBytes = static_cast<size_t>(x1 - x0) * 4;
  for (int y = y0 + 1; y < y1; ++y) std::memcpy(first + static_cast<size_t>(y - y0) * rowBytes, first, spanBytes);
}

bool prepareTriangle(const RasterVertex& a, const RasterVertex& b, const RasterVertex& c, const RasterTexture* texture,
                     const BlendFunc& blend, RasterTriangle& t) {
  t.drawable = false;
  // Vertices snap to 1/16 pixel and edges are evaluated in double, which is exact at these
  // magnitudes: a pixel centre on a shared edge or vertex then lands in exactly one triangle (no
  // holes in the middle of a fan, no seams drawn twice).
  auto snap = [](float f) { return std::round(static_cast<double>(f) * 16.0) / 16.0; };
  const double ax = snap(a.x), ay = snap(a.y), bx = snap(b.x), by = snap(b.y), cx = snap(c.x), cy = snap(c.y);
  const double area = (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
  if (area == 0.0 || !std::isfinite(area)) return false;
  const double orient = area > 0 ? 1.0 : -1.0;
  t.inv = 1.0 / std::fabs(area);
  // The box in double: a vertex far off screen must not overflow an int.
  t.left = std::floor(std::min({ax, bx, cx}));
  t.right = std::ceil(std::max({ax, bx, cx}));
  t.top = std::floor(std::min({ay, by, cy}));
  t.bottom = std::ceil(std::max({ay, by, cy}));

  // Edge function of p→q, signed so that inside is positive whatever the winding; where it
  // starts depends on the clip, what it steps by does not.
  auto makeEdge = [&](double px, double py, double qx, double qy) {
    RasterTriangle::Edge e;
    e.px = px;
    e.py = py;
    e.ex = (qx - px) * orient;
    e.ey = (qy - py) * orient;
    // Top-left style tie break: a pixel centre exactly on an edge belongs to one side only.
    e.ownsZero = e.ey < 0 || (e.ey == 0 && e.ex > 0);
    const double dx = -e.ey;
    e.inverseDx = dx != 0 ? 1.0 / dx : 0.0;
    return e;
  };
  t.edges[0] = makeEdge(bx, by, cx, cy);
  t.edges[1] = makeEdge(cx, cy, ax, ay);
  t.edges[2] = makeEdge(ax, ay, bx, by);
  // The barycentric weight of a vertex is its opposite edge's function over the area, so every
  // attribute is a plane over the box: its steps are known now, where it starts once the box is.
  auto plane = [&](double va, double vb, double vc) {
    RasterTriangle::Plane p;
    p.va = va;
    p.vb = vb;
    p.vc = vc;
    p.di = (va * -t.edges[0].ey + vb * -t.edges[1].ey + vc * -t.edges[2].ey) * t.inv;
    p.dj = (va * t.edges[0].ex + vb * t.edges[1].ex + vc * t.edges[2].ex) * t.inv;
    return p;
  };

  const bool uniformColour = std::memcmp(a.c, b.c, 4) == 0 && std::memcmp(a.c, c.c, 4) == 0;
  ColourMode mode = ColourMode::Varying;
  if (uniformColour) {
    const bool grey = a.c[0] == a.c[3] && a.c[1] == a.c[3] && a.c[2] == a.c[3];
    mode = grey && a.c[3] == 255 ? ColourMode::White : grey ? ColourMode::Grey : ColourMode::Uniform;
  }
  if (mode == ColourMode::Varying) {
    for (int i = 0; i < 4; ++i) {
      t.colour[i] = plane(a.c[i], b.c[i], c.c[i]);
      t.dc[i] = static_cast<float>(t.colour[i].di);
    }
  }
  std::memcpy(&t.colourPixel, a.c, 4);
  std::memcpy(t.vertexColour, a.c, 4);
  const BlendOp op = blendOpOf(blend);
  // A see-through colour that changes nothing (a faded-out layer) costs nothing.
  if (uniformColour && (((op == BlendOp::StraightOver || op == BlendOp::Additive) && a.c[3] == 0) ||
                        ((op == BlendOp::PremultipliedOver || op == BlendOp::PremultipliedAdditive) && t.colourPixel == 0u))) {
    return false;
  }

  Sampling sampling = Sampling::None;
  t.du = t.dv = 0;
  if (texture != nullptr && texture->rgba != nullptr && texture->width > 0 && texture->height > 0) {
    sampling = texture->nearest ? Sampling::Nearest : Sampling::Bilinear;
    const double shift = texture->nearest ? 0.0 : 0.5;
    const double w = texture->width, h = texture->height;
    const double ua = a.u * w - shift, ub = b.u * w - shift, uc = c.u * w - shift;
    const double va = a.v * h - shift, vb = b.v * h - shift, vc = c.v * h - shift;
    // Far outside any texture (or not numbers at all): nothing sensible to show.
    constexpr double kLimit = 1 << 30;
    for (double v : {ua, ub, uc, va, vb, vc}) {
      if (!(std::fabs(v) < kLimit)) return false;
    }
    t.u = plane(ua, ub, uc);
    t.v = plane(va, vb, vc);
    constexpr double kFixed = 65536.0;
    t.du = roundToFixed(t.u.di * kFixed);
    t.dv = roundToFixed(t.v.di * kFixed);
  }
  t.sampling = static_cast<uint8_t>(sampling);
  t.mode = static_cast<uint8_t>(mode);
  t.filler = reinterpret_cast<void (*)()>(sampling == Sampling::None       ? pickFiller<Sampling::None>(op)
                                          : sampling == Sampling::Bilinear ? pickFiller<Sampling::Bilinear>(op)
                                                                           : pickFiller<Sampling::Nearest>(op));
  t.joinedFiller = sampling == Sampling::Bilinear && mode != ColourMode::Varying
                       ? reinterpret_cast<void (*)()>(pickJoinedFiller(op))
                       : nullptr;
  t.drawable = true;
  return true;
}

namespace {

// A prepared triangle's rows within one clip: where its edges and attributes start there, and
// the span of the row at hand.
struct TriangleRows {
  const RasterTriangle* t;
  Edge edges[3];
  int slanted[3];
  int slantedCount;
  int minX, minY, firstY, lastY, onlyLo, onlyHi, rowLo, rowHi;
  double uAt, vAt, colourAt[4];
  int64_t excerptU, excerptV;  // where the texels drawn from start, 16.16 (0: the texture itself)
  ColourMode mode;
  Sampling sampling;
  SpanAttributes s;  // the current span's
};

// False when the triangle has no pixel to write in the clip (and `only`).
bool startRows(const RasterClip& clip, const RasterTriangle& t, const RasterClip* only, TriangleRows& r) {
  if (!t.drawable) return false;
  const double boxX0 = std::max<double>(clip.x0, t.left);
  const double boxX1 = std::min<double>(clip.x1 - 1, t.right);
  const double boxY0 = std::max<double>(clip.y0, t.top);
  const double boxY1 = std::min<double>(clip.y1 - 1, t.bottom);
  if (boxX0 > boxX1 || boxY0 > boxY1) return false;
  r.t = &t;
  r.excerptU = r.excerptV = 0;
  r.minX = static_cast<int>(boxX0);
  r.minY = static_cast<int>(boxY0);
  const int maxX = static_cast<int>(boxX1), maxY = static_cast<int>(boxY1);
  // Each edge at the pixel centre of the box's top left; it grows by dx per pixel to the right and
  // dy per row down.
  for (int k = 0; k < 3; ++k) {
    const RasterTriangle::Edge& p = t.edges[k];
    Edge& e = r.edges[k];
    e.dx = -p.ey;
    e.dy = p.ex;
    e.start = p.ex * (r.minY + 0.5 - p.py) - p.ey * (r.minX + 0.5 - p.px);
    e.ownsZero = p.ownsZero;
    e.inverseDx = p.inverseDx;
  }
  auto startOf = [&](const RasterTriangle::Plane& p) {
    return (p.va * r.edges[0].start + p.vb * r.edges[1].start + p.vc * r.edges[2].start) * t.inv;
  };
  r.mode = static_cast<ColourMode>(t.mode);
  r.sampling = static_cast<Sampling>(t.sampling);
  if (r.mode == ColourMode::Varying) {
    for (int i = 0; i < 4; ++i) r.colourAt[i] = startOf(t.colour[i]);
  }
  if (r.sampling != Sampling::None) {
    r.uAt = startOf(t.u);
    r.vAt = startOf(t.v);
  }
  const int width = maxX - r.minX;
  // What every span steps by, the same on every row, set once; each row sets where it starts.
  r.s = SpanAttributes();
  r.s.du = t.du;
  r.s.dv = t.dv;
  if (r.mode == ColourMode::Varying) {
    for (int i = 0; i < 4; ++i) r.s.dc[i] = t.dc[i];
  }
  // The rows and the part of each row written; the planes above stay anchored at the clip's box.
  r.firstY = r.minY;
  r.lastY = maxY;
  r.onlyLo = 0;
  r.onlyHi = width;
  if (only != nullptr) {
    r.firstY = std::max(r.minY, only->y0);
    r.lastY = std::min(maxY, only->y1 - 1);
    r.onlyLo = std::max(0, only->x0 - r.minX);
    r.onlyHi = std::min(width, only->x1 - 1 - r.minX);
    if (r.onlyLo > r.onlyHi) return false;
  }
  // An upright edge (a sprite's side) is as far in on every row: it narrows them all once. Each
  // edge keeps the part of a row on its inside, so the order they narrow it in does not matter.
  r.rowLo = 0;
  r.rowHi = width;
  r.slantedCount = 0;
  for (int k = 0; k < 3; ++k) {
    const Edge& e = r.edges[k];
    if (e.dy == 0) {
      narrowSpan(e, e.start, r.rowLo, r.rowHi);
    } else {
      r.slanted[r.slantedCount++] = k;
    }
  }
  return r.rowLo <= r.rowHi;
}

// The span of row y (within the rows of `r`): false when there is none; else its first pixel's
// x and its length, and r.s set to where its attributes start.
inline bool spanOnRow(TriangleRows& r, int y, int& x0, int& count) {
  constexpr double kFixed = 65536.0;
  const RasterTriangle& t = *r.t;
  const int j = y - r.minY;
  int lo = r.rowLo, hi = r.rowHi;
  for (int k = 0; k < r.slantedCount; ++k) {
    const Edge& e = r.edges[r.slanted[k]];
    narrowSpan(e, e.start + e.dy * j, lo, hi);
  }
  if (lo > hi) return false;
  if (r.sampling != Sampling::None) {
    // Reckoned in the whole texture's texels, then moved by whole texels to the excerpt's: the
    // same texels and weights.
    setTexelStart(r.s, roundToFixed((r.uAt + t.u.di * lo + t.u.dj * j) * kFixed) - r.excerptU,
                  roundToFixed((r.vAt + t.v.di * lo + t.v.dj * j) * kFixed) - r.excerptV);
  }
  if (r.mode == ColourMode::Varying) {
    float c[4];
    for (int i = 0; i < 4; ++i) c[i] = static_cast<float>(r.colourAt[i] + t.colour[i].di * lo + t.colour[i].dj * j);
    setColourStart(r.s, c);
  }
  if (lo < r.onlyLo) {
    // Stepped to where the written part starts, as the span would have stepped there itself
    // (texels in whole fixed-point steps, colours one float addition a pixel).
    const int skip = std::min(r.onlyLo, hi + 1) - lo;
    stepSpan(r.s, r.mode, skip);
    lo += skip;
  }
  hi = std::min(hi, r.onlyHi);
  if (lo > hi) return false;
  x0 = r.minX + lo;
  count = hi - lo + 1;
  return true;
}

// The memory of the span a few rows further down, asked for now.
inline void prefetchRowsAhead(const RasterSurface& surface, const TriangleRows& r, int y, uint8_t* p, int count,
                              const RasterTexture* texture) {
  if (y + kPrefetchRows <= r.lastY) {
    prefetchSpanAhead(p, count, static_cast<size_t>(surface.width) * 4, r.sampling != Sampling::None ? texture : nullptr,
                      r.s.u, r.s.du, r.s.v, r.t->v.dj * 65536.0);
  }
}

inline bool rowMeetsHole(const RasterClip* hole, int y, int x0, int count) {
  return hole != nullptr && y >= hole->y0 && y < hole->y1 && hole->x0 < x0 + count && hole->x1 > x0;
}

// Fills the span spanOnRow found, but for the pixels in `hole`.
void fillRowSpan(const RasterSurface& surface, TriangleRows& r, int y, int x0, int count, const RasterTexture* texture,
                 const BlendFunc& blend, const RasterClip* hole) {
  const RasterTriangle& t = *r.t;
  const SpanFiller filler = reinterpret_cast<SpanFiller>(t.filler);
  uint8_t* p = surface.rgba + (static_cast<size_t>(y) * surface.width + static_cast<size_t>(x0)) * 4;
  prefetchRowsAhead(surface, r, y, p, count, texture);
  if (!rowMeetsHole(hole, y, x0, count)) {
    filler(p, count, r.s, r.mode, t.colourPixel, t.vertexColour, texture, blend);
    return;
  }
  // The span on either side of the hole. The part after it starts with the attributes the whole
  // span would have reached there, stepped the same way, so its pixels are the same.
  const int before = hole->x0 - x0, skip = std::min(count, hole->x1 - x0);
  if (before > 0) filler(p, before, r.s, r.mode, t.colourPixel, t.vertexColour, texture, blend);
  if (skip >= count) return;
  stepSpan(r.s, r.mode, skip);
  filler(p + static_cast<size_t>(skip) * 4, count - skip, r.s, r.mode, t.colourPixel, t.vertexColour, texture, blend);
}

// The texels a fill reads: the texture's excerpt where it has one (`view` then holds it, and the
// rows step to its texels), else the texture.
const RasterTexture* texelsToRead(const RasterTexture* texture, RasterTexture& view, TriangleRows& r) {
  if (texture == nullptr || texture->excerpt == nullptr) return texture;
  view = RasterTexture();
  view.rgba = texture->excerpt;
  view.width = texture->excerptWidth;
  view.height = texture->excerptHeight;
  view.nearest = texture->nearest;
  view.identity = texture->identity;
  r.excerptU = static_cast<int64_t>(texture->excerptX) * 65536;
  r.excerptV = static_cast<int64_t>(texture->excerptY) * 65536;
  return &view;
}

}  // namespace

void drawTriangle(const RasterSurface& surface, const RasterClip& clip, const RasterTriangle& t, const RasterTexture* texture,
                  const BlendFunc& blend, const RasterClip* hole, const RasterClip* only) {
  TriangleRows r;
  if (!startRows(clip, t, only, r)) return;
  RasterTexture view;
  texture = texelsToRead(texture, view, r);
  for (int y = r.firstY; y <= r.lastY; ++y) {
    int x0, count;
    if (spanOnRow(r, y, x0, count)) fillRowSpan(surface, r, y, x0, count, texture, blend, hole);
  }
}

void drawTrianglePair(const RasterSurface& surface, const RasterClip& clip, const RasterTriangle& first,
                      const RasterTriangle& second, const RasterTexture* texture, const BlendFunc& blend,
                      const RasterClip* hole, const RasterClip* only) {
  TriangleRows a, b;
  const bool hasA = startRows(clip, first, only, a), hasB = startRows(clip, second, only, b);
  if (!hasA || !hasB) {
    if (hasA) drawTriangle(surface, clip, first, texture, blend, hole, only);
    if (hasB) drawTriangle(surface, clip, second, texture, blend, hole, only);
    return;
  }
  // Row by row, the first's span before the second's: each pixel gets what it would get from the
  // first triangle drawn whole and then the second. Where the two spans meet on a row and their
  // texels step alike, they are filled as one.
  RasterTexture view;
  const RasterTexture* whole = texture;
  texture = texelsToRead(whole, view, a);
  texelsToRead(whole, view, b);
  const bool joinable = first.joinedFiller != nullptr && first.joinedFiller == second.joinedFiller &&
                        first.mode == second.mode && first.colourPixel == second.colourPixel && first.du == second.du &&
                        first.dv == 0 && second.dv == 0;
  const auto joined = reinterpret_cast<JoinedFiller>(first.joinedFiller);
  const int top = std::min(a.firstY, b.firstY), bottom = std::max(a.lastY, b.lastY);
  for (int y = top; y <= bottom; ++y) {
    int xa = 0, ca = 0, xb = 0, cb = 0;
    const bool spanA = y >= a.firstY && y <= a.lastY && spanOnRow(a, y, xa, ca);
    const bool spanB = y >= b.firstY && y <= b.lastY && spanOnRow(b, y, xb, cb);
    if (joinable && spanA && spanB && a.s.v == b.s.v && (xa + ca == xb || xb + cb == xa)) {
      TriangleRows& left = xa < xb ? a : b;
      const TriangleRows& right = xa < xb ? b : a;
      const int x0 = std::min(xa, xb), count = ca + cb, split = xa < xb ? ca : cb;
      if (!rowMeetsHole(hole, y, x0, count)) {
        uint8_t* p = surface.rgba + (static_cast<size_t>(y) * surface.width + static_cast<size_t>(x0)) * 4;
        prefetchRowsAhead(surface, left, y, p, count, texture);
        joined(p, count, split, left.s, right.s.u, left.mode, first.colourPixel, first.vertexColour, texture, blend);
        continue;
      }
    }
    if (spanA) fillRowSpan(surface, a, y, xa, ca, texture, blend, hole);
    if (spanB) fillRowSpan(surface, b, y, xb, cb, texture, blend, hole);
  }
}

void rasterizeTriangle(const RasterSurface& surface, const RasterClip& clip, const RasterVertex& a,
                       const RasterVertex& b, const RasterVertex& c, const RasterTexture* texture,
                       const BlendFunc& blend, const RasterClip* hole, const RasterClip* only) {
  RasterTriangle t;
  if (prepareTriangle(a, b, c, texture, blend, t)) drawTriangle(surface, clip, t, texture, blend, hole, only);
}

}  // namespace engine
