/*
 * Offers two buttons, one opening the leaderboard and one the achievements through GameCenterX.
 * Either choice also closes the dialog, and a tap that arrives while it is already closing is
 * ignored, so neither screen is requested twice.
 */
#include "game/CDialogGPGS.h"

#include "bridges/GameCenterX.h"
#include "data/CBuildConfig.h"
#include "engine/scene/Menu.h"
#include "engine/scene/Sprite.h"
#include "game/CPuzzleHUD.h"
#include "ui/CMenuItemSpriteBounce.h"
#include "ui/LayoutGlobals.h"

CDialogGPGS* CDialogGPGS::create() {
  auto* dialog = new (std::nothrow) CDialogGPGS();
  if (dialog && dialog->init()) {
    // Handed to the autorelease pool: the caller must add the dialog to a parent or retain it to
    // keep it.
    dialog->autorelease();
    return dialog;
  }
  delete dialog;
  return nullptr;
}

bool CDialogGPGS::init() {
  if (!initDialog(nullptr, DARKEN_LAYER_ALPHA)) return false;
  engine::Sprite* frame = CPuzzleHUD::CreateFrameSprite("ui_gameplay_hud_frame_center.png");
  frame->setCascadeColorEnabled(true);
  frame->setCascadeOpacityEnabled(true);
  m_pcCentre->addChild(frame);
  const float width = frame->getContentSize().width;
  m_pcLeaderboardButton = BounceButton("ui_gameplay_hud_button_leaderboard.png", [this] { MCB_Leaderboard(); });
  m_pcLeaderboardButton->setPosition(width / 2, 102 / m_fScale);
  m_pcAchievementButton = BounceButton("ui_gameplay_hud_button_achievement.png", [this] { MCB_Achievement(); });
  m_pcAchievementButton->setPosition(width / 2, 236 / m_fScale);
  engine::Menu* menu = engine::Menu::create({m_pcLeaderboardButton, m_pcAchievementButton});
  menu->setPosition(0, 0);
  frame->addChild(menu);
  return true;
}

void CDialogGPGS::MCB_Leaderboard() {
  if (IsClosing()) return;
  // The leaderboard id comes from the build configuration, which has to be loaded before the id is
  // read.
  CBuildConfig::Get().EnsureLoaded();
  GameCenterX::sharedGameCenterX()->displayLeaderboard(CBuildConfig::Get().GpgsLeaderboardId());
  PlaySound(TAP_SOUND);
  FadeOutAndRemove();
}

void CDialogGPGS::MCB_Achievement() {
  if (IsClosing()) return;
  GameCenterX::sharedGameCenterX()->displayAchievements();
  PlaySound(TAP_SOUND);
  FadeOutAndRemove();
}
