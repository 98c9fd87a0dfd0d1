#pragma once
// Layout globals and the shared colours of the whole game.
//
// The layout globals are plain floats fixed once at launch (after the content scale factor is
// known) and read everywhere afterwards. Until the launcher sets them they describe a 640 × 960
// screen at content scale 1, which is also what the headless tests run at.
#include "engine/base/Color.h"

// The drawable area in pixels (scene units).
extern float SCREEN_SIZE_WIDTH;
extern float SCREEN_SIZE_HEIGHT;
// The 640 × 960 design area in scene units (640 / s, 960 / s).
extern float DESIGN_WIDTH;
extern float DESIGN_HEIGHT;
// The edges of the design area, fitted and centred in the screen.
extern float DESIGN_PIVOT_LEFT;
extern float DESIGN_PIVOT_RIGHT;
extern float DESIGN_PIVOT_BOTTOM;
extern float DESIGN_PIVOT_TOP;
extern float BOARD_HEIGHT;         // 1500 / s
extern float ADMOB_BANNER_HEIGHT;  // 100 / s

// The content scale factor for a screen: max(640 / width, 960 / height).
float ComputeContentScaleFactor(float screenWidth, float screenHeight);
// Sets every layout global for a screen of the given pixel size and content scale factor.
void SetLayoutGlobals(float screenWidth, float screenHeight, float contentScale);

// Shared colours.
extern const engine::Color3B NORMAL_COLOR;        // (255, 255, 255)
extern const engine::Color3B DARKEN_COLOR;        // (120, 120, 140)
extern const engine::Color3B DARKEN_COLOR_MORE;   // (88, 88, 88)
extern const engine::Color3B DARKEN_COLOR_SUPER;  // (24, 24, 24)
// Opacity of the black layer behind every dialog.
constexpr int DARKEN_LAYER_ALPHA = 160;
