/*
 * Keeps the touches that are down in a map by id and turns each batch of reports into at most one
 * event for the dispatcher. A touch enters the map on began, is updated in place on moves, and
 * leaves it on end or cancel, which share finish. Reports that match no usable id are dropped, and
 * a batch left empty sends nothing.
 */
#include "engine/events/TouchInput.h"

#include "engine/base/Log.h"
#include "engine/events/EventDispatcher.h"

namespace engine {

void TouchInput::touchesBegan(const std::vector<TouchPoint>& points) {
  std::vector<RefPtr<Touch>> began;
  for (const TouchPoint& p : points) {
    // This also catches an id repeated within one batch, since the first occurrence is already in
    // the map.
    if (m_active.count(p.id)) {
      engine::log("TouchInput: touch %d is already down; began ignored", p.id);
      continue;
    }
    Touch* touch = new Touch(p.id, p.location);
    RefPtr<Touch> held(touch);
    touch->release();  // `held` and the map own it now
    m_active[p.id] = held;
    began.push_back(held);
  }
  if (began.empty()) return;
  std::vector<Touch*> raw;
  for (auto& t : began) raw.push_back(t.get());
  EventTouch* event = new EventTouch(EventTouch::EventCode::BEGAN, raw);
  m_dispatcher->dispatchEvent(event);
  event->release();
}

void TouchInput::touchesMoved(const std::vector<TouchPoint>& points) {
  // These references keep the touches alive through the dispatch even if a handler ends them or
  // clears the map.
  std::vector<RefPtr<Touch>> moved;
  for (const TouchPoint& p : points) {
    auto it = m_active.find(p.id);
    if (it == m_active.end()) continue;
    it->second->moveTo(p.location);
    moved.push_back(it->second);
  }
  if (moved.empty()) return;
  std::vector<Touch*> raw;
  for (auto& t : moved) raw.push_back(t.get());
  EventTouch* event = new EventTouch(EventTouch::EventCode::MOVED, raw);
  m_dispatcher->dispatchEvent(event);
  event->release();
}

void TouchInput::touchesEnded(const std::vector<TouchPoint>& points) { finish(points, EventTouch::EventCode::ENDED); }

void TouchInput::touchesCancelled(const std::vector<TouchPoint>& points) {
  finish(points, EventTouch::EventCode::CANCELLED);
}

void TouchInput::cancelAll() {
  std::vector<TouchPoint> points;
  // Works on a copy, because finish erases from m_active. Passing the current location makes
  // previous and current equal, so a cancelled touch reports a zero delta.
  for (const auto& entry : m_active) points.push_back({entry.first, entry.second->getLocation()});
  if (!points.empty()) touchesCancelled(points);
}

void TouchInput::finish(const std::vector<TouchPoint>& points, EventTouch::EventCode code) {
  std::vector<RefPtr<Touch>> finished;
  for (const TouchPoint& p : points) {
    auto it = m_active.find(p.id);
    if (it == m_active.end()) continue;
    it->second->moveTo(p.location);
    finished.push_back(it->second);
    // Gone before the handlers run, so a handler may already report the same id going down.
    m_active.erase(it);
  }
  if (finished.empty()) return;
  std::vector<Touch*> raw;
  for (auto& t : finished) raw.push_back(t.get());
  EventTouch* event = new EventTouch(code, raw);
  m_dispatcher->dispatchEvent(event);
  event->release();
}

}  // namespace engine
