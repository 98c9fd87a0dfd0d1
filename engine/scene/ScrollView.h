#pragma once
// A window onto a larger container that the finger drags around.
//
// The content offset is the container's position inside the view (its bottom-left corner, in
// the view's space). Offsets run from getMinContainerOffset() to getMaxContainerOffset():
// dragging the content up raises the y offset, and the minimum y offset shows the top of the
// content at the top of the view. Content smaller than the view rests against the view's top
// (y) and left (x) edges.
//
// Touches. A finger that goes down inside the view rectangle is claimed (and swallowed); once
// it has moved more than the move threshold along the scroll direction the drag counts as a
// move (isTouchMoved) and the content follows the finger. A bounceable view lets the content
// be dragged past its edges; lifting the finger there brings it back to the nearest allowed
// offset in kBounceDuration seconds, linearly. A flick that ends inside the edges keeps going
// and slows down (the speed keeps kDecelerationRate of itself every 1/60 s) until it is slower
// than one unit a frame or runs past an edge, which bounces it back. Only one finger is
// followed at a time.
//
// Every change of the offset (drag, animation, deceleration, explicit set) reports
// scrollViewDidScroll to the delegate, right away; the delegate may change the view from there.
// Time comes from the frames the Director steps.
#include "engine/base/RefPtr.h"
#include "engine/events/EventListener.h"
#include "engine/events/Touch.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Layer.h"

namespace engine {

class ScrollView;

class ScrollViewDelegate {
 public:
  virtual ~ScrollViewDelegate() = default;
  virtual void scrollViewDidScroll(ScrollView* view) {}
};

class ScrollView : public Layer {
 public:
  enum class Direction { NONE, HORIZONTAL, VERTICAL, BOTH };

  static constexpr float kBounceDuration = 0.15f;
  static constexpr float kDecelerationRate = 0.95f;
  // In design units; divided by the content scale factor, like every design length.
  static constexpr float kMoveThreshold = 7.0f;

  // A 200 × 200 view.
  static ScrollView* create();
  // Without a container the view makes an empty one.
  static ScrollView* create(const Size& viewSize, Node* container = nullptr);

  bool init() override;
  bool initWithViewSize(const Size& viewSize, Node* container = nullptr);

  // --- offset -------------------------------------------------------------------------------
  // Animated: over kBounceDuration. A bounceless view clamps the offset to its limits. Setting
  // the offset ends any animation or deceleration in progress.
  void setContentOffset(const Vec2& offset, bool animated = false);
  void setContentOffsetInDuration(const Vec2& offset, float duration);
  Vec2 getContentOffset() const;
  // Ends an animated offset change or a bounce-back where it is (deceleration too).
  void stopAnimatedContentOffset();
  bool isAnimatingContentOffset() const { return m_animating; }
  bool isDecelerating() const { return m_decelerating; }
  Vec2 getMinContainerOffset() const;
  Vec2 getMaxContainerOffset() const;

  // --- geometry -----------------------------------------------------------------------------
  // The view size is also the node's content size.
  virtual void setViewSize(const Size& size);
  const Size& getViewSize() const { return m_viewSize; }
  // The scrolled content. Replacing it removes the old container.
  void setContainer(Node* container);
  Node* getContainer() const { return m_container.get(); }
  // The content size is the container's.
  void setContainerSize(const Size& size);
  Size getContainerSize() const;
  // The view rectangle in world space.
  Rect getViewRect() const;
  // True when some of the node's world bounding box shows inside the view.
  bool isNodeVisible(const Node* node) const;

  // --- behaviour ------------------------------------------------------------------------------
  void setDirection(Direction direction) { m_direction = direction; }
  Direction getDirection() const { return m_direction; }
  void setBounceable(bool bounceable) { m_bounceable = bounceable; }
  bool isBounceable() const { return m_bounceable; }
  // Clipping submits a scissor of the view rectangle around the children.
  void setClippingToBounds(bool clipping) { m_clipping = clipping; }
  bool isClippingToBounds() const { return m_clipping; }
  // A view that does not take touches also lets go of the finger it was following.
  void setTouchEnabled(bool enabled);
  bool isTouchEnabled() const { return m_touchEnabled; }
  // A finger is down on the view (and the view is following it).
  bool isDragging() const { return m_dragging; }
  // The finger being followed has moved past the move threshold.
  bool isTouchMoved() const { return m_touchMoved; }

  // Not retained: the delegate outlives the view or clears itself.
  void setDelegate(ScrollViewDelegate* delegate) { m_delegate = delegate; }
  ScrollViewDelegate* getDelegate() const { return m_delegate; }

  void visit(Renderer* renderer, const AffineTransform& parentTransform) override;
  // Leaving the scene lets go of the finger; offsets stay where they are.
  void onExit() override;
  // Ends an animated offset or a deceleration where it stands.
  void cleanup() override;

  ScrollView() = default;
  ~ScrollView() override;

 protected:
  virtual bool onTouchBegan(Touch* touch, Event* event);
  virtual void onTouchMoved(Touch* touch, Event* event);
  virtual void onTouchEnded(Touch* touch, Event* event);
  virtual void onTouchCancelled(Touch* touch, Event* event);

  // Called after every offset change, before the delegate hears of it.
  virtual void onScrolled() {}
  // The finger the view follows, or null.
  Touch* getTrackedTouch() const { return m_touch.get(); }
  // Moves the container and reports, without touching animations.
  void applyOffset(const Vec2& offset);
  // The offset brought inside the limits.
  Vec2 clampOffset(const Vec2& offset) const;

 private:
  void releaseTouch();
  void bounceBackIfNeeded();
  void step(float dt);
  void startStepping();
  void stopSteppingIfIdle();

  Size m_viewSize;
  RefPtr<Node> m_container;
  ScrollViewDelegate* m_delegate = nullptr;
  RefPtr<EventListenerTouchOneByOne> m_listener;
  Direction m_direction = Direction::BOTH;
  bool m_bounceable = true;
  bool m_clipping = true;
  bool m_touchEnabled = true;

  // The finger.
  RefPtr<Touch> m_touch;
  bool m_dragging = false;
  bool m_touchMoved = false;
  Vec2 m_touchPoint;      // last finger position, in the view's space
  Vec2 m_lastMoveDelta;   // offset change of the last move
  double m_lastMoveTime = 0.0;

  // Animated offset.
  bool m_animating = false;
  Vec2 m_animationFrom;
  Vec2 m_animationTo;
  float m_animationDuration = 0.0f;
  float m_animationElapsed = 0.0f;
  // Bumped whenever the motion is changed from outside the step (set, animate, stop, touch).
  unsigned m_motionSerial = 0;

  // Deceleration, in units a second.
  bool m_decelerating = false;
  Vec2 m_velocity;

  // The clip commands, kept to avoid rebuilding them every frame.
  RenderCommand m_pushScissor;
  RenderCommand m_popScissor;
};

}  // namespace engine
