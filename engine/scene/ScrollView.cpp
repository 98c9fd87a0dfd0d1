/*
 * Moves a container inside a fixed view by finger, by timed animation or by deceleration. These
 * routes end in applyOffset(), which places the container and then reports the change. Touch
 * handlers drive the offset directly; animation and deceleration share one scheduled step() that
 * runs while either flag is set. The container's position is the offset itself, with no second
 * copy to keep in step. Because reports can call back into the view, state is settled before a
 * report and m_motionSerial is compared after it.
 */
#include "engine/scene/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListener.h"
#include "engine/events/Touch.h"
#include "engine/platform/Director.h"
#include "engine/platform/Scheduler.h"

namespace engine {
namespace {
const char* const kStepKey = "ScrollView.step";
// A flick slower than one unit a frame has come to rest.
constexpr float kRestingSpeed = 60.0f;
// A finger that stood still this long before lifting does not flick.
constexpr double kFlickWindow = 0.1;
// Time sums of frame steps land within this of their target.
constexpr float kTimeEpsilon = static_cast<float>(Scheduler::kTimeEpsilon);

double now() { return Director::getInstance()->getTotalTime(); }
}  // namespace

ScrollView::~ScrollView() = default;

ScrollView* ScrollView::create() { return createObject<ScrollView>(); }

ScrollView* ScrollView::create(const Size& viewSize, Node* container) {
  ScrollView* view = new (std::nothrow) ScrollView();
  return finishCreate(view, view && view->initWithViewSize(viewSize, container));
}

bool ScrollView::init() { return initWithViewSize(Size(200, 200), nullptr); }

bool ScrollView::initWithViewSize(const Size& viewSize, Node* container) {
  if (!Layer::init()) return false;
  setPosition(Vec2::ZERO);
  if (container == nullptr) {
    container = Node::create();
    if (container == nullptr) return false;
  }
  setContainer(container);
  setViewSize(viewSize);

  m_listener = EventListenerTouchOneByOne::create();
  if (!m_listener) return false;
  m_listener->setSwallowTouches(true);
  m_listener->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
  m_listener->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
  m_listener->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
  m_listener->onTouchCancelled = [this](Touch* t, Event* e) { onTouchCancelled(t, e); };
  // These conditions mirror the ones in onTouchBegan(); a change to one belongs in the other.
  m_listener->wouldClaimAt = [this](const Vec2& world) {
    return !m_touch && m_touchEnabled && isVisible() && getViewRect().containsPoint(world);
  };

  m_pushScissor.type = RenderCommandType::PushScissor;
  // Type and node stay fixed, while visit() refreshes the rectangle and z order before submitting.
  m_pushScissor.node = this;
  m_popScissor.type = RenderCommandType::PopScissor;
  m_popScissor.node = this;
  return getEventDispatcher()->addEventListenerWithSceneGraphPriority(m_listener.get(), this);
}

// --- offset ------------------------------------------------------------------------------------

Vec2 ScrollView::getContentOffset() const { return m_container->getPosition(); }

// For a view 100 high, content 300 high gives y from -200 to 0. Content 60 high gives 40 as both
// minimum and maximum, which pins it to the top. On x, content narrower than the view gives 0 for
// both.
Vec2 ScrollView::getMinContainerOffset() const {
  Size content = getContainerSize();
  return Vec2(std::min(0.0f, m_viewSize.width - content.width), m_viewSize.height - content.height);
}

Vec2 ScrollView::getMaxContainerOffset() const {
  Size content = getContainerSize();
  return Vec2(0.0f, std::max(0.0f, m_viewSize.height - content.height));
}

Vec2 ScrollView::clampOffset(const Vec2& offset) const {
  Vec2 lo = getMinContainerOffset();
  Vec2 hi = getMaxContainerOffset();
  return Vec2(std::min(std::max(offset.x, lo.x), hi.x), std::min(std::max(offset.y, lo.y), hi.y));
}

void ScrollView::applyOffset(const Vec2& offset) {
  RefPtr<ScrollView> keep(this);  // the delegate may drop the last other reference
  // The position changes first, so both the subclass hook and the delegate read the new offset.
  m_container->setPosition(offset);
  onScrolled();
  if (m_delegate) m_delegate->scrollViewDidScroll(this);
}

void ScrollView::setContentOffset(const Vec2& offset, bool animated) {
  if (animated) {
    setContentOffsetInDuration(offset, kBounceDuration);
    return;
  }
  ++m_motionSerial;
  // Both flags must be down before stopSteppingIfIdle(), which keeps the timer while either is
  // set.
  m_animating = false;
  m_decelerating = false;
  stopSteppingIfIdle();
  // Reporting comes last, so a motion the delegate starts from the callback is not cancelled by
  // the lines above.
  applyOffset(m_bounceable ? offset : clampOffset(offset));
}

void ScrollView::setContentOffsetInDuration(const Vec2& offset, float duration) {
  Vec2 target = m_bounceable ? offset : clampOffset(offset);
  if (duration <= 0.0f) {
    setContentOffset(target, false);
    return;
  }
  ++m_motionSerial;
  m_decelerating = false;
  m_animating = true;
  // Starting from the current offset lets a new animation take over from a half-finished one
  // without a jump.
  m_animationFrom = getContentOffset();
  m_animationTo = target;
  m_animationDuration = duration;
  m_animationElapsed = 0.0f;
  startStepping();
}

void ScrollView::stopAnimatedContentOffset() {
  ++m_motionSerial;
  m_animating = false;
  m_decelerating = false;
  stopSteppingIfIdle();
}

void ScrollView::bounceBackIfNeeded() {
  Vec2 offset = getContentOffset();
  Vec2 inside = clampOffset(offset);
  if (inside != offset) setContentOffsetInDuration(inside, kBounceDuration);
}

void ScrollView::startStepping() {
  // The key keeps a single timer, so restarting a motion does not make step() run twice a frame.
  if (!isScheduled(kStepKey)) schedule([this](float dt) { step(dt); }, kStepKey);
}

void ScrollView::stopSteppingIfIdle() {
  if (!m_animating && !m_decelerating && isScheduled(kStepKey)) unschedule(kStepKey);
}

void ScrollView::cleanup() {
  // Cleanup ends the stepping timer; what it drove ends with it.
  m_animating = false;
  m_decelerating = false;
  Layer::cleanup();
}

void ScrollView::step(float dt) {
  // The callbacks may release the view, and members are still used after applyOffset() returns.
  RefPtr<ScrollView> keep(this);
  // A delegate that takes the motion over from a report (stops it, sets or animates another
  // offset) is not overruled afterwards.
  unsigned serial = m_motionSerial;
  if (m_animating) {
    m_animationElapsed += dt;
    // Summed float steps can fall just short of the duration, and without the tolerance the
    // animation would need one more frame.
    bool done = m_animationElapsed >= m_animationDuration - kTimeEpsilon;
    float t = done ? 1.0f : m_animationElapsed / m_animationDuration;
    // Cleared before the report: if the delegate starts another animation there, its flag must
    // stay set.
    if (done) m_animating = false;
    applyOffset(m_animationFrom.lerp(m_animationTo, t));
    if (done && m_motionSerial == serial) bounceBackIfNeeded();
  } else if (m_decelerating) {
    // The content moves at the old speed, then slows. At 600 units a second and dt = 1/60 it
    // travels 10 units and the speed drops to 570.
    Vec2 offset = getContentOffset() + m_velocity * dt;
    // The exponent makes slowing independent of frame rate: one step of 1/30 s keeps 0.9025, the
    // same as two of 1/60 s.
    m_velocity *= std::pow(kDecelerationRate, dt * 60.0f);
    if (!m_bounceable) {
      Vec2 inside = clampOffset(offset);
      // Only the axis that hit its limit stops; a diagonal flick goes on sliding along the edge.
      if (inside.x != offset.x) m_velocity.x = 0.0f;
      if (inside.y != offset.y) m_velocity.y = 0.0f;
      offset = inside;
    }
    bool outside = clampOffset(offset) != offset;
    if (outside || m_velocity.length() < kRestingSpeed) m_decelerating = false;
    applyOffset(offset);
    // The serial test leaves the offset alone if the delegate has already chosen another motion.
    if (outside && m_motionSerial == serial) bounceBackIfNeeded();
  }
  stopSteppingIfIdle();
}

// --- geometry ------------------------------------------------------------------------------------

void ScrollView::setViewSize(const Size& size) {
  m_viewSize = size;
  Node::setContentSize(size);
}

void ScrollView::setContainer(Node* container) {
  if (container == nullptr || container == m_container.get()) return;
  // A refused container leaves the present one in place.
  if (container->getParent() != nullptr) {
    engine::log("ScrollView: the container already has a parent");
    return;
  }
  if (m_container) removeChild(m_container.get(), true);
  m_container = container;
  container->setIgnoreAnchorPointForPosition(false);
  // With the anchor at zero, the position is the bottom-left corner, as the offset calculations
  // require.
  container->setAnchorPoint(Vec2::ZERO);
  container->setPosition(Vec2::ZERO);
  addChild(container);
}

void ScrollView::setContainerSize(const Size& size) { m_container->setContentSize(size); }

Size ScrollView::getContainerSize() const {
  const Size& size = m_container->getContentSize();
  // Limits use the scaled size: a container 100 wide at scale 2 counts as 200.
  return Size(size.width * m_container->getScaleX(), size.height * m_container->getScaleY());
}

Rect ScrollView::getViewRect() const {
  return getNodeToWorldTransform().apply(Rect(0, 0, m_viewSize.width, m_viewSize.height));
}

bool ScrollView::isNodeVisible(const Node* node) const {
  return node != nullptr && getViewRect().intersectsRect(node->getWorldBoundingBox());
}

// --- touches ---------------------------------------------------------------------------------------

void ScrollView::setTouchEnabled(bool enabled) {
  m_touchEnabled = enabled;
  if (!enabled) releaseTouch();
}

void ScrollView::releaseTouch() {
  m_touch = nullptr;
  m_dragging = false;
  m_touchMoved = false;
}

bool ScrollView::onTouchBegan(Touch* touch, Event*) {
  if (m_touch || !m_touchEnabled || !isVisible()) return false;
  if (!getViewRect().containsPoint(touch->getLocation())) return false;
  m_touch = touch;
  m_dragging = true;
  m_touchMoved = false;
  // Kept in view space, so finger travel is in the same units as the offset even when the view is
  // scaled.
  m_touchPoint = convertToNodeSpace(touch->getLocation());
  m_lastMoveDelta = Vec2::ZERO;
  m_lastMoveTime = now();
  // The finger catches the content wherever it is.
  ++m_motionSerial;
  m_animating = false;
  m_decelerating = false;
  stopSteppingIfIdle();
  return true;
}

void ScrollView::onTouchMoved(Touch* touch, Event*) {
  if (touch != m_touch.get() || !m_dragging) return;
  Vec2 point = convertToNodeSpace(touch->getLocation());
  Vec2 delta = point - m_touchPoint;
  switch (m_direction) {
    case Direction::HORIZONTAL: delta.y = 0.0f; break;
    case Direction::VERTICAL: delta.x = 0.0f; break;
    // A zero delta cannot exceed the threshold, so the touch is held but the content stays put.
    case Direction::NONE: delta = Vec2::ZERO; break;
    case Direction::BOTH: break;
  }
  if (!m_touchMoved) {
    float threshold = kMoveThreshold / Director::getInstance()->getContentScaleFactor();
    // m_touchPoint is not advanced here, so small moves add up. With a threshold of 7, two moves
    // of 4 give a delta of 8, and the content then moves the full 8.
    if (delta.length() <= threshold) return;
    m_touchMoved = true;
  }
  // Only the part along the scroll direction is used up, so a sideways wobble never counts.
  if (m_direction == Direction::HORIZONTAL) m_touchPoint.x = point.x;
  else if (m_direction == Direction::VERTICAL) m_touchPoint.y = point.y;
  else m_touchPoint = point;
  m_lastMoveDelta = delta;
  m_lastMoveTime = now();
  Vec2 offset = getContentOffset() + delta;
  applyOffset(m_bounceable ? offset : clampOffset(offset));
}

void ScrollView::onTouchEnded(Touch* touch, Event*) {
  if (touch != m_touch.get()) return;
  // Read before releaseTouch() resets it.
  bool moved = m_touchMoved;
  releaseTouch();
  Vec2 offset = getContentOffset();
  // Outside the limits the bounce wins and the flick speed is ignored.
  if (clampOffset(offset) != offset) {
    bounceBackIfNeeded();
    return;
  }
  if (!moved || now() - m_lastMoveTime > kFlickWindow) return;
  // The last move stands for one frame's travel.
  m_velocity = m_lastMoveDelta / static_cast<float>(Director::getInstance()->getAnimationInterval());
  // At an interval of 1/60 s, a last move of 10 units gives 600 units a second and glides; half a
  // unit gives 30 and stops here.
  if (m_velocity.length() < kRestingSpeed) return;
  m_decelerating = true;
  startStepping();
}

void ScrollView::onTouchCancelled(Touch* touch, Event*) {
  if (touch != m_touch.get()) return;
  releaseTouch();
  // A cancelled touch never flicks, but content left past an edge still has to return.
  bounceBackIfNeeded();
}

void ScrollView::onExit() {
  releaseTouch();
  Layer::onExit();
}

// --- drawing -----------------------------------------------------------------------------------------

void ScrollView::visit(Renderer* renderer, const AffineTransform& parentTransform) {
  if (!isVisible()) return;
  if (!m_clipping) {
    Layer::visit(renderer, parentTransform);
    return;
  }
  // This combines the same parent transform that Layer::visit() receives, so the clip matches
  // where the children are drawn in this pass.
  AffineTransform world = getNodeToParentTransform().concat(parentTransform);
  m_pushScissor.scissor = world.apply(Rect(0, 0, m_viewSize.width, m_viewSize.height));
  m_pushScissor.globalZOrder = getGlobalZOrder();
  m_popScissor.globalZOrder = getGlobalZOrder();
  renderer->submit(m_pushScissor);
  Layer::visit(renderer, parentTransform);
  // The pop must follow the children, or the scissor would stay in force for whatever is submitted
  // next.
  renderer->submit(m_popScissor);
}

}  // namespace engine
