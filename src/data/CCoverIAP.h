#pragma once
// The wait cover shown while a Facebook login is under way: a dark full-screen layer that takes
// every touch, with a spinner turning an eighth of a turn every tenth of a second.
#include "game/CDialogBase.h"

class CCoverIAP : public CDialogBase {
 public:
  static constexpr int TAG = 20;
  static constexpr uint8_t COVER_ALPHA = 225;

  static CCoverIAP* create();
  bool init() override;
  void RemoveSelf();
  // The back key lifts the cover, so a login that never answers cannot lock the screen; the
  // login's answer, should it still come, finds no cover and goes on as usual.
  void OnKeyBack() override { RemoveSelf(); }

  engine::Node* m_pcSpinner = nullptr;
};
