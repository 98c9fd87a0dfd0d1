/*
 * Scales a frame into a window by working out once which two frame columns and rows each output
 * pixel reads, and with what weight, then blending by those tables. Control runs from show,
 * through prepare, which fills the tables, to showRow for each output row, so showRow must not run
 * before prepare has seen the same box. The vector paths report how far they got and scalar loops
 * finish the rest with the same arithmetic. The tables and the blended row belong to the object,
 * so one scaler cannot show on two threads at once; the static methods keep no state.
 */
#include "engine/backends/sdl/FrameScaler.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace engine {
namespace {

// Two channels at a time in the halves of a 32-bit word (red and blue, green and alpha): a weight
// of at most 256 keeps each product within its 16 bits.
inline uint32_t lerpPixel(uint32_t a, uint32_t b, uint32_t w) {
  const uint32_t iw = 256 - w;
  // With a channel of 100 in a, 200 in b and w = 64, this gives (100 · 192 + 200 · 64) >> 8 = 125.
  // The final mask drops the fraction bits that the upper channel shifts down into the gap below
  // it.
  const uint32_t rb = (((a & 0x00FF00FFu) * iw + (b & 0x00FF00FFu) * w) >> 8) & 0x00FF00FFu;
  // Green and alpha are shifted down before multiplying, so their products already end in the
  // right bytes and need no shift back, just the mask that removes the fractions.
  const uint32_t ga = ((((a >> 8) & 0x00FF00FFu) * iw + ((b >> 8) & 0x00FF00FFu) * w)) & 0xFF00FF00u;
  return rb | ga;
}

}  // namespace

void FrameScaler::taps(int outputLength, int frameLength, std::vector<Tap>& into) {
  into.resize(static_cast<size_t>(outputLength));
  // The centre of output pixel i samples the frame at (i + 0.5) · frame / output − 0.5, in 1/256.
  for (int i = 0; i < outputLength; ++i) {
    // Numerator and denominator are doubled so that the half pixel stays whole, and 128 is half a
    // pixel in 1/256. For 4 output pixels over 2 frame pixels the positions are -64, 64, 192 and
    // 320: the first clamps to pixel 0, the next two mix pixels 0 and 1 with weights 64 and 192,
    // the last clamps to pixel 1.
    const long long at = ((2LL * i + 1) * frameLength * 256) / (2LL * outputLength) - 128;
    Tap& t = into[static_cast<size_t>(i)];
    // Positions before the first pixel's centre would give an index of -1 after the shift, so they
    // take the first pixel unmixed.
    if (at <= 0) {
      t.index = 0;
      t.weight = 0;
    } else if (at >= static_cast<long long>(frameLength - 1) * 256) {
      t.index = frameLength - 1;
      t.weight = 0;
    } else {
      // Here the position lies strictly between the first and last centres, so index + 1 is still
      // a frame pixel and the weight is at most 255.
      t.index = static_cast<int>(at >> 8);
      t.weight = static_cast<uint32_t>(at & 255);
    }
    // The minimum matters at the last pixel, where index + 1 would be one past the end of the row;
    // the weight there is 0, but the pixel is still read.
    t.next = std::min(frameLength - 1, t.index + 1);
  }
}

void FrameScaler::prepare(const Letterbox& box) {
  // The tables count from the picture's own corner, so they depend on the sizes alone. A picture
  // that merely moved within the window keeps them, but m_box must still be replaced because
  // showRow subtracts its x and y.
  if (m_prepared && box.frameWidth == m_box.frameWidth && box.frameHeight == m_box.frameHeight &&
      box.width == m_box.width && box.height == m_box.height) {
    m_box = box;
    return;
  }
  m_box = box;
  taps(box.width, box.frameWidth, m_columns);
  taps(box.height, box.frameHeight, m_rows);
  // The gather instructions load eight consecutive 32-bit indices, which an array of Tap
  // structures cannot offer, so each field gets its own array. They must stay in step with
  // m_columns, since showRow uses both for one row.
  m_columnIndex.resize(m_columns.size());
  m_columnNext.resize(m_columns.size());
  m_columnWeight.resize(m_columns.size());
  for (size_t i = 0; i < m_columns.size(); ++i) {
    m_columnIndex[i] = m_columns[i].index;
    m_columnNext[i] = m_columns[i].next;
    m_columnWeight[i] = static_cast<int32_t>(m_columns[i].weight);
  }
  m_prepared = true;
}

