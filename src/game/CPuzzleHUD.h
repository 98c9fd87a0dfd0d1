#pragma once
// The layer above the board, and the one place the screens and the app talk to it. It owns three
// parts, each with its own nodes and state, and forwards to them:
//   CHUDPlayingLayer   the playing layer: top frame with the score and coin counters, the pack
//                      panel shown before the start, the question strip, the pause and exit
//                      buttons and the flying letters, coins and scores that credit the round;
//   CRoundResultPanel  the game-over layer: the result panel with its count-up, stars, buttons,
//                      sponsor banner and timed steps;
//   CTitleScreenLayer  the title screen's content: counters, heart display, buttons, pack list.
// The HUD keeps the hooks (one struct the app wires), the sounds, the record subscription and the
// frame step that drives the panel's count-up and the one-second heart tick.
//
// A HUD made with plain init() (no createHUD) has no layers: the strip labels then hang on the
// HUD itself, so the queue can be exercised without the artwork.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Color.h"
#include "engine/base/Geometry.h"
#include "engine/base/Value.h"
#include "engine/scene/Layer.h"

namespace engine {
class Node;
class Sprite;
}  // namespace engine
class CHUDPlayingLayer;
class CRoundResultPanel;
class CTitleScreenLayer;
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

// Watches the strip and credit calls the HUD gets, one line each ("QuestionShift 2"). Tests
// install one to see what the board and the queue asked of the HUD; the game leaves it unset, so
// nothing is formatted or kept while a player plays. Not a hook: the app has nothing to wire.
class IPuzzleHUDCallObserver {
 public:
  virtual ~IPuzzleHUDCallObserver() = default;
  virtual void OnHUDCall(const std::string& call) = 0;
};

class CPuzzleHUD : public engine::Layer {
 public:
  static constexpr int TAG_BOINK = 876;
  static constexpr int TAG_GAME_OVER_PARTICLE = 12;
  static constexpr int TAG_GAME_OVER_SEQUENCE = 877;
  static const engine::Color3B ANSWERED_TINT;  // (255, 217, 2)

  CPuzzleHUD();
  // `rect` gives the HUD's centre (origin) and size: the HUD sits at centre − size / 2.
  static CPuzzleHUD* createHUD(const engine::Rect& rect);
  // The HUD over the whole design area.
  static CPuzzleHUD* create();
  bool initHUD(const engine::Rect& rect);
  ~CPuzzleHUD() override;

  // The three parts (always there; without createHUD their nodes are null).
  CHUDPlayingLayer& Playing() { return *m_pcPlaying; }
  const CHUDPlayingLayer& Playing() const { return *m_pcPlaying; }
  CRoundResultPanel& Result() { return *m_pcResult; }
  const CRoundResultPanel& Result() const { return *m_pcResult; }
  CTitleScreenLayer& Title() { return *m_pcTitle; }
  const CTitleScreenLayer& Title() const { return *m_pcTitle; }

  void CreatePlayingLayer();
  void CreateGameOverLayer();
  void CreateTitleScreenLayer();

  // A new round's HUD, and the moment its start tile is tapped.
  void PrepareToPlay();
  void PerformPlaying();
  // Drops what a round left behind (the result panel's sparkle and timed steps).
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

  // Title screen.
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

  void update(float dt) override;

  // A sprite of a frame of the loaded sheets (the toolkit's CCustomUI::CreateFrameSprite, kept here
  // for the screens that create theirs through the HUD).
  static engine::Sprite* CreateFrameSprite(const std::string& frameName);
  // The pack's catalogue entry (empty when unknown) and one of its texts.
  static const engine::ValueMap& PackEntry(const CCommonUserData& record, int packId);
  static std::string PackText(const engine::ValueMap& entry, const char* key);

  // --- what the parts share, kept here -----------------------------------------------------------
  static CPuzzleUserData* Model();
  static CCommonUserData* Record();
  // A sound through the hooks, else straight to the engine's main or secondary (older) player.
  void PlaySound(const std::string& file);
  void PlaySoundOld(const std::string& file);
  // One line to the call observer, made only when one is installed.
  template <class MakeLine>
  void NoteCall(MakeLine&& makeLine) {
    if (m_pcCallObserver) m_pcCallObserver->OnHUDCall(makeLine());
  }
  // Null (the game) or a test's observer, which must outlive its installation.
  void SetCallObserver(IPuzzleHUDCallObserver* observer) { m_pcCallObserver = observer; }

  SPuzzleHUDHooks m_sHooks;
  // Its subscription to the record's changes (CCommonUserData::Changes()).
  int m_iRecordListener = 0;

 private:
  std::unique_ptr<CHUDPlayingLayer> m_pcPlaying;
  std::unique_ptr<CRoundResultPanel> m_pcResult;
  std::unique_ptr<CTitleScreenLayer> m_pcTitle;
  IPuzzleHUDCallObserver* m_pcCallObserver = nullptr;
  float m_fGameOverAccumulator = 0.0f;
  float m_fHeartAccumulator = 0.0f;
};
