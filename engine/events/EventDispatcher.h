#pragma once
// Delivers touches, keys and custom events to registered listeners.
//
// Order: fixed-priority listeners below 0 (lowest first), then scene-graph listeners from the
// node drawn last (on top) to the node drawn first, then fixed priorities above 0. Listeners of
// nodes that are not running, are paused, or sit in an invisible branch are skipped.
// One-by-one touch listeners hear a touch before all-at-once listeners do.
//
// The dispatcher works on a retained snapshot, so handlers may add or remove listeners and
// nodes while an event is being delivered: removed listeners are not called again, new ones
// hear the next event.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/RefPtr.h"
#include "engine/events/Event.h"
#include "engine/events/EventListener.h"

namespace engine {

class Node;

class EventDispatcher {
 public:
  EventDispatcher();
  ~EventDispatcher();
  EventDispatcher(const EventDispatcher&) = delete;
  EventDispatcher& operator=(const EventDispatcher&) = delete;

  // A listener can be registered once; registering it again is refused (false).
  bool addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
  // `priority` must not be 0 (that value means scene-graph priority).
  bool addEventListenerWithFixedPriority(EventListener* listener, int priority);
  EventListenerCustom* addCustomEventListener(const std::string& eventName,
                                              std::function<void(EventCustom*)> callback);

  void removeEventListener(EventListener* listener);
  void removeEventListenersForTarget(Node* node, bool recursive = false);
  void removeEventListenersForType(EventListener::Type type);
  void removeCustomEventListeners(const std::string& eventName);
  void removeAllEventListeners();

  void pauseEventListenersForTarget(Node* node, bool recursive = false);
  void resumeEventListenersForTarget(Node* node, bool recursive = false);

  void setEnabled(bool enabled) { m_enabled = enabled; }
  bool isEnabled() const { return m_enabled; }

  void dispatchEvent(Event* event);
  void dispatchCustomEvent(const std::string& eventName, void* userData = nullptr);

  bool hasListenersForTarget(const Node* node) const;

  // The listeners a touch beginning at `worldPoint` would be offered to, in the order it would
  // be offered, up to and including the first swallowing one that would claim it. Asked through
  // each listener's wouldClaimAt, so nothing is touched.
  struct TouchClaim {
    EventListenerTouchOneByOne* listener;
    bool claims;
  };
  std::vector<TouchClaim> touchClaimsAt(const Vec2& worldPoint) const;
  // Whether a touch at `worldPoint` would reach `target`: the nearest listener of the target or
  // an ancestor claims it before any swallowing listener does; for a node without such a listener
  // (a tile under an all-at-once listener), no swallowing listener takes the touch first.
  bool touchWouldReach(const Node* target, const Vec2& worldPoint) const;
  size_t getListenerCount() const { return m_listeners.size(); }

 private:
  std::vector<RefPtr<EventListener>> sortedListeners(EventListener::Type type, const std::string* customName) const;
  bool isAvailable(const EventListener* listener) const;
  void dispatchTouchEvent(EventTouch* event);
  void dispatchToAll(Event* event, EventListener::Type type, const std::string* customName);
  void addListener(EventListener* listener);
  void unregister(EventListener* listener);

  std::vector<RefPtr<EventListener>> m_listeners;  // registration order
  uint64_t m_nextSerial = 1;
  bool m_enabled = true;
  int m_dispatching = 0;
};

}  // namespace engine
