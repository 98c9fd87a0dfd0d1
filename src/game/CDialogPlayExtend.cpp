/*
 * Runs the continue offer and the yes/no confirmation that follows it. The offer counts down in
 * update; closing it or letting the time run out ends the round through TriggerGameOver, while
 * continue adds the confirmation to the same parent and fades the offer out. Yes asks for the
 * rewarded video, and the static functions then find the dialogs by tag to carry out the continue
 * or to end the round. Both dialogs use m_bExtending as a one-way latch: once set, closing and
 * extending do nothing more.
 */
#include "game/CDialogPlayExtend.h"

#include "data/CAppDataAccessHelper.h"
#include "data/CCommonUserData.h"
#include "engine/scene/Label.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItemSprite.h"
#include "engine/scene/Sprite.h"
#include "game/CPuzzleBoardLayer.h"
#include "game/CPuzzleHUD.h"
#include "game/CPuzzleUserData.h"
#include "ui/CCustomAction.h"
#include "ui/CCustomUI.h"
#include "ui/CMenuItemSpriteBounce.h"
#include "ui/LayoutGlobals.h"

using engine::Vec2;

namespace {
const engine::Color3B kYellow(255, 255, 0);
const engine::Color3B kRed(255, 0, 0);
const char* const kAnalyticsCategory = "extend level";
}  // namespace

// --- shared -------------------------------------------------------------------------------------

void CDialogPlayExtendBase::Report(const std::string& action, const std::string& label) {
  ReportEvent(kAnalyticsCategory, action, label, "");
}

// Reached from the close and no buttons, the back key, the countdown and CloseOn. The board is
// told before the fade starts, and nothing happens if the dialog has already been closed or has
// gone on to the continue.
void CDialogPlayExtendBase::MCB_Close() {
  if (m_bExtending) return;
  // Closed once: later taps during the fade-out must not end the round again.
  m_bExtending = true;
  unscheduleUpdate();
  Report("button", "exit");
  if (CPuzzleBoardLayer* board = RunningBoard()) board->TriggerGameOver(0);
  FadeOutAndRemove();
  PlaySound(TAP_SOUND);
  MusicSilent();
}

void CDialogPlayExtendBase::PerformExtend() {
  if (m_bExtending) return;
  // Set before the board is called, so that the closing of the video, if it arrives through
  // CloseOn afterwards, no longer ends the round that has just been extended.
  m_bExtending = true;
  unscheduleUpdate();
  if (CPuzzleBoardLayer* board = RunningBoard()) board->ExtendPerform();
  FadeOutAndRemove();
}

// --- the offer ----------------------------------------------------------------------------------

CDialogPlayExtend* CDialogPlayExtend::createDialog(int mode, int star, int points) {
  CDialogPlayExtend* dialog = new (std::nothrow) CDialogPlayExtend();
  return engine::finishCreate(dialog, dialog && dialog->initPlayExtend(mode, star, points));
}

