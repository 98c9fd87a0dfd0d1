#pragma once
// Turns the back and menu keys into calls on the top dialog of the current screen, or on the
// puzzle screen itself when no dialog is open; Enter into a tap on the top dialog's main button;
// letter and digit keys into keyboard play on the puzzle screen when no dialog is open.
#include <vector>

#include "engine/scene/Layer.h"

class CKeyResponderLayer;

class CKeypadLayer : public engine::Layer {
 public:
  // The dialog tags in the order they are looked for; the first one present is the top dialog.
  static const std::vector<int>& DialogTagOrder();

  static CKeypadLayer* create();
  bool init() override;
  void onKeyPressed(engine::KeyCode code, engine::Event* event) override;
  void onKeyReleased(engine::KeyCode code, engine::Event* event) override;

  // The top dialog of a screen layer, or null.
  static engine::Node* FindTopDialog(engine::Node* screen);
  // The same among the dialogs not already fading out (one that hands over to the next, as the
  // continue offer does to its confirmation, stays a child while it fades).
  static CKeyResponderLayer* FindTopStayingDialog(engine::Node* screen);
  // Touches the button down and up at its middle, through the touch path a finger takes; false
  // when it is not on screen.
  static bool TapButton(engine::Node* button);
  // The touch id of Enter's taps.
  static constexpr int ENTER_TOUCH_ID = -3;
};
