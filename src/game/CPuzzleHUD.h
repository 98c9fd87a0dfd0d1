#pragma once
// The layer above the board. Three sub-layers: the playing layer (top frame with the score and
// coin counters, the pack panel shown before the start, the question strip, the pause and exit
// buttons and the flying letters, coins and scores that credit the round), the game-over layer
// (the result panel with its count-up, stars and buttons) and the title-screen layer (filled by
// the title screen). The HUD's frame step drives the panel's count-up and the one-second heart
// tick.
//
// A HUD made with plain init() (no createHUD) has no layers: the strip labels then hang on the
// HUD itself, so the queue can be exercised without the artwork.
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Color.h"
#include "engine/base/Geometry.h"
#include "engine/base/Value.h"
#include "engine/scene/Layer.h"

namespace engine {
class Label;
class LayerColor;
class Menu;
class Node;
class ParticleBatchNode;
class ParticleSystem;
class ProgressTimer;
class Sprite;
}  // namespace engine
class CMenuItemSpriteBounce;
class CPanelPaketSoalList;
class CPuzzleUserData;
class CCommonUserData;

// What the HUD asks of the screens and services around it. The puzzle scene, the audio helper,
// the ads and the bridges fill these in. A hook left empty is not called, except the sounds,
// which then go straight to the engine's players, and analytics, which then goes to AnalyticsX.
// The scene hooks are only set while the puzzle scene is the running one.
struct SPuzzleHUDHooks {
  // One sound effect on the main player, and one on the secondary (older) player.
  std::function<void(const std::string& file)> m_fnSoundEffect;
  std::function<void(const std::string& file)> m_fnSoundEffectOld;
  // Music: silence (a round being prepared or left), pause and resume.
  std::function<void()> m_fnMusicSilent;
  std::function<void()> m_fnMusicPause;
  std::function<void()> m_fnMusicResume;
  // Screen recording: start, stop and the developer data of a finished round.
  std::function<void()> m_fnRecordingStart;
  std::function<void()> m_fnRecordingStop;
  std::function<void(const std::string& key, const std::string& value)> m_fnRecordingSetData;
  // The puzzle scene (only while it runs).
  std::function<void()> m_fnPresentPauseDialog;  // the pause dialog on the scene's layer, z 5, tag 5
  std::function<void(bool, bool)> m_fnSceneBroadcastPause;
  std::function<void(bool, bool)> m_fnSceneBroadcastResume;
  std::function<void()> m_fnSceneTitleScreen;
  std::function<void(int mode, int pack)> m_fnSceneTriggerToPlay;
  // The result panel's follow-ups.
  std::function<void(int levelBefore, int levelAfter)> m_fnPresentLevelUp;  // z 12, tag 12
  std::function<void(const std::string& placement)> m_fnAdsInterstitial;
  std::function<bool()> m_fnIsRewardedVideoReady;
  std::function<void()> m_fnRewardedVideoCoin;  // the 25-coin video
  std::function<void(const std::string& text)> m_fnShareScore;
  std::function<void(const std::string& url)> m_fnGoToSite;
  // The sponsor banner of a sponsored pack (its id as decimal text); null when there is none.
  std::function<engine::Node*(const std::string& packId)> m_fnCreateSponsorBanner;
  std::function<void(const std::string& category, const std::string& action, const std::string& label,
                     const std::string& value)>
      m_fnAnalyticsEvent;
  // The title screen's heart display, once a second.
  std::function<void(float dt)> m_fnUpdateHeartRegen;

  // The names of the members left empty.
  std::vector<const char*> UnsetHooks() const;
};

class CPuzzleHUD : public engine::Layer {
 public:
  static constexpr int TAG_BOINK = 876;
  static constexpr int TAG_GAME_OVER_PARTICLE = 12;
  static constexpr int TAG_GAME_OVER_SEQUENCE = 877;
  static const engine::Color3B ANSWERED_TINT;  // (255, 217, 2)

  // `rect` gives the HUD's centre (origin) and size: the HUD sits at centre − size / 2.
  static CPuzzleHUD* createHUD(const engine::Rect& rect);
  // The HUD over the whole design area.
  static CPuzzleHUD* create();
  bool initHUD(const engine::Rect& rect);
  ~CPuzzleHUD() override;

  void CreatePlayingLayer();
  void CreateGameOverLayer();
  void CreateTitleScreenLayer();

  // A new round's HUD, and the moment its start tile is tapped.
  void PrepareToPlay();
  void PerformPlaying();
  // Drops what a round left behind (the result panel's sparkle).
  void DestroyContent();

  // Question strip.
  void QuestionShow();
  void QuestionShift(int n);
  void QuestionCycle(int n);
  // Where entry j of k shown entries sits in the strip.
  engine::Vec2 StripPosition(int j, int k) const;

