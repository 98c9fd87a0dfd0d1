#pragma once
// The wait cover shown while a Facebook login is under way: a dark full-screen layer that takes
// every touch, with a spinner turning an eighth of a turn every tenth of a second. It never holds
// the game: the back key takes it away, and so does a login that has not answered in
// TIMEOUT_SECONDS of game time (a login that answers later still completes and pays).
#include "game/CDialogBase.h"

class CCoverIAP : public CDialogBase {
 public:
  static constexpr int TAG = 20;
  static constexpr uint8_t COVER_ALPHA = 225;
  static constexpr float TIMEOUT_SECONDS = 30.0f;

  static CCoverIAP* create();
  bool init() override;
  void RemoveSelf();
  void OnKeyBack() override { RemoveSelf(); }

  engine::Node* m_pcSpinner = nullptr;
};
