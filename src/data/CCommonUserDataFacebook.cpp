// The Facebook button of the title screen, the settings dialog and the game-over panel.
#include "bridges/FacebookX.h"
#include "bridges/GameCenterX.h"
#include "data/CBuildConfig.h"
#include "data/CCommonUserData.h"
#include "server/CServerAPI.h"

namespace {
// A record that links a Facebook account it has not seen before earns this once.
constexpr int FACEBOOK_LINK_COINS = 300;
// The Play Games achievements are configured in this order: Facebook connected, level 3,
// level 10, three stars in a pack, thirty stars in total.
constexpr size_t ACHIEVEMENT_FACEBOOK = 0;
}  // namespace

void CCommonUserData::PokeLoginFacebook() {
  m_sPrevFacebookID = GetPlayerFacebookID();
  FacebookX* facebook = FacebookX::sharedFacebookX();
  if (facebook->isLoggedIn()) {
    // The Facebook keys stay in the record: logging in again with the same account pays nothing.
    facebook->logout();
    // TODO(title-screen): m_pcHUD->PokeTitleScreenAfterFacebookLogin() and the settings dialog's
    // PokeUIAfterFacebookLogin() once those screens exist.
    return;
  }
  // TODO(purchase-dialogs): the CCoverIAP wait cover (z-order 20, tag 20) goes up here.
  facebook->login([this](ERRORQX::CODE code, const Json::Value*, void*) { OnFacebookLoginDone(code); });
}

void CCommonUserData::OnFacebookLoginDone(int code) {
  // TODO(purchase-dialogs): remove the wait cover (tag 20) first, whatever the code.
  if (code != ERRORQX::SUCCESS) return;
  // TODO(title-screen): refresh the title screen and an open settings dialog here.
  if (GetPlayerFacebookID() != m_sPrevFacebookID) {
    ModifyPlayerCoin(FACEBOOK_LINK_COINS);
    SaveData();
  }
  CBuildConfig::Get().EnsureLoaded();
  const auto& achievements = CBuildConfig::Get().GpgsAchievementIds();
  if (achievements.size() > ACHIEVEMENT_FACEBOOK) GameCenterX::sharedGameCenterX()->unlock(achievements[ACHIEVEMENT_FACEBOOK]);
  CServerAPI::getInstance()->RegisterUser();
}
