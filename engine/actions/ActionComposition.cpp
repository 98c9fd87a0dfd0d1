/*
 * Drives groups of actions from one clock. Sequence, Spawn and Repeat turn their normalised time
 * back into seconds and give their members update() calls, while RepeatForever steps its inner
 * action, whose own clock then tells how far it overshot. A member can stop the whole group from
 * inside its update, for instance by removing the node, so the loops compare m_target with the
 * target they began with and leave when it has changed. Members are held by RefPtr and need
 * startWithTarget() before update().
 */
#include "engine/actions/ActionComposition.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/platform/Scheduler.h"

namespace engine {
namespace {
// Slack, in seconds, when comparing times with member boundaries, so that a rounding error does
// not push a member's end into the next frame.
constexpr double kEps = Scheduler::kTimeEpsilon;
}

// --- sequence ----------------------------------------------------------------------------------

Sequence* Sequence::create(std::initializer_list<FiniteTimeAction*> actions) {
  return create(std::vector<FiniteTimeAction*>(actions));
}

Sequence* Sequence::create(const std::vector<FiniteTimeAction*>& actions) {
  Sequence* s = new (std::nothrow) Sequence();
  return finishCreate(s, s && s->init(actions));
}

bool Sequence::init(const std::vector<FiniteTimeAction*>& actions) {
  m_actions.clear();
  m_starts.clear();
  double total = 0.0;
  for (FiniteTimeAction* a : actions) {
    if (a == nullptr) continue;
    m_actions.emplace_back(a);
    // A start is the sum of the durations before it: members of 0.5, 0 and 1 s get starts 0, 0.5
    // and 0.5, and a total of 1.5. Skipped nulls get no entry, which keeps both vectors index for
    // index.
    m_starts.push_back(total);
    total += a->getDuration();
  }
  return initWithDuration(static_cast<float>(total));
}

void Sequence::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  m_current = 0;
  m_currentStarted = false;
}

void Sequence::stop() {
  // Only the current member can be running: earlier ones were stopped as they finished, and later
  // ones have not been started.
  if (m_current < m_actions.size() && m_currentStarted) m_actions[m_current]->stop();
  m_currentStarted = false;
  ActionInterval::stop();
}

// Hands on only the current member, since a step begins there; once all have finished there is
// nothing further to warm.
Action* Sequence::warmForStep() const {
  if (m_current >= m_actions.size()) return nullptr;
  __builtin_prefetch(&m_starts[m_current]);
  return m_actions[m_current].get();
}

void Sequence::update(float t) {
  Node* target = m_target;
  if (target == nullptr) return;
  // At the end the full duration is taken as it is, so no rounding in the product can leave the
  // last member short.
  const double now = t >= 1.0f ? static_cast<double>(m_duration) : t * static_cast<double>(m_duration);
  const bool finishing = t >= 1.0f;
  // One call may pass through several members. With members of 0.5 and 1 s and now at 0.6, the
  // first gets update(1) and is stopped, then the second is started and gets update(0.1).
  while (m_current < m_actions.size()) {
    FiniteTimeAction* action = m_actions[m_current].get();
    double start = m_starts[m_current];
    double end = start + action->getDuration();
    if (!finishing && now < start - kEps) return;  // not reached yet
    if (!m_currentStarted) {
      action->startWithTarget(target);
      m_currentStarted = true;
      if (m_target != target) return;  // stopped from inside
    }
    // When finishing, every remaining member is started and brought to its end whatever its times
    // say, so instant members at the tail still fire.
    if (finishing || now >= end - kEps) {
      // Finished in this step; whatever time is left goes to the next member.
      action->update(1.0f);
      if (m_target != target) return;  // the member stopped us (remove-self, a callback)
      // The stop comes after the final update because stopping clears the member's target, which
      // the update needs.
      action->stop();
      ++m_current;
      m_currentStarted = false;
      continue;
    }
    // A member without length has no fraction to compute, and the guard avoids dividing by zero.
    double local = action->getDuration() > 0.0f ? (now - start) / action->getDuration() : 1.0;
    action->update(static_cast<float>(std::clamp(local, 0.0, 1.0)));
    return;
  }
}

