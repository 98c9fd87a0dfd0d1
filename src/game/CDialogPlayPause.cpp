#include "game/CDialogPlayPause.h"

#include "engine/scene/Menu.h"
#include "engine/scene/Sprite.h"
#include "game/CPuzzleHUD.h"
#include "ui/CMenuItemSpriteBounce.h"
#include "ui/LayoutGlobals.h"

namespace {
const char* const kAnalyticsCategory = "gameplay";
}

CDialogPlayPause* CDialogPlayPause::create() { return engine::createObject<CDialogPlayPause>(); }

bool CDialogPlayPause::init() {
  // The frame comes from the play HUD's sheet, which is loaded for the whole round.
  if (!initPlayDialog("", DARKEN_LAYER_ALPHA)) return false;
  const float s = m_fScale;
  Report(kAnalyticsCategory, "pause", "pressed");
  engine::Sprite* board = CPuzzleHUD::CreateFrameSprite("ui_gameplay_hud_frame_center.png");
  board->setCascadeOpacityEnabled(true);
  board->setCascadeColorEnabled(true);
  m_pcCentre->addChild(board);
  const float cx = board->getContentSize().width / 2;
  m_pcQuitButton = CreateButton("ui_gameplay_hud_button_keluar.png", [this] { MCB_Quit(); });
  m_pcQuitButton->setPosition(cx, 94 / s);
  m_pcContinueButton = CreateButton("ui_gameplay_hud_button_lanjut.png", [this] { MCB_Continue(); });
  m_pcContinueButton->setPosition(cx, 219 / s);
  engine::Menu* menu = engine::Menu::create({m_pcQuitButton, m_pcContinueButton});
  menu->setPosition(0, 0);
  board->addChild(menu);
  return true;
}

void CDialogPlayPause::MCB_Continue() {
  // A second press while the dialog fades would toggle the pause back on.
  if (m_bClosing) return;
  m_bClosing = true;
  Report(kAnalyticsCategory, "pause", "continue");
  if (CPuzzleHUD* hud = RunningHUD()) hud->MCB_PlayPause();
  FadeOutAndRemove();
  PlaySound("se_ui_tap.mp3");
}

void CDialogPlayPause::MCB_Quit() {
  if (m_bClosing) return;
  m_bClosing = true;
  Report(kAnalyticsCategory, "pause", "exit");
  if (CPuzzleHUD* hud = RunningHUD()) hud->MCB_PlayExit();
  FadeOutAndRemove();
  PlaySound("se_ui_tap.mp3");
}
