/*
 * Except for the plain delay, the actions here turn a progress value t, 0 at the start and 1 at
 * the end, into a property of the target node. create passes its settings to init, which stores
 * them; startWithTarget then reads the node's present value, and update sets the value that
 * belongs to t. So startWithTarget has to run before update. clone and reverse build new actions
 * from the stored settings and not from the running state. Where the way back isn't known, reverse
 * logs a message and returns null.
 */
#include "engine/actions/ActionInterval.h"

#include <cmath>

#include "engine/base/Log.h"
#include "engine/scene/Node.h"

namespace engine {
namespace {
// init is looked up on T itself, so build<ScaleBy> runs ScaleBy's init, which hides the ScaleTo
// one with the same parameters.
template <typename T, typename... Args>
T* build(Args&&... args) {
  T* a = new (std::nothrow) T();
  // The nothrow new gives null when memory runs out, and the && then skips init. finishCreate gets
  // the pointer together with whether init succeeded.
  return finishCreate(a, a && a->init(std::forward<Args>(args)...));
}

// Used where the settings hold only the end value: the start is read when the action runs, so
// there is nothing to go back to. Callers must check for null before using the result.
ActionInterval* notReversible(const char* kind) {
  engine::log("%s has no reverse", kind);
  return nullptr;
}

// The end is returned as it is from t = 1 on, since from + (to - from) can miss it by a rounding
// error.
float lerp(float from, float to, float t) { return t >= 1.0f ? to : from + (to - from) * t; }
// The step is worked out in signed numbers, so falling values work too. The cast drops the
// fraction: 0 to 255 at t = 0.5 gives 127.5, stored as 127.
uint8_t lerpByte(uint8_t from, uint8_t to, float t) {
  if (t >= 1.0f) return to;
  return static_cast<uint8_t>(from + (static_cast<int>(to) - static_cast<int>(from)) * t);
}
}  // namespace

// --- scale -------------------------------------------------------------------------------------

ScaleTo* ScaleTo::create(float duration, float scale) { return build<ScaleTo>(duration, scale, scale); }
ScaleTo* ScaleTo::create(float duration, float sx, float sy) { return build<ScaleTo>(duration, sx, sy); }
bool ScaleTo::init(float duration, float sx, float sy) {
  m_endX = sx;
  m_endY = sy;
  return initWithDuration(duration);
}
// The start is read here and not in init, so an action built early still begins at the scale the
// node has when it runs.
void ScaleTo::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  m_startX = target->getScaleX();
  m_startY = target->getScaleY();
}
void ScaleTo::update(float t) {
  if (!m_target) return;
  m_target->setScaleX(lerp(m_startX, m_endX, t));
  m_target->setScaleY(lerp(m_startY, m_endY, t));
}
ScaleTo* ScaleTo::clone() const { return create(m_duration, m_endX, m_endY); }
ActionInterval* ScaleTo::reverse() const { return notReversible("ScaleTo"); }

ScaleBy* ScaleBy::create(float duration, float factor) { return build<ScaleBy>(duration, factor, factor); }
ScaleBy* ScaleBy::create(float duration, float fx, float fy) { return build<ScaleBy>(duration, fx, fy); }
// Only the factors are stored; the end scale stays at its default until startWithTarget knows the
// scale to multiply.
bool ScaleBy::init(float duration, float fx, float fy) {
  m_factorX = fx;
  m_factorY = fy;
  return initWithDuration(duration);
}
void ScaleBy::startWithTarget(Node* target) {
  ScaleTo::startWithTarget(target);
  // The base call above has just read the start scale, which this needs. With a start of 2 and a
  // factor of 3 the end is 6, and ScaleTo's update does the rest.
  m_endX = m_startX * m_factorX;
  m_endY = m_startY * m_factorY;
}
// Passes the factors, not the end scale, so the copy scales from whatever its own target has at
// its start.
ScaleBy* ScaleBy::clone() const { return create(m_duration, m_factorX, m_factorY); }
// Undoes the scaling by the reciprocal: after a factor of 4 the reverse uses 0.25.
ScaleBy* ScaleBy::reverse() const { return create(m_duration, 1.0f / m_factorX, 1.0f / m_factorY); }

// --- move --------------------------------------------------------------------------------------

MoveBy* MoveBy::create(float duration, const Vec2& delta) { return build<MoveBy>(duration, delta); }
bool MoveBy::init(float duration, const Vec2& delta) {
  m_delta = delta;
  return initWithDuration(duration);
}
void MoveBy::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  // Both begin at the same point, so the first update doesn't see a shift made by others.
  m_start = m_previous = target->getPosition();
}
void MoveBy::update(float t) {
  if (!m_target) return;
  // Whatever moved the node since our last step (another move, game code) is kept.
  Vec2 current = m_target->getPosition();
  // Shifts the start by what others added. With a delta of 100, we set x = 50 at t = 0.5; if
  // someone then moves the node to 60, the start becomes 10 and t = 0.75 gives 85.
  m_start += current - m_previous;
  Vec2 next = t >= 1.0f ? m_start + m_delta : m_start + m_delta * t;
  m_target->setPosition(next);
  m_previous = next;
}
MoveBy* MoveBy::clone() const { return create(m_duration, m_delta); }
ActionInterval* MoveBy::reverse() const { return create(m_duration, -m_delta); }

