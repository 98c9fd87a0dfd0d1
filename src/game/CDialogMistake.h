#pragma once
// Shown at the round's first wrong letter; its "oke" (or the back key) opens the continue offer.
#include "game/CDialogBase.h"

class CDialogMistake : public CDialogBase {
 public:
  static constexpr int TAG = 21;
  static constexpr int Z_ORDER = 21;

  static CDialogMistake* createDialog();
  bool initMistake();

  void MCB_Close();
  void OnKeyBack() override { MCB_Close(); }
  engine::Node* MainButton() const override;  // OK

  CMenuItemSpriteBounce* m_pcCloseButton = nullptr;
};
