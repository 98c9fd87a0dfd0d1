/*
 * Brings the game up in a fixed order and takes it down again. Launch sets the texture key and the
 * layout, registers the player data, starts the singletons, loads the save, then sets up the
 * bridges and hooks, and last puts the root scene on the Director and goes to the boot screen.
 * Later steps lean on earlier ones: the volumes and the sign-in are read from the loaded record.
 * Between launch and exit, the background and foreground calls stop and restart animation and
 * sound, and push tokens from the host are stored in the record and registered with the server.
 */
#include "app/CGameApplication.h"

#include "game/CTransitionHelper.h"
#include "bridges/AdMobX.h"
#include "bridges/AnalyticsX.h"
#include "bridges/BridgeCall.h"
#include "bridges/EveryplayX.h"
#include "bridges/FacebookX.h"
#include "bridges/GameCenterX.h"
#include "bridges/ViralX.h"
#include "data/CAppDataAccessHelper.h"
#include "data/CBuildConfig.h"
#include "data/CCommonUserData.h"
#include "data/CPlayerNoticeLayer.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/SimpleAudioEngine.h"
#include "engine/base/Log.h"
#include "engine/network/HttpClient.h"
#include "engine/platform/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TextureCache.h"
#include "game/CEntityHelper.h"
#include "game/CGameData.h"
#include "game/CDialogBase.h"
#include "game/CPuzzleBoardLayer.h"
#include "game/CPuzzleHUD.h"
#include "game/CPuzzleScene.h"
#include "server/CServerAPI.h"
#include "ui/CCustomKeyboardTTF.h"
#include "ui/CCustomUI.h"
#include "ui/LayoutGlobals.h"

bool CGameApplication::APPLY_CONTENT_SCALE_FACTOR = false;

namespace {
constexpr float kFrameInterval = 0.016666668f;
// Over the screens (z by scene), the switch cover and the ads layer.
constexpr int PLAYER_NOTICE_Z = 1000;

// Null on every other screen. The cast also gives null when the helper names the puzzle screen but
// its current child is missing or of another type, so callers test the result.
CPuzzleScene* RunningPuzzleScene() {
  CTransitionHelper* helper = CTransitionHelper::peekInstance();
  if (!helper || helper->GetCurrentScene() != K_SCENE_PUZZLE) return nullptr;
  return dynamic_cast<CPuzzleScene*>(CTransitionHelper::GetCurrentSceneChild());
}
}  // namespace

CGameApplication::~CGameApplication() {
  // Covers a launcher that drops the object without the exit call. This body runs before
  // m_cAppData is destroyed, so the data is still whole during the shutdown.
  if (m_bLaunched && !m_bTerminated) applicationWillTerminate();
  // The shared pointers are cleared only while they still point at this object; another
  // application established since then keeps its own.
  if (CAppDataAccessHelper::m_pcGameApplication == this) CAppDataAccessHelper::Clear();
}

void CGameApplication::ApplyContentScale() {
  engine::Director* director = engine::Director::getInstance();
  const engine::Size frame = director->getFrameSize();
  // The guard is static, so a later frame size or a second application object leaves the layout as
  // first computed. The Director and the layout globals get the same factor and must stay in step.
  if (APPLY_CONTENT_SCALE_FACTOR) return;
  APPLY_CONTENT_SCALE_FACTOR = true;
  const float s = ComputeContentScaleFactor(frame.width, frame.height);
  director->setContentScaleFactor(s);
  SetLayoutGlobals(frame.width, frame.height, s);
}

