#pragma once
// Shown at the round's first wrong letter; its button (or the back key) opens the continue offer.
#include "game/CPlayDialog.h"

class CMenuItemSpriteBounce;

class CDialogMistake : public CPlayDialog {
 public:
  static constexpr int TAG = 21;
  static constexpr int Z_ORDER = 21;

  static CDialogMistake* createDialog();
  bool init() override;

  void MCB_Close();
  void OnKeyBack() override { MCB_Close(); }

  CMenuItemSpriteBounce* m_pcOkButton = nullptr;

 private:
  bool m_bClosing = false;
};
