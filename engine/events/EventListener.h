#pragma once
// Listeners registered with the EventDispatcher. Each is tied either to a node (scene-graph
// priority: the node drawn on top hears first) or to a fixed priority number.
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/Geometry.h"
#include "engine/base/RefPtr.h"
#include "engine/events/Event.h"

namespace engine {

class Node;
class Touch;

class EventListener : public Ref {
 public:
  enum class Type { TouchOneByOne, TouchAllAtOnce, Keyboard, Custom };

  Type getType() const { return m_type; }
  void setEnabled(bool enabled) { m_enabled = enabled; }
  bool isEnabled() const { return m_enabled; }
  // Explicit pause, on top of the pause of the listener's node.
  void setPaused(bool paused) { m_paused = paused; }
  bool isPaused() const { return m_paused; }

  bool isRegistered() const { return m_registered; }
  Node* getAssociatedNode() const { return m_node; }
  int getFixedPriority() const { return m_fixedPriority; }

 protected:
  explicit EventListener(Type type) : m_type(type) {}

 private:
  friend class EventDispatcher;
  Type m_type;
  bool m_enabled = true;
  bool m_paused = false;
  bool m_registered = false;
  Node* m_node = nullptr;   // not retained: the node removes its listeners when it dies
  int m_fixedPriority = 0;  // 0 = scene-graph priority
  uint64_t m_serial = 0;    // registration order
};

// One touch at a time. onTouchBegan returning true claims the touch: the listener then gets
// its moves, end or cancel. A swallowing listener that claims a touch hides it from every
// listener after it.
class EventListenerTouchOneByOne : public EventListener {
 public:
  static EventListenerTouchOneByOne* create();

  std::function<bool(Touch*, Event*)> onTouchBegan;
  std::function<void(Touch*, Event*)> onTouchMoved;
  std::function<void(Touch*, Event*)> onTouchEnded;
  std::function<void(Touch*, Event*)> onTouchCancelled;
  // Whether onTouchBegan would claim a touch at this point (scene coordinates), asked without
  // touching anything: scripted players use it to tell whether a tap would reach a button.
  // Unset, a listener of a node answers for the node's box on screen; a fixed-priority listener
  // answers false.
  std::function<bool(const Vec2& worldPoint)> wouldClaimAt;

  void setSwallowTouches(bool swallow) { m_swallow = swallow; }
  bool isSwallowTouches() const { return m_swallow; }
  bool claims(const Touch* touch) const;

  bool init() { return true; }
  EventListenerTouchOneByOne() : EventListener(Type::TouchOneByOne) {}

 private:
  friend class EventDispatcher;
  bool m_swallow = false;
  std::vector<RefPtr<Touch>> m_claimed;
};

// Every touch of an event that no swallowing listener took, all together.
class EventListenerTouchAllAtOnce : public EventListener {
 public:
  static EventListenerTouchAllAtOnce* create();

  using TouchesCallback = std::function<void(const std::vector<Touch*>&, Event*)>;
  TouchesCallback onTouchesBegan;
  TouchesCallback onTouchesMoved;
  TouchesCallback onTouchesEnded;
  TouchesCallback onTouchesCancelled;

  bool init() { return true; }
  EventListenerTouchAllAtOnce() : EventListener(Type::TouchAllAtOnce) {}
};

class EventListenerKeyboard : public EventListener {
 public:
  static EventListenerKeyboard* create();

  std::function<void(KeyCode, Event*)> onKeyPressed;
  std::function<void(KeyCode, Event*)> onKeyReleased;

  bool init() { return true; }
  EventListenerKeyboard() : EventListener(Type::Keyboard) {}
};

class EventListenerCustom : public EventListener {
 public:
  static EventListenerCustom* create(const std::string& eventName, std::function<void(EventCustom*)> callback);

  const std::string& getEventName() const { return m_name; }
  std::function<void(EventCustom*)> onEvent;

  bool init(const std::string& eventName, std::function<void(EventCustom*)> callback);
  EventListenerCustom() : EventListener(Type::Custom) {}

 private:
  std::string m_name;
};

}  // namespace engine
