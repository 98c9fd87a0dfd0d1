/*
 * Runs the game's screens and the switches between them. A trigger starts a fade to black, a
 * scheduled step at its end swaps the sprite sheets, and a stored build callback then prepares the
 * next screen and fades it in. BuildLayers creates the HUD and the board and connects both,
 * through their hooks, to sound, ads, recording, the server and this scene. When the board ends a
 * round, its settle hook updates the record and comes back as a delayed game-over step, which
 * shows the result panel and later trades the round's art for the panel's. BuildLayers relies on a
 * successful init for the round model and the layer rectangles.
 */
#include "game/CPuzzleScene.h"

#include <cstdlib>

#include "game/CTransitionHelper.h"
#include "data/CAppDataAccessHelper.h"
#include "data/CCommonUserData.h"
#include "data/Utilities.h"
#include "engine/actions/ActionComposition.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/actions/Animation.h"
#include "engine/base/Log.h"
#include "engine/platform/Director.h"
#include "engine/scene/AnimationCacheLoader.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/scene/TextureCache.h"
#include "game/CDialogPresenters.h"
#include "game/CPuzzleBoardLayer.h"
#include "game/CHUDPlayingLayer.h"
#include "game/CPuzzleHUD.h"
#include "game/CRoundResultPanel.h"
#include "ui/CMenuItemSpriteBounce.h"
#include "game/CPuzzleRoundResult.h"
#include "game/CPuzzleUserData.h"
#include "bridges/AdMobX.h"
#include "bridges/AnalyticsX.h"
#include "bridges/EveryplayX.h"
#include "bridges/GameCenterX.h"
#include "bridges/ViralX.h"
#include "game/CBannerHolder.h"
#include "server/CServerAPI.h"
#include "ui/CCustomAction.h"
#include "ui/LayoutGlobals.h"

// Both loadResources and releaseResources walk this list, so a sheet added here is loaded and
// given back without further changes.
const char* const CPuzzleScene::SHEETS[6] = {
    "ui_home_background.plist", "ui_home_hud.plist",     "ui_gameplay_background2.plist",
    "ui_gameplay_hud.plist",    "ui_gameplay_tile.plist", "ui_play_complete.plist",
};

const char* const CPuzzleScene::PRELOAD_SOUNDS[24] = {
    "se_bgm_switch.mp3",  "se_answered.mp3",        "se_bomb_explode.mp3", "se_coin.mp3",
    "se_extend.mp3",      "se_heart.mp3",           "se_levelup_chime.mp3", "se_levelup_clap.mp3",
    "se_mistake.mp3",     "se_tavrek.mp3",          "se_objective_refresh.mp3", "se_popup.mp3",
    "se_score_tap.mp3",   "se_score_up.mp3",        "se_tile_tap.mp3",     "se_ui_tap.mp3",
    "se_win_medal_1.mp3", "se_win_medal_2.mp3",     "se_win_medal_3.mp3",  "se_wrong.mp3",
    "sbgm_title.mp3",     "sbgm_play1.mp3",         "sbgm_play2.mp3",      "sbgm_play3.mp3",
};

namespace {
constexpr const char* kOldScoreSound = "se_score_up.wav";
constexpr const char* kAnimationFile = "dict_animation.xml";

CTransitionHelper* Helper() { return CTransitionHelper::getInstance(); }
float ContentScale() { return engine::Director::getInstance()->getContentScaleFactor(); }
}  // namespace

// The scene comes back autoreleased, so the caller must add it to a parent or retain it. If init
// fails it is deleted here and the caller gets null.
CPuzzleScene* CPuzzleScene::create() {
  CPuzzleScene* scene = new CPuzzleScene();
  if (scene->init()) {
    scene->autorelease();
    return scene;
  }
  delete scene;
  return nullptr;
}

bool CPuzzleScene::IsRoundOnlySheet(const std::string& sheet) {
  for (const char* name : ROUND_ONLY_SHEETS) {
    if (sheet == name) return true;
  }
  return false;
}

