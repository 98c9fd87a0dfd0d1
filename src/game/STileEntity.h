#pragma once
// One falling tile. Owned by the round model's tile list; its holder node belongs to the board's
// tile container. Movement is kept as time: m_fRemaining seconds until the tile's top edge reaches
// the board bottom, out of m_fTravel seconds for the whole board height.
#include <cstdint>

#include "game/PuzzleTypes.h"

namespace engine {
class Node;
}

struct STileEntity {
  engine::Node* m_pcNode = nullptr;  // holder node; null until the tile is dressed
  K_TILE_TYPE m_eType = K_TILE_TYPE_LETTER_A;
  int32_t m_iColumn = 0;
  float m_fRemaining = 0.0f;
  float m_fTravel = 1.0f;
  bool m_bAnswer = false;   // carries the expected letter of its row and has not been tapped
  int32_t m_iTapsLeft = 0;  // a two-tap tile starts at 2
  bool m_bMoving = false;   // slides horizontally
  float m_fX = 0.0f;
  float m_fVelocityX = 0.0f;  // per frame, not per second
  float m_fMinX = 0.0f;
  float m_fMaxX = 0.0f;
  int32_t m_iRow = -1;  // row serial; -1 for the start and continue tiles

  // Places the holder at m_fRemaining / m_fTravel of the board height (tile stream work).
  void UpdatePositionY();
};
