#pragma once
// An invisible node that swallows every touch, so nothing drawn below it hears them. Its
// listener exists only while the node is in the scene.
#include "engine/base/Geometry.h"
#include "engine/scene/Node.h"

namespace engine {
class EventListenerTouchOneByOne;
}

class CTouchBlockerNode : public engine::Node {
 public:
  static CTouchBlockerNode* create();

  void onEnter() override;
  void onExit() override;

  CTouchBlockerNode() = default;

 protected:
  // Whether a touch beginning at this world point is claimed (and so swallowed).
  virtual bool ClaimsTouchAt(const engine::Vec2& worldPoint) const;

 private:
  engine::EventListenerTouchOneByOne* m_pcTouchListener = nullptr;  // held by the dispatcher
};
