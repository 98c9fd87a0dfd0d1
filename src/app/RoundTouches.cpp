/*
 * Finds tiles of the running round and touches them the way a finger would, through the Director's
 * touch handling. Each public tap function passes its own test to TapFirst, which walks the
 * model's tiles, skips those that do not match or are not fully on screen, and taps the first one
 * left. The result tells whether a tap was sent, not what the game made of it.
 */
#include "app/RoundTouches.h"

#include "game/CTransitionHelper.h"
#include "data/CAppDataAccessHelper.h"
#include "engine/platform/Director.h"
#include "engine/scene/Node.h"
#include "game/CPuzzleScene.h"
#include "game/CPuzzleUserData.h"
#include "ui/LayoutGlobals.h"

namespace roundtouch {

// Gives null when there is no helper, when another scene is current, or when the scene's child is
// of another type.
CPuzzleScene* RunningPuzzleScene() {
  CTransitionHelper* helper = CTransitionHelper::peekInstance();
  if (!helper || helper->GetCurrentScene() != K_SCENE_PUZZLE) return nullptr;
  return dynamic_cast<CPuzzleScene*>(CTransitionHelper::GetCurrentSceneChild());
}

// Both halves carry the same touch id and arrive within one call, with no frame between them.
void TapAt(const engine::Vec2& point, int touchId) {
  engine::Director* director = engine::Director::getInstance();
  director->handleTouchesBegan({engine::TouchPoint{touchId, point}});
  director->handleTouchesEnded({engine::TouchPoint{touchId, point}});
}

// The bounding box is in the parent's coordinates, so the parent converts it to world space. The
// whole height must fit: a tile from y -10 to 150 is refused, one from 100 to 260 gives a centre y
// of 180. The horizontal position is not checked, and `centre` is written only on success.
bool TileCentreOnScreen(const STileEntity* tile, engine::Vec2* centre) {
  if (!tile->m_pcNode || !tile->m_pcNode->getParent() || !tile->m_pcNode->isVisible()) return false;
  const engine::Rect box = tile->m_pcNode->getBoundingBox();
  const engine::Node* parent = tile->m_pcNode->getParent();
  const engine::Vec2 bottomLeft = parent->convertToWorldSpace(engine::Vec2(box.getMinX(), box.getMinY()));
  const engine::Vec2 topRight = parent->convertToWorldSpace(engine::Vec2(box.getMaxX(), box.getMaxY()));
  if (bottomLeft.y < 0 || topRight.y > SCREEN_SIZE_HEIGHT) return false;
  *centre = engine::Vec2((bottomLeft.x + topRight.x) / 2, (bottomLeft.y + topRight.y) / 2);
  return true;
}

namespace {
// Returns straight after the tap, so the loop does not go on over a list that the touch may have
// changed.
template <class Wanted>
bool TapFirst(int touchId, Wanted wanted) {
  CPuzzleUserData* model = CAppDataAccessHelper::m_pcPuzzleUserData;
  if (!model) return false;
  for (STileEntity* tile : model->m_vTileEntities) {
    engine::Vec2 centre;
    if (!wanted(*model, *tile) || !TileCentreOnScreen(tile, &centre)) continue;
    TapAt(centre, touchId);
    return true;
  }
  return false;
}
}  // namespace

bool TapStartTile(int touchId) {
  return TapFirst(touchId, [](const CPuzzleUserData&, const STileEntity& tile) { return tile.m_eType == K_TILE_TYPE_START; });
}

bool TapContinueTile(int touchId) {
  return TapFirst(touchId,
                  [](const CPuzzleUserData&, const STileEntity& tile) { return tile.m_eType == K_TILE_TYPE_CONTINUE; });
}

// Besides being an answer tile, the tile must lie in the model's expected row; answers in other
// rows are passed over.
bool TapExpectedTile(int touchId) {
  return TapFirst(touchId, [](const CPuzzleUserData& model, const STileEntity& tile) {
    return tile.m_bAnswer && tile.m_iRow == model.m_iExpectedRow;
  });
}

}  // namespace roundtouch