void CPuzzleScene::loadResources() {
  engine::SpriteFrameCache* frames = engine::SpriteFrameCache::getInstance();
  for (const char* sheet : SHEETS) {
    // The tiles and the result panel are never drawn on the title: their frames are here at once
    // (the HUD and the board build their nodes now), their pixels are decoded only when a round
    // is triggered, on a worker while the screen fades out.
    const bool ok = IsRoundOnlySheet(sheet) ? frames->addSpriteFramesDecodedWhenDrawn(sheet)
                                            : frames->addSpriteFramesWithFile(sheet);
    // A sheet that fails is only logged; the remaining sheets and the sounds are still loaded.
    if (!ok) engine::log("[CPuzzleScene] sheet %s did not load", sheet);
  }
  CTransitionHelper* helper = Helper();
  for (const char* sound : PRELOAD_SOUNDS) helper->AudioSFXPreload(sound);
  helper->AudioBGMPlay(K_BGM_SILENT);
  helper->AudioSFXPreloadOld(kOldScoreSound);
  engine::AnimationCacheLoader::addAnimationsWithFile(kAnimationFile);
}

void CPuzzleScene::releaseResources() {
  engine::SpriteFrameCache* frames = engine::SpriteFrameCache::getInstance();
  for (const char* sheet : SHEETS) frames->removeSpriteFramesFromFile(sheet);
  // The sheets' textures go with their frames; the compulsory sheet keeps its own alive.
  engine::TextureCache::getInstance()->removeUnusedTextures();
  CTransitionHelper* helper = Helper();
  for (const char* sound : PRELOAD_SOUNDS) helper->AudioSFXUnload(sound);
}

bool CPuzzleScene::init() {
  if (!CKeyResponderLayer::init()) return false;
  m_pcCommonUserData = CAppDataAccessHelper::m_pcCommonUserData;
  m_pcPuzzleUserData = CAppDataAccessHelper::m_pcPuzzleUserData;
  // The round model is required, since later methods use it without a test. The common record may
  // be null, and the code here tests it before each use.
  if (!m_pcPuzzleUserData) {
    engine::log("[CPuzzleScene] no round model");
    return false;
  }
  // Seeds lrand48, which PokeEarthQuake draws its offsets from.
  srand48(GetCurrentDateTime());
  setContentSize(engine::Size(SCREEN_SIZE_WIDTH, SCREEN_SIZE_HEIGHT));
  const engine::Vec2 centre(SCREEN_SIZE_WIDTH / 2, SCREEN_SIZE_HEIGHT / 2);
  // The rectangle's x and y carry the centre of the screen, not a corner. The board is given the
  // same rectangle.
  m_sHUDRect = engine::Rect(centre.x, centre.y, DESIGN_WIDTH, SCREEN_SIZE_HEIGHT);
  m_sBoardRect = m_sHUDRect;

  // Both colour layers start transparent and hidden. Their tags double as draw order: the black
  // cover (3) lies over the HUD (2) and the board (1), and the white flash (4) lies over the
  // cover.
  m_pcTransitionLayer = engine::LayerColor::create(engine::Color4B(0, 0, 0, 0), SCREEN_SIZE_WIDTH, SCREEN_SIZE_HEIGHT);
  m_pcTransitionLayer->setVisible(false);
  addChild(m_pcTransitionLayer, TRANSITION_TAG, TRANSITION_TAG);
  m_pcFlashLayer = engine::LayerColor::create(engine::Color4B(255, 255, 255, 0), SCREEN_SIZE_WIDTH, SCREEN_SIZE_HEIGHT);
  m_pcFlashLayer->setVisible(false);
  addChild(m_pcFlashLayer, FLASH_TAG, FLASH_TAG);

  ApplyPushToken();
  return true;
}

namespace {
// The hook lives in a function-local static, so it is built on first use and can be set before a
// scene exists. All scenes share it.
std::function<void()>& ApplyPushTokenHook() {
  static std::function<void()> hook;
  return hook;
}
}  // namespace

// A later call replaces the earlier hook, and an empty function clears it.
void CPuzzleScene::SetApplyPushTokenHook(std::function<void()> hook) { ApplyPushTokenHook() = std::move(hook); }
bool CPuzzleScene::HasApplyPushTokenHook() { return static_cast<bool>(ApplyPushTokenHook()); }

void CPuzzleScene::ApplyPushToken() {
  if (ApplyPushTokenHook()) ApplyPushTokenHook()();
}

