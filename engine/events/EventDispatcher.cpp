/*
 * Keeps the registered listeners and turns each event into calls on them. dispatchEvent routes by
 * event type, sortedListeners builds an ordered snapshot from m_listeners, and isAvailable is
 * asked again just before a listener is used, because an earlier handler may have removed,
 * disabled or paused it. Keys and custom events share one plain loop. Touches go to one-by-one
 * listeners first, and what those do not swallow goes to all-at-once listeners. A claim stored in
 * a one-by-one listener at BEGAN decides whether it hears the later phases of that touch. The two
 * queries at the end follow the same order without delivering an event.
 */
#include "engine/events/EventDispatcher.h"

#include <algorithm>
#include <unordered_map>

#include "engine/base/Log.h"
#include "engine/events/Touch.h"
#include "engine/platform/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

namespace engine {
namespace {
// Appends the nodes of `root`'s visible subtree in draw order.
void collectDrawOrder(Node* node, std::vector<Node*>& out) {
  // Returning before the children are looked at leaves the whole branch out of the order, so
  // listeners on visible children of a hidden node are not reached either.
  if (!node->isVisible()) return;
  // The split below relies on children being in ascending z order. With children at z -1, 0 and 2,
  // the output is the child at -1, the node itself, the child at 0, then the child at 2.
  node->sortAllChildren();
  const std::vector<Node*>& children = node->getChildren();
  size_t i = 0;
  for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i) collectDrawOrder(children[i], out);
  out.push_back(node);
  for (; i < children.size(); ++i) collectDrawOrder(children[i], out);
}

bool isInSubtree(const Node* node, const Node* root) {
  // The climb starts at the node itself, so a node counts as part of its own subtree. It follows
  // parent links, so a node already detached from its parent is no longer found under it.
  for (const Node* n = node; n != nullptr; n = n->getParent()) {
    if (n == root) return true;
  }
  return false;
}
}  // namespace

EventDispatcher::EventDispatcher() = default;

EventDispatcher::~EventDispatcher() {
  // Someone else may still hold a listener after the dispatcher is gone. Each one is therefore
  // marked unregistered and loses its node pointer, which is not retained and could otherwise
  // dangle.
  std::vector<RefPtr<EventListener>> listeners;
  listeners.swap(m_listeners);
  for (auto& l : listeners) {
    l->m_registered = false;
    l->m_node = nullptr;
  }
}

void EventDispatcher::addListener(EventListener* listener) {
  listener->m_registered = true;
  // Serials only grow, so they break ties between equal fixed priorities in favour of the listener
  // registered first.
  listener->m_serial = m_nextSerial++;
  m_listeners.emplace_back(listener);
}

bool EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node) {
  if (listener == nullptr || node == nullptr) {
    engine::log("EventDispatcher: scene-graph listener needs a listener and a node");
    return false;
  }
  if (listener->m_registered) {
    engine::log("EventDispatcher: listener already registered");
    return false;
  }
  // Both fields are written because a listener can be removed and registered again in the other
  // way. Priority 0 together with a node is what marks it as scene-graph.
  listener->m_node = node;
  listener->m_fixedPriority = 0;
  addListener(listener);
  return true;
}

bool EventDispatcher::addEventListenerWithFixedPriority(EventListener* listener, int priority) {
  if (listener == nullptr) return false;
  if (priority == 0) {
    engine::log("EventDispatcher: fixed priority 0 is reserved for scene-graph listeners");
    return false;
  }
  if (listener->m_registered) {
    engine::log("EventDispatcher: listener already registered");
    return false;
  }
  listener->m_node = nullptr;
  listener->m_fixedPriority = priority;
  addListener(listener);
  return true;
}

EventListenerCustom* EventDispatcher::addCustomEventListener(const std::string& eventName,
                                                             std::function<void(EventCustom*)> callback) {
  EventListenerCustom* listener = EventListenerCustom::create(eventName, std::move(callback));
  // Priority 1 puts these listeners after the scene-graph ones and among the first of the positive
  // priorities. The returned pointer can be passed to removeEventListener later.
  if (listener && addEventListenerWithFixedPriority(listener, 1)) return listener;
  return nullptr;
}

