#pragma once
// The HUD's result panel (its game-over layer, z 1): built once, shown after a round is settled.
// The dim, the score panel with its count-up, stars and words, the share, home, replay and video
// buttons, the sponsor banner of a sponsored pack, and the timed steps between them, which run as
// actions on the HUD under one tag so that leaving the panel stops them all.
#include <string>

namespace engine {
class Action;
class Label;
class LayerColor;
class Menu;
class Node;
class ParticleSystem;
class Sprite;
}  // namespace engine
class CMenuItemSpriteBounce;
class CPuzzleHUD;

class CRoundResultPanel {
 public:
  explicit CRoundResultPanel(CPuzzleHUD& hud);
  ~CRoundResultPanel();
  CRoundResultPanel(const CRoundResultPanel&) = delete;
  CRoundResultPanel& operator=(const CRoundResultPanel&) = delete;

  // Builds the layer's nodes on the HUD, hidden.
  void Create();
  void SetVisible(bool visible);

  // Sets the panel up for the round just settled and starts its steps; false (nothing shown)
  // without a record, a round model or the layer.
  bool Display();
  // The round's leftovers: the sparkle and the steps still to come.
  void DestroyContent();
  // Drops the sponsor banner and its link (the title is shown).
  void ClearSponsor();
  // A rewarded video became ready while the panel is up: its button comes in, unless a sponsor
  // banner holds the place.
  void OfferVideoButton();

  void UpdateGameOverLayer(float dt);
  void ACB_DisplayGameOverScorePanel();
  void ACB_DisplayGameOverScoreUpdate();
  void ACB_DisplayGameOverDisplayStar();
  void ACB_DisplayGameOverStar(int star);
  void ACB_DisplayGameOverShareBestScore();
  void ACB_DisplayGameOverComplete();
  void ACB_DisplayGameOverButtons();
  void MCB_GameOverShareScore();
  void MCB_GameOverExit();
  void MCB_GameOverRetry();
  void MCB_GameOverVideoAds();
  void MCB_GameOverAds();

  engine::Node* m_pcGameOverLayer = nullptr;
  engine::LayerColor* m_pcGameOverDim = nullptr;
  engine::Sprite* m_pcScorePanel = nullptr;
  engine::Sprite* m_pcResultFrame = nullptr;
  engine::Label* m_pcWordsLabel = nullptr;
  engine::Label* m_pcResultScoreLabel = nullptr;
  engine::Label* m_pcResultBestLabel = nullptr;
  engine::Sprite* m_apcStar[3] = {nullptr, nullptr, nullptr};
  engine::Menu* m_pcGameOverMenu = nullptr;
  CMenuItemSpriteBounce* m_pcShareButton = nullptr;
  CMenuItemSpriteBounce* m_pcHomeButton = nullptr;
  CMenuItemSpriteBounce* m_pcReplayButton = nullptr;
  CMenuItemSpriteBounce* m_pcVideoButton = nullptr;
  engine::Node* m_pcSponsorBanner = nullptr;
  engine::Menu* m_pcSponsorMenu = nullptr;
  std::string m_sSponsorLink;
  int m_iDisplayedScore = 0;
  int m_iTargetScore = 0;
  int m_iShownBest = 0;
  bool m_bCounting = false;

 private:
  void ReportButton(const char* label);
  void RemoveGameOverParticle();
  void RunGameOverStep(engine::Action* step);
  void StopGameOverSteps();

  CPuzzleHUD& m_rHUD;
  engine::ParticleSystem* m_pcGameOverParticle = nullptr;  // child of the score panel while it lives
};