// The HUD must come first because the board is created with a pointer to it. Each layer is built
// and wired only while its pointer is null, so a repeated call keeps the existing ones but
// prepares the title screen again.
void CPuzzleScene::BuildLayers() {
  if (!m_pcHUD) {
    m_pcHUD = CPuzzleHUD::createHUD(m_sHUDRect);
    if (m_pcHUD) {
      addChild(m_pcHUD, HUD_TAG, HUD_TAG);
      WireHUDHooks();
    }
  }
  if (!m_pcBoard) {
    m_pcBoard = CPuzzleBoardLayer::createPuzzleBoardLayer(true, m_sBoardRect, m_pcHUD);
    if (m_pcBoard) {
      addChild(m_pcBoard, BOARD_TAG, BOARD_TAG);
      WireBoardHooks();
    }
  }
  if (m_pcPuzzleUserData->m_pcHUD == nullptr) m_pcPuzzleUserData->m_pcHUD = m_pcHUD;
  m_pcPuzzleUserData->m_bTitleScreen = true;
  // The first title has no screen to fade out, so it goes straight to the sheet swap and shares
  // the rest of the path with later returns to the title.
  PrepareTitleScreen();
}

// Several of these hooks capture this scene, so they must not be called after it is gone. The
// board has to exist before this runs.
void CPuzzleScene::WireBoardHooks() {
  SPuzzleBoardHooks& hooks = m_pcBoard->m_sHooks;
  hooks.m_fnSoundEffect = [](const std::string& file) { Helper()->AudioSFXPlay(file); };
  hooks.m_fnMusicPlayRound = []() { Helper()->AudioBGMPlay(K_BGM_PLAY1); };
  hooks.m_fnMusicPause = []() { Helper()->AudioBGMPause(); };
  hooks.m_fnMusicResume = []() { Helper()->AudioBGMResume(); };
  hooks.m_fnScenePerformPlaying = [this]() { PerformPlaying(); };
  hooks.m_fnCheckRewardedVideoTimer = []() {
    // The record is looked up when the hook fires, not when it is wired, so a pointer changed in
    // between is respected.
    if (CCommonUserData* record = CAppDataAccessHelper::m_pcCommonUserData) record->CheckRewardedVideoTimer();
  };
  hooks.m_fnSceneEarthQuake = [this]() { PokeEarthQuake(); };
  hooks.m_fnSceneScreenFlash = [this]() { PokeScreenFlash(); };
  // Has to run before the test below: if it installs a presenter for the continue offer, the
  // declining fallback is not set.
  CDialogPresenters::InstallPuzzleDialogs(m_pcBoard, m_pcHUD, m_pcPuzzleUserData);
  // Until a continue offer is on screen to take the player's answer, an offer counts as declined,
  // which ends the round the way the player saying no would; a board left waiting would freeze.
  if (!hooks.m_fnPresentExtendOffer) {
    hooks.m_fnPresentExtendOffer = [this](int, int) {
      if (m_pcBoard) m_pcBoard->TriggerGameOver(0.0f);
    };
  }
  hooks.m_fnUpdateItemUser = [](int category, int type, const std::string& value) {
    CServerAPI::getInstance()->UpdateItemUser(category, type, value);
  };

  // The settling of a round gets a copy of the board's server hook, so both report items by the
  // same route. Changing the board's hook later does not change this copy.
  m_sResultHooks.m_fnUpdateItemUser = hooks.m_fnUpdateItemUser;
  m_sResultHooks.m_fnSubmitScore = [](const std::string& board, int score) {
    GameCenterX::sharedGameCenterX()->submitScore(board, score);
  };
  m_sResultHooks.m_fnUnlockAchievement = [](const std::string& id) { GameCenterX::sharedGameCenterX()->unlock(id); };
  m_sResultHooks.m_fnScenePokeGameOver = [this](float delay) { PokeGameOver(delay); };
  // With a record, SettleRound does the bookkeeping and calls PokeGameOver itself through the
  // result hooks. Without one there is nothing to settle, so the game-over step is called directly
  // and the panel still appears.
  hooks.m_fnSettleGameOver = [this](float delay) {
    if (m_pcCommonUserData) {
      CPuzzleRoundResult::SettleRound(*m_pcCommonUserData, *m_pcPuzzleUserData, m_pcBoard, m_sResultHooks, delay);
    } else {
      PokeGameOver(delay);
    }
  };
}

namespace {
void NoHeartRegenFollowUp(float) {}
}  // namespace

