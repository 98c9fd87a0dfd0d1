/*
 * Builds a root node whose content size is read from the Director once, during init; later window
 * changes are not followed here.
 */
#include "engine/scene/Scene.h"

#include "engine/platform/Director.h"

namespace engine {

Scene* Scene::create() {
  Scene* scene = new (std::nothrow) Scene();
  return finishCreate(scene, scene && scene->init());
}

bool Scene::init() {
  if (!Node::init()) return false;
  setIgnoreAnchorPointForPosition(true);
  setAnchorPoint(Vec2::ANCHOR_MIDDLE);
  setContentSize(Director::getInstance()->getWinSize());
  return true;
}

}  // namespace engine
