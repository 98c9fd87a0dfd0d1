#pragma once
// The settings dialog: music and sound switches (live), links to the game's social pages, and
// logging in to Facebook or out of it. Opening it also brings Play Games up to date with the
// player's totals; closing it saves the record and sets the audio volumes.
#include <string>

#include "game/CDialogFramed.h"

class CDialogSetting : public CDialogFramed {
 public:
  static constexpr int TAG = 13;
  static constexpr const char* MUSIC_ON_IMAGE = "ui_setting_button_on.png";
  static constexpr const char* MUSIC_OFF_IMAGE = "ui_setting_button_off.png";
  static constexpr const char* LOGIN_IMAGE = "ui_setting_button_login_facebook.png";
  static constexpr const char* LOGOUT_IMAGE = "ui_setting_button_logout_facebook.png";
  static constexpr const char* LOGIN_NOTE =
      "bermain bersama untuk berbagi kiprah,\ndan terhubung di banyak smartphone";

  static CDialogSetting* create();
  bool init() override;

  void MCB_Music();
  void MCB_Sound();
  void MCB_LikeInstagram();
  void MCB_LikeLine();
  void MCB_LikeFacebook();
  void MCB_LoginFacebook();
  void PokeUIAfterFacebookLogin();
  void MCB_Close() override;

  bool m_bMusicOn = true;
  bool m_bSoundOn = true;
  bool m_bNotificationOn = true;
  CMenuItemSpriteBounce* m_pcMusicButton = nullptr;
  CMenuItemSpriteBounce* m_pcSoundButton = nullptr;
  CMenuItemSpriteBounce* m_pcFacebookButton = nullptr;
  engine::Node* m_pcLoginBonus = nullptr;  // "dapatkan 300" and the coin; null once linked

  // Where the three social buttons lead: the configured social page address + "/instagram",
  // "/line" and "/facebook".
  static std::string SocialPage(const char* which);

 private:
  static bool FacebookLoggedIn();
  void SyncPlayGames();
  void OpenSocial(const char* which);
  void SetSwitchImage(CMenuItemSpriteBounce* button, bool on);
};