// The HUD must exist before this runs. Hooks that lead back into the scene capture it, while the
// others go to shared services fetched at each call.
void CPuzzleScene::WireHUDHooks() {
  SPuzzleHUDHooks& hooks = m_pcHUD->m_sHooks;
  hooks.m_fnSoundEffect = [](const std::string& file) { Helper()->AudioSFXPlay(file); };
  hooks.m_fnSoundEffectOld = [](const std::string& file) { Helper()->AudioSFXPlayOld(file); };
  hooks.m_fnMusicSilent = []() { Helper()->AudioBGMPlay(K_BGM_SILENT); };
  hooks.m_fnMusicPause = []() { Helper()->AudioBGMPause(); };
  hooks.m_fnMusicResume = []() { Helper()->AudioBGMResume(); };
  hooks.m_fnRecordingStart = []() { EveryplayX::sharedEveryplayX()->startRecording(); };
  hooks.m_fnRecordingStop = []() { EveryplayX::sharedEveryplayX()->stopRecording(); };
  hooks.m_fnRecordingSetData = [](const std::string& key, const std::string& value) {
    EveryplayX::sharedEveryplayX()->setDeveloperData(key, value);
  };
  hooks.m_fnSceneBroadcastPause = [this](bool quiet, bool withAds) { BroadcastPause(quiet, withAds); };
  hooks.m_fnSceneBroadcastResume = [this](bool quiet, bool withAds) { BroadcastResume(quiet, withAds); };
  hooks.m_fnSceneTitleScreen = [this]() { TriggerTitleScreen(); };
  hooks.m_fnSceneTriggerToPlay = [this](int mode, int pack) { TriggerToPlay(static_cast<K_GAME_MODE>(mode), pack); };
  hooks.m_fnAdsInterstitial = [](const std::string& placement) { Helper()->PokeAdsInterstitialShow(placement, true); };
  hooks.m_fnIsRewardedVideoReady = []() { return AdMobX::sharedAdMobX()->isRewardedVideoReady(); };
  hooks.m_fnRewardedVideoCoin = []() {
    if (CCommonUserData* record = CAppDataAccessHelper::m_pcCommonUserData) record->RewardedVideoTrigger(K_VIDEO_REWARD_COIN);
  };
  hooks.m_fnShareScore = [](const std::string& text) { ViralX::sharedViralX()->shareScore(text); };
  hooks.m_fnGoToSite = [](const std::string& url) { ViralX::sharedViralX()->goToSite(url); };
  hooks.m_fnCreateSponsorBanner = [](const std::string& packId) -> engine::Node* {
    return CBannerHolder::createBannerHolder(packId.c_str(), 0.0f);
  };
  hooks.m_fnAnalyticsEvent = [](const std::string& category, const std::string& action, const std::string& label,
                                const std::string& value) {
    AnalyticsX::sharedAnalyticsX()->reportEvent(category, action, label, value);
  };
  // The heart display updates itself each second; nothing else follows it in this game.
  hooks.m_fnUpdateHeartRegen = NoHeartRegenFollowUp;
}

// --- round and title ----------------------------------------------------------------------------

void CPuzzleScene::TriggerToPlay(K_GAME_MODE mode, int packId) {
  // Further requests are dropped until ShowPreparedRound clears the flag; without this, a double
  // tap during the fade would count two plays.
  if (m_bPlayTriggered) return;
  m_bPlayTriggered = true;
  // When playing again soon after the panel came up, its art swap may still be due (0.7 s against
  // a fade of 0.2 s). Left scheduled, it would release the tile and HUD pixels the new round
  // needs.
  unschedule("ResultArt");

  // Cleared at the start of the fade, so from here the back key returns to the title instead of
  // ending the application.
  m_pcPuzzleUserData->m_bTitleScreen = false;
  m_pcPuzzleUserData->m_eGameMode = mode;
  m_pcPuzzleUserData->m_iPaketSoalID = packId;
  if (m_pcCommonUserData) {
    m_pcCommonUserData->m_bExitToTitle = false;
    const int plays = m_pcCommonUserData->m_mData["TotalPlayGlobal"].asInt() + 1;
    m_pcCommonUserData->m_mData["TotalPlayGlobal"] = plays;
    // Every fifth play over the record's lifetime sets the flag: a stored count of 4 becomes 5 and
    // sets it, 5 becomes 6 and leaves it as it was. It is not cleared here.
    if (plays % 5 == 0) m_pcCommonUserData->m_mData["HeartTile"] = true;
    m_pcCommonUserData->SaveData();
  }

  CTransitionHelper* helper = Helper();
  helper->PokeAdsBannerTop(false);
  helper->PokeAdsBannerBottom(false);
  helper->PokeAdsBoxPause(false);
  CCustomAction::PerformTransitionOut(m_pcTransitionLayer, 0.0f, FADE_DURATION);
  // The delay equals the fade's length, so the swap begins once the cover is fully black.
  scheduleOnce([this](float) { PrepareToPlay(); }, FADE_DURATION, "PrepareToPlay");
}

