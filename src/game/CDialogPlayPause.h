#pragma once
// The pause menu of a round: continue (also the back key) resumes it, quit leaves for the title.
#include "game/CPlayDialog.h"

class CMenuItemSpriteBounce;

class CDialogPlayPause : public CPlayDialog {
 public:
  static constexpr int TAG = 5;
  static constexpr int Z_ORDER = 5;

  static CDialogPlayPause* create();
  bool init() override;

  void MCB_Continue();
  void MCB_Quit();
  void OnKeyBack() override { MCB_Continue(); }

  CMenuItemSpriteBounce* m_pcContinueButton = nullptr;
  CMenuItemSpriteBounce* m_pcQuitButton = nullptr;

 private:
  bool m_bClosing = false;
};
