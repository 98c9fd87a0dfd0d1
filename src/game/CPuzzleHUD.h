#pragma once
// The layer above the board. For now it keeps a log of what the round asked of it, in order, and
// does the least the round needs to be played: strip labels for the shown queue entries (the judge
// only accepts letters that are shown) and the score and coins credited at once instead of at the
// end of a flight. The drawing work replaces the bodies and keeps the names.
#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/scene/Layer.h"

namespace engine {
class Label;
}
class CPuzzleUserData;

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
  // The pause button shown (enabled) or hidden during the round.
  void PokePauseButton(bool visible);
  // The small info line on the pack panel (e.g. why a pack cannot be played).
  void PokePackInfo(const std::string& text);

  // One line per call, e.g. "QuestionShift 2".
  std::vector<std::string> m_vCalls;
  std::vector<engine::Label*> m_vStripLabels;  // front first; children of the HUD
  bool m_bPauseButtonVisible = true;
  std::string m_sPackInfo;

 private:
  // Gives labels to the entries the strip shows that have none yet.
  void LabelShownEntries(int count);
  void RemoveStripLabels(size_t count);
  CPuzzleUserData* Model() const;
};