// Finishing a waiting swap runs its build, which clears the trigger flag it was started under. If
// it were simply dropped, m_bPlayTriggered or m_bTitleTriggered would stay set and the next
// request of that kind would be refused.
void CPuzzleScene::SwapArtInTheDark(const std::vector<std::string>& leaving, const std::vector<std::string>& coming,
                                    std::function<void()> build) {
  // A swap still waiting (the player turned back during its fade) is finished first, as it was meant.
  FinishSwapInTheDark();
  // Under the black cover nothing shows; hidden, the old screen's sprites do not ask for the
  // pixels given back, nor the new one's for pixels still being decoded.
  if (m_pcHUD) m_pcHUD->setVisible(false);
  if (m_pcBoard) m_pcBoard->setVisible(false);
  // Stored before the swap is started, so the build is in place whenever the completion callback
  // comes.
  m_fnBuildAfterSwap = std::move(build);
  CTransitionHelper::SwapSheetsWhileDark(this, leaving, coming, [this] { FinishSwapInTheDark(); }, "SwapArt");
}

// Reached from the swap's completion or from the start of a newer swap, whichever comes first. The
// stored build marks a swap as pending, so each build runs once and a call with none pending does
// nothing.
void CPuzzleScene::FinishSwapInTheDark() {
  if (!m_fnBuildAfterSwap) return;
  // When a newer swap forces this one to finish, its completion is still scheduled under this name
  // and must not fire for the newer build.
  unschedule("SwapArt");
  const std::function<void()> build = std::move(m_fnBuildAfterSwap);
  // A moved-from function has no guaranteed state, so it is emptied explicitly. This happens
  // before the build runs, so a swap started from inside the build would not find itself still
  // pending.
  m_fnBuildAfterSwap = nullptr;
  if (m_pcHUD) m_pcHUD->setVisible(true);
  if (m_pcBoard) m_pcBoard->setVisible(true);
  build();
}

void CPuzzleScene::PrepareToPlay() {
  // From the title, or from a result panel when playing again.
  SwapArtInTheDark({TITLE_SHEETS[0], TITLE_SHEETS[1], RESULT_SHEET}, {PLAY_SHEETS[0], PLAY_SHEETS[1]},
                   [this] { ShowPreparedRound(); });
}

// Runs under the black cover once the round's sheets are ready. The play trigger is released only
// here, so taps during the fade and the swap have no effect.
void CPuzzleScene::ShowPreparedRound() {
  m_bPlayTriggered = false;
  m_bGameOverShown = false;
  if (m_pcBoard) m_pcBoard->PrepareToPlay();
  HUDPrepareToPlay();
  CCustomAction::PerformTransitionIn(m_pcTransitionLayer, 0.0f, FADE_DURATION);
  // The round then waits for its start tile; nothing more happens when the fade ends.
}

void CPuzzleScene::TriggerTitleScreen() {
  // One return to the title at a time; ShowPreparedTitleScreen releases the flag.
  if (m_bTitleTriggered) return;
  m_bTitleTriggered = true;
  // A result panel still on its way belongs to the round being left; it must not come up on the title.
  unschedule("PerformGameOver");
  // If the panel is already up, its art swap may still be waiting and would decode the panel's
  // sheet for a screen being left.
  unschedule("ResultArt");
  if (m_pcBoard) m_pcBoard->m_bPlaying = false;
  m_pcPuzzleUserData->m_eGameMode = K_GAME_MODE_NONE;
  // Set before the fade ends: from here OnKeyPlay passes no keys to the board and OnKeyBack ends
  // the application.
  m_pcPuzzleUserData->m_bTitleScreen = true;
  CCustomAction::PerformTransitionOut(m_pcTransitionLayer, 0.0f, FADE_DURATION);
  CTransitionHelper* helper = Helper();
  helper->PokeAdsBannerTop(false);
  helper->PokeAdsBannerBottom(false);
  helper->PokeAdsBoxPause(false);
  scheduleOnce([this](float) { PrepareTitleScreen(); }, FADE_DURATION, "PrepareTitleScreen");
}