void FrameScaler::show(const uint8_t* frameRgba, const Letterbox& box, const RasterClip& area, const WindowPixels& out) {
  prepare(box);
  // The area is cut to the picture, with the far edges exclusive. It is not cut to the size in
  // out, so the picture has to lie within the window's pixels.
  const int x0 = std::max(area.x0, box.x), x1 = std::min(area.x1, box.x + box.width);
  const int y0 = std::max(area.y0, box.y), y1 = std::min(area.y1, box.y + box.height);
  // showRow reads the first and last column of its stretch and so needs at least one pixel.
  if (x0 >= x1 || y0 >= y1) return;
  for (int oy = y0; oy < y1; ++oy) {
    // The pitch is in bytes, so the row is found on the byte pointer before the cast. The pointer
    // is to window column 0; showRow adds x0 itself.
    uint32_t* to = reinterpret_cast<uint32_t*>(out.pixels + static_cast<size_t>(oy) * out.pitch);
    showRow(frameRgba, oy, x0, x1, to, out);
  }
}

namespace {

#if defined(__SSE2__)
// Four RGBA pixels of `a` moved towards `b` by w/256 (w 0..256), per byte.
inline __m128i lerp4(__m128i a, __m128i b, __m128i w, __m128i iw) {
  const __m128i zero = _mm_setzero_si128();
  // Bytes are widened to 16 bits; the weighted sum reaches at most 255 · 256 = 65280, which fits
  // unsigned. The shift has to be the logical one, as an arithmetic shift would take sums from
  // 32768 up as negative.
  const __m128i lo = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(a, zero), iw),
                                                  _mm_mullo_epi16(_mm_unpacklo_epi8(b, zero), w)), 8);
  const __m128i hi = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(a, zero), iw),
                                                  _mm_mullo_epi16(_mm_unpackhi_epi8(b, zero), w)), 8);
  return _mm_packus_epi16(lo, hi);
}
#endif

// The frame row between two: each pixel `top` moved towards `bottom` by w/256.
void blendRows(const uint32_t* top, const uint32_t* bottom, uint32_t w, uint32_t* to, int count) {
  int i = 0;
#if defined(__SSE2__)
  const __m128i vw = _mm_set1_epi16(static_cast<short>(w)), viw = _mm_set1_epi16(static_cast<short>(256 - w));
  for (; i + 4 <= count; i += 4) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(top + i));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bottom + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), lerp4(a, b, vw, viw));
  }
#endif
  // Finishes the last pixels, or the whole row without SSE2. lerpPixel truncates just as lerp4
  // does, so there is no seam where the two meet.
  for (; i < count; ++i) to[i] = lerpPixel(top[i], bottom[i], w);
}

#if defined(__x86_64__) || defined(__i386__)
bool hasAvx2() {
  // The processor is asked once, on the first call; the result is kept for later rows.
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}

