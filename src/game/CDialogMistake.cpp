#include "game/CDialogMistake.h"

#include "engine/scene/Menu.h"
#include "engine/scene/Sprite.h"
#include "game/CPuzzleBoardLayer.h"
#include "game/CPuzzleHUD.h"
#include "ui/CMenuItemSpriteBounce.h"
#include "ui/LayoutGlobals.h"

CDialogMistake* CDialogMistake::createDialog() { return engine::createObject<CDialogMistake>(); }

bool CDialogMistake::init() {
  if (!initPlayDialog("ui_mistake", DARKEN_LAYER_ALPHA)) return false;
  const float s = m_fScale;
  engine::Sprite* board = CPuzzleHUD::CreateFrameSprite("ui_mistake_board.png");
  board->setCascadeOpacityEnabled(true);
  board->setCascadeColorEnabled(true);
  m_pcCentre->addChild(board);
  m_pcOkButton = CreateButton("ui_mistake_button_oke.png", [this] { MCB_Close(); });
  m_pcOkButton->setPosition(178 / s, 100 / s);
  engine::Menu* menu = engine::Menu::create({m_pcOkButton});
  menu->setPosition(0, 0);
  board->addChild(menu);
  return true;
}

void CDialogMistake::MCB_Close() {
  // One offer per mistake, however often the button or the back key is pressed while it fades.
  if (m_bClosing) return;
  m_bClosing = true;
  FadeOutAndRemove();
  PlaySound("se_ui_tap.mp3");
  if (CPuzzleBoardLayer* board = RunningBoard()) board->ExtendOffer(true);
}