void EventDispatcher::unregister(EventListener* listener) {
  // A dispatch in progress may still hold this listener in its snapshot. Clearing the flag makes
  // isAvailable refuse it there, and dropping the claims keeps a listener that is registered again
  // from receiving the rest of an old touch.
  listener->m_registered = false;
  if (listener->getType() == EventListener::Type::TouchOneByOne) {
    static_cast<EventListenerTouchOneByOne*>(listener)->m_claimed.clear();
  }
}

void EventDispatcher::removeEventListener(EventListener* listener) {
  if (listener == nullptr) return;
  auto it = std::find(m_listeners.begin(), m_listeners.end(), listener);
  // A null or unknown listener is ignored, so removing the same one twice does nothing the second
  // time.
  if (it == m_listeners.end()) return;
  RefPtr<EventListener> keep = *it;  // the erase may drop the last reference
  m_listeners.erase(it);
  unregister(keep.get());
  keep->m_node = nullptr;
}

void EventDispatcher::removeEventListenersForTarget(Node* node, bool recursive) {
  if (node == nullptr) return;
  // Matches are parked here so that they stay alive until the list is fully updated. Releasing one
  // inside the loop could destroy its callbacks, and whatever they hold, while m_listeners is
  // being edited.
  std::vector<RefPtr<EventListener>> removed;
  for (auto it = m_listeners.begin(); it != m_listeners.end();) {
    Node* owner = (*it)->m_node;
    // Fixed-priority listeners have no owner and never match here. The recursive case reads parent
    // links, so it must run while the subtree is still attached below the node.
    if (owner == node || (recursive && owner && isInSubtree(owner, node))) {
      removed.push_back(*it);
      it = m_listeners.erase(it);
    } else {
      ++it;
    }
  }
  for (auto& l : removed) {
    unregister(l.get());
    l->m_node = nullptr;
  }
}

void EventDispatcher::removeEventListenersForType(EventListener::Type type) {
  std::vector<RefPtr<EventListener>> removed;
  for (auto it = m_listeners.begin(); it != m_listeners.end();) {
    if ((*it)->getType() == type) {
      removed.push_back(*it);
      it = m_listeners.erase(it);
    } else {
      ++it;
    }
  }
  for (auto& l : removed) unregister(l.get());
}

void EventDispatcher::removeCustomEventListeners(const std::string& eventName) {
  std::vector<RefPtr<EventListener>> removed;
  for (auto it = m_listeners.begin(); it != m_listeners.end();) {
    // The type is tested before the cast, since only custom listeners have an event name to
    // compare.
    if ((*it)->getType() == EventListener::Type::Custom &&
        static_cast<EventListenerCustom*>(it->get())->getEventName() == eventName) {
      removed.push_back(*it);
      it = m_listeners.erase(it);
    } else {
      ++it;
    }
  }
  for (auto& l : removed) unregister(l.get());
}

void EventDispatcher::removeAllEventListeners() {
  std::vector<RefPtr<EventListener>> removed;
  // The swap empties m_listeners in one step, so the list is already consistent when the listeners
  // are unregistered and released.
  removed.swap(m_listeners);
  for (auto& l : removed) {
    unregister(l.get());
    l->m_node = nullptr;
  }
}

void EventDispatcher::pauseEventListenersForTarget(Node* node, bool recursive) {
  for (auto& l : m_listeners) {
    Node* owner = l->m_node;
    // Only listeners registered at this moment are marked; one added to the node later starts from
    // its own flag. This is the same flag that setPaused writes, and resuming clears it whoever
    // set it.
    if (owner == node || (recursive && owner && isInSubtree(owner, node))) l->m_paused = true;
  }
}

void EventDispatcher::resumeEventListenersForTarget(Node* node, bool recursive) {
  for (auto& l : m_listeners) {
    Node* owner = l->m_node;
    if (owner == node || (recursive && owner && isInSubtree(owner, node))) l->m_paused = false;
  }
}

