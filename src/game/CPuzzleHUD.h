#pragma once
// The layer above the board. For now it only keeps a log of what the round asked of it, in
// order, so that the round can be played and checked before the strip, counters and flying
// effects are drawn; the drawing work replaces the bodies and keeps the names.
#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/scene/Layer.h"

class CPuzzleHUD : public engine::Layer {
 public:
  static CPuzzleHUD* create();

  void DestroyContent();
  void QuestionShow();
  void QuestionShift(int n);
  void QuestionCycle(int n);
  void PokeFlyingAlphabet(const engine::Vec2& point, int serial, float pace);
  void PokeFlyingCoin(int n, const engine::Vec2& point);
  void PokeFlyingScore(int amount, const engine::Vec2& point);
  void PokeScoreDisplay(int score);

  // One line per call, e.g. "QuestionShift 2".
  std::vector<std::string> m_vCalls;
};
