#pragma once
// Builds what a tile holder shows: the picture of its type, or a distractor letter, which is the
// letter written on an empty tile so that it looks unlike the answer tile of the same letter.
// Also puts the short particle effects of taps on a holder.
#include <string>

#include "engine/base/Geometry.h"
#include "game/CParticleData.h"
#include "game/PuzzleTypes.h"

namespace engine {
class Node;
class ParticleSystem;
}  // namespace engine

class CEntityHelper {
 public:
  // Where the content sits in its holder.
  static constexpr int CONTENT_Z_ORDER = 10;
  static constexpr int CONTENT_TAG = 10;
  // Where a tap's effect sits in its holder.
  static constexpr int EFFECT_Z_ORDER = 12;
  static constexpr int EFFECT_TAG = 12;

  static CEntityHelper* getInstance();
  static void purgeInstance();
  bool init();

  // The sprite frame that shows a type: "tile_%c.png" for the letters, the special tiles'
  // "tile_zpecial_*.png"; empty for -1 and for types outside the table.
  static std::string TileFrameName(K_TILE_TYPE type);
  // The text of a distractor letter: the upper-case letter.
  static std::string DistractorText(K_TILE_TYPE type);

  // Adds the content of the type to the holder at the position (z-order and tag 10) and returns
  // it. A spent tile (-1) gets nothing (null); any type outside the table, or a frame that is not
  // loaded, gets an empty node so the holder always has its content to look up.
  engine::Node* CreateTileContentForHolder(engine::Node* holder, K_TILE_TYPE& type, const engine::Vec2& position);
  // Adds a distractor letter of a letter type: "tile_empty.png" carrying the upper-case letter in
  // the distractor font (the second font when primaryFont is false). Null for non-letter types.
  engine::Node* CreateTileDistractForHolder(engine::Node* holder, K_TILE_TYPE& type, const engine::Vec2& position,
                                            bool primaryFont);
  // A tap's effect on a holder: at its centre, scaled to the screen, z-order and tag 12, gone
  // once its last particle is.
  engine::ParticleSystem* AddTileEffectForHolder(engine::Node* holder, PAR_ID id);

 private:
  CEntityHelper() = default;
};
