#pragma once
// The Play Games dialog of the title screen: the leaderboard or the achievements.
#include "game/CDialogBase.h"

class CDialogGPGS : public CDialogBase {
 public:
  static constexpr int TAG = 5;

  static CDialogGPGS* create();
  bool init() override;

  void MCB_Leaderboard();
  void MCB_Achievement();
  // Leaves without a sound.
  void OnKeyBack() override { FadeOutAndRemove(); }

  CMenuItemSpriteBounce* m_pcLeaderboardButton = nullptr;
  CMenuItemSpriteBounce* m_pcAchievementButton = nullptr;
};
