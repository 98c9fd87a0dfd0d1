#include "engine/backends/sdl/FrameScaler.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace engine {
namespace {

// Two channels at a time in the halves of a 32-bit word (red and blue, green and alpha): a weight
// of at most 256 keeps each product within its 16 bits.
inline uint32_t lerpPixel(uint32_t a, uint32_t b, uint32_t w) {
  const uint32_t iw = 256 - w;
  const uint32_t rb = (((a & 0x00FF00FFu) * iw + (b & 0x00FF00FFu) * w) >> 8) & 0x00FF00FFu;
  const uint32_t ga = ((((a >> 8) & 0x00FF00FFu) * iw + ((b >> 8) & 0x00FF00FFu) * w)) & 0xFF00FF00u;
  return rb | ga;
}

inline uint32_t load(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

}  // namespace

void FrameScaler::taps(int outputLength, int frameLength, std::vector<Tap>& into) {
  into.resize(static_cast<size_t>(outputLength));
  // The centre of output pixel i samples the frame at (i + 0.5) · frame / output − 0.5, in 1/256.
  for (int i = 0; i < outputLength; ++i) {
    const long long at = ((2LL * i + 1) * frameLength * 256) / (2LL * outputLength) - 128;
    Tap& t = into[static_cast<size_t>(i)];
    if (at <= 0) {
      t.index = 0;
      t.weight = 0;
    } else if (at >= static_cast<long long>(frameLength - 1) * 256) {
      t.index = frameLength - 1;
      t.weight = 0;
    } else {
      t.index = static_cast<int>(at >> 8);
      t.weight = static_cast<uint32_t>(at & 255);
    }
    t.next = std::min(frameLength - 1, t.index + 1);
  }
}

void FrameScaler::prepare(const Letterbox& box) {
  if (m_prepared && box.frameWidth == m_box.frameWidth && box.frameHeight == m_box.frameHeight &&
      box.width == m_box.width && box.height == m_box.height) {
    m_box = box;
    return;
  }
  m_box = box;
  taps(box.width, box.frameWidth, m_columns);
  taps(box.height, box.frameHeight, m_rows);
  m_prepared = true;
}

void FrameScaler::show(const uint8_t* frameRgba, const Letterbox& box, const RasterClip& area, const WindowPixels& out) {
  prepare(box);
  const int x0 = std::max(area.x0, box.x), x1 = std::min(area.x1, box.x + box.width);
  const int y0 = std::max(area.y0, box.y), y1 = std::min(area.y1, box.y + box.height);
  if (x0 >= x1 || y0 >= y1) return;
  const size_t stride = static_cast<size_t>(box.frameWidth) * 4;
  // The frame is R, G, B, A in memory: a little-endian word has red lowest.
  const bool xrgb = out.redShift == 16 && out.greenShift == 8 && out.blueShift == 0;
  for (int oy = y0; oy < y1; ++oy) {
    const Tap& row = m_rows[static_cast<size_t>(oy - box.y)];
    const uint8_t* top = frameRgba + static_cast<size_t>(row.index) * stride;
    const uint8_t* bottom = frameRgba + static_cast<size_t>(row.next) * stride;
    uint32_t* to = reinterpret_cast<uint32_t*>(out.pixels + static_cast<size_t>(oy) * out.pitch) + x0;
    const Tap* column = &m_columns[static_cast<size_t>(x0 - box.x)];
    for (int ox = x0; ox < x1; ++ox, ++column, ++to) {
      const size_t a = static_cast<size_t>(column->index) * 4, b = static_cast<size_t>(column->next) * 4;
      const uint32_t upper = lerpPixel(load(top + a), load(top + b), column->weight);
      const uint32_t v =
          row.weight == 0 ? upper : lerpPixel(upper, lerpPixel(load(bottom + a), load(bottom + b), column->weight), row.weight);
      if (xrgb) {
        *to = ((v & 0xFFu) << 16) | (v & 0xFF00u) | ((v >> 16) & 0xFFu) | out.alphaMask;
      } else {
        *to = (v & 0xFFu) << out.redShift | ((v >> 8) & 0xFFu) << out.greenShift | ((v >> 16) & 0xFFu) << out.blueShift |
              out.alphaMask;
      }
    }
  }
}

std::vector<RasterClip> FrameScaler::bars(const Letterbox& box) {
  std::vector<RasterClip> rects;
  auto add = [&](int x0, int y0, int x1, int y1) {
    if (x0 < x1 && y0 < y1) rects.push_back(RasterClip{x0, y0, x1, y1});
  };
  add(0, 0, box.outputWidth, box.y);
  add(0, box.y + box.height, box.outputWidth, box.outputHeight);
  add(0, box.y, box.x, box.y + box.height);
  add(box.x + box.width, box.y, box.outputWidth, box.y + box.height);
  return rects;
}

void FrameScaler::fillBars(const Letterbox& box, const uint8_t colour[3], const WindowPixels& out) {
  const uint32_t pixel = static_cast<uint32_t>(colour[0]) << out.redShift | static_cast<uint32_t>(colour[1]) << out.greenShift |
                         static_cast<uint32_t>(colour[2]) << out.blueShift | out.alphaMask;
  for (const RasterClip& r : bars(box)) {
    for (int y = r.y0; y < r.y1; ++y) {
      uint32_t* row = reinterpret_cast<uint32_t*>(out.pixels + static_cast<size_t>(y) * out.pitch);
      std::fill(row + r.x0, row + r.x1, pixel);
    }
  }
}

}  // namespace engine
