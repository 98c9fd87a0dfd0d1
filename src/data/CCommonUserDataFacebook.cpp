// The Facebook button of the title screen, the settings dialog and the game-over panel.
#include "data/CBuildConfig.h"
#include "data/CCommonUserData.h"
#include "data/CHeartEconomy.h"

namespace {
// A record that links a Facebook account it has not seen before earns this once.
constexpr int FACEBOOK_LINK_COINS = 300;
// The Play Games achievements are configured in this order: Facebook connected, level 3,
// level 10, three stars in a pack, thirty stars in total.
constexpr size_t ACHIEVEMENT_FACEBOOK = 0;
// The result code of a login that went through (the Facebook bridge's ERRORQX::SUCCESS).
constexpr int LOGIN_SUCCESS = 200;
}  // namespace

void CCommonUserData::PokeLoginFacebook() {
  m_sPrevFacebookID = GetPlayerFacebookID();
  if (Hooks().m_fnIsFacebookLoggedIn && Hooks().m_fnIsFacebookLoggedIn()) {
    // The Facebook keys stay in the record: logging in again with the same account pays nothing.
    if (Hooks().m_fnLogoutFacebook) Hooks().m_fnLogoutFacebook();
    Announce(ERecordChange::Login);
    if (Hooks().m_fnFacebookLoginChanged) Hooks().m_fnFacebookLoginChanged(*this);
    return;
  }
  if (Hooks().m_fnFacebookLoginStarted) Hooks().m_fnFacebookLoginStarted(*this);
  if (Hooks().m_fnLoginFacebook) Hooks().m_fnLoginFacebook([this](int code) { OnFacebookLoginDone(code); });
}

void CCommonUserData::OnFacebookLoginDone(int code) {
  if (Hooks().m_fnFacebookLoginEnded) Hooks().m_fnFacebookLoginEnded(*this);
  if (code != LOGIN_SUCCESS) return;
  if (GetPlayerFacebookID() != m_sPrevFacebookID) {
    ModifyPlayerCoin(FACEBOOK_LINK_COINS);
    CHeartEconomy::SendCoins(*this);
    SaveData();
  }
  Announce(ERecordChange::Login);
  if (Hooks().m_fnFacebookLoginChanged) Hooks().m_fnFacebookLoginChanged(*this);
  CBuildConfig::Get().EnsureLoaded();
  const auto& achievements = CBuildConfig::Get().GpgsAchievementIds();
  if (achievements.size() > ACHIEVEMENT_FACEBOOK && Hooks().m_fnUnlockAchievement) {
    Hooks().m_fnUnlockAchievement(achievements[ACHIEVEMENT_FACEBOOK]);
  }
  if (Hooks().m_fnRegisterUser) Hooks().m_fnRegisterUser();
}
