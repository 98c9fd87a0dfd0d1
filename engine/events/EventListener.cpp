/*
 * Creates the listener kinds through createObject, tests touch claims, and gives custom listeners
 * their name and callback.
 */
#include "engine/events/EventListener.h"

#include <algorithm>

#include "engine/events/Touch.h"

namespace engine {

EventListenerTouchOneByOne* EventListenerTouchOneByOne::create() {
  return createObject<EventListenerTouchOneByOne>();
}

bool EventListenerTouchOneByOne::claims(const Touch* touch) const {
  // Touches are compared by address, so a claim belongs to one Touch object, not to a finger id or
  // position.
  return std::any_of(m_claimed.begin(), m_claimed.end(), [touch](const RefPtr<Touch>& t) { return t.get() == touch; });
}

EventListenerTouchAllAtOnce* EventListenerTouchAllAtOnce::create() {
  return createObject<EventListenerTouchAllAtOnce>();
}

EventListenerKeyboard* EventListenerKeyboard::create() { return createObject<EventListenerKeyboard>(); }

EventListenerCustom* EventListenerCustom::create(const std::string& eventName,
                                                 std::function<void(EventCustom*)> callback) {
  return createObject<EventListenerCustom>(eventName, std::move(callback));
}

bool EventListenerCustom::init(const std::string& eventName, std::function<void(EventCustom*)> callback) {
  // An empty name is refused before the name or callback is stored.
  if (eventName.empty()) return false;
  m_name = eventName;
  onEvent = std::move(callback);
  return true;
}

}  // namespace engine