bool EventDispatcher::hasListenersForTarget(const Node* node) const {
  return std::any_of(m_listeners.begin(), m_listeners.end(), [node](const auto& l) { return l->m_node == node; });
}

bool EventDispatcher::isAvailable(const EventListener* listener) const {
  if (!listener->m_registered || !listener->m_enabled || listener->m_paused) return false;
  // Fixed-priority listeners do not depend on a node, so the running and paused checks below apply
  // to scene-graph listeners alone.
  if (listener->m_fixedPriority != 0) return true;
  const Node* node = listener->m_node;
  return node != nullptr && node->isRunning() && !node->isPaused();
}

std::vector<RefPtr<EventListener>> EventDispatcher::sortedListeners(EventListener::Type type,
                                                                    const std::string* customName) const {
  std::vector<EventListener*> below;  // fixed < 0
  std::vector<EventListener*> above;  // fixed > 0
  std::unordered_map<const Node*, std::vector<EventListener*>> byNode;
  for (const auto& l : m_listeners) {
    if (l->getType() != type) continue;
    // A name is passed only together with the Custom type, and the type test above has already
    // dropped other listeners, so the cast holds.
    if (customName && static_cast<EventListenerCustom*>(l.get())->getEventName() != *customName) continue;
    if (l->m_fixedPriority < 0) {
      below.push_back(l.get());
    } else if (l->m_fixedPriority > 0) {
      above.push_back(l.get());
    } else if (l->m_node) {
      // Listeners of one node are appended in the order of m_listeners, so they hear an event in
      // the order they were registered.
      byNode[l->m_node].push_back(l.get());
    }
  }
  // Lower priority goes first, then lower serial. Priorities 3, 1 and 1 with serials 2, 4 and 7
  // come out as serials 4, 7 and 2.
  auto byPriority = [](const EventListener* a, const EventListener* b) {
    if (a->m_fixedPriority != b->m_fixedPriority) return a->m_fixedPriority < b->m_fixedPriority;
    return a->m_serial < b->m_serial;
  };
  std::stable_sort(below.begin(), below.end(), byPriority);
  std::stable_sort(above.begin(), above.end(), byPriority);

  std::vector<RefPtr<EventListener>> out;
  out.reserve(below.size() + above.size() + byNode.size());
  for (EventListener* l : below) out.emplace_back(l);
  // The scene is walked only when some node listener matched. Without a running scene, or for
  // nodes outside its visible tree, these listeners are left out while the fixed ones still get
  // the event.
  if (!byNode.empty()) {
    Director* director = Director::peekInstance();
    Scene* scene = director ? director->getRunningScene() : nullptr;
    if (scene) {
      std::vector<Node*> order;
      collectDrawOrder(scene, order);
      // Topmost first: the reverse of draw order.
      for (auto it = order.rbegin(); it != order.rend(); ++it) {
        auto found = byNode.find(*it);
        if (found == byNode.end()) continue;
        for (EventListener* l : found->second) out.emplace_back(l);
      }
    }
  }
  for (EventListener* l : above) out.emplace_back(l);
  return out;
}

void EventDispatcher::dispatchEvent(Event* event) {
  if (!m_enabled || event == nullptr) return;
  // Holds the event for the whole delivery, in case a handler gives up the last other reference to
  // it.
  RefPtr<Event> keepEvent(event);
  ++m_dispatching;
  switch (event->getType()) {
    case Event::Type::Touch:
      dispatchTouchEvent(static_cast<EventTouch*>(event));
      break;
    case Event::Type::Keyboard:
      dispatchToAll(event, EventListener::Type::Keyboard, nullptr);
      break;
    case Event::Type::Custom:
      dispatchToAll(event, EventListener::Type::Custom, &static_cast<EventCustom*>(event)->getEventName());
      break;
  }
  --m_dispatching;
}