// Called at the end of the fade-out and directly by BuildLayers. The result sheet is among those
// given back because the title can be reached from the panel as well as from a round.
void CPuzzleScene::PrepareTitleScreen() {
  SwapArtInTheDark({PLAY_SHEETS[0], PLAY_SHEETS[1], RESULT_SHEET}, {TITLE_SHEETS[0], TITLE_SHEETS[1]},
                   [this] { ShowPreparedTitleScreen(); });
}

// The counterpart of ShowPreparedRound. The top banner is switched on only here, and both triggers
// switch it off again.
void CPuzzleScene::ShowPreparedTitleScreen() {
  m_bTitleTriggered = false;
  m_bGameOverShown = false;
  HUDDisplayTitleScreen();
  if (m_pcBoard) m_pcBoard->PrepareTitleScreen();
  CCustomAction::PerformTransitionIn(m_pcTransitionLayer, 0.0f, FADE_DURATION);
  Helper()->PokeAdsBannerTop(true);
}

void CPuzzleScene::PerformPlaying() {
  Helper()->PokeAdsBannerBottom(false);
  HUDPerformPlaying();
}

// The interstitial is requested now so that it has the delay to load. The step is scheduled by
// name, which lets TriggerTitleScreen cancel it if the player leaves first.
void CPuzzleScene::PokeGameOver(float delay) {
  Helper()->PokeAdsInterstitialCache("gameover", false);
  scheduleOnce([this](float) { PerformGameOver(); }, delay, "PerformGameOver");
}

void CPuzzleScene::PerformGameOver() {
  Helper()->PokeAdsBannerBottom(true);
  HUDDisplayGameOver();
  // The panel starts over art that is still fading, so the round's sheets are kept for another 0.7
  // s before they are traded for the panel's.
  scheduleOnce([this](float) { SwapToResultArt(); }, RESULT_ART_DELAY, "ResultArt");
}

// No black cover hides this swap, so it must not run while tiles or the playing HUD can still be
// seen. Only pixels are released; the frames stay registered for the next round.
void CPuzzleScene::SwapToResultArt() {
  engine::SpriteFrameCache* frames = engine::SpriteFrameCache::getInstance();
  for (const char* sheet : PLAY_SHEETS) frames->releaseSheetPixels(sheet);
  frames->prefetchSheet(RESULT_SHEET);
}

// --- pause, keys, effects -----------------------------------------------------------------------

void CPuzzleScene::BroadcastPause(bool quiet, bool withAds) {
  if (m_pcBoard) m_pcBoard->BroadcastPause();
  if (m_pcHUD) m_pcHUD->BroadcastPause();
  pause();
  if (!withAds) return;
  CTransitionHelper* helper = Helper();
  if (!quiet) helper->PokeAdsInterstitialShow("gamepause", true);
  if (!m_pcPuzzleUserData->m_bTitleScreen) {
    helper->PokeAdsBannerBottom(true);
    helper->PokeAdsBoxPause(true);
  }
}

// Mirrors BroadcastPause and should get the same withAds value: a pause with ads followed by a
// resume without them leaves the banner and the pause box on screen. A resume that is not quiet
// also requests the interstitial for the next pause.
void CPuzzleScene::BroadcastResume(bool quiet, bool withAds) {
  if (m_pcBoard) m_pcBoard->BroadcastResume();
  if (m_pcHUD) m_pcHUD->BroadcastResume();
  resume();
  if (!withAds) return;
  CTransitionHelper* helper = Helper();
  if (!quiet) helper->PokeAdsInterstitialCache("gamepause", true);
  if (!m_pcPuzzleUserData->m_bTitleScreen) {
    helper->PokeAdsBannerBottom(false);
    helper->PokeAdsBoxPause(false);
  }
}

void CPuzzleScene::OnKeyPlay(engine::KeyCode code) {
  if (m_pcBoard && !m_pcPuzzleUserData->m_bTitleScreen) m_pcBoard->PressKey(code);
}

