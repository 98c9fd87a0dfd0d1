#pragma once
// The pause menu over a paused round: continue (also the back key) or quit to the title.
#include "game/CDialogBase.h"

class CDialogPlayPause : public CDialogBase {
 public:
  static constexpr int TAG = 5;
  static constexpr int Z_ORDER = 5;

  static CDialogPlayPause* create();
  bool init() override;

  void MCB_Continue();
  void MCB_Quit();
  void OnKeyBack() override { MCB_Continue(); }
  engine::Node* MainButton() const override;  // continue

  CMenuItemSpriteBounce* m_pcContinueButton = nullptr;
  CMenuItemSpriteBounce* m_pcQuitButton = nullptr;
};
