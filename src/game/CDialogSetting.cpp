/*
 * Shows the player's switches and account state and applies changes as they are made. init copies
 * the settings from the record into members; MCB_Music and MCB_Sound flip a member, write it to
 * the record and change the button's picture, and MCB_Close writes all settings once more, saves
 * and sets the volumes. The social buttons share OpenSocial, which builds the page address from
 * the configuration. The Facebook button only starts the process; its picture follows later
 * through PokeUIAfterFacebookLogin.
 */
#include "game/CDialogSetting.h"

#include "game/CTransitionHelper.h"
#include "bridges/FacebookX.h"
#include "bridges/GameCenterX.h"
#include "bridges/ViralX.h"
#include "data/CBuildConfig.h"
#include "data/CCommonUserData.h"
#include "engine/audio/SimpleAudioEngine.h"
#include "engine/scene/Label.h"
#include "engine/scene/Menu.h"
#include "engine/scene/Sprite.h"
#include "game/CPuzzleHUD.h"
#include "ui/CCustomUI.h"
#include "ui/CMenuItemSpriteBounce.h"

namespace {
// The achievements are configured in this order.
enum { ACH_FACEBOOK, ACH_LEVEL_3, ACH_LEVEL_10, ACH_THREE_STARS, ACH_THIRTY_STARS };
}  // namespace

CDialogSetting* CDialogSetting::create() {
  auto* dialog = new (std::nothrow) CDialogSetting();
  if (dialog && dialog->init()) {
    dialog->autorelease();
    return dialog;
  }
  delete dialog;
  return nullptr;
}

// Asked of the library each time rather than kept in a member, so the picture chosen from it
// matches the login state at that moment.
bool CDialogSetting::FacebookLoggedIn() { return FacebookX::sharedFacebookX()->isLoggedIn(); }

bool CDialogSetting::init() {
  if (!initFramed("ui_setting", "ui_setting_frame.png", "ui_setting_button_close.png", false)) return false;
  CCommonUserData* record = Record();
  // Without a record the switches keep their defaults from the class, all on.
  if (record) {
    m_bMusicOn = record->IsSettingBGM();
    m_bSoundOn = record->IsSettingSFX();
    m_bNotificationOn = record->m_mData["SettingNotification"].asBool();
  }
  CCustomUI* ui = CCustomUI::getInstance();
  const engine::Size size = m_pcFrame->getContentSize();
  // Anchored at the left middle, so x is where the text begins and texts of different length line
  // up.
  auto addLabel = [this](const std::string& text, const engine::FontDefinition& style, float x, float y) {
    engine::Label* label = CCustomUI::CreateLabel(text, style);
    label->setAnchorPoint(engine::Vec2(0, 0.5f));
    label->setPosition(D(x), D(y));
    m_pcFrame->addChild(label, 2);
    return label;
  };
  // Returns the button so that callers can keep those whose picture changes later; the social
  // buttons are not kept.
  auto addButton = [this](const char* frame, std::function<void()> action, float x, float y) {
    CMenuItemSpriteBounce* button = BounceButton(frame, std::move(action));
    button->setPosition(D(x), D(y));
    m_pcMenu->addChild(button);
    return button;
  };
  addLabel("MUSIC", ui->m_fdCartoon28White, 94, 628);
  m_pcMusicButton = addButton(m_bMusicOn ? MUSIC_ON_IMAGE : MUSIC_OFF_IMAGE, [this] { MCB_Music(); }, 430, 634);
  addLabel("SFX", ui->m_fdCartoon28White, 94, 556);
  m_pcSoundButton = addButton(m_bSoundOn ? MUSIC_ON_IMAGE : MUSIC_OFF_IMAGE, [this] { MCB_Sound(); }, 430, 562);
  addLabel("LIKE US", ui->m_fdCartoon28White, 94, 412);
  addButton("ui_setting_button_instagram.png", [this] { MCB_LikeInstagram(); }, 196, 348);
  addButton("ui_setting_button_line.png", [this] { MCB_LikeLine(); }, 290, 348);
  addButton("ui_setting_button_facebook.png", [this] { MCB_LikeFacebook(); }, 384, 348);

  // The first-login offer; it stays up if a login completes while the dialog is open.
  if (!record || record->GetPlayerFacebookID().empty()) {
    // The three parts of the offer hang on one node, and cascading opacity lets them fade along
    // with it.
    m_pcLoginBonus = engine::Node::create();
    m_pcLoginBonus->setCascadeOpacityEnabled(true);
    m_pcFrame->addChild(m_pcLoginBonus, 2);
    engine::Label* get = CCustomUI::CreateLabel("dapatkan", ui->m_fdCartoon28White);
    get->setAnchorPoint(engine::Vec2(0, 0.5f));
    get->setPosition(D(125), D(257));
    m_pcLoginBonus->addChild(get);
    engine::Label* amount = CCustomUI::CreateLabel("300", ui->m_fdCartoon28Red);
    amount->setAnchorPoint(engine::Vec2(0, 0.5f));
    amount->setPosition(D(327), D(257));
    m_pcLoginBonus->addChild(amount);
    engine::Sprite* coin = CPuzzleHUD::CreateFrameSprite("ui_setting_icon_coin.png");
    coin->setPosition(D(432), D(256));
    m_pcLoginBonus->addChild(coin);
  }
  m_pcFacebookButton = addButton(FacebookLoggedIn() ? LOGOUT_IMAGE : LOGIN_IMAGE, [this] { MCB_LoginFacebook(); },
                                 0, 180);
  // The 0 given as x above is only a filler: the button is centred from the frame's real width
  // here.
  m_pcFacebookButton->setPositionX(size.width / 2);
  engine::Label* note = CCustomUI::CreateLabel(LOGIN_NOTE, ui->m_fdCartoon14Sand);
  note->setPosition(size.width / 2, D(96));
  m_pcFrame->addChild(note, 2);

  SyncPlayGames();
  return true;
}