Sequence* Sequence::clone() const {
  std::vector<FiniteTimeAction*> copies;
  for (const auto& a : m_actions) copies.push_back(a->clone());
  return create(copies);
}

Sequence* Sequence::reverse() const {
  std::vector<FiniteTimeAction*> reversed;
  for (auto it = m_actions.rbegin(); it != m_actions.rend(); ++it) {
    FiniteTimeAction* r = (*it)->reverse();
    // A sequence with one irreversible member has no reverse at all, rather than one with a gap.
    if (r == nullptr) return nullptr;
    reversed.push_back(r);
  }
  return create(reversed);
}

// --- spawn -------------------------------------------------------------------------------------

Spawn* Spawn::create(std::initializer_list<FiniteTimeAction*> actions) {
  return create(std::vector<FiniteTimeAction*>(actions));
}

Spawn* Spawn::create(const std::vector<FiniteTimeAction*>& actions) {
  Spawn* s = new (std::nothrow) Spawn();
  return finishCreate(s, s && s->init(actions));
}

bool Spawn::init(const std::vector<FiniteTimeAction*>& actions) {
  m_actions.clear();
  float longest = 0.0f;
  for (FiniteTimeAction* a : actions) {
    if (a == nullptr) continue;
    m_actions.emplace_back(a);
    longest = std::max(longest, a->getDuration());
  }
  return initWithDuration(longest);
}

void Spawn::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  // Flags are reset before any member starts, so a group that is run again does not skip the
  // members that finished last time.
  m_finished.assign(m_actions.size(), false);
  for (auto& a : m_actions) {
    a->startWithTarget(target);
    if (m_target != target) return;
  }
}

void Spawn::stop() {
  for (size_t i = 0; i < m_actions.size(); ++i) {
    if (i < m_finished.size() && !m_finished[i]) {
      // Marked before the call, so that a nested stop() does not stop the same member twice.
      m_finished[i] = true;
      m_actions[i]->stop();
    }
  }
  ActionInterval::stop();
}

void Spawn::update(float t) {
  Node* target = m_target;
  if (target == nullptr) return;
  const double now = t >= 1.0f ? static_cast<double>(m_duration) : t * static_cast<double>(m_duration);
  for (size_t i = 0; i < m_actions.size(); ++i) {
    if (m_finished[i]) continue;
    FiniteTimeAction* action = m_actions[i].get();
    double d = action->getDuration();
    // Shorter members end early: in a spawn of 0.5 and 2 s, the first gets its update(1) at 0.5 s
    // and is skipped from then on.
    if (t >= 1.0f || now >= d - kEps) {
      action->update(1.0f);
      if (m_target != target) return;
      m_finished[i] = true;
      action->stop();
    } else {
      // Here d is greater than now, which is not negative, so the division never sees zero.
      action->update(static_cast<float>(now / d));
      if (m_target != target) return;
    }
  }
}

Spawn* Spawn::clone() const {
  std::vector<FiniteTimeAction*> copies;
  for (const auto& a : m_actions) copies.push_back(a->clone());
  return create(copies);
}

Spawn* Spawn::reverse() const {
  // Every member reversed; shorter ones wait first so they all end together at the start.
  std::vector<FiniteTimeAction*> reversed;
  for (const auto& a : m_actions) {
    FiniteTimeAction* r = a->reverse();
    if (r == nullptr) return nullptr;
    reversed.push_back(r);
  }
  return create(reversed);
}

// --- repeat ------------------------------------------------------------------------------------

Repeat* Repeat::create(FiniteTimeAction* action, unsigned times) {
  Repeat* r = new (std::nothrow) Repeat();
  return finishCreate(r, r && r->init(action, times));
}

bool Repeat::init(FiniteTimeAction* action, unsigned times) {
  if (action == nullptr) return false;
  m_inner = action;
  m_times = times;
  // Three rounds of a 0.5 s action make 1.5 s; zero rounds make a zero-length action.
  return initWithDuration(action->getDuration() * static_cast<float>(times));
}

