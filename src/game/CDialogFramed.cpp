/*
 * Builds the common shell of the framed dialogs and closes it. initFramed has to succeed before
 * AddCounter is used, because the counter labels hang on the frame it creates. The close button
 * and the back key both go through the virtual MCB_Close, so an override covers both ways out.
 */
#include "game/CDialogFramed.h"

#include "data/CAppDataAccessHelper.h"
#include "engine/scene/Label.h"
#include "engine/scene/Menu.h"
#include "engine/scene/Sprite.h"
#include "game/CPuzzleHUD.h"
#include "ui/CCustomAction.h"
#include "ui/CCustomUI.h"
#include "ui/CMenuItemSpriteBounce.h"
#include "ui/LayoutGlobals.h"

bool CDialogFramed::initFramed(const char* sheet, const char* frame, const char* closeButton, bool refreshTitleOnClose) {
  // Each dialog's board is big and seldom opened: its sheet is decoded now, before the dialog's
  // first frame, and let go when the last dialog using it has closed.
  if (!initDialog(sheet, DARKEN_LAYER_ALPHA)) return false;
  m_bRefreshTitleOnClose = refreshTitleOnClose;
  m_pcFrame = CPuzzleHUD::CreateFrameSprite(frame);
  m_pcFrame->setCascadeOpacityEnabled(true);
  m_pcFrame->setCascadeColorEnabled(true);
  m_pcCentre->addChild(m_pcFrame);
  m_pcMenu = engine::Menu::create();
  m_pcMenu->setPosition(0, 0);
  m_pcFrame->addChild(m_pcMenu, 1);
  const engine::Size size = m_pcFrame->getContentSize();
  m_pcCloseButton = BounceButton(closeButton, [this] { MCB_Close(); });
  // 18 design units in from the right edge and 23 down from the top; at a scale of 2 that is 9 and
  // 11.5 points.
  m_pcCloseButton->setPosition(size.width - D(18), size.height - D(23));
  m_pcMenu->addChild(m_pcCloseButton);
  return true;
}

engine::Label* CDialogFramed::AddCounter(float x, float y) {
  engine::Label* label = CCustomUI::CreateLabel("", CCustomUI::getInstance()->m_fdCartoon32White);
  label->setPosition(D(x), D(y));
  m_pcFrame->addChild(label, 2);
  return label;
}

void CDialogFramed::Boink(engine::Node* node) {
  // A running bounce is found by the tag set below, so a second call during it does nothing.
  if (!node || node->getActionByTag(TAG_BOINK)) return;
  engine::Action* boink = CCustomAction::CreateBoink(D(4), 0.2f);
  boink->setTag(TAG_BOINK);
  node->runAction(boink);
}

void CDialogFramed::MCB_Close() {
  if (IsClosing()) return;
  PlaySound(TAP_SOUND);
  if (m_bRefreshTitleOnClose) RefreshTitleDisplay();
  FadeOutAndRemove();
}

void CDialogFramed::RefreshTitleDisplay() {
  // Does nothing when no HUD is running.
  if (CPuzzleHUD* hud = RunningHUD()) hud->RefreshDisplayData();
}

CCommonUserData* CDialogFramed::Record() { return CAppDataAccessHelper::m_pcCommonUserData; }