MoveTo* MoveTo::create(float duration, const Vec2& position) { return build<MoveTo>(duration, position); }
bool MoveTo::init(float duration, const Vec2& position) {
  m_end = position;
  // The delta depends on where the node is, so it stays zero until startWithTarget works it out.
  return MoveBy::init(duration, Vec2::ZERO);
}
void MoveTo::startWithTarget(Node* target) {
  MoveBy::startWithTarget(target);
  // Kept apart from m_start, which update may shift; comparing the two later tells whether
  // anything else moved the node.
  m_origin = target->getPosition();
  m_delta = m_end - m_origin;
}
void MoveTo::update(float t) {
  // Has to come first, because it brings m_start up to date for the comparison below.
  MoveBy::update(t);
  // Land exactly on the destination unless something else moved the node meanwhile.
  if (t >= 1.0f && m_target && m_start == m_origin) {
    m_target->setPosition(m_end);
    m_previous = m_end;
  }
}
MoveTo* MoveTo::clone() const { return create(m_duration, m_end); }
ActionInterval* MoveTo::reverse() const { return notReversible("MoveTo"); }

JumpBy* JumpBy::create(float duration, const Vec2& delta, float height, int jumps) {
  return build<JumpBy>(duration, delta, height, jumps);
}
bool JumpBy::init(float duration, const Vec2& delta, float height, int jumps) {
  m_delta = delta;
  m_height = height;
  // At least one hop, so zero or negative counts act as 1.
  m_jumps = jumps < 1 ? 1 : jumps;
  return initWithDuration(duration);
}
void JumpBy::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  m_start = m_previous = target->getPosition();
}
void JumpBy::update(float t) {
  if (!m_target) return;
  Vec2 current = m_target->getPosition();
  m_start += current - m_previous;
  Vec2 next;
  if (t >= 1.0f) {
    // The landing point is set without the curve, so the node ends exactly at the shifted start
    // plus the delta.
    next = m_start + m_delta;
  } else {
    // Position within the current hop, from 0 to just under 1. With 2 jumps, t = 0.25 gives 0.5,
    // the middle of the first hop, and t = 0.5 gives 0, the start of the second.
    float frac = std::fmod(t * m_jumps, 1.0f);
    // The parabola 4 * frac * (1 - frac) is 0 at both ends of a hop and 1 in the middle, so
    // m_height is the peak above the straight line to the delta.
    float y = m_height * 4.0f * frac * (1.0f - frac) + m_delta.y * t;
    next = m_start + Vec2(m_delta.x * t, y);
  }
  m_target->setPosition(next);
  m_previous = next;
}
JumpBy* JumpBy::clone() const { return create(m_duration, m_delta, m_height, m_jumps); }
// Only the delta is negated; the hops keep their height and still go the same way up.
JumpBy* JumpBy::reverse() const { return create(m_duration, -m_delta, m_height, m_jumps); }

// --- rotate and skew ---------------------------------------------------------------------------

RotateBy* RotateBy::create(float duration, float degrees) { return build<RotateBy>(duration, degrees); }
bool RotateBy::init(float duration, float degrees) {
  m_delta = degrees;
  return initWithDuration(duration);
}
void RotateBy::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  // Read once and never shifted, so unlike a move, each update overwrites a rotation that others
  // set meanwhile.
  m_start = target->getRotation();
}
void RotateBy::update(float t) {
  if (m_target) m_target->setRotation(lerp(m_start, m_start + m_delta, t));
}
RotateBy* RotateBy::clone() const { return create(m_duration, m_delta); }
RotateBy* RotateBy::reverse() const { return create(m_duration, -m_delta); }

RotateTo* RotateTo::create(float duration, float degrees) { return build<RotateTo>(duration, degrees); }
bool RotateTo::init(float duration, float degrees) {
  m_end = degrees;
  return initWithDuration(duration);
}
void RotateTo::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  m_start = target->getRotation();
  // fmod keeps the sign and drops whole turns, and the two lines below bring the result within
  // -180 to 180. From 350 to 10 it is -340, which becomes +20, so the node turns on to 370 instead
  // of back through 340 degrees.
  float diff = std::fmod(m_end - m_start, 360.0f);
  if (diff > 180.0f) diff -= 360.0f;
  if (diff < -180.0f) diff += 360.0f;
  m_delta = diff;
}
void RotateTo::update(float t) {
  if (m_target) m_target->setRotation(lerp(m_start, m_start + m_delta, t));
}
RotateTo* RotateTo::clone() const { return create(m_duration, m_end); }
ActionInterval* RotateTo::reverse() const { return notReversible("RotateTo"); }