void Repeat::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  m_completed = 0;
  m_innerRunning = false;
  // With zero rounds the inner action is never started, and isDone() is true from the beginning.
  if (m_times > 0) {
    m_inner->startWithTarget(target);
    m_innerRunning = true;
  }
}

void Repeat::stop() {
  if (m_innerRunning) m_inner->stop();
  m_innerRunning = false;
  ActionInterval::stop();
}

// The count is tested as well as the clock, so the action is done as soon as its last round has
// completed.
bool Repeat::isDone() const { return m_completed >= m_times || ActionInterval::isDone(); }

void Repeat::update(float t) {
  Node* target = m_target;
  if (target == nullptr || m_times == 0) return;
  const double inner = m_inner->getDuration();
  const double now = t >= 1.0f ? static_cast<double>(m_duration) : t * static_cast<double>(m_duration);
  // Closes every round that ended by now. With an inner length of 0.5 s, three rounds and now at
  // 1.2, two rounds are complete and the third is then updated at (1.2 - 1.0) / 0.5 = 0.4. At t =
  // 1 all remaining rounds run, which is how rounds of zero length get their full count.
  while (m_completed < m_times && (t >= 1.0f || now >= (m_completed + 1) * inner - kEps)) {
    if (!m_innerRunning) {
      m_inner->startWithTarget(target);
      m_innerRunning = true;
    }
    m_inner->update(1.0f);
    if (m_target != target) return;
    m_inner->stop();
    m_innerRunning = false;
    ++m_completed;
  }
  if (m_completed >= m_times) return;
  if (!m_innerRunning) {
    m_inner->startWithTarget(target);
    m_innerRunning = true;
    if (m_target != target) return;
  }
  double local = inner > 0.0 ? (now - m_completed * inner) / inner : 1.0;
  m_inner->update(static_cast<float>(std::clamp(local, 0.0, 1.0)));
}

Repeat* Repeat::clone() const { return create(m_inner->clone(), m_times); }

Repeat* Repeat::reverse() const {
  FiniteTimeAction* r = m_inner->reverse();
  return r ? create(r, m_times) : nullptr;
}

// --- repeat forever ----------------------------------------------------------------------------

RepeatForever* RepeatForever::create(ActionInterval* action) {
  RepeatForever* r = new (std::nothrow) RepeatForever();
  return finishCreate(r, r && r->init(action));
}

bool RepeatForever::init(ActionInterval* action) {
  if (action == nullptr) return false;
  m_inner = action;
  // The length stays zero because step() is overridden and does not use this action's own clock.
  return initWithDuration(0.0f);
}

void RepeatForever::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  m_inner->startWithTarget(target);
}

void RepeatForever::stop() {
  m_inner->stop();
  ActionInterval::stop();
}

void RepeatForever::step(float dt) {
  Node* target = m_target;
  if (target == nullptr) return;
  m_inner->step(dt);
  // A zero-length inner action would restart without end: once per frame is enough for it.
  const bool instantRounds = m_inner->getDuration() <= kEps;
  int rounds = 0;
  while (m_target == target && m_inner->isDone()) {
    // Read before the restart, which sets the elapsed time back to zero. An inner action of 0.5 s
    // standing at 0.55 passes 0.05 s on to its next round.
    double overshoot = m_inner->getElapsed() - m_inner->getDuration();
    m_inner->stop();
    m_inner->startWithTarget(target);
    // The cap bounds the work when a very short inner action meets a long frame; time left over
    // after that many rounds is dropped.
    if (m_target != target || instantRounds || ++rounds > 10000) return;
    m_inner->step(static_cast<float>(std::max(0.0, overshoot)));
  }
}

RepeatForever* RepeatForever::clone() const { return create(m_inner->clone()); }

RepeatForever* RepeatForever::reverse() const {
  ActionInterval* r = m_inner->reverse();
  return r ? create(r) : nullptr;
}

}  // namespace engine
