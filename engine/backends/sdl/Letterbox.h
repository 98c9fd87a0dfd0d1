#pragma once
// Where a frame of fixed size sits in a window of any size: scaled by one factor for both axes
// (the aspect kept), as large as fits, centred, with bars on the two sides it does not reach.
// The renderer shows frames through it and the input maps the pointer back through the same
// numbers, so a click lands on what is drawn under it.
#include "engine/backends/sdl/SoftwareRasterizer.h"

namespace engine {

struct Letterbox {
  int frameWidth = 0, frameHeight = 0;    // the picture as drawn, in its own pixels
  int outputWidth = 0, outputHeight = 0;  // the window, in its pixels
  int x = 0, y = 0, width = 0, height = 0;  // the picture within the window (at least 1 × 1)

  static Letterbox fit(int frameWidth, int frameHeight, int outputWidth, int outputHeight);

  // The picture fills the window one output pixel per frame pixel.
  bool isIdentity() const { return x == 0 && y == 0 && width == frameWidth && height == frameHeight; }
  bool coversOutput() const { return x == 0 && y == 0 && width == outputWidth && height == outputHeight; }

  // An output position (pixels, y down) in frame pixels (y down). False when it lies in a bar;
  // the position is then the nearest point of the picture.
  bool outputToFrame(float outX, float outY, float& frameX, float& frameY) const;
  // The output pixels that a change to these frame pixels affects (filtering reaches a pixel
  // further), cut to the picture.
  RasterClip frameAreaToOutput(const RasterClip& frameArea) const;
};

}  // namespace engine