void EventDispatcher::dispatchCustomEvent(const std::string& eventName, void* userData) {
  // The new event starts with a reference owned by this function, which is given back after
  // delivery. userData is passed on as a bare pointer and is not freed here.
  EventCustom* event = new EventCustom(eventName, userData);
  dispatchEvent(event);
  event->release();
}

void EventDispatcher::dispatchToAll(Event* event, EventListener::Type type, const std::string* customName) {
  std::vector<RefPtr<EventListener>> listeners = sortedListeners(type, customName);
  for (const auto& l : listeners) {
    if (!isAvailable(l.get())) continue;
    RefPtr<Node> keepNode(l->m_node);  // a handler may remove its own node
    event->setCurrentTarget(l->m_node);
    if (type == EventListener::Type::Keyboard) {
      auto* keyboard = static_cast<EventListenerKeyboard*>(l.get());
      auto* keyEvent = static_cast<EventKeyboard*>(event);
      auto& callback = keyEvent->isPressed() ? keyboard->onKeyPressed : keyboard->onKeyReleased;
      if (callback) {
        // The callback runs from a copy because the handler may replace or clear the listener's
        // own function while it is executing. The custom branch below does the same.
        auto copy = callback;
        copy(keyEvent->getKeyCode(), event);
      }
    } else if (type == EventListener::Type::Custom) {
      auto* custom = static_cast<EventListenerCustom*>(l.get());
      if (custom->onEvent) {
        auto copy = custom->onEvent;
        copy(static_cast<EventCustom*>(event));
      }
    }
    if (event->isStopped()) break;
  }
  event->setCurrentTarget(nullptr);
}

void EventDispatcher::dispatchTouchEvent(EventTouch* event) {
  using Code = EventTouch::EventCode;
  const Code code = event->getEventCode();
  std::vector<RefPtr<EventListener>> oneByOne = sortedListeners(EventListener::Type::TouchOneByOne, nullptr);
  std::vector<RefPtr<EventListener>> allAtOnce = sortedListeners(EventListener::Type::TouchAllAtOnce, nullptr);
  // This list retains the touches, which keeps the bare pointers in `remaining` valid for the
  // all-at-once callbacks even if a handler releases a touch.
  std::vector<RefPtr<Touch>> touches(event->getTouches().begin(), event->getTouches().end());
  std::vector<Touch*> remaining(event->getTouches().begin(), event->getTouches().end());

  for (const RefPtr<Touch>& touch : touches) {
    bool swallowed = false;
    for (const auto& base : oneByOne) {
      auto* l = static_cast<EventListenerTouchOneByOne*>(base.get());
      if (!isAvailable(l)) continue;
      RefPtr<Node> keepNode(l->m_node);
      event->setCurrentTarget(l->m_node);
      bool handled = false;
      if (code == Code::BEGAN) {
        if (l->onTouchBegan) {
          auto began = l->onTouchBegan;
          handled = began(touch.get(), event);
          // The handler may have removed its own listener, which cleared its claims, so a claim is
          // stored only while it is still registered. The touch still counts as handled and can be
          // swallowed. The last test avoids storing the same touch twice.
          if (handled && l->m_registered && !l->claims(touch.get())) l->m_claimed.push_back(touch);
        }
      } else if (l->claims(touch.get())) {
        handled = true;
        std::function<void(Touch*, Event*)> callback = code == Code::MOVED   ? l->onTouchMoved
                                                     : code == Code::ENDED   ? l->onTouchEnded
                                                                             : l->onTouchCancelled;
        // On an end or cancel the claim is dropped before the callback runs, so a handler that
        // asks claims() about this touch already gets false.
        if (code != Code::MOVED) {
          auto& claimed = l->m_claimed;
          claimed.erase(std::remove(claimed.begin(), claimed.end(), touch), claimed.end());
        }
        if (callback) callback(touch.get(), event);
      }
      if (event->isStopped()) {
        event->setCurrentTarget(nullptr);
        return;
      }
      // Swallowing needs both the flag and a claim. If fingers 1 and 2 arrive together and a
      // swallowing listener claims only finger 1, later listeners are not offered finger 1, and
      // the all-at-once listeners receive just finger 2.
      if (handled && l->m_swallow) {
        swallowed = true;
        break;
      }
    }
    if (swallowed) remaining.erase(std::remove(remaining.begin(), remaining.end(), touch.get()), remaining.end());
  }

  // A lifted finger is forgotten by every listener, including those that could not hear it.
  if (code == Code::ENDED || code == Code::CANCELLED) {
    for (const auto& base : oneByOne) {
      auto& claimed = static_cast<EventListenerTouchOneByOne*>(base.get())->m_claimed;
      for (const RefPtr<Touch>& touch : touches) claimed.erase(std::remove(claimed.begin(), claimed.end(), touch), claimed.end());
    }
  }

  if (!remaining.empty()) {
    for (const auto& base : allAtOnce) {
      auto* l = static_cast<EventListenerTouchAllAtOnce*>(base.get());
      if (!isAvailable(l)) continue;
      RefPtr<Node> keepNode(l->m_node);
      event->setCurrentTarget(l->m_node);
      const EventListenerTouchAllAtOnce::TouchesCallback& cb = code == Code::BEGAN   ? l->onTouchesBegan
                                                             : code == Code::MOVED   ? l->onTouchesMoved
                                                             : code == Code::ENDED   ? l->onTouchesEnded
                                                                                     : l->onTouchesCancelled;
      if (cb) {
        auto copy = cb;
        // Listeners get the reduced list here, while event->getTouches() still names all touches
        // of the event, including swallowed ones.
        copy(remaining, event);
      }
      if (event->isStopped()) break;
    }
  }
  event->setCurrentTarget(nullptr);
}

}  // namespace engine