engine::Node* CPuzzleScene::MainButton() const {
  // Null means there is no main button. The board's game-over flag keeps Enter from restarting
  // during a round, and the title flag covers the fade back to the title.
  if (!m_pcHUD || !m_pcBoard || !m_pcBoard->m_bGameOver || m_pcPuzzleUserData->m_bTitleScreen) return nullptr;
  return m_pcHUD->Result().m_pcReplayButton;
}

// The order of the tests decides the result: the title ends the application, a running round is
// paused through the HUD, and anything else, such as the result panel or a round still waiting for
// its start tile, returns to the title.
void CPuzzleScene::OnKeyBack() {
  if (m_pcPuzzleUserData->m_bTitleScreen) {
    engine::Director::getInstance()->end();
    return;
  }
  if (m_pcBoard && m_pcBoard->m_bPlaying && !m_pcBoard->m_bGameOver) {
    HUDPlayPause();
    return;
  }
  TriggerTitleScreen();
}

void CPuzzleScene::PokeEarthQuake() {
  const float s = ContentScale();
  std::vector<engine::FiniteTimeAction*> moves;
  for (int i = 0; i < 9; ++i) {
    const long a = lrand48();
    const long b = lrand48();
    // lrand48 is never negative, so each remainder minus 2 lies between -2 and 2. Dividing by the
    // content scale makes that pixels: at a scale of 2 the largest shift is 1 unit.
    moves.push_back(engine::MoveTo::create(0.033f, engine::Vec2((a % 5 - 2) / s, (b % 5 - 2) / s)));
  }
  // Ends at the origin, the scene's resting place; otherwise the last random offset would remain.
  // With this step the shake takes ten moves of 0.033 s, about a third of a second.
  moves.push_back(engine::MoveTo::create(0.033f, engine::Vec2(0, 0)));
  runAction(engine::Sequence::create(moves));
}

// The flash rises and falls in 0.15 s and is hidden again, and only then does the shake start. The
// layer must be shown first because init leaves it hidden.
void CPuzzleScene::PokeScreenFlash() {
  m_pcFlashLayer->runAction(engine::Sequence::create(
      {engine::Show::create(), engine::FadeTo::create(0.075f, 255), engine::FadeTo::create(0.075f, 0),
       engine::Hide::create(), engine::CallFunc::create([this]() { PokeEarthQuake(); })}));
}

// --- what the HUD is asked for ------------------------------------------------------------------

bool CPuzzleScene::HUDIsPaused() const { return m_pcHUD && (m_pcHUD->Playing().m_bPaused || m_pcHUD->Playing().m_bPausedByHUD); }

// This and the other HUD requests down to the end test for a missing HUD, so the scene keeps
// working if createHUD returned none.
void CPuzzleScene::HUDPrepareToPlay() {
  if (m_pcHUD) m_pcHUD->PrepareToPlay();
}

void CPuzzleScene::HUDPerformPlaying() {
  if (m_pcHUD) m_pcHUD->PerformPlaying();
}

// The title music starts even without a HUD.
void CPuzzleScene::HUDDisplayTitleScreen() {
  Helper()->AudioBGMPlay(K_BGM_TITLE);
  if (m_pcHUD) m_pcHUD->DisplayTitleScreen();
}

// The flag is set whether or not there is a HUD to show the panel, and it stays set until the next
// round or title has been prepared.
void CPuzzleScene::HUDDisplayGameOver() {
  m_bGameOverShown = true;
  if (m_pcHUD) m_pcHUD->DisplayGameOver();
}

// Also the back key's way to pause: it goes through the HUD's own pause button handler, so key and
// button behave alike.
void CPuzzleScene::HUDPlayPause() {
  if (m_pcHUD) m_pcHUD->MCB_PlayPause();
}

void CPuzzleScene::HUDPlayExit() {
  // The HUD's exit resumes a paused round itself before it leaves.
  if (m_pcHUD) m_pcHUD->MCB_PlayExit();
}

void CPuzzleScene::HUDBroadcastPauseIfNeeded() {
  if (m_pcHUD) m_pcHUD->BroadcastPauseIfNeeded();
}

void CPuzzleScene::HUDBroadcastResumeIfNeeded() {
  if (m_pcHUD) m_pcHUD->BroadcastResumeIfNeeded();
}

void CPuzzleScene::HUDRefreshDisplayData() {
  if (m_pcHUD) m_pcHUD->RefreshDisplayData();
}
