#pragma once
// Turns raw pointer reports (id + scene location) into Touch objects and touch events. Backends
// and the headless harness call it, through the Director, between frames.
#include <map>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/RefPtr.h"
#include "engine/events/Event.h"
#include "engine/events/Touch.h"

namespace engine {

class EventDispatcher;

struct TouchPoint {
  int id = 0;
  Vec2 location;  // scene coordinates
};

class TouchInput {
 public:
  explicit TouchInput(EventDispatcher* dispatcher) : m_dispatcher(dispatcher) {}

  // A began for an id already down, or a move/end for an id not down, is ignored.
  void touchesBegan(const std::vector<TouchPoint>& points);
  void touchesMoved(const std::vector<TouchPoint>& points);
  void touchesEnded(const std::vector<TouchPoint>& points);
  void touchesCancelled(const std::vector<TouchPoint>& points);
  // Cancels every touch still down (the app going to the background, a scene being torn down).
  void cancelAll();
  // Forgets every touch without telling anyone (the engine being torn down).
  void clear() { m_active.clear(); }

  size_t getActiveCount() const { return m_active.size(); }

 private:
  void finish(const std::vector<TouchPoint>& points, EventTouch::EventCode code);

  EventDispatcher* m_dispatcher;
  std::map<int, RefPtr<Touch>> m_active;
};

}  // namespace engine