SkewTo* SkewTo::create(float duration, float sx, float sy) { return build<SkewTo>(duration, sx, sy); }
bool SkewTo::init(float duration, float sx, float sy) {
  m_endX = sx;
  m_endY = sy;
  return initWithDuration(duration);
}
void SkewTo::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  m_startX = target->getSkewX();
  m_startY = target->getSkewY();
}
void SkewTo::update(float t) {
  if (!m_target) return;
  m_target->setSkewX(lerp(m_startX, m_endX, t));
  m_target->setSkewY(lerp(m_startY, m_endY, t));
}
SkewTo* SkewTo::clone() const { return create(m_duration, m_endX, m_endY); }
ActionInterval* SkewTo::reverse() const { return notReversible("SkewTo"); }

SkewBy* SkewBy::create(float duration, float sx, float sy) { return build<SkewBy>(duration, sx, sy); }
bool SkewBy::init(float duration, float sx, float sy) {
  m_deltaX = sx;
  m_deltaY = sy;
  return initWithDuration(duration);
}
void SkewBy::startWithTarget(Node* target) {
  SkewTo::startWithTarget(target);
  // Replaces the end after the base call has read the start skew; SkewTo's update then serves both
  // kinds.
  m_endX = m_startX + m_deltaX;
  m_endY = m_startY + m_deltaY;
}
SkewBy* SkewBy::clone() const { return create(m_duration, m_deltaX, m_deltaY); }
SkewBy* SkewBy::reverse() const { return create(m_duration, -m_deltaX, -m_deltaY); }

// --- fade and tint -----------------------------------------------------------------------------

FadeTo* FadeTo::create(float duration, uint8_t opacity) { return build<FadeTo>(duration, opacity); }
bool FadeTo::init(float duration, uint8_t opacity) {
  m_to = opacity;
  return initWithDuration(duration);
}
void FadeTo::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  // Fades run from the current opacity. A fade in on a node at 100 goes from 100 to 255 and does
  // not drop to 0 first.
  m_from = target->getOpacity();
}
void FadeTo::update(float t) {
  if (m_target) m_target->setOpacity(lerpByte(m_from, m_to, t));
}
FadeTo* FadeTo::clone() const { return create(m_duration, m_to); }
ActionInterval* FadeTo::reverse() const { return notReversible("FadeTo"); }

FadeIn* FadeIn::create(float duration) {
  FadeIn* a = new (std::nothrow) FadeIn();
  // Uses the init inherited from FadeTo with full opacity as the end; FadeOut does the same with
  // 0.
  return finishCreate(a, a && a->init(duration, 255));
}
FadeIn* FadeIn::clone() const { return create(m_duration); }
// Reversible although its end is absolute, since the opposite fade has a fixed end as well. It
// goes to 0, not to the opacity the node had before.
ActionInterval* FadeIn::reverse() const { return FadeOut::create(m_duration); }

FadeOut* FadeOut::create(float duration) {
  FadeOut* a = new (std::nothrow) FadeOut();
  return finishCreate(a, a && a->init(duration, 0));
}
FadeOut* FadeOut::clone() const { return create(m_duration); }
ActionInterval* FadeOut::reverse() const { return FadeIn::create(m_duration); }

TintTo* TintTo::create(float duration, uint8_t r, uint8_t g, uint8_t b) {
  return build<TintTo>(duration, Color3B(r, g, b));
}
TintTo* TintTo::create(float duration, const Color3B& color) { return build<TintTo>(duration, color); }
bool TintTo::init(float duration, const Color3B& color) {
  m_to = color;
  return initWithDuration(duration);
}
void TintTo::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  m_from = target->getColor();
}
void TintTo::update(float t) {
  if (!m_target) return;
  // Each channel is mixed by itself and reaches its exact end value at t = 1.
  m_target->setColor(Color3B(lerpByte(m_from.r, m_to.r, t), lerpByte(m_from.g, m_to.g, t), lerpByte(m_from.b, m_to.b, t)));
}
TintTo* TintTo::clone() const { return create(m_duration, m_to); }
ActionInterval* TintTo::reverse() const { return notReversible("TintTo"); }

DelayTime* DelayTime::create(float duration) { return build<DelayTime>(duration); }
DelayTime* DelayTime::clone() const { return create(m_duration); }
// A wait is the same backwards, so the reverse is a plain copy.
DelayTime* DelayTime::reverse() const { return create(m_duration); }

}  // namespace engine
