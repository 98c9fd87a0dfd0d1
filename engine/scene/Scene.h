#pragma once
// The root of a scene graph that the Director runs. Its content size is the visible size and
// its position is its bottom-left corner.
#include "engine/scene/Node.h"

namespace engine {

class Scene : public Node {
 public:
  static Scene* create();
  bool init() override;

  Scene() = default;
};

}  // namespace engine
