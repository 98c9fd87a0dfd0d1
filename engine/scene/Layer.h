#pragma once
// A full-screen node that screens and dialogs are built on. Like a scene, its position is its
// bottom-left corner (the anchor is ignored for position). Subclasses that want the keys call
// setKeyboardEnabled(true) and override onKeyPressed / onKeyReleased.
#include "engine/events/Event.h"
#include "engine/scene/Node.h"

namespace engine {

class EventListenerKeyboard;

class Layer : public Node {
 public:
  static Layer* create();
  bool init() override;

  void setKeyboardEnabled(bool enabled);
  bool isKeyboardEnabled() const { return m_keyboardListener != nullptr; }
  virtual void onKeyPressed(KeyCode code, Event* event) {}
  virtual void onKeyReleased(KeyCode code, Event* event) {}

  Layer() = default;
  ~Layer() override;

 private:
  EventListenerKeyboard* m_keyboardListener = nullptr;
};

}  // namespace engine