// Sends the current totals at every opening and keeps no note of what was sent before. Without a
// record nothing is sent.
void CDialogSetting::SyncPlayGames() {
  CCommonUserData* record = Record();
  if (!record) return;
  CBuildConfig& config = CBuildConfig::Get();
  // Comes before the leaderboard and achievement ids are read from the configuration.
  config.EnsureLoaded();
  GameCenterX* games = GameCenterX::sharedGameCenterX();
  games->submitScore(config.GpgsLeaderboardId(), record->PaketSoalTotalScoreGet());
  // The entries must stay in the order of the configured ids, because they are paired by position.
  // The limits are written as "greater than": level above 2 means level 3 reached, and more than
  // 29 stars means 30.
  const bool reached[] = {!record->GetPlayerFacebookID().empty(), record->GetPlayerLevel() > 2,
                          record->GetPlayerLevel() > 9, record->PaketSoalAny3Stars(),
                          record->PaketSoalTotalStarGet() > 29};
  const std::vector<std::string>& ids = config.GpgsAchievementIds();
  // Stops at the shorter list: with only three ids configured, the two star achievements are left
  // out and nothing is read past the end.
  for (size_t i = 0; i < sizeof(reached) / sizeof(reached[0]) && i < ids.size(); ++i) {
    if (reached[i]) games->unlock(ids[i]);
  }
}

void CDialogSetting::SetSwitchImage(CMenuItemSpriteBounce* button, bool on) {
  button->setNormalImage(CPuzzleHUD::CreateFrameSprite(on ? MUSIC_ON_IMAGE : MUSIC_OFF_IMAGE));
}

