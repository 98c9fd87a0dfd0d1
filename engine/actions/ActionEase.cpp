/*
 * Bends the time an inner action sees without changing how long it runs. The wrapper takes over
 * the inner duration and keeps the clock itself; each update passes t through ease() and gives the
 * result to the inner action's update(). The inner action is started and stopped along with the
 * wrapper but not stepped, so its own elapsed time does not advance. Clones and reverses wrap a
 * new inner action made from the current one.
 */
#include "engine/actions/ActionEase.h"

#include <cmath>

namespace engine {
namespace {
constexpr double kPi = 3.14159265358979323846;

template <typename T>
T* wrap(ActionInterval* inner) {
  T* a = new (std::nothrow) T();
  return finishCreate(a, a && a->initWithAction(inner));
}

template <typename T>
T* wrapRate(ActionInterval* inner, float rate) {
  T* a = new (std::nothrow) T();
  return finishCreate(a, a && a->initWithAction(inner, rate));
}

// The curves are exact at both ends, so an eased action lands on its end value.
float clampEnds(float t, double value) {
  if (t <= 0.0f) return 0.0f;
  if (t >= 1.0f) return 1.0f;
  return static_cast<float>(value);
}
}  // namespace

bool ActionEase::initWithAction(ActionInterval* action) {
  // Rejected here because the other methods use m_inner without checking it.
  if (action == nullptr) return false;
  m_inner = action;
  return initWithDuration(action->getDuration());
}

void ActionEase::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  m_inner->startWithTarget(target);
}

void ActionEase::stop() {
  m_inner->stop();
  ActionInterval::stop();
}

void ActionEase::update(float t) { m_inner->update(ease(t)); }

EaseSineIn* EaseSineIn::create(ActionInterval* action) { return wrap<EaseSineIn>(action); }
float EaseSineIn::ease(float t) const { return clampEnds(t, 1.0 - std::cos(t * kPi / 2.0)); }
EaseSineIn* EaseSineIn::clone() const { return create(m_inner->clone()); }
// Sine-out is sine-in mirrored in time: 1 - (1 - cos((1 - t)·π/2)) equals sin(t·π/2), so the
// reverse retraces the same motion.
ActionEase* EaseSineIn::reverse() const {
  ActionInterval* r = m_inner->reverse();
  return r ? static_cast<ActionEase*>(EaseSineOut::create(r)) : nullptr;
}

EaseSineOut* EaseSineOut::create(ActionInterval* action) { return wrap<EaseSineOut>(action); }
float EaseSineOut::ease(float t) const { return clampEnds(t, std::sin(t * kPi / 2.0)); }
EaseSineOut* EaseSineOut::clone() const { return create(m_inner->clone()); }
ActionEase* EaseSineOut::reverse() const {
  ActionInterval* r = m_inner->reverse();
  return r ? static_cast<ActionEase*>(EaseSineIn::create(r)) : nullptr;
}

EaseSineInOut* EaseSineInOut::create(ActionInterval* action) { return wrap<EaseSineInOut>(action); }
float EaseSineInOut::ease(float t) const { return clampEnds(t, -(std::cos(kPi * t) - 1.0) / 2.0); }
EaseSineInOut* EaseSineInOut::clone() const { return create(m_inner->clone()); }
// This curve is its own mirror image around t = 0.5, so the reverse keeps it.
ActionEase* EaseSineInOut::reverse() const {
  ActionInterval* r = m_inner->reverse();
  return r ? static_cast<ActionEase*>(EaseSineInOut::create(r)) : nullptr;
}

bool EaseRateAction::initWithAction(ActionInterval* action, float rate) {
  m_rate = rate;
  return ActionEase::initWithAction(action);
}

EaseIn* EaseIn::create(ActionInterval* action, float rate) { return wrapRate<EaseIn>(action, rate); }
// With rate 2, t = 0.5 gives 0.25: a rate above 1 starts slowly, and a rate of 1 is linear.
float EaseIn::ease(float t) const { return clampEnds(t, std::pow(static_cast<double>(t), m_rate)); }
EaseIn* EaseIn::clone() const { return create(m_inner->clone(), m_rate); }
ActionEase* EaseIn::reverse() const {
  ActionInterval* r = m_inner->reverse();
  return r ? static_cast<ActionEase*>(EaseIn::create(r, 1.0f / m_rate)) : nullptr;
}

EaseOut* EaseOut::create(ActionInterval* action, float rate) { return wrapRate<EaseOut>(action, rate); }
// With rate 2, t = 0.25 gives 0.5, so a rate above 1 covers most of the way early.
float EaseOut::ease(float t) const { return clampEnds(t, std::pow(static_cast<double>(t), 1.0 / m_rate)); }
EaseOut* EaseOut::clone() const { return create(m_inner->clone(), m_rate); }
ActionEase* EaseOut::reverse() const {
  ActionInterval* r = m_inner->reverse();
  return r ? static_cast<ActionEase*>(EaseOut::create(r, 1.0f / m_rate)) : nullptr;
}

EaseInOut* EaseInOut::create(ActionInterval* action, float rate) { return wrapRate<EaseInOut>(action, rate); }
// Two halves that meet at 0.5. With rate 2, t = 0.25 gives 0.5 · 0.5² = 0.125 and t = 0.75 gives 1
// - 0.5 · 0.5² = 0.875.
float EaseInOut::ease(float t) const {
  double x = t * 2.0;
  double v = x < 1.0 ? 0.5 * std::pow(x, m_rate) : 1.0 - 0.5 * std::pow(2.0 - x, m_rate);
  return clampEnds(t, v);
}
EaseInOut* EaseInOut::clone() const { return create(m_inner->clone(), m_rate); }
ActionEase* EaseInOut::reverse() const {
  ActionInterval* r = m_inner->reverse();
  return r ? static_cast<ActionEase*>(EaseInOut::create(r, m_rate)) : nullptr;
}

}  // namespace engine
