#pragma once
// A screen layer or dialog that answers the phone's back and menu keys, and the desktop's Enter
// and typing keys. The key handler finds the top dialog by tag and calls it; anything that is not
// a CKeyResponderLayer ignores the keys.
#include "engine/events/Event.h"
#include "engine/scene/Layer.h"

class CKeyResponderLayer : public engine::Layer {
 public:
  virtual void OnKeyBack() {}
  virtual void OnKeyMenu() {}
  // The button Enter presses, as a tap on it would: the dialog's main one (continue, OK, play).
  // Null (the default) when Enter does nothing here.
  virtual engine::Node* MainButton() const { return nullptr; }
  // True while the layer fades out on its way off the screen: Enter looks past it.
  virtual bool IsLeaving() const { return false; }
  // A letter or digit key pressed on this screen while no dialog is in front.
  virtual void OnKeyPlay(engine::KeyCode code) {}
};
