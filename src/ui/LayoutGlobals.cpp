/*
 * Works out the scale that fits the 640 × 960 design to a screen, and fills the layout globals
 * from a scale the caller passes in.
 */
#include "ui/LayoutGlobals.h"

#include <algorithm>

float SCREEN_SIZE_WIDTH = 640.0f;
float SCREEN_SIZE_HEIGHT = 960.0f;
float DESIGN_WIDTH = 640.0f;
float DESIGN_HEIGHT = 960.0f;
float DESIGN_PIVOT_LEFT = 0.0f;
float DESIGN_PIVOT_RIGHT = 640.0f;
float DESIGN_PIVOT_BOTTOM = 0.0f;
float DESIGN_PIVOT_TOP = 960.0f;
float BOARD_HEIGHT = 1500.0f;
float ADMOB_BANNER_HEIGHT = 100.0f;

const engine::Color3B NORMAL_COLOR(255, 255, 255);
const engine::Color3B DARKEN_COLOR(120, 120, 140);
const engine::Color3B DARKEN_COLOR_MORE(88, 88, 88);
const engine::Color3B DARKEN_COLOR_SUPER(24, 24, 24);

float ComputeContentScaleFactor(float screenWidth, float screenHeight) {
  if (screenWidth <= 0.0f || screenHeight <= 0.0f) return 1.0f;
  // The larger ratio makes the design fit both ways: 1280 × 1440 gives max(0.5, 0.667) = 0.667, so
  // the design area is 960 × 1440 with its left edge at 160.
  return std::max(640.0f / screenWidth, 960.0f / screenHeight);
}

void SetLayoutGlobals(float screenWidth, float screenHeight, float contentScale) {
  // A scale of zero or less counts as 1, which keeps the divisions below valid.
  const float s = contentScale > 0.0f ? contentScale : 1.0f;
  SCREEN_SIZE_WIDTH = screenWidth;
  SCREEN_SIZE_HEIGHT = screenHeight;
  DESIGN_WIDTH = 640.0f / s;
  DESIGN_HEIGHT = 960.0f / s;
  DESIGN_PIVOT_LEFT = (screenWidth - DESIGN_WIDTH) / 2.0f;
  DESIGN_PIVOT_RIGHT = DESIGN_PIVOT_LEFT + DESIGN_WIDTH;
  DESIGN_PIVOT_BOTTOM = (screenHeight - DESIGN_HEIGHT) / 2.0f;
  DESIGN_PIVOT_TOP = DESIGN_PIVOT_BOTTOM + DESIGN_HEIGHT;
  BOARD_HEIGHT = 1500.0f / s;
  ADMOB_BANNER_HEIGHT = 100.0f / s;
}