void CGameApplication::WireServices() {
  // What every dialog calls: the sounds and music of the transition helper, the videos of the
  // record and the ad bridge, links and shares through the viral bridge, events through the
  // analytics bridge, item changes through the server client, the interstitial of the ads layer.
  SDialogServices& services = CDialogBase::s_sServices;
  // The callbacks capture nothing and look up their targets when called, so they can be set before
  // launch fetches the transition helper. Where a target may be absent, the call is dropped.
  services.m_fnSoundEffect = [](const std::string& file) {
    if (CTransitionHelper* helper = CTransitionHelper::peekInstance()) helper->AudioSFXPlay(file);
  };
  services.m_fnMusicSilent = []() {
    if (CTransitionHelper* helper = CTransitionHelper::peekInstance()) helper->AudioBGMPlay(K_BGM_SILENT);
  };
  services.m_fnIsRewardedVideoReady = []() { return AdMobX::sharedAdMobX()->isRewardedVideoReady(); };
  services.m_fnRewardedVideoExtend = []() {
    if (CCommonUserData* record = CAppDataAccessHelper::m_pcCommonUserData) record->RewardedVideoTrigger(K_VIDEO_REWARD_EXTEND);
  };
  services.m_fnGoToSite = [](const std::string& url) { ViralX::sharedViralX()->goToSite(url); };
  services.m_fnShareScore = [](const std::string& text) { ViralX::sharedViralX()->shareScore(text); };
  services.m_fnAnalyticsEvent = [](const std::string& category, const std::string& action, const std::string& label,
                                   const std::string& value) {
    AnalyticsX::sharedAnalyticsX()->reportEvent(category, action, label, value);
  };
  services.m_fnUpdateItemUser = [](int category, int type, const std::string& value) {
    CServerAPI::getInstance()->UpdateItemUser(category, type, value);
  };
  services.m_fnInterstitialShow = [](const std::string& placement, bool show) {
    if (CTransitionHelper* helper = CTransitionHelper::peekInstance()) helper->PokeAdsInterstitialShow(placement, show);
  };

  // A new pack list shows on the title at once.
  CServerAPI::getInstance()->SetCategoryListChangedHook([]() {
    CPuzzleScene* scene = RunningPuzzleScene();
    CPuzzleHUD* hud = scene ? scene->GetPuzzleHUD() : nullptr;
    if (!hud) return;
    hud->RefreshDisplayData();
    hud->RefreshPaketSoalList();
  });
}

bool CGameApplication::applicationDidFinishLaunching() {
  engine::Director* director = engine::Director::getInstance();
  // The launcher made the view (window or headless surface) before calling us.
  director->setDisplayStats(false);
  director->setAnimationInterval(kFrameInterval);
  // Compressed textures come premultiplied; our texture loader premultiplies every image anyway.

  CBuildConfig& config = CBuildConfig::Get();
  // A missing configuration is only logged, and launch goes on.
  if (!config.EnsureLoaded()) engine::log("[CGameApplication] no build configuration; running without keys");
  engine::TextureCache::getInstance()->setTextureArchiveKey(config.TextureArchiveKey());

  engine::AudioEngine::play2d("sbgm_silent.mp3", false, 1.0f);

  ApplyContentScale();

  // Publishes the addresses of this object and its data, so both must stay where they are until
  // Clear; copying is deleted for the class.
  CAppDataAccessHelper::Establish(this, &m_cAppData);

  CCustomUI::getInstance()->init();
  CEntityHelper::getInstance();
  CGameData::getInstance();
  CServerAPI::getInstance()->init();

  // The directories come first, since the save file is read from the writable one.
  m_cAppData.Establish();
  m_cAppData.m_cUserData.LoadAllData();

  CCommonUserData& record = m_cAppData.m_cUserData.m_cCommonUserData;
  engine::SimpleAudioEngine& older = engine::SimpleAudioEngine::getInstance();
  // The two settings are on or off, so each volume is either full or zero; they can be read only
  // after LoadAllData.
  older.setBackgroundMusicVolume(record.IsSettingBGM() ? 1.0f : 0.0f);
  older.setEffectsVolume(record.IsSettingSFX() ? 1.0f : 0.0f);

  // Remembers that the ad bridge was brought up, so termination purges it once and only then.
  m_bAdMobXSetup = true;
  AdMobX* ads = AdMobX::sharedAdMobX();
  // The unit id has to be in place before the first video is requested.
  ads->setAdUnitIdRewardedVideo(config.AdMobUnitId());
  ads->requestRewardedVideo();

  GameCenterX* games = GameCenterX::sharedGameCenterX();
  games->setup();
  // Only a player whose record says they were signed in is signed in again at launch; others are
  // left alone.
  if (record.m_mData["GameCenterSignedIn"].asBool()) games->reSignIn();

  AnalyticsX::sharedAnalyticsX()->reportEvent("screen", "boot", "", "");
  FacebookX::sharedFacebookX();
  EveryplayX::sharedEveryplayX()->establish(config.RecordingClientId(), config.RecordingClientSecret());

  WireServices();
  CServerAPI::getInstance()->TryGetIPAddress();

  CCustomKeyboardTTF::SetCurrentScreenProvider([]() { return CTransitionHelper::GetCurrentSceneChild(); });
  CTransitionHelper* helper = CTransitionHelper::getInstance();
  helper->Establish();
  // runWithScene is for a Director with no scene yet and replaceScene for one already running; a
  // root scene that is already shown is left as it is.
  if (director->getRunningScene() != helper->GetRootScene()) {
    if (director->getRunningScene()) {
      director->replaceScene(helper->GetRootScene());
    } else {
      director->runWithScene(helper->GetRootScene());
    }
  }
  // Above every screen, the cover and the ads: what the player must know about their progress.
  if (CPlayerNoticeLayer* notices = CPlayerNoticeLayer::create()) {
    helper->GetRootScene()->addChild(notices, PLAYER_NOTICE_Z);
  }
  helper->GoToScene(K_SCENE_BOOT);
  // Set last, so the destructor runs the shutdown only for a launch that got this far.
  m_bLaunched = true;
  return true;
}

