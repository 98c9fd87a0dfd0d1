#pragma once
// A screen layer or dialog that answers the phone's back and menu keys. The key handler finds the
// top dialog by tag and calls it; anything that is not a CKeyResponderLayer ignores the keys.
#include "engine/scene/Layer.h"

class CKeyResponderLayer : public engine::Layer {
 public:
  virtual void OnKeyBack() {}
  virtual void OnKeyMenu() {}
};
