#pragma once
// Turns the back and menu keys into calls on the top dialog of the current screen, or on the
// puzzle screen itself when no dialog is open.
#include <vector>

#include "engine/scene/Layer.h"

class CKeypadLayer : public engine::Layer {
 public:
  // The dialog tags in the order they are looked for; the first one present is the top dialog.
  static const std::vector<int>& DialogTagOrder();

  static CKeypadLayer* create();
  bool init() override;
  void onKeyReleased(engine::KeyCode code, engine::Event* event) override;

  // The top dialog of a screen layer, or null.
  static engine::Node* FindTopDialog(engine::Node* screen);
};