// Eight window pixels at a time, each gathered with its neighbour from the blended row. Returns
// how many it did (a multiple of eight).
__attribute__((target("avx2"))) int showSpanAvx2(const uint32_t* source, const int32_t* index, const int32_t* next,
                                                 const int32_t* weight, int count, uint32_t* to, bool xrgb,
                                                 uint32_t alphaMask) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i full = _mm256_set1_epi16(256);
  const __m256i colour = _mm256_set1_epi32(0x00FFFFFF);
  const __m256i alpha = _mm256_set1_epi32(static_cast<int>(alphaMask));
  // Red and blue trade places in each pixel for the usual X11 layout.
  const __m256i swap = _mm256_setr_epi8(2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15, 2, 1, 0, 3, 6, 5, 4, 7, 10,
                                        9, 8, 11, 14, 13, 12, 15);
  const int* base = reinterpret_cast<const int*>(source);
  int i = 0;
  for (; i + 8 <= count; i += 8) {
    // The indices count pixels and the scale of 4 turns them into bytes. They are frame columns,
    // so source must point to column 0 of the row, not to the start of the stretch.
    const __m256i a = _mm256_i32gather_epi32(base, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(index + i)), 4);
    const __m256i b = _mm256_i32gather_epi32(base, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(next + i)), 4);
    __m256i w = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(weight + i));
    // Copies the weight into both 16-bit halves of its lane: 64 goes from 0x00000040 to
    // 0x00400040. The unpacking below doubles that again, to one weight for each of the four
    // channels.
    w = _mm256_or_si256(w, _mm256_slli_epi32(w, 16));
    // Each pixel's weight over its four channels, in the order the bytes unpack.
    const __m256i wLow = _mm256_unpacklo_epi32(w, w), wHigh = _mm256_unpackhi_epi32(w, w);
    const __m256i low = _mm256_srli_epi16(
        _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(a, zero), _mm256_sub_epi16(full, wLow)),
                         _mm256_mullo_epi16(_mm256_unpacklo_epi8(b, zero), wLow)),
        8);
    const __m256i high = _mm256_srli_epi16(
        _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(a, zero), _mm256_sub_epi16(full, wHigh)),
                         _mm256_mullo_epi16(_mm256_unpackhi_epi8(b, zero), wHigh)),
        8);
    // Unpacking and packing both work within each 128-bit half, so the pixels come back in their
    // original order without a permute across the halves.
    __m256i v = _mm256_packus_epi16(low, high);
    if (xrgb) v = _mm256_shuffle_epi8(v, swap);
    // The blended alpha is cleared before the mask is set, or the frame's alpha would leak into
    // the window pixel's top byte.
    v = _mm256_or_si256(_mm256_and_si256(v, colour), alpha);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + i), v);
  }
  return i;
}

// Eight frame pixels at a time into a 32-bit layout with red and blue where the usual X11 one
// has them (`xrgb`) or where the frame has them: the channels moved, the frame's alpha dropped for
// the layout's own. Returns how many it did (a multiple of eight).
__attribute__((target("avx2"))) int copySpanAvx2(const uint32_t* from, uint32_t* to, int count, bool xrgb,
                                                 uint32_t alphaMask) {
  // An index with its top bit set makes the shuffle write zero, so the frame's alpha is gone
  // before the mask is added and no separate masking is needed.
  const __m256i order = xrgb ? _mm256_setr_epi8(2, 1, 0, -128, 6, 5, 4, -128, 10, 9, 8, -128, 14, 13, 12, -128, 2, 1, 0,
                                                -128, 6, 5, 4, -128, 10, 9, 8, -128, 14, 13, 12, -128)
                             : _mm256_setr_epi8(0, 1, 2, -128, 4, 5, 6, -128, 8, 9, 10, -128, 12, 13, 14, -128, 0, 1, 2,
                                                -128, 4, 5, 6, -128, 8, 9, 10, -128, 12, 13, 14, -128);
  const __m256i alpha = _mm256_set1_epi32(static_cast<int>(alphaMask));
  int i = 0;
  for (; i + 8 <= count; i += 8) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + i));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + i), _mm256_or_si256(_mm256_shuffle_epi8(v, order), alpha));
  }
  return i;
}

// Returns how many pixels it did, a multiple of eight. Each block is loaded whole before it is
// stored, which is what lets from and to be the same buffer.
__attribute__((target("avx2"))) size_t swapRedAndBlueAvx2(const uint8_t* from, uint8_t* to, size_t pixels) {
  const __m256i order = _mm256_setr_epi8(2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15, 2, 1, 0, 3, 6, 5, 4, 7, 10,
                                         9, 8, 11, 14, 13, 12, 15);
  size_t i = 0;
  for (; i + 8 <= pixels; i += 8) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + i * 4));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + i * 4), _mm256_shuffle_epi8(v, order));
  }
  return i;
}
#endif

}  // namespace