bool CDialogPlayExtend::initPlayExtend(int, int star, int points) {
  if (!initDialog("ui_play_extend", BACKDROP_OPACITY)) return false;
  const float s = m_fScale;
  CCustomUI* ui = CCustomUI::getInstance();
  PlaySound("se_extend.mp3");
  // Read once, so the label and the button below agree; a video that gets ready later is handled
  // by PokeButtonVideoAds.
  const bool videoReady = IsRewardedVideoReady();

  engine::Sprite* character = CPuzzleHUD::CreateFrameSprite("ui_play_extend_char_zubo.png");
  character->setPosition(-3 / s, -203 / s);
  m_pcCentre->addChild(character);
  engine::Sprite* frame = CPuzzleHUD::CreateFrameSprite("ui_play_extend_frame.png");
  frame->setCascadeOpacityEnabled(true);
  frame->setCascadeColorEnabled(true);
  frame->setPosition(0, 274 / s);
  m_pcCentre->addChild(frame);

  m_pcNoVideoLabel = CCustomUI::CreateLabel("Tidak Ada Iklan Video!", ui->m_fdCartoon40White);
  m_pcNoVideoLabel->setColor(kYellow);
  m_pcNoVideoLabel->setPosition(0, 40 / s);
  m_pcNoVideoLabel->setVisible(!videoReady);
  m_pcCentre->addChild(m_pcNoVideoLabel);

  m_pcCloseButton = BounceButton("ui_play_extend_button_close.png", [this] { MCB_Close(); });
  m_pcCloseButton->setPosition(268 / s, 428 / s);
  CCustomAction::StartEndlessPuddingActionForButtonExit(m_pcCloseButton);
  m_pcContinueButton = BounceButton("ui_play_extend_button_continue.png", [this] { MCB_Extend(); });
  m_pcContinueButton->setPosition(0, 124 / s);
  CCustomAction::StartEndlessPuddingActionForButtonSprite(m_pcContinueButton);
  m_pcContinueButton->AttachStampSprite(CPuzzleHUD::CreateFrameSprite("ui_play_extend_video_icon.png"),
                                        Vec2(90 / s, 24 / s), 0, true, false);
  if (!videoReady) {
    // Dark and disabled belong together: PokeButtonVideoAds has to undo both, and hide the label
    // as well.
    m_pcContinueButton->SetDarken(true, false);
    m_pcContinueButton->setEnabled(false);
  }
  engine::Menu* menu = engine::Menu::create({m_pcCloseButton, m_pcContinueButton});
  menu->setPosition(0, 0);
  m_pcCentre->addChild(menu, 1);

  m_pcCountdownLabel = CCustomUI::CreateLabel("5", ui->m_fdCartoon70White);
  m_pcCountdownLabel->setColor(kYellow);
  m_pcCountdownLabel->setPosition(242 / s, 336 / s);
  frame->addChild(m_pcCountdownLabel);
  m_iCountdown = 5;
  m_fTickTimer = TICK_START;
  scheduleUpdate();

  CreateTargetLine(frame, star, points);

  CCommonUserData* record = CAppDataAccessHelper::m_pcCommonUserData;
  CPuzzleUserData* model = CAppDataAccessHelper::m_pcPuzzleUserData;
  if (record && model) {
    const engine::ValueMap& pack = CPuzzleHUD::PackEntry(*record, model->m_iPaketSoalID);
    const auto type = pack.find("type");
    if (type != pack.end() && type->second.asInt() == 2) {
      m_sSponsorUrl = CPuzzleHUD::PackText(pack, "ads_url");
      // Only a pack of type 2 whose address is neither empty nor starts with '#' gets the tappable
      // strip. The empty test must come first, since it guards the read of the first character.
      if (!m_sSponsorUrl.empty() && m_sSponsorUrl[0] != '#') {
        engine::Sprite* area = CPuzzleHUD::CreateFrameSprite("dummy.png");
        const engine::Size areaSize = area->getContentSize();
        // Guards the divisions: an image without size would give an infinite scale.
        if (areaSize.width > 0 && areaSize.height > 0) {
          area->setScale(DESIGN_WIDTH / areaSize.width, (100 / s) / areaSize.height);
        }
        engine::MenuItemSprite* link =
            engine::MenuItemSprite::create(area, nullptr, [this](engine::Ref*) { MCB_SponsorLink(); });
        // Where the result panel puts the sponsor: the bottom strip of the screen.
        link->setPosition(0, 50 / s - getContentSize().height / 2);
        menu->addChild(link);
      }
    }
  }
  return true;
}

// Lays out the stars and the text above them around x = 242 in design units. With star at zero or
// below there is no target to name, so three stars and a general line appear and points is not
// used.
void CDialogPlayExtend::CreateTargetLine(engine::Node* frame, int star, int points) {
  const float s = m_fScale;
  CCustomUI* ui = CCustomUI::getInstance();
  const float cx = 242 / s;
  const int sprites = star > 0 ? star : 3;
  // Stars stand 80 units apart, so the row starts 40 units left of the middle for each star after
  // the first: one star at 242, two at 202 and 282, three at 162, 242 and 322.
  const float firstX = star > 0 ? cx - (star * 40 - 40) / s : (242 - 80) / s;
  for (int i = 0; i < sprites; ++i) {
    engine::Sprite* sprite = CPuzzleHUD::CreateFrameSprite("ui_play_extend_star.png");
    sprite->setPosition(firstX + i * 80 / s, 158 / s);
    frame->addChild(sprite);
  }
  m_iStarSprites = sprites;
  const float y = 222 / s;
  if (star <= 0) {
    engine::Label* line = CCustomUI::CreateLabel("tinggikan score anda", ui->m_fdCartoon24White);
    line->setPosition(cx, y);
    frame->addChild(line);
    m_sTargetText = line->getString();
    return;
  }
  // Three labels because the number has its own colour. They are measured first and then set side
  // by side from the left, so the whole line is centred whatever the number's width; for 120
  // points m_sTargetText becomes "Perlu 120 lagi untuk".
  engine::Label* parts[3] = {CCustomUI::CreateLabel("Perlu ", ui->m_fdCartoon24White),
                             CCustomUI::CreateLabel(std::to_string(points), ui->m_fdCartoon24White),
                             CCustomUI::CreateLabel(" lagi untuk", ui->m_fdCartoon24White)};
  parts[1]->setColor(kRed);
  float width = 0;
  for (engine::Label* part : parts) width += part->getContentSize().width;
  float x = cx - width / 2;
  m_sTargetText.clear();
  for (engine::Label* part : parts) {
    part->setAnchorPoint(Vec2(0, 0.5f));
    part->setPosition(x, y);
    x += part->getContentSize().width;
    frame->addChild(part);
    m_sTargetText += part->getString();
  }
}

void CDialogPlayExtend::PerformExtendOn(engine::Node* screenLayer) {
  if (!screenLayer) return;
  // An offer that has already gone over to the confirmation may still be fading here; its latch is
  // set, so the call does nothing and the confirmation does the work.
  if (auto* offer = dynamic_cast<CDialogPlayExtend*>(screenLayer->getChildByTag(TAG))) offer->PerformExtend();
  if (auto* confirm = dynamic_cast<CDialogPlayExtend2*>(screenLayer->getChildByTag(CDialogPlayExtend2::TAG))) {
    confirm->PerformExtend();
  }
}