void CDialogSetting::MCB_Music() {
  m_bMusicOn = !m_bMusicOn;
  // Stored before any music call below, so whatever reads the setting from there on finds the new
  // value.
  if (CCommonUserData* record = Record()) record->SetSettingBGM(m_bMusicOn);
  ReportEvent("setting", "bgm", std::to_string(m_bMusicOn ? 1 : 0));
  SetSwitchImage(m_pcMusicButton, m_bMusicOn);
  if (CTransitionHelper* helper = CTransitionHelper::peekInstance()) {
    if (m_bMusicOn) {
      // With music off the title still chose its track, which plays nothing; asking for the
      // same track again would be ignored, so the choice is dropped first.
      helper->AudioBGMStop();
      helper->AudioBGMPlay(K_BGM_TITLE);
    } else {
      helper->AudioBGMStop();
    }
  } else if (!m_bMusicOn) {
    // Without a transition helper there is no track to choose, so music can be stopped here but
    // not started.
    engine::SimpleAudioEngine::getInstance().stopBackgroundMusic();
  }
  PlaySound(TAP_SOUND);
}

// Effects have no running track to start or stop, so the change is only to the member, the record
// and the picture. The effects volume itself is set in MCB_Close.
void CDialogSetting::MCB_Sound() {
  m_bSoundOn = !m_bSoundOn;
  if (CCommonUserData* record = Record()) record->SetSettingSFX(m_bSoundOn);
  ReportEvent("setting", "sfx", std::to_string(m_bSoundOn ? 1 : 0));
  SetSwitchImage(m_pcSoundButton, m_bSoundOn);
  PlaySound(TAP_SOUND);
}

std::string CDialogSetting::SocialPage(const char* which) {
  CBuildConfig::Get().EnsureLoaded();
  std::string base = CBuildConfig::Get().SocialPageUrl();
  // Drops one closing slash so the join does not double it: "a/" with "line" gives "a/line". The
  // empty test must come first, since back() on an empty string is undefined.
  if (!base.empty() && base.back() == '/') base.pop_back();
  return base + "/" + which;
}

void CDialogSetting::OpenSocial(const char* which) {
  ReportEvent("setting", "sns", which);
  const std::string address = SocialPage(which);
  // A hook in s_sServices takes the address instead of ViralX; exactly one of the two gets it.
  if (s_sServices.m_fnGoToSite) {
    s_sServices.m_fnGoToSite(address);
  } else {
    ViralX::sharedViralX()->goToSite(address);
  }
}

void CDialogSetting::MCB_LikeInstagram() { OpenSocial("instagram"); }
void CDialogSetting::MCB_LikeLine() { OpenSocial("line"); }
void CDialogSetting::MCB_LikeFacebook() { OpenSocial("facebook"); }

// Makes the same call whichever picture the button shows, and does not touch the picture.
void CDialogSetting::MCB_LoginFacebook() {
  ReportEvent("setting", "facebook", "login");
  if (CCommonUserData* record = Record()) record->PokeLoginFacebook();
}

void CDialogSetting::PokeUIAfterFacebookLogin() {
  m_pcFacebookButton->setNormalImage(CPuzzleHUD::CreateFrameSprite(FacebookLoggedIn() ? LOGOUT_IMAGE : LOGIN_IMAGE));
}

void CDialogSetting::MCB_Close() {
  // A second tap during the closing must not save and set the volumes again.
  if (IsClosing()) return;
  CCommonUserData* record = Record();
  if (record) {
    record->SetSettingBGM(m_bMusicOn);
    record->SetSettingSFX(m_bSoundOn);
    // This dialog has no switch for notifications, so the value read in init goes back as it was.
    record->m_mData["SettingNotification"] = m_bNotificationOn;
    record->SaveData();
  }
  engine::SimpleAudioEngine& audio = engine::SimpleAudioEngine::getInstance();
  // Set even without a record, from the members alone.
  audio.setBackgroundMusicVolume(m_bMusicOn ? 1.0f : 0.0f);
  audio.setEffectsVolume(m_bSoundOn ? 1.0f : 0.0f);
  CDialogFramed::MCB_Close();
}