void FrameScaler::swapRedAndBlue(const uint8_t* from, uint8_t* to, size_t pixels) {
  size_t i = 0;
#if defined(__x86_64__) || defined(__i386__)
  // No minimum count is checked: below eight pixels the vector loop does nothing, returns 0, and
  // the loop below does them all.
  if (hasAvx2()) i = swapRedAndBlueAvx2(from, to, pixels);
#endif
  for (; i < pixels; ++i) {
    const uint8_t* p = from + i * 4;
    uint8_t* q = to + i * 4;
    // All four bytes are read before any is written; with from equal to to, writing the first
    // would otherwise destroy the value the third needs.
    const uint8_t first = p[0], second = p[1], third = p[2], fourth = p[3];
    q[0] = third;
    q[1] = second;
    q[2] = first;
    q[3] = fourth;
  }
}

void FrameScaler::showRow(const uint8_t* frameRgba, int oy, int x0, int x1, uint32_t* to, const WindowPixels& out) {
  const Letterbox& box = m_box;
  // oy is a window row and the table starts at the picture's top, hence the subtraction; the
  // columns are offset by box.x for the same reason.
  const Tap& row = m_rows[static_cast<size_t>(oy - box.y)];
  const uint32_t* top = reinterpret_cast<const uint32_t*>(frameRgba) + static_cast<size_t>(row.index) * box.frameWidth;
  const Tap* columns = &m_columns[static_cast<size_t>(x0 - box.x)];
  const int count = x1 - x0;
  // The frame columns this stretch of the row reads.
  const int first = columns[0].index, last = columns[count - 1].next;
  const uint32_t* source = top;
  // A weight of 0 means the window row falls on one frame row, which is then read straight from
  // the frame without a copy.
  if (row.weight != 0) {
    const uint32_t* bottom = reinterpret_cast<const uint32_t*>(frameRgba) + static_cast<size_t>(row.next) * box.frameWidth;
    // The buffer is a full frame row wide so that frame column numbers index it unchanged. Just
    // the columns from first to last are filled; the others may hold an earlier row's pixels and
    // must not be read.
    m_blended.resize(static_cast<size_t>(box.frameWidth));
    blendRows(top + first, bottom + first, row.weight, m_blended.data() + first, last - first + 1);
    source = m_blended.data();
  }
  to += x0;
  // The two layouts the vector code can write: red in bits 16 to 23 with blue lowest, or the
  // frame's own order with red lowest. Other shifts go to the scalar loop.
  const bool xrgb = out.redShift == 16 && out.greenShift == 8 && out.blueShift == 0;
  const bool xbgr = out.redShift == 0 && out.greenShift == 8 && out.blueShift == 16;
  int i = 0;
#if defined(__x86_64__) || defined(__i386__)
  if ((xrgb || xbgr) && count >= 8 && hasAvx2()) {
    const size_t at = static_cast<size_t>(x0 - box.x);
    i = showSpanAvx2(source, &m_columnIndex[at], &m_columnNext[at], &m_columnWeight[at], count, to, xrgb, out.alphaMask);
  }
#endif
#if defined(__SSE2__)
  // Carries on from where the AVX2 span stopped, or from 0 if it did not run.
  if (xrgb || xbgr) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i alpha = _mm_set1_epi32(static_cast<int>(out.alphaMask));
    const __m128i colour = _mm_set1_epi32(0x00FFFFFF);
    // Two window pixels at a time: each from its pair of frame pixels, in 16-bit lanes.
    for (; i + 2 <= count; i += 2) {
      const Tap& p = columns[i];
      const Tap& q = columns[i + 1];
      const __m128i left = _mm_unpacklo_epi8(
          _mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(source[p.index])), _mm_cvtsi32_si128(static_cast<int>(source[q.index]))),
          zero);
      const __m128i right = _mm_unpacklo_epi8(
          _mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(source[p.next])), _mm_cvtsi32_si128(static_cast<int>(source[q.next]))),
          zero);
      // The low four lanes hold p's weight and the high four q's, matching the two pixels unpacked
      // into left and right.
      const __m128i w = _mm_unpacklo_epi64(_mm_set1_epi16(static_cast<short>(p.weight)), _mm_set1_epi16(static_cast<short>(q.weight)));
      const __m128i iw = _mm_sub_epi16(_mm_set1_epi16(256), w);
      __m128i v = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(left, iw), _mm_mullo_epi16(right, w)), 8);
      // R, G, B, A lanes to B, G, R, A for the usual X11 layout.
      if (xrgb) v = _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, _MM_SHUFFLE(3, 0, 1, 2)), _MM_SHUFFLE(3, 0, 1, 2));
      // Packing against zero leaves the two finished pixels in the low eight bytes, which are all
      // that the store writes.
      v = _mm_or_si128(_mm_and_si128(_mm_packus_epi16(v, zero), colour), alpha);
      _mm_storel_epi64(reinterpret_cast<__m128i*>(to + i), v);
    }
  }
