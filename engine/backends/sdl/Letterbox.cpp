#include "engine/backends/sdl/Letterbox.h"

#include <algorithm>
#include <cmath>

namespace engine {

Letterbox Letterbox::fit(int frameWidth, int frameHeight, int outputWidth, int outputHeight) {
  Letterbox box;
  box.frameWidth = std::max(1, frameWidth);
  box.frameHeight = std::max(1, frameHeight);
  box.outputWidth = std::max(1, outputWidth);
  box.outputHeight = std::max(1, outputHeight);
  // Whichever side is the tighter fixes the scale; the other is rounded to whole pixels.
  const long long wide = static_cast<long long>(box.outputWidth) * box.frameHeight;
  const long long tall = static_cast<long long>(box.outputHeight) * box.frameWidth;
  if (wide >= tall) {
    box.height = box.outputHeight;
    box.width = static_cast<int>((static_cast<long long>(box.outputHeight) * box.frameWidth * 2 + box.frameHeight) /
                                 (2LL * box.frameHeight));
  } else {
    box.width = box.outputWidth;
    box.height = static_cast<int>((static_cast<long long>(box.outputWidth) * box.frameHeight * 2 + box.frameWidth) /
                                  (2LL * box.frameWidth));
  }
  box.width = std::min(box.outputWidth, std::max(1, box.width));
  box.height = std::min(box.outputHeight, std::max(1, box.height));
  box.x = (box.outputWidth - box.width) / 2;
  box.y = (box.outputHeight - box.height) / 2;
  return box;
}

bool Letterbox::outputToFrame(float outX, float outY, float& frameX, float& frameY) const {
  // The far edges count as inside: a finger at 1.0 across the window is on its last pixel.
  const bool inside = outX >= x && outX <= x + width && outY >= y && outY <= y + height;
  const float cx = std::min(std::max(outX, static_cast<float>(x)), static_cast<float>(x + width));
  const float cy = std::min(std::max(outY, static_cast<float>(y)), static_cast<float>(y + height));
  frameX = (cx - x) * frameWidth / width;
  frameY = (cy - y) * frameHeight / height;
  return inside;
}

RasterClip Letterbox::frameAreaToOutput(const RasterClip& a) const {
  // A pixel's sample point is its centre mapped into the frame; the two nearest texels on each
  // axis are blended. So an output pixel reads frame pixels within one of its mapped centre.
  const double sx = static_cast<double>(width) / frameWidth, sy = static_cast<double>(height) / frameHeight;
  RasterClip out;
  out.x0 = x + static_cast<int>(std::floor((a.x0 - 1) * sx));
  out.y0 = y + static_cast<int>(std::floor((a.y0 - 1) * sy));
  out.x1 = x + static_cast<int>(std::ceil((a.x1 + 1) * sx));
  out.y1 = y + static_cast<int>(std::ceil((a.y1 + 1) * sy));
  out.x0 = std::max(out.x0, x);
  out.y0 = std::max(out.y0, y);
  out.x1 = std::min(out.x1, x + width);
  out.y1 = std::min(out.y1, y + height);
  if (out.x1 < out.x0) out.x1 = out.x0;
  if (out.y1 < out.y0) out.y1 = out.y0;
  return out;
}

}  // namespace engine
