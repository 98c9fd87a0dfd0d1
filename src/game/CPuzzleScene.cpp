#include "game/CPuzzleScene.h"

#include <cstdlib>

#include "app/CGameApplication.h"
#include "app/CTransitionHelper.h"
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
#include "game/CPuzzleBoardLayer.h"
#include "game/CPuzzleHUD.h"
#include "game/CPuzzleUserData.h"
#include "server/CServerAPI.h"
#include "ui/CCustomAction.h"
#include "ui/LayoutGlobals.h"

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

CPuzzleScene* CPuzzleScene::create() {
  CPuzzleScene* scene = new CPuzzleScene();
  if (scene->init()) {
    scene->autorelease();
    return scene;
  }
  delete scene;
  return nullptr;
}

void CPuzzleScene::loadResources() {
  engine::SpriteFrameCache* frames = engine::SpriteFrameCache::getInstance();
  for (const char* sheet : SHEETS) {
    if (!frames->addSpriteFramesWithFile(sheet)) engine::log("[CPuzzleScene] sheet %s did not load", sheet);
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
  if (!m_pcPuzzleUserData) {
    engine::log("[CPuzzleScene] no round model");
    return false;
  }
  srand48(GetCurrentDateTime());
  setContentSize(engine::Size(SCREEN_SIZE_WIDTH, SCREEN_SIZE_HEIGHT));
  const engine::Vec2 centre(SCREEN_SIZE_WIDTH / 2, SCREEN_SIZE_HEIGHT / 2);
  m_sHUDRect = engine::Rect(centre.x, centre.y, DESIGN_WIDTH, SCREEN_SIZE_HEIGHT);
  m_sBoardRect = m_sHUDRect;

  m_pcTransitionLayer = engine::LayerColor::create(engine::Color4B(0, 0, 0, 0), SCREEN_SIZE_WIDTH, SCREEN_SIZE_HEIGHT);
  m_pcTransitionLayer->setVisible(false);
  addChild(m_pcTransitionLayer, TRANSITION_TAG, TRANSITION_TAG);
  m_pcFlashLayer = engine::LayerColor::create(engine::Color4B(255, 255, 255, 0), SCREEN_SIZE_WIDTH, SCREEN_SIZE_HEIGHT);
  m_pcFlashLayer->setVisible(false);
  addChild(m_pcFlashLayer, FLASH_TAG, FLASH_TAG);

  ApplyPushToken();
  return true;
}

void CPuzzleScene::ApplyPushToken() {
  if (!CGameApplication::isGCMTokenReady()) return;
  CGameApplication::StorePushToken(CGameApplication::getGCMToken(), false);
}

void CPuzzleScene::BuildLayers() {
  if (!m_pcHUD) {
    m_pcHUD = CPuzzleHUD::create();
    if (m_pcHUD) {
      m_pcHUD->setContentSize(m_sHUDRect.size);
      addChild(m_pcHUD, HUD_TAG, HUD_TAG);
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
  PrepareTitleScreen();
}

void CPuzzleScene::WireBoardHooks() {
  SPuzzleBoardHooks& hooks = m_pcBoard->m_sHooks;
  hooks.m_fnSoundEffect = [](const std::string& file) { Helper()->AudioSFXPlay(file); };
  hooks.m_fnMusicPlayRound = []() { Helper()->AudioBGMPlay(K_BGM_PLAY1); };
  hooks.m_fnMusicPause = []() { Helper()->AudioBGMPause(); };
  hooks.m_fnMusicResume = []() { Helper()->AudioBGMResume(); };
  hooks.m_fnScenePerformPlaying = [this]() { PerformPlaying(); };
  hooks.m_fnSceneEarthQuake = [this]() { PokeEarthQuake(); };
  hooks.m_fnSceneScreenFlash = [this]() { PokeScreenFlash(); };
  // Until a continue offer is on screen to take the player's answer, an offer counts as declined,
  // which ends the round the way the player saying no would; a board left waiting would freeze.
  if (!hooks.m_fnPresentExtendOffer) {
    hooks.m_fnPresentExtendOffer = [this](int, int) {
      if (m_pcBoard) m_pcBoard->TriggerGameOver(0.0f);
    };
  }
  if (!hooks.m_fnSettleGameOver) hooks.m_fnSettleGameOver = [this](float delay) { PokeGameOver(delay); };
  hooks.m_fnUpdateItemUser = [](int category, int type, const std::string& value) {
    CServerAPI::getInstance()->UpdateItemUser(category, type, value);
  };
}

// --- round and title ----------------------------------------------------------------------------

void CPuzzleScene::TriggerToPlay(K_GAME_MODE mode, int packId) {
  if (m_bPlayTriggered) return;
  m_bPlayTriggered = true;

  m_pcPuzzleUserData->m_bTitleScreen = false;
  m_pcPuzzleUserData->m_eGameMode = mode;
  m_pcPuzzleUserData->m_iPaketSoalID = packId;
  if (m_pcCommonUserData) {
    m_pcCommonUserData->m_bExitToTitle = false;
    const int plays = m_pcCommonUserData->m_mData["TotalPlayGlobal"].asInt() + 1;
    m_pcCommonUserData->m_mData["TotalPlayGlobal"] = plays;
    if (plays % 5 == 0) m_pcCommonUserData->m_mData["HeartTile"] = true;
    m_pcCommonUserData->SaveData();
  }

  CTransitionHelper* helper = Helper();
  helper->PokeAdsBannerTop(false);
  helper->PokeAdsBannerBottom(false);
  helper->PokeAdsBoxPause(false);
  CCustomAction::PerformTransitionOut(m_pcTransitionLayer, 0.0f, FADE_DURATION);
  scheduleOnce([this](float) { PrepareToPlay(); }, FADE_DURATION, "PrepareToPlay");
}

void CPuzzleScene::PrepareToPlay() {
  m_bPlayTriggered = false;
  m_bGameOverShown = false;
  if (m_pcBoard) m_pcBoard->PrepareToPlay();
  HUDPrepareToPlay();
  CCustomAction::PerformTransitionIn(m_pcTransitionLayer, 0.0f, FADE_DURATION);
  // The round then waits for its start tile; nothing more happens when the fade ends.
}

void CPuzzleScene::TriggerTitleScreen() {
  if (m_bTitleTriggered) return;
  m_bTitleTriggered = true;
  if (m_pcBoard) m_pcBoard->m_bPlaying = false;
  m_pcPuzzleUserData->m_eGameMode = K_GAME_MODE_NONE;
  m_pcPuzzleUserData->m_bTitleScreen = true;
  CCustomAction::PerformTransitionOut(m_pcTransitionLayer, 0.0f, FADE_DURATION);
  CTransitionHelper* helper = Helper();
  helper->PokeAdsBannerTop(false);
  helper->PokeAdsBannerBottom(false);
  helper->PokeAdsBoxPause(false);
  scheduleOnce([this](float) { PrepareTitleScreen(); }, FADE_DURATION, "PrepareTitleScreen");
}

void CPuzzleScene::PrepareTitleScreen() {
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

void CPuzzleScene::PokeGameOver(float delay) {
  Helper()->PokeAdsInterstitialCache("gameover", false);
  scheduleOnce([this](float) { PerformGameOver(); }, delay, "PerformGameOver");
}

void CPuzzleScene::PerformGameOver() {
  Helper()->PokeAdsBannerBottom(true);
  HUDDisplayGameOver();
}

// --- pause, keys, effects -----------------------------------------------------------------------

void CPuzzleScene::BroadcastPause(bool quiet, bool withAds) {
  if (m_pcBoard) m_pcBoard->BroadcastPause();
  if (m_pcHUD) m_pcHUD->pause();
  pause();
  if (!withAds) return;
  CTransitionHelper* helper = Helper();
  if (!quiet) helper->PokeAdsInterstitialShow("gamepause", true);
  if (!m_pcPuzzleUserData->m_bTitleScreen) {
    helper->PokeAdsBannerBottom(true);
    helper->PokeAdsBoxPause(true);
  }
}

void CPuzzleScene::BroadcastResume(bool quiet, bool withAds) {
  if (m_pcBoard) m_pcBoard->BroadcastResume();
  if (m_pcHUD) m_pcHUD->resume();
  resume();
  if (!withAds) return;
  CTransitionHelper* helper = Helper();
  if (!quiet) helper->PokeAdsInterstitialCache("gamepause", true);
  if (!m_pcPuzzleUserData->m_bTitleScreen) {
    helper->PokeAdsBannerBottom(false);
    helper->PokeAdsBoxPause(false);
  }
}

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
    moves.push_back(engine::MoveTo::create(0.033f, engine::Vec2((a % 5 - 2) / s, (b % 5 - 2) / s)));
  }
  moves.push_back(engine::MoveTo::create(0.033f, engine::Vec2(0, 0)));
  runAction(engine::Sequence::create(moves));
}

void CPuzzleScene::PokeScreenFlash() {
  m_pcFlashLayer->runAction(engine::Sequence::create(
      {engine::Show::create(), engine::FadeTo::create(0.075f, 255), engine::FadeTo::create(0.075f, 0),
       engine::Hide::create(), engine::CallFunc::create([this]() { PokeEarthQuake(); })}));
}

// --- what the HUD is asked for ------------------------------------------------------------------

void CPuzzleScene::HUDPrepareToPlay() {
  m_bHUDPaused = false;
  Helper()->AudioBGMPlay(K_BGM_SILENT);
}

void CPuzzleScene::HUDPerformPlaying() {}

void CPuzzleScene::HUDDisplayTitleScreen() {
  m_bHUDPaused = false;
  Helper()->AudioBGMPlay(K_BGM_TITLE);
}

void CPuzzleScene::HUDDisplayGameOver() { m_bGameOverShown = true; }

void CPuzzleScene::HUDPlayPause() {
  if (m_bHUDPaused) return;
  m_bHUDPaused = true;
  Helper()->AudioBGMPause();
  BroadcastPause(false, true);
}

void CPuzzleScene::HUDPlayExit() {
  if (m_bHUDPaused) {
    m_bHUDPaused = false;
    BroadcastResume(true, true);
  }
  Helper()->AudioBGMPlay(K_BGM_SILENT);
  TriggerTitleScreen();
}

void CPuzzleScene::HUDBroadcastPauseIfNeeded() {
  if (m_bHUDPaused || !m_pcBoard || !m_pcBoard->m_bPlaying) return;
  m_bHUDPaused = true;
  Helper()->AudioBGMPause();
  BroadcastPause(true, true);
}

void CPuzzleScene::HUDBroadcastResumeIfNeeded() {
  if (!m_bHUDPaused) return;
  m_bHUDPaused = false;
  Helper()->AudioBGMResume();
  BroadcastResume(true, true);
}

void CPuzzleScene::HUDRefreshDisplayData() {}