#endif
  // Does whatever is left: an odd last pixel after SSE2, or the full stretch for another layout or
  // without vector units.
  for (; i < count; ++i) {
    const Tap& c = columns[i];
    const uint32_t v = lerpPixel(source[c.index], source[c.next], c.weight);
    if (xrgb) {
      to[i] = ((v & 0xFFu) << 16) | (v & 0xFF00u) | ((v >> 16) & 0xFFu) | out.alphaMask;
    } else {
      to[i] = (v & 0xFFu) << out.redShift | ((v >> 8) & 0xFFu) << out.greenShift | ((v >> 16) & 0xFFu) << out.blueShift |
              out.alphaMask;
    }
  }
}

void FrameScaler::copy(const uint8_t* frameRgba, int frameWidth, const RasterClip& area, const WindowPixels& out) {
  // Unlike show, this cuts the area to the window and to the frame's width. The frame's height is
  // not passed in, so the area must not reach below its last row.
  const int x0 = std::max(0, area.x0), x1 = std::min({area.x1, out.width, frameWidth});
  const int y0 = std::max(0, area.y0), y1 = std::min(area.y1, out.height);
  if (x0 >= x1 || y0 >= y1) return;
  const bool xrgb = out.redShift == 16 && out.greenShift == 8 && out.blueShift == 0;
  const bool xbgr = out.redShift == 0 && out.greenShift == 8 && out.blueShift == 16;
  const uint32_t alpha = out.alphaMask;
  const int count = x1 - x0;
  for (int y = y0; y < y1; ++y) {
    const uint32_t* from = reinterpret_cast<const uint32_t*>(frameRgba) + static_cast<size_t>(y) * frameWidth + x0;
    uint32_t* to = reinterpret_cast<uint32_t*>(out.pixels + static_cast<size_t>(y) * out.pitch) + x0;
    int i = 0;
#if defined(__x86_64__) || defined(__i386__)
    // Sets i to the pixels already done; the loops of either layout below continue from there.
    if ((xrgb || xbgr) && count >= 8 && hasAvx2()) i = copySpanAvx2(from, to, count, xrgb, alpha);
#endif
    if (xrgb) {
#if defined(__SSE2__)
      // Four pixels at a time: red and blue trade places, green stays, alpha becomes the mask.
      const __m128i middle = _mm_set1_epi32(0x0000FF00), low = _mm_set1_epi32(0xFF), set = _mm_set1_epi32(static_cast<int>(alpha));
      for (; i + 4 <= count; i += 4) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
        // A frame pixel read as 0xFF332211 (red 0x11, green 0x22, blue 0x33) becomes 0x00112233:
        // green stays, the low byte moves up 16 bits, the third byte moves down. The frame's alpha
        // is in none of the three parts, so the mask alone decides the top byte.
        const __m128i swapped = _mm_or_si128(_mm_or_si128(_mm_and_si128(v, middle), _mm_slli_epi32(_mm_and_si128(v, low), 16)),
                                             _mm_and_si128(_mm_srli_epi32(v, 16), low));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), _mm_or_si128(swapped, set));
      }
