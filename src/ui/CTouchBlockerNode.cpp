/*
 * Registers a touch listener when the node enters the scene and removes it on exit. Both listener
 * callbacks ask ClaimsTouchAt(), so a subclass changes what is blocked by overriding that alone.
 */
#include "ui/CTouchBlockerNode.h"

#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListener.h"
#include "engine/events/Touch.h"

CTouchBlockerNode* CTouchBlockerNode::create() { return engine::createObject<CTouchBlockerNode>(); }

bool CTouchBlockerNode::ClaimsTouchAt(const engine::Vec2&) const { return true; }

void CTouchBlockerNode::onEnter() {
  engine::Node::onEnter();
  if (m_pcTouchListener != nullptr) return;
  auto* listener = engine::EventListenerTouchOneByOne::create();
  listener->setSwallowTouches(true);
  listener->onTouchBegan = [this](engine::Touch* touch, engine::Event*) {
    return ClaimsTouchAt(touch->getLocation());
  };
  listener->wouldClaimAt = [this](const engine::Vec2& world) { return ClaimsTouchAt(world); };
  // Moves, ends and cancels of claimed touches need no handling: claiming was the point.
  if (getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this)) {
    m_pcTouchListener = listener;
  }
}

void CTouchBlockerNode::onExit() {
  // The callbacks hold a bare `this`, so they must not outlive the node's time in the scene.
  if (m_pcTouchListener != nullptr) {
    getEventDispatcher()->removeEventListener(m_pcTouchListener);
    m_pcTouchListener = nullptr;
  }
  engine::Node::onExit();
}