void CGameApplication::applicationDidEnterBackground() {
  // Animation and sound stop on every screen; the rest concerns only a puzzle round.
  engine::Director::getInstance()->stopAnimation();
  engine::AudioEngine::pauseAll();
  CPuzzleScene* scene = RunningPuzzleScene();
  if (!scene) return;
  CPuzzleBoardLayer* board = scene->GetPuzzleBoardLayer();
  // A continue offer waits for the player's answer on its own; it is not covered by the pause.
  if (board && board->m_bPlaying && !scene->HUDIsPaused() && !scene->getChildByTag(CPuzzleScene::CONTINUE_OFFER_TAG)) {
    scene->HUDPlayPause();
  }
}

void CGameApplication::applicationWillEnterForeground() {
  engine::Director::getInstance()->startAnimation();
  engine::AudioEngine::resumeAll();
  if (CPuzzleScene* scene = RunningPuzzleScene()) scene->HUDRefreshDisplayData();
}

void CGameApplication::applicationWillTerminate() {
  if (m_bTerminated) return;
  // Set before any work, so the launcher's call and the destructor's cannot both run the teardown.
  m_bTerminated = true;
  if (m_bAdMobXSetup) {
    m_bAdMobXSetup = false;
    AdMobX::purgeAdMobX();
  }
  // The player data shuts down while the server client and the analytics, recording, Facebook and
  // game-centre bridges still exist; moving it below their purges would take them away from it.
  m_cAppData.PrepareToShutdown();
  AnalyticsX::purgeAnalyticsX();
  EveryplayX::purgeEveryplayX();
  FacebookX::purgeFacebookX();
  CGameData::purgeInstance();
  CTransitionHelper::purgeInstance();
  CEntityHelper::purgeInstance();
  GameCenterX::purgeGameCenterX();
  CServerAPI::purgeInstance();
  // Drops the callbacks that would otherwise reach for the singletons purged above.
  CDialogBase::s_sServices = SDialogServices();
  // Transfers still running (retries against an absent server) must end here, on the main thread:
  // left to the end of the process, their threads would run on into the static destructors.
  engine::HttpClient::destroyInstance();
  CCustomUI::purgeInstance();
  CCustomKeyboardTTF::SetCurrentScreenProvider(nullptr);
  engine::AudioEngine::stopAll();
  engine::AudioEngine::end();
}

// False means either that the token is the one already stored or that there is no record to store
// it in, in which case it is dropped. With "a" stored, another "a" costs no save or server call,
// while "b" replaces it.
bool CGameApplication::StorePushToken(const std::string& token, bool reportAnalytics) {
  CCommonUserData* record = CAppDataAccessHelper::m_pcCommonUserData;
  if (!record) return false;
  if (token == record->m_mData["PlayerGCMToken"].asString()) return false;
  record->m_mData["PlayerGCMToken"] = token;
  record->SaveData();
  // RegisterGCM is given no token, so the record must hold the new one before this call.
  CServerAPI::getInstance()->RegisterGCM();
  if (reportAnalytics) AnalyticsX::sharedAnalyticsX()->reportEvent("gcm", "receiveToken", "", "");
  return true;
}

void CGameApplication::applicationReceiveGCMToken(const std::string& token) { StorePushToken(token, true); }

void CGameApplication::androidNativeInit() { engine::log("[CGameApplication] native init"); }

void CGameApplication::androidNativeResumePre() { engine::log("[CGameApplication] graphics context lost; reloading"); }

void CGameApplication::androidNativeResumePost() {
  engine::log("[CGameApplication] graphics state reloaded");
  // Reloading waits for this second call, when the graphics state is back; the earlier one only
  // logs.
  CTransitionHelper::getInstance()->TriggerReloadSceneRecources();
}

// "()Z" is the JNI signature of a method that takes nothing and returns a boolean.
bool CGameApplication::isGCMTokenReady() { return bridge::CallStaticBoolean(HOST_GLUE_CLASS, "isGCMTokenReady", "()Z"); }

std::string CGameApplication::getGCMToken() { return bridge::CallStaticString(HOST_GLUE_CLASS, "getGCMToken"); }

std::string CGameApplication::getDeviceModel() { return bridge::CallStaticString(HOST_GLUE_CLASS, "getDeviceModel"); }