void CDialogPlayExtend::PokeButtonVideoAdsOn(engine::Node* screenLayer) {
  if (!screenLayer) return;
  if (auto* offer = dynamic_cast<CDialogPlayExtend*>(screenLayer->getChildByTag(TAG))) offer->PokeButtonVideoAds();
}

void CDialogPlayExtend::CloseOn(engine::Node* screenLayer) {
  if (!screenLayer) return;
  if (auto* offer = dynamic_cast<CDialogPlayExtend*>(screenLayer->getChildByTag(TAG))) offer->MCB_Close();
  if (auto* confirm = dynamic_cast<CDialogPlayExtend2*>(screenLayer->getChildByTag(CDialogPlayExtend2::TAG))) {
    confirm->MCB_Close();
  }
}

// The timer starts at -1.133, so 5 stays up for about 2.133 seconds and the later numbers for one
// second each. The label goes 4, 3, 2, 1, and the fifth tick, about 6.133 seconds in, closes the
// offer instead of showing 0.
void CDialogPlayExtend::update(float dt) {
  m_fTickTimer += dt;
  // A loop, so a long frame counts every second it covered.
  while (m_fTickTimer >= 1) {
    m_fTickTimer -= 1;
    const int was = m_iCountdown--;
    if (was == 1) {
      Report("time up", "");
      unscheduleUpdate();
      MCB_Close();
      return;
    }
    m_pcCountdownLabel->setString(std::to_string(m_iCountdown));
  }
}

void CDialogPlayExtend::MCB_Extend() {
  if (m_bExtending) return;
  m_pcContinueButton->setEnabled(false);
  // Stopped here, or the countdown could still report the time as up while the offer fades.
  unscheduleUpdate();
  // The offer is done with; the confirmation decides from here.
  m_bExtending = true;
  if (engine::Node* parent = getParent()) {
    parent->addChild(CDialogPlayExtend2::create(), CDialogPlayExtend2::Z_ORDER, CDialogPlayExtend2::TAG);
  }
  FadeOutAndRemove();
  PlaySound(TAP_SOUND);
  Report("button", "continue1");
}

void CDialogPlayExtend::MCB_SponsorLink() {
  Report("button", "banner ads");
  GoToSite(m_sSponsorUrl);
}

void CDialogPlayExtend::PokeButtonVideoAds() {
  if (m_bExtending) return;  // already on its way out
  m_pcContinueButton->runAction(CCustomAction::CreateBlinkingShow());
  m_pcContinueButton->SetDarken(false, false);
  m_pcContinueButton->setEnabled(true);
  m_pcNoVideoLabel->setVisible(false);
}

// --- the confirmation ---------------------------------------------------------------------------

CDialogPlayExtend2* CDialogPlayExtend2::create() { return engine::createObject<CDialogPlayExtend2>(); }

bool CDialogPlayExtend2::init() {
  if (!initDialog("ui_play_extend2", BACKDROP_OPACITY)) return false;
  const float s = m_fScale;
  engine::Sprite* frame = CPuzzleHUD::CreateFrameSprite("ui_play_extend2_frame.png");
  frame->setCascadeOpacityEnabled(true);
  m_pcCentre->addChild(frame);
  const engine::Size size = frame->getContentSize();
  engine::Label* text = CCustomUI::CreateLabel("Kalo lu mau lanjutin game\nLu akan nonton iklan dulu",
                                               CCustomUI::getInstance()->m_fdCartoon24Cream);
  text->setColor(kYellow);
  text->setPosition(size.width / 2, size.height / 2 + 60 / s);
  frame->addChild(text);
  m_pcNoButton = BounceButton("ui_play_extend2_no.png", [this] { MCB_Close(); });
  m_pcNoButton->setPosition(size.width / 2 - 122 / s, size.height / 2 - 80 / s);
  m_pcYesButton = BounceButton("ui_play_extend2_yes.png", [this] { MCB_Extend(); });
  m_pcYesButton->setPosition(size.width / 2 + 122 / s, size.height / 2 - 80 / s);
  engine::Menu* menu = engine::Menu::create({m_pcNoButton, m_pcYesButton});
  menu->setPosition(0, 0);
  frame->addChild(menu, 1);
  return true;
}

// Leaves m_bExtending false: PerformExtend and MCB_Close both have to work later, when the video
// has paid out or has closed. The disabled button is what keeps a second tap from asking for
// another video.
void CDialogPlayExtend2::MCB_Extend() {
  if (m_bExtending) return;
  m_pcYesButton->setEnabled(false);
  RewardedVideoExtend();
  Report("button", "continue2");
}

engine::Node* CDialogPlayExtend::MainButton() const { return m_pcContinueButton; }

engine::Node* CDialogPlayExtend2::MainButton() const { return m_pcYesButton; }