#endif
      for (; i < count; ++i) {
        const uint32_t v = from[i];
        to[i] = ((v & 0xFFu) << 16) | (v & 0xFF00u) | ((v >> 16) & 0xFFu) | alpha;
      }
    } else if (xbgr) {
      for (; i < count; ++i) to[i] = (from[i] & 0x00FFFFFFu) | alpha;
    } else {
      for (; i < count; ++i) {
        const uint32_t v = from[i];
        to[i] = (v & 0xFFu) << out.redShift | ((v >> 8) & 0xFFu) << out.greenShift | ((v >> 16) & 0xFFu) << out.blueShift |
                alpha;
      }
    }
  }
}

void FrameScaler::joinAreas(std::vector<RasterClip>& areas) {
  // A piece costs about as much as this many pixels more to copy (a call, a request to the
  // window system).
  constexpr long kPieceCost = 2048;
  // Widened to long before multiplying; the far edges are exclusive, so no 1 is added.
  auto size = [](const RasterClip& r) { return static_cast<long>(r.x1 - r.x0) * (r.y1 - r.y0); };
  bool joined = true;
  // Each join restarts the search, because the larger rectangle may now be worth joining with one
  // that was passed over before. Every join removes a rectangle, so the loop ends.
  while (joined && areas.size() > 1) {
    joined = false;
    for (size_t i = 0; i < areas.size() && !joined; ++i) {
      for (size_t j = i + 1; j < areas.size(); ++j) {
        const RasterClip& a = areas[i];
        const RasterClip& b = areas[j];
        const RasterClip both{std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
        // Two 10 × 10 areas 40 pixels apart in a row need a 60 × 10 rectangle: 600 is within 200 +
        // 2048, so they join. Two of 100 × 100 that span 1000 × 100 need 100000 against 22048 and
        // stay apart. Overlap counts twice on the right, which favours joining.
        if (size(both) <= size(a) + size(b) + kPieceCost) {
          // a and b refer into the vector, so they are not used after this write and the erase. As
          // j is above i, erasing it leaves the joined rectangle in place.
          areas[i] = both;
          areas.erase(areas.begin() + static_cast<long>(j));
          joined = true;
          break;
        }
      }
    }
  }
}

std::vector<RasterClip> FrameScaler::bars(const Letterbox& box) {
  std::vector<RasterClip> rects;
  auto add = [&](int x0, int y0, int x1, int y1) {
    if (x0 < x1 && y0 < y1) rects.push_back(RasterClip{x0, y0, x1, y1});
  };
  // The top and bottom bars take the full window width, corners included, and the side bars just
  // the picture's rows, so none overlap. A picture of 800 × 450 at y = 75 in an 800 × 600 window
  // gives rows 0 to 75 and 525 to 600; the empty side bars are dropped.
  add(0, 0, box.outputWidth, box.y);
  add(0, box.y + box.height, box.outputWidth, box.outputHeight);
  add(0, box.y, box.x, box.y + box.height);
  add(box.x + box.width, box.y, box.outputWidth, box.y + box.height);
  return rects;
}

void FrameScaler::fillBars(const Letterbox& box, const uint8_t colour[3], const WindowPixels& out) {
  // The colour is put into the window's layout once for all bars.
  const uint32_t pixel = static_cast<uint32_t>(colour[0]) << out.redShift | static_cast<uint32_t>(colour[1]) << out.greenShift |
                         static_cast<uint32_t>(colour[2]) << out.blueShift | out.alphaMask;
  // The extents come from the box's output size and are not cut to the size in out, so the box has
  // to be fitted to this same window.
  for (const RasterClip& r : bars(box)) {
    for (int y = r.y0; y < r.y1; ++y) {
      uint32_t* row = reinterpret_cast<uint32_t*>(out.pixels + static_cast<size_t>(y) * out.pitch);
      std::fill(row + r.x0, row + r.x1, pixel);
    }
  }
}

}  // namespace engine
