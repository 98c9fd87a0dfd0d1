#include "app/CRecordWiring.h"

#include "bridges/AdMobX.h"
#include "bridges/AnalyticsX.h"
#include "bridges/EveryplayX.h"
#include "bridges/FacebookX.h"
#include "bridges/GameCenterX.h"
#include "data/CCommonUserData.h"
#include "game/CCoverIAP.h"
#include "game/CDialogPlayExtend.h"
#include "game/CDialogPurchaseCoin.h"
#include "game/CDialogSetting.h"
#include "game/CPuzzleHUD.h"
#include "game/CRoundResultPanel.h"
#include "game/CTitleScreenLayer.h"
#include "game/CTransitionHelper.h"
#include "server/CServerAPI.h"
#include "ui/CMenuItemSpriteBounce.h"

namespace {
// The screen the continue dialogs would be open on (none before the first screen).
engine::Node* ContinueDialogScreen() {
  return CTransitionHelper::peekInstance() ? CTransitionHelper::GetCurrentSceneChild() : nullptr;
}

// The layer of the screen shown now; beside the HUD when it runs without the screen machinery.
engine::Node* CurrentScreen(CPuzzleHUD* hud) {
  if (engine::Node* screen = CTransitionHelper::GetCurrentSceneChild()) return screen;
  return hud ? hud->getParent() : nullptr;
}

// The coin dialog, when it is open on the current screen (or beside a HUD that runs on its own).
CDialogPurchaseCoin* OpenCoinDialog(CPuzzleHUD* hud) {
  engine::Node* screen = ContinueDialogScreen();
  if (!screen && hud) screen = hud->getParent();
  return screen ? dynamic_cast<CDialogPurchaseCoin*>(screen->getChildByTag(CDialogPurchaseCoin::TAG)) : nullptr;
}

void WireServices(SCommonUserDataHooks& hooks) {
  hooks.m_fnAttachServices = [](CCommonUserData& record) {
    AdMobX::sharedAdMobX()->m_pDelegate = &record;
    EveryplayX::sharedEveryplayX()->m_pDelegate = &record;
    GameCenterX::sharedGameCenterX()->m_pDelegate = &record;
  };
  hooks.m_fnDetachServices = [](CCommonUserData& record) {
    if (AdMobX::sharedAdMobX()->m_pDelegate == &record) AdMobX::sharedAdMobX()->m_pDelegate = nullptr;
    if (EveryplayX::sharedEveryplayX()->m_pDelegate == &record) EveryplayX::sharedEveryplayX()->m_pDelegate = nullptr;
    if (GameCenterX::sharedGameCenterX()->m_pDelegate == &record) GameCenterX::sharedGameCenterX()->m_pDelegate = nullptr;
  };
  hooks.m_fnReportEvent = [](const std::string& category, const std::string& action, const std::string& label) {
    AnalyticsX::sharedAnalyticsX()->reportEvent(category, action, label, "");
  };
  hooks.m_fnShowRewardedVideo = [] { AdMobX::sharedAdMobX()->showRewardedVideo(); };
  hooks.m_fnRequestRewardedVideo = [] { AdMobX::sharedAdMobX()->requestRewardedVideo(); };
  hooks.m_fnIsFacebookLoggedIn = [] { return FacebookX::sharedFacebookX()->isLoggedIn(); };
  hooks.m_fnLogoutFacebook = [] { FacebookX::sharedFacebookX()->logout(); };
  hooks.m_fnLoginFacebook = [](std::function<void(int)> done) {
    FacebookX::sharedFacebookX()->login([done](ERRORQX::CODE code, const Json::Value*, void*) { done(code); });
  };
  hooks.m_fnUnlockAchievement = [](const std::string& id) { GameCenterX::sharedGameCenterX()->unlock(id); };
  hooks.m_fnRegisterUser = [] { CServerAPI::getInstance()->RegisterUser(); };
  hooks.m_fnSendItemUser = [](int item, const std::string& json) { CServerAPI::getInstance()->UpdateItemUser(0, item, json); };
}

void WireScreens(SCommonUserDataHooks& hooks) {
  hooks.m_fnRewardedVideoReady = [](CCommonUserData& record, bool coinVideosLeft) {
    CPuzzleHUD* hud = record.m_pcHUD;
    if (coinVideosLeft) {
      if (hud) {
        hud->Title().OfferVideoButton();
        hud->Result().OfferVideoButton();
      }
      if (CDialogPurchaseCoin* dialog = OpenCoinDialog(hud)) dialog->PokeButtonVideoAdsPurchaseCoin();
    }
    CDialogPlayExtend::PokeButtonVideoAdsOn(ContinueDialogScreen());
  };
  // The title's coin counter follows the record by itself (CPuzzleHUD listens to its changes).
  hooks.m_fnCoinsPaidByVideo = [](CCommonUserData& record) {
    if (CDialogPurchaseCoin* dialog = OpenCoinDialog(record.m_pcHUD)) dialog->PokeLabelPrice();
  };
  hooks.m_fnContinuePaidByVideo = [](CCommonUserData&) { CDialogPlayExtend::PerformExtendOn(ContinueDialogScreen()); };
  hooks.m_fnRewardedVideoClosed = [](CCommonUserData&) { CDialogPlayExtend::CloseOn(ContinueDialogScreen()); };
  // A wait cover stands over the screen while the host's login runs.
  hooks.m_fnFacebookLoginStarted = [](CCommonUserData& record) {
    engine::Node* screen = CurrentScreen(record.m_pcHUD);
    if (!screen || screen->getChildByTag(CCoverIAP::TAG)) return;
    if (CCoverIAP* cover = CCoverIAP::create()) screen->addChild(cover, CCoverIAP::TAG, CCoverIAP::TAG);
  };
  hooks.m_fnFacebookLoginEnded = [](CCommonUserData& record) {
    engine::Node* screen = CurrentScreen(record.m_pcHUD);
    if (!screen) return;
    if (auto* cover = dynamic_cast<CCoverIAP*>(screen->getChildByTag(CCoverIAP::TAG))) cover->RemoveSelf();
  };
  // The title screen and an open settings dialog follow the login state.
  hooks.m_fnFacebookLoginChanged = [](CCommonUserData& record) {
    CPuzzleHUD* hud = record.m_pcHUD;
    if (hud) hud->PokeTitleScreenAfterFacebookLogin();
    if (engine::Node* screen = CurrentScreen(hud)) {
      if (auto* setting = dynamic_cast<CDialogSetting*>(screen->getChildByTag(CDialogSetting::TAG))) {
        setting->PokeUIAfterFacebookLogin();
      }
    }
  };
}
}  // namespace

void CRecordWiring::Install() {
  SCommonUserDataHooks& hooks = CCommonUserData::Hooks();
  WireServices(hooks);
  WireScreens(hooks);
  // The server client reports what it does to the analytics service.
  CServerAPI::getInstance()->SetAnalyticsHook([](const char* category, const char* action, const char* label) {
    AnalyticsX::sharedAnalyticsX()->reportEvent(category, action, label, "");
  });
}
