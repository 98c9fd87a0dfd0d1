// The Facebook button of the title screen, the settings dialog and the game-over panel.
#include "bridges/FacebookX.h"
#include "bridges/GameCenterX.h"
#include "data/CBuildConfig.h"
#include "data/CCommonUserData.h"
#include "game/CCoverIAP.h"
#include "game/CDialogSetting.h"
#include "data/CHeartEconomy.h"
#include "game/CPuzzleHUD.h"
#include "game/CTransitionHelper.h"
#include "server/CServerAPI.h"

namespace {
// A record that links a Facebook account it has not seen before earns this once.
constexpr int FACEBOOK_LINK_COINS = 300;
// The Play Games achievements are configured in this order: Facebook connected, level 3,
// level 10, three stars in a pack, thirty stars in total.
constexpr size_t ACHIEVEMENT_FACEBOOK = 0;

// The layer of the screen shown now; beside the HUD when it runs without the screen machinery.
engine::Node* CurrentScreen(CPuzzleHUD* hud) {
  if (engine::Node* screen = CTransitionHelper::GetCurrentSceneChild()) return screen;
  return hud ? hud->getParent() : nullptr;
}

// The title screen and an open settings dialog follow the login state.
void RefreshAfterLogin(CPuzzleHUD* hud) {
  if (hud) {
    hud->PokeTitleScreenAfterFacebookLogin();
    hud->RefreshDisplayData();  // the login bonus shows on the coin counter at once
  }
  if (engine::Node* screen = CurrentScreen(hud)) {
    if (auto* setting = dynamic_cast<CDialogSetting*>(screen->getChildByTag(CDialogSetting::TAG))) {
      setting->PokeUIAfterFacebookLogin();
    }
  }
}
}  // namespace

void CCommonUserData::PokeLoginFacebook() {
  m_sPrevFacebookID = GetPlayerFacebookID();
  FacebookX* facebook = FacebookX::sharedFacebookX();
  if (facebook->isLoggedIn()) {
    // The Facebook keys stay in the record: logging in again with the same account pays nothing.
    facebook->logout();
    RefreshAfterLogin(m_pcHUD);
    return;
  }
  if (engine::Node* screen = CurrentScreen(m_pcHUD)) {
    if (!screen->getChildByTag(CCoverIAP::TAG)) {
      if (CCoverIAP* cover = CCoverIAP::create()) screen->addChild(cover, CCoverIAP::TAG, CCoverIAP::TAG);
    }
  }
  facebook->login([this](ERRORQX::CODE code, const Json::Value*, void*) { OnFacebookLoginDone(code); });
}

void CCommonUserData::OnFacebookLoginDone(int code) {
  if (engine::Node* screen = CurrentScreen(m_pcHUD)) {
    if (auto* cover = dynamic_cast<CCoverIAP*>(screen->getChildByTag(CCoverIAP::TAG))) cover->RemoveSelf();
  }
  if (code != ERRORQX::SUCCESS) return;
  if (GetPlayerFacebookID() != m_sPrevFacebookID) {
    ModifyPlayerCoin(FACEBOOK_LINK_COINS);
    CHeartEconomy::SendCoins(*this);
    SaveData();
  }
  RefreshAfterLogin(m_pcHUD);
  CBuildConfig::Get().EnsureLoaded();
  const auto& achievements = CBuildConfig::Get().GpgsAchievementIds();
  if (achievements.size() > ACHIEVEMENT_FACEBOOK) GameCenterX::sharedGameCenterX()->unlock(achievements[ACHIEVEMENT_FACEBOOK]);
  CServerAPI::getInstance()->RegisterUser();
}
