/*
 * Puts up a board with one button and, once that is pressed, asks the running puzzle board to make
 * the continue offer. The button and the back key share MCB_Close, so both lead to the offer.
 */
#include "game/CDialogMistake.h"

#include "engine/scene/Menu.h"
#include "engine/scene/Sprite.h"
#include "game/CPuzzleBoardLayer.h"
#include "game/CPuzzleHUD.h"
#include "ui/CMenuItemSpriteBounce.h"
#include "ui/LayoutGlobals.h"

CDialogMistake* CDialogMistake::createDialog() {
  auto* dialog = new (std::nothrow) CDialogMistake();
  return engine::finishCreate(dialog, dialog && dialog->initMistake());
}

bool CDialogMistake::initMistake() {
  if (!initDialog("ui_mistake", static_cast<uint8_t>(DARKEN_LAYER_ALPHA))) return false;
  const float s = m_fScale;
  engine::Sprite* board = CPuzzleHUD::CreateFrameSprite("ui_mistake_board.png");
  board->setCascadeOpacityEnabled(true);
  board->setCascadeColorEnabled(true);
  m_pcCentre->addChild(board);
  m_pcCloseButton = BounceButton("ui_mistake_button_oke.png", [this] { MCB_Close(); });
  m_pcCloseButton->setPosition(178 / s, 100 / s);
  engine::Menu* menu = engine::Menu::create({m_pcCloseButton});
  menu->setPosition(0, 0);
  board->addChild(menu);
  return true;
}

void CDialogMistake::MCB_Close() {
  // FadeOutAndRemove doubles as the guard: when it returns false the sound and the offer are
  // skipped too, so a repeated tap cannot ask for a second offer.
  if (!FadeOutAndRemove()) return;
  PlaySound(TAP_SOUND);
  // Straight on to the continue offer: the mistake already waited for the player's "oke".
  if (CPuzzleBoardLayer* board = RunningBoard()) board->ExtendOffer(true);
}

engine::Node* CDialogMistake::MainButton() const { return m_pcCloseButton; }
