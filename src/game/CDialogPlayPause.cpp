/*
 * Shows two buttons over the paused round and passes the choice to the running HUD, which resumes
 * or leaves the round itself. Both handlers close the dialog first and go on only if that close
 * was accepted, so one dialog sends the HUD one choice.
 */
#include "game/CDialogPlayPause.h"

#include "engine/scene/Menu.h"
#include "engine/scene/Sprite.h"
#include "game/CPuzzleHUD.h"
#include "ui/CMenuItemSpriteBounce.h"
#include "ui/LayoutGlobals.h"

namespace {
constexpr const char* kCategory = "gameplay";
}

CDialogPlayPause* CDialogPlayPause::create() { return engine::createObject<CDialogPlayPause>(); }

bool CDialogPlayPause::init() {
  // The frames are the play HUD's, loaded with the puzzle screen.
  if (!initDialog(nullptr, static_cast<uint8_t>(DARKEN_LAYER_ALPHA))) return false;
  // Reported after initDialog has succeeded, so a dialog that failed to open is not counted as a
  // pause.
  ReportEvent(kCategory, "pause", "pressed");
  const float s = m_fScale;
  engine::Sprite* board = CPuzzleHUD::CreateFrameSprite("ui_gameplay_hud_frame_center.png");
  board->setCascadeOpacityEnabled(true);
  board->setCascadeColorEnabled(true);
  m_pcCentre->addChild(board);
  const float width = board->getContentSize().width;
  m_pcQuitButton = BounceButton("ui_gameplay_hud_button_keluar.png", [this] { MCB_Quit(); });
  m_pcQuitButton->setPosition(width / 2, 94 / s);
  m_pcContinueButton = BounceButton("ui_gameplay_hud_button_lanjut.png", [this] { MCB_Continue(); });
  m_pcContinueButton->setPosition(width / 2, 219 / s);
  engine::Menu* menu = engine::Menu::create({m_pcQuitButton, m_pcContinueButton});
  menu->setPosition(0, 0);
  board->addChild(menu);
  return true;
}

void CDialogPlayPause::MCB_Continue() {
  // The guard matters here because MCB_PlayPause toggles: a second call from a double tap would
  // pause the round again.
  if (!FadeOutAndRemove()) return;
  ReportEvent(kCategory, "pause", "continue");
  // The HUD's pause button toggles back and resumes the round.
  if (CPuzzleHUD* hud = RunningHUD()) hud->MCB_PlayPause();
  PlaySound(TAP_SOUND);
}

void CDialogPlayPause::MCB_Quit() {
  if (!FadeOutAndRemove()) return;
  ReportEvent(kCategory, "pause", "exit");
  if (CPuzzleHUD* hud = RunningHUD()) hud->MCB_PlayExit();
  PlaySound(TAP_SOUND);
}

engine::Node* CDialogPlayPause::MainButton() const { return m_pcContinueButton; }