namespace engine {

std::vector<EventDispatcher::TouchClaim> EventDispatcher::touchClaimsAt(const Vec2& worldPoint) const {
  std::vector<TouchClaim> out;
  for (const auto& base : sortedListeners(EventListener::Type::TouchOneByOne, nullptr)) {
    auto* l = static_cast<EventListenerTouchOneByOne*>(base.get());
    if (!isAvailable(l)) continue;
    bool claims = false;
    // The listener's own answer wins. Otherwise a node listener with a began handler is judged by
    // its box, which can differ from what that handler would really decide.
    if (l->wouldClaimAt) {
      claims = l->wouldClaimAt(worldPoint);
    } else if (l->m_node != nullptr && l->onTouchBegan) {
      claims = l->m_node->getWorldBoundingBox().containsPoint(worldPoint);
    }
    // Listeners that would decline are listed too. With a decliner, a swallowing claimer and a
    // third listener, the result has two entries.
    out.push_back(TouchClaim{l, claims});
    if (claims && l->m_swallow) break;
  }
  return out;
}

bool EventDispatcher::touchWouldReach(const Node* target, const Vec2& worldPoint) const {
  if (target == nullptr) return false;
  // The listener that speaks for the target: its own, or the nearest ancestor's (a menu for its
  // items' images).
  const EventListener* owner = nullptr;
  // The search climbs from the target and stops at the first node with an available one-by-one
  // listener. If a node has several, the earliest registered one is taken.
  for (const Node* n = target; n != nullptr && owner == nullptr; n = n->getParent()) {
    for (const auto& l : m_listeners) {
      if (l->getType() == EventListener::Type::TouchOneByOne && l->m_node == n && isAvailable(l.get())) {
        owner = l.get();
        break;
      }
    }
  }
  for (const TouchClaim& claim : touchClaimsAt(worldPoint)) {
    // The owner's own answer is final once it is reached; a swallowing claimer met earlier means
    // the touch never gets that far.
    if (claim.listener == owner) return claim.claims;
    if (claim.claims && claim.listener->isSwallowTouches()) return false;
  }
  // Getting here with an owner means it was not among those offered the touch, for example because
  // its branch is hidden, so the answer is false. Without an owner, nothing swallowed the touch
  // and it gets through.
  return owner == nullptr;
}

}  // namespace engine