  // Credits; the points are in world coordinates.
  void PokeFlyingAlphabet(const engine::Vec2& point, int serial, float pace);
  void PokeFlyingCoin(int n, const engine::Vec2& point);
  void PokeFlyingScore(int amount, const engine::Vec2& point);
  void PokeScoreDisplay(int score);
  void PokeCoinDisplay(int coin);
  // How long a flight from p (already shifted into the HUD) to q takes, before its pace.
  static float FlightTime(const engine::Vec2& p, const engine::Vec2& q);

  // The pause button shown (enabled) or hidden during the round.
  void PokePauseButton(bool visible);
  // The small info line on the pack panel (e.g. why a pack cannot be played).
  void PokePackInfo(const std::string& text);

  void MCB_PlayPause();
  void MCB_PlayExit();
  void BroadcastPause();
  void BroadcastResume();
  void BroadcastPauseIfNeeded();
  void BroadcastResumeIfNeeded();

  // Game over (the result panel).
  void DisplayGameOver();
  void UpdateGameOverLayer(float dt);
  void UpdateHeartRegen(float dt);
  void ACB_DisplayGameOverHideUI();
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

  void update(float dt) override;

  // A sprite of a frame of the loaded sheets (the toolkit's CCustomUI::CreateFrameSprite, kept here
  // for the screens that create theirs through the HUD).
  static engine::Sprite* CreateFrameSprite(const std::string& frameName);
  // The pack's catalogue entry (empty when unknown) and one of its texts.
  static const engine::ValueMap& PackEntry(const CCommonUserData& record, int packId);
  static std::string PackText(const engine::ValueMap& entry, const char* key);

  SPuzzleHUDHooks m_sHooks;
  // Its subscription to the record's changes (CCommonUserData::Changes()).
  int m_iRecordListener = 0;

  // One line per strip and credit call, e.g. "QuestionShift 2".
  std::vector<std::string> m_vCalls;

  // Playing layer.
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

  // Game-over layer.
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

  // Title-screen layer (the title screen puts its content here).
  engine::Node* m_pcTitleLayer = nullptr;

  // --- title screen (defined with the title screen, CPuzzleHUDTitle.cpp) -----------------------
  void DisplayTitleScreen();
  void RefreshDisplayData();
  void RefreshPaketSoalList();
  void PokeTitleScreenAfterFacebookLogin();
  void PanelPaketSoalAscend();
  void PanelPaketSoalDescend();
  void AnimateLogoIn(float delay);
  void AnimateCharsIn(float delay);
  void AnimateCharsOut(float delay);
  void PrepareHeartDisplay();
  void BuildTitleScreenContent();
  void MCB_TitleBuyHeart();
  void MCB_TitleBuyCoin();
  void MCB_TitleSetting();
  void MCB_TitleVideoAds();
  void MCB_GameCenter();
  void MCB_TitleFacebookLogin();
  engine::Menu* m_pcTitleMenu = nullptr;
  engine::ProgressTimer* m_pcTitleLevelBar = nullptr;
  engine::Label* m_pcTitleLevelLabel = nullptr;
  engine::Label* m_pcTitleHeartLabel = nullptr;
  engine::Label* m_pcTitleCoinLabel = nullptr;
  CMenuItemSpriteBounce* m_pcVideoAdsButton = nullptr;
  CMenuItemSpriteBounce* m_pcFacebookButton = nullptr;
  engine::Sprite* m_pcTitleLogo = nullptr;
  engine::Sprite* m_pcCharJono = nullptr;
  engine::Sprite* m_pcCharZubo = nullptr;
  engine::Sprite* m_pcCharSarini = nullptr;
  CPanelPaketSoalList* m_pcPanelPaketSoal = nullptr;
  bool m_bHeartRegenerating = false;
  bool m_bHeartFull = false;
  bool m_bHeartEmpty = false;
  float m_fHeartNextSeconds = 0.0f;
  // --- end of the title screen's members ------------------------------------------------------

 private:
  CPuzzleUserData* Model() const;
  CCommonUserData* Record() const;
  engine::Node* StripParent();
  void PlaySound(const std::string& file);
  void PlaySoundOld(const std::string& file);
  void Boink(engine::Node* label);
  void ReportButton(const char* label);
  // A label for entry `entry` of the queue at its strip place, recorded in the entry.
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
  void RemoveGameOverParticle();
  // The panel's timed steps run as actions on the HUD under one tag, so leaving the panel stops them all.
  void RunGameOverStep(engine::Action* step);
  void StopGameOverSteps();

  float m_fGameOverAccumulator = 0.0f;
  float m_fHeartAccumulator = 0.0f;
  engine::ParticleSystem* m_pcGameOverParticle = nullptr;  // child of the score panel while it lives
};
