#pragma once
// The HUD's playing layer: the top frame with the score and coin counters, the pack panel shown
// before the start, the question strip, the pause and exit buttons, and the flying letters, coins
// and scores that credit the round. Its nodes hang on one node the HUD holds at z 0; without
// Create() (a HUD made with plain init()) the strip labels hang on the HUD itself and credits land
// at once.
#include <string>
#include <vector>

#include "engine/base/Geometry.h"

namespace engine {
class Label;
class Menu;
class Node;
class ParticleBatchNode;
class Sprite;
}  // namespace engine
class CMenuItemSpriteBounce;
class CPuzzleHUD;

class CHUDPlayingLayer {
 public:
  explicit CHUDPlayingLayer(CPuzzleHUD& hud);
  CHUDPlayingLayer(const CHUDPlayingLayer&) = delete;
  CHUDPlayingLayer& operator=(const CHUDPlayingLayer&) = delete;

  // Builds the layer's nodes on the HUD.
  void Create();
  void SetVisible(bool visible);

  // A new round: counters at zero, strip empty, pause button back, the pack's name and text.
  void PrepareToPlay();
  // The start tile was tapped: the pack panel fades.
  void PerformPlaying();
  // The round is over: buttons, strip, frame and counters fade out before the result panel.
  void FadeOutForResult();
  // The title is shown: a pause the HUD made ends with it.
  void EndPauseForTitle();

  void QuestionShow();
  void QuestionShift(int n);
  void QuestionCycle(int n);
  engine::Vec2 StripPosition(int j, int k) const;

  void PokeFlyingAlphabet(const engine::Vec2& point, int serial, float pace);
  void PokeFlyingCoin(int n, const engine::Vec2& point);
  void PokeFlyingScore(int amount, const engine::Vec2& point);
  void PokeScoreDisplay(int score);
  void PokeCoinDisplay(int coin);
  void PokePauseButton(bool visible);
  void PokePackInfo(const std::string& text);

  void MCB_PlayPause();
  void MCB_PlayExit();
  void BroadcastPauseIfNeeded();
  void BroadcastResumeIfNeeded();

  engine::Node* m_pcPlayingLayer = nullptr;
  engine::Sprite* m_pcFrameCenter = nullptr;
  engine::Label* m_pcPackNameLabel = nullptr;
  engine::Label* m_pcPackDescLabel = nullptr;
  engine::Label* m_pcPackInfoLabel = nullptr;
  engine::Sprite* m_pcFrameTop = nullptr;
  engine::Label* m_pcScoreLabel = nullptr;
  engine::Label* m_pcCoinLabel = nullptr;
  engine::Vec2 m_vScoreTarget;
  engine::Vec2 m_vCoinTarget;
  float m_fScreenOffsetX = 0.0f;
  float m_fStripSpacing = 0.0f;
  engine::Vec2 m_vStripCentre;
  std::vector<engine::Label*> m_vStripLabels;  // front first
  engine::ParticleBatchNode* m_pcParticleLayer = nullptr;
  engine::Menu* m_pcPlayingMenu = nullptr;
  CMenuItemSpriteBounce* m_pcPauseButton = nullptr;
  CMenuItemSpriteBounce* m_pcExitButton = nullptr;
  bool m_bPaused = false;
  bool m_bPausedByHUD = false;
  bool m_bPauseButtonVisible = true;
  std::string m_sPackInfo;

 private:
  engine::Node* StripParent();
  void Boink(engine::Node* label);
  // A label for entry `index` of the queue at its strip place, recorded in the entry.
  engine::Label* CreateStripLabel(int index, const engine::Vec2& position);
  // The first `count` strip labels scale up, fade and go.
  void RemoveStripLabels(size_t count, float stagger, float duration);
  // The shift and cycle re-layout after the queue dropped its first n + 1 entries.
  void RelayStrip(int n, bool cycle);
  void LandLetter(int serial);
  void LandCoin();
  void LandScore(int amount);
  void SweepStripSpark(float delay);
  void BounceIn(engine::Label* label, float delay, float duration);

  CPuzzleHUD& m_rHUD;
};
