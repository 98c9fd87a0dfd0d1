/*
 * Keeps the clock of a running action: starting binds the target and resets progress, each step
 * turns elapsed seconds into a normalised time for update(), and stopping clears the target.
 */
#include "engine/actions/Action.h"

#include <algorithm>

#include "engine/platform/Scheduler.h"

namespace engine {

void Action::startWithTarget(Node* target) { m_target = target; }

void Action::stop() { m_target = nullptr; }

bool ActionInterval::initWithDuration(float duration) {
  m_duration = std::max(0.0f, duration);
  m_elapsed = 0.0;
  return true;
}

bool ActionInterval::isDone() const { return m_elapsed >= m_duration - Scheduler::kTimeEpsilon; }

void ActionInterval::startWithTarget(Node* target) {
  Action::startWithTarget(target);
  m_elapsed = 0.0;
}

void ActionInterval::step(float dt) {
  m_elapsed += dt;
  float t = 1.0f;
  // From one epsilon before the end t is exactly 1, matching isDone(); a zero duration also lands
  // here and skips the division.
  if (m_elapsed < m_duration - Scheduler::kTimeEpsilon) {
    t = static_cast<float>(std::clamp(m_elapsed / m_duration, 0.0, 1.0));
  }
  update(t);
}

void ActionInstant::startWithTarget(Node* target) {
  Action::startWithTarget(target);
  m_done = false;
}

void ActionInstant::step(float) { update(1.0f); }

void ActionInstant::update(float) {
  if (m_done) return;
  m_done = true;
  execute();
}

}  // namespace engine
