#pragma once
// The taps a scripted player makes, through the same input path as a finger: at a point, on the
// round's start tile, on the tile the round expects next.
#include "engine/base/Geometry.h"

class CPuzzleScene;
struct STileEntity;

namespace roundtouch {

// The puzzle scene when it is the current screen, else null.
CPuzzleScene* RunningPuzzleScene();
// Down and up at a scene point, as one finger with this id.
void TapAt(const engine::Vec2& point, int touchId);
// The tile's centre in scene coordinates, when the whole tile is on the screen.
bool TileCentreOnScreen(const STileEntity* tile, engine::Vec2* centre);
// Taps the start tile (false when none is on the screen).
bool TapStartTile(int touchId);
// Taps the continue tile a paid continue puts up (false when none is on the screen).
bool TapContinueTile(int touchId);
// Taps the next right tile of the round (false when none is on the screen).
bool TapExpectedTile(int touchId);

}  // namespace roundtouch
