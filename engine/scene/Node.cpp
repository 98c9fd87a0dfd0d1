/*
 * Keeps a tree of reference-counted nodes and carries transforms, colour, running state and
 * drawing down through it. Transform setters store a value and mark a cached matrix dirty; it is
 * rebuilt when next asked for, and visit() joins it to the parent's on the way down. Opacity and
 * colour are instead pushed to the children as soon as they change. Entering and exiting recurse
 * over a retained copy of the children, because callbacks may alter the tree. Actions and timers
 * live in managers reached through the Director, which are given the node's paused state with each
 * new entry.
 */
#include "engine/scene/Node.h"

#include <algorithm>
#include <cmath>

#include "engine/actions/Action.h"
#include "engine/actions/ActionManager.h"
#include "engine/base/Log.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/Touch.h"
#include "engine/platform/Director.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Scene.h"

namespace engine {
namespace {
// Arrival order is global so that reordering a child puts it behind its equals.
uint64_t g_nextArrival = 1;
constexpr float kDegreesToRadians = 3.14159265358979323846f / 180.0f;
}  // namespace

Node::Node() = default;

Node::~Node() {
  // Children first: they must not point at a dead parent while they go.
  for (Node* child : m_children) {
    child->m_parent = nullptr;
    child->release();
  }
  m_children.clear();
  if (m_userObject) m_userObject->release();
  // Without a director nothing is unregistered. The managers are reached through this pointer
  // because getScheduler() and its siblings go through getInstance() instead.
  if (Director* director = Director::peekInstance()) {
    director->getScheduler()->unscheduleAllForTarget(this);
    director->getActionManager()->removeAllActionsFromTarget(this);
    director->getEventDispatcher()->removeEventListenersForTarget(this);
  }
}

Node* Node::create() {
  Node* node = new (std::nothrow) Node();
  return finishCreate(node, node && node->init());
}

bool Node::init() { return true; }

// --- transform -------------------------------------------------------------------------------

void Node::setPosition(const Vec2& position) {
  m_position = position;
  m_transformDirty = true;
}

void Node::getPosition(float* x, float* y) const {
  if (x) *x = m_position.x;
  if (y) *y = m_position.y;
}

void Node::setNormalizedPosition(const Vec2& position) {
  // Needs the parent to be set already: without one the result is (0, 0). In a 200 x 100 parent,
  // (0.5, 0.25) becomes (100, 25).
  Size parentSize = m_parent ? m_parent->getContentSize() : Size::ZERO;
  setPosition(Vec2(position.x * parentSize.width, position.y * parentSize.height));
}

void Node::setAnchorPoint(const Vec2& anchor) {
  m_anchorPoint = anchor;
  m_transformDirty = true;
}

Vec2 Node::getAnchorPointInPoints() const {
  return Vec2(m_anchorPoint.x * m_contentSize.width, m_anchorPoint.y * m_contentSize.height);
}

void Node::setIgnoreAnchorPointForPosition(bool ignore) {
  m_ignoreAnchorPointForPosition = ignore;
  m_transformDirty = true;
}

void Node::setContentSize(const Size& size) {
  m_contentSize = size;
  m_transformDirty = true;
}

void Node::setScale(float scale) { setScale(scale, scale); }

void Node::setScale(float sx, float sy) {
  // Goes through the virtual per-axis setters, so a subclass overriding those also sees a uniform
  // setScale().
  setScaleX(sx);
  setScaleY(sy);
}

void Node::setScaleX(float sx) {
  m_scaleX = sx;
  m_transformDirty = true;
}

void Node::setScaleY(float sy) {
  m_scaleY = sy;
  m_transformDirty = true;
}

void Node::setRotation(float degrees) {
  m_rotation = degrees;
  m_transformDirty = true;
}

void Node::setSkewX(float degrees) {
  m_skewX = degrees;
  m_transformDirty = true;
}

void Node::setSkewY(float degrees) {
  m_skewY = degrees;
  m_transformDirty = true;
}

void Node::setVisible(bool visible) { m_visible = visible; }

AffineTransform Node::getNodeToParentTransform() const {
  // The cached matrix stays valid until a setter marks it dirty, so a new field that affects the
  // transform must set the flag too.
  if (!m_transformDirty) return m_transform;
  Vec2 anchor = getAnchorPointInPoints();
  Vec2 position = m_position;
  // Cancels the anchor shift below for an unscaled, unrotated node: size 100 x 50 with anchor
  // (0.5, 0.5) gives (50, 25), so position (10, 10) becomes (60, 35) and the corner lands on (10,
  // 10). Scale and rotation still pivot on the anchor.
  if (m_ignoreAnchorPointForPosition) position += anchor;

  // local -> shifted so the anchor is the origin -> scaled -> skewed -> rotated (clockwise) ->
  // moved to the position.
  AffineTransform t = AffineTransform::translation(-anchor.x, -anchor.y);
  t = t.concat(AffineTransform::scaling(m_scaleX, m_scaleY));
  if (m_skewX != 0.0f || m_skewY != 0.0f) {
    AffineTransform skew(1.0f, std::tan(m_skewY * kDegreesToRadians), std::tan(m_skewX * kDegreesToRadians), 1.0f,
                         0.0f, 0.0f);
    t = t.concat(skew);
  }
  // Negated because the stored angle is clockwise: 90 degrees is passed as minus half pi.
  if (m_rotation != 0.0f) t = t.concat(AffineTransform::rotation(-m_rotation * kDegreesToRadians));
  t = t.concat(AffineTransform::translation(position.x, position.y));
  m_transform = t;
  m_transformDirty = false;
  return m_transform;
}

AffineTransform Node::getParentToNodeTransform() const { return getNodeToParentTransform().inverse(); }

AffineTransform Node::getNodeToWorldTransform() const {
  AffineTransform t = getNodeToParentTransform();
  // The node's own transform comes first and the root's last; swapping the operands would apply an
  // ancestor's scale or rotation in the wrong space. The product is not cached, so each call costs
  // one step per ancestor.
  for (const Node* p = m_parent; p != nullptr; p = p->m_parent) t = t.concat(p->getNodeToParentTransform());
  return t;
}

AffineTransform Node::getWorldToNodeTransform() const { return getNodeToWorldTransform().inverse(); }

Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const { return getWorldToNodeTransform().apply(worldPoint); }

Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const { return getNodeToWorldTransform().apply(nodePoint); }

Vec2 Node::convertToNodeSpaceAR(const Vec2& worldPoint) const {
  // For a 100 x 50 node anchored at its middle, the world point over its bottom-left corner gives
  // (-50, -25) here and (0, 0) from convertToNodeSpace().
  return convertToNodeSpace(worldPoint) - getAnchorPointInPoints();
}

Vec2 Node::convertToWorldSpaceAR(const Vec2& nodePoint) const {
  return convertToWorldSpace(nodePoint + getAnchorPointInPoints());
}

Vec2 Node::convertTouchToNodeSpace(const Touch* touch) const {
  return touch ? convertToNodeSpace(touch->getLocation()) : Vec2::ZERO;
}

Rect Node::getBoundingBox() const {
  return getNodeToParentTransform().apply(Rect(0, 0, m_contentSize.width, m_contentSize.height));
}

Rect Node::getWorldBoundingBox() const {
  return getNodeToWorldTransform().apply(Rect(0, 0, m_contentSize.width, m_contentSize.height));
}

// --- colour and opacity --------------------------------------------------------------------

void Node::setOpacity(uint8_t opacity) {
  m_realOpacity = opacity;
  // 255 is the neutral factor, used at the root and under a parent that does not cascade.
  uint8_t parentOpacity = 255;
  if (m_parent && m_parent->isCascadeOpacityEnabled()) parentOpacity = m_parent->getDisplayedOpacity();
  updateDisplayedOpacity(parentOpacity);
}

void Node::updateDisplayedOpacity(uint8_t parentOpacity) {
  // The product is computed as int, at most 65025, so it cannot overflow before the division.
  // Fractions are dropped: 128 under a parent at 128 gives 16384 / 255, which is 64.
  m_displayedOpacity = static_cast<uint8_t>(m_realOpacity * parentOpacity / 255);
  updateColor();
  if (m_cascadeOpacity) {
    for (Node* child : m_children) child->updateDisplayedOpacity(m_displayedOpacity);
  } else {
    // A child's displayed value must not keep a factor from a parent that stopped cascading.
    for (Node* child : m_children) {
      // A child of opacity 200 that showed 100 under a parent at 128 returns to 200 here. Children
      // already showing their own value are skipped along with their subtrees.
      if (child->m_displayedOpacity != child->m_realOpacity) child->updateDisplayedOpacity(255);
    }
  }
}

void Node::setColor(const Color3B& color) {
  m_realColor = color;
  Color3B parentColor = Color3B::WHITE;
  if (m_parent && m_parent->isCascadeColorEnabled()) parentColor = m_parent->getDisplayedColor();
  updateDisplayedColor(parentColor);
}

void Node::updateDisplayedColor(const Color3B& parentColor) {
  // Each channel is scaled on its own: red 200 under a parent's red 100 shows as 20000 / 255,
  // truncated to 78.
  m_displayedColor.r = static_cast<uint8_t>(m_realColor.r * parentColor.r / 255);
  m_displayedColor.g = static_cast<uint8_t>(m_realColor.g * parentColor.g / 255);
  m_displayedColor.b = static_cast<uint8_t>(m_realColor.b * parentColor.b / 255);
  updateColor();
  if (m_cascadeColor) {
    for (Node* child : m_children) child->updateDisplayedColor(m_displayedColor);
  } else {
    for (Node* child : m_children) {
      if (child->m_displayedColor != child->m_realColor) child->updateDisplayedColor(Color3B::WHITE);
    }
  }
}

void Node::setCascadeOpacityEnabled(bool enabled) {
  if (m_cascadeOpacity == enabled) return;
  m_cascadeOpacity = enabled;
  uint8_t parentOpacity = 255;
  if (m_parent && m_parent->isCascadeOpacityEnabled()) parentOpacity = m_parent->getDisplayedOpacity();
  // Needed in both directions: switching on multiplies this node's displayed value into the
  // children, switching off takes the factor out of them again.
  updateDisplayedOpacity(parentOpacity);
}

void Node::setCascadeColorEnabled(bool enabled) {
  if (m_cascadeColor == enabled) return;
  m_cascadeColor = enabled;
  Color3B parentColor = Color3B::WHITE;
  if (m_parent && m_parent->isCascadeColorEnabled()) parentColor = m_parent->getDisplayedColor();
  updateDisplayedColor(parentColor);
}

// --- tree ----------------------------------------------------------------------------------

void Node::addChild(Node* child) { addChild(child, child ? child->m_localZOrder : 0, child ? child->m_tag : INVALID_TAG); }

void Node::addChild(Node* child, int localZOrder) { addChild(child, localZOrder, child ? child->m_tag : INVALID_TAG); }

void Node::addChild(Node* child, int localZOrder, int tag) {
  if (child == nullptr) {
    engine::log("Node: addChild with a null child");
    return;
  }
  // A node is not moved implicitly: it must leave its old parent first, or the call changes
  // nothing.
  if (child->m_parent != nullptr) {
    engine::log("Node: addChild of a node that already has a parent");
    return;
  }
  if (child == this) {
    engine::log("Node: a node cannot be its own child");
    return;
  }
  child->m_tag = tag;
  insertChild(child, localZOrder);
}

void Node::addChild(Node* child, int localZOrder, const std::string& name) {
  if (child == nullptr) {
    engine::log("Node: addChild with a null child");
    return;
  }
  if (child->m_parent != nullptr || child == this) {
    engine::log("Node: addChild of a node that already has a parent");
    return;
  }
  // Unlike the overloads with a tag, this one leaves the child's existing tag as it is.
  child->m_name = name;
  insertChild(child, localZOrder);
}

// Does the linking for the addChild() overloads, which have already checked the child. The list,
// order and parent are all set before the callbacks at the end run, so onEnter() sees a complete
// tree. The child goes at the back for now; sorting waits until the next sortAllChildren().
void Node::insertChild(Node* child, int z) {
  child->retain();
  m_children.push_back(child);
  child->m_localZOrder = z;
  child->m_orderOfArrival = g_nextArrival++;
  child->m_parent = this;
  m_reorderDirty = true;

  // Done even without cascading, so that a child coming from a cascading parent drops the old
  // parent's factor.
  child->updateDisplayedOpacity(m_cascadeOpacity ? m_displayedOpacity : 255);
  child->updateDisplayedColor(m_cascadeColor ? m_displayedColor : Color3B::WHITE);

  // Under a parent that is not running, the child waits and enters with the parent's own
  // onEnter().
  if (m_running) {
    child->onEnter();
    // onEnter may have removed the child again.
    if (child->m_parent == this && child->m_running) child->onEnterTransitionDidFinish();
  }
}

void Node::removeChild(Node* child, bool cleanup) {
  if (child == nullptr) return;
  // A node that is not a direct child is ignored, so removing the same child twice does no harm to
  // the reference count.
  auto it = std::find(m_children.begin(), m_children.end(), child);
  if (it == m_children.end()) return;
  detachChild(child, cleanup);
}

// Order matters: the exit callbacks and cleanup run while the child still has its parent, and only
// then is it unlinked. A nested call from one of those callbacks may finish the removal first; the
// second search keeps the parent's reference from being released twice.
void Node::detachChild(Node* child, bool cleanup) {
  // Keep the child alive through its exit callbacks, whoever else lets go of it meanwhile.
  child->retain();
  // The child's own state decides: while the parent is exiting it is already marked not
  // running, yet a child detached from inside that walk still has to exit.
  if (child->m_running) {
    child->onExitTransitionDidStart();
    child->onExit();
  }
  // Without cleanup the actions and timers stay registered but paused by onExit(), and go on when
  // the node enters a running tree again.
  if (cleanup) child->cleanup();
  // The exit callbacks may have changed our children: find the child again.
  auto it = std::find(m_children.begin(), m_children.end(), child);
  if (it != m_children.end()) {
    m_children.erase(it);
    child->m_parent = nullptr;
    child->release();  // the parent's reference
  }
  child->release();
}

void Node::removeChildByTag(int tag, bool cleanup) {
  Node* child = getChildByTag(tag);
  if (child) removeChild(child, cleanup);
}

void Node::removeChildByName(const std::string& name, bool cleanup) {
  Node* child = getChildByName(name);
  if (child) removeChild(child, cleanup);
}

void Node::removeAllChildrenWithCleanup(bool cleanup) {
  std::vector<Node*> children = retainedChildren();
  for (Node* child : children) {
    // Children already moved away by an earlier exit callback are skipped, and children added
    // during the loop stay, since they are not in the copy.
    if (child->m_parent == this) removeChild(child, cleanup);
  }
  releaseAll(children);
}

void Node::removeFromParentAndCleanup(bool cleanup) {
  // The parent's reference may be the last one, so a caller without its own must not touch the
  // node afterwards.
  if (m_parent) m_parent->removeChild(this, cleanup);
}

void Node::reorderChild(Node* child, int localZOrder) {
  if (child == nullptr || child->m_parent != this) return;
  child->m_localZOrder = localZOrder;
  // A fresh number even for an unchanged z: with A and B both at 0, reorderChild(A, 0) makes A
  // draw after B.
  child->m_orderOfArrival = g_nextArrival++;
  m_reorderDirty = true;
}

void Node::setLocalZOrder(int z) {
  if (m_parent) {
    m_parent->reorderChild(this, z);
  } else {
    m_localZOrder = z;
  }
}

void Node::sortAllChildren() {
  if (!m_reorderDirty) return;
  // Arrival numbers settle equal z values: (z 1, arrival 5), (z 0, arrival 9), (z 0, arrival 7)
  // end up as arrivals 7, 9, 5.
  std::stable_sort(m_children.begin(), m_children.end(), [](const Node* a, const Node* b) {
    if (a->m_localZOrder != b->m_localZOrder) return a->m_localZOrder < b->m_localZOrder;
    return a->m_orderOfArrival < b->m_orderOfArrival;
  });
  m_reorderDirty = false;
}

Node* Node::getChildByTag(int tag) const {
  // Untagged nodes carry this value, so searching for it would return an arbitrary untagged child.
  if (tag == INVALID_TAG) return nullptr;
  // Looks at direct children only; when tags repeat, the first in the current list order wins, and
  // sorting can change which that is.
  for (Node* child : m_children) {
    if (child->m_tag == tag) return child;
  }
  return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
  if (name.empty()) return nullptr;
  for (Node* child : m_children) {
    if (child->m_name == name) return child;
  }
  return nullptr;
}

Scene* Node::getScene() const {
  const Node* n = this;
  while (n->m_parent) n = n->m_parent;
  // The topmost ancestor need not be a scene: for a detached subtree the cast gives null.
  return dynamic_cast<Scene*>(const_cast<Node*>(n));
}

void Node::setUserObject(Ref* object) {
  // Retained before the old one is released, so setting the same object again cannot free it in
  // between.
  if (object) object->retain();
  if (m_userObject) m_userObject->release();
  m_userObject = object;
}

// Each call must be paired with releaseAll() on the same copy, or the children leak.
std::vector<Node*> Node::retainedChildren() const {
  std::vector<Node*> copy = m_children;
  for (Node* child : copy) child->retain();
  return copy;
}

void Node::releaseAll(const std::vector<Node*>& nodes) {
  for (Node* n : nodes) n->release();
}

// --- life cycle ------------------------------------------------------------------------------

void Node::onEnter() {
  if (m_running) return;
  // Set before the children are walked: a child added by a callback during the walk is not in the
  // copy, and insertChild() enters it because the flag is already true.
  m_running = true;
  resume();
  std::vector<Node*> children = retainedChildren();
  for (Node* child : children) {
    // Only children still attached and while we are still running.
    if (child->m_parent == this && m_running) child->onEnter();
  }
  releaseAll(children);
}

void Node::onEnterTransitionDidFinish() {
  std::vector<Node*> children = retainedChildren();
  for (Node* child : children) {
    // Children that were detached, or that have exited since onEnter(), get no finish callback.
    if (child->m_parent == this && child->m_running) child->onEnterTransitionDidFinish();
  }
  releaseAll(children);
}

void Node::onExitTransitionDidStart() {
  std::vector<Node*> children = retainedChildren();
  for (Node* child : children) {
    // Runs while the subtree is still marked running; onExit() clears the flags in a later,
    // separate walk.
    if (child->m_parent == this && child->m_running) child->onExitTransitionDidStart();
  }
  releaseAll(children);
}

void Node::onExit() {
  if (!m_running) return;
  pause();
  // Cleared before the walk, so a child added by an exit callback is not entered under a parent
  // that is leaving.
  m_running = false;
  std::vector<Node*> children = retainedChildren();
  for (Node* child : children) {
    // No running check is needed here, as onExit() returns at once for a child that has already
    // exited.
    if (child->m_parent == this) child->onExit();
  }
  releaseAll(children);
}

void Node::cleanup() {
  retain();  // as in stopAllActions: our actions may be all that holds us
  stopAllActions();
  unscheduleAllCallbacks();
  std::vector<Node*> children = retainedChildren();
  for (Node* child : children) {
    // Recurses through the whole subtree but unlinks nothing: the children stay attached.
    if (child->m_parent == this) child->cleanup();
  }
  releaseAll(children);
  release();
}

void Node::pause() {
  // Also remembered here, since actions and timers added later are handed this flag and so start
  // paused as well.
  m_paused = true;
  getScheduler()->pauseTarget(this);
  getActionManager()->pauseTarget(this);
}

void Node::resume() {
  m_paused = false;
  getScheduler()->resumeTarget(this);
  getActionManager()->resumeTarget(this);
}

// --- actions -------------------------------------------------------------------------------

Action* Node::runAction(Action* action) {
  if (action == nullptr) {
    engine::log("Node: runAction with a null action");
    return nullptr;
  }
  // On a node that has not entered yet, the action is added paused and starts moving when
  // onEnter() calls resume().
  getActionManager()->addAction(action, this, m_paused);
  return action;
}

void Node::stopAllActions() {
  // The actions may hold the last references to this node: stay alive until we are done.
  retain();
  getActionManager()->removeAllActionsFromTarget(this);
  if (m_paused) getActionManager()->pauseTarget(this);
  release();
}

void Node::stopAction(Action* action) {
  // An action running on another node is left alone, as is one that has no target.
  if (action && action->getTarget() == this) getActionManager()->removeAction(action);
}

void Node::stopActionByTag(int tag) { getActionManager()->removeActionByTag(tag, this); }

void Node::stopAllActionsByTag(int tag) { getActionManager()->removeAllActionsByTag(tag, this); }

Action* Node::getActionByTag(int tag) const { return getActionManager()->getActionByTag(tag, this); }

size_t Node::getNumberOfRunningActions() const { return getActionManager()->getNumberOfRunningActionsInTarget(this); }

// --- scheduling ------------------------------------------------------------------------------

void Node::scheduleUpdateWithPriority(int priority) {
  // The callback captures a bare pointer and holds no reference, so it must be unscheduled before
  // the node dies; the destructor does so as a last resort.
  getScheduler()->scheduleUpdate(this, priority, m_paused, [this](float dt) { update(dt); });
}

void Node::unscheduleUpdate() { getScheduler()->unscheduleUpdate(this); }

void Node::schedule(SchedulerFunc callback, const std::string& key) { schedule(std::move(callback), 0.0f, key); }

void Node::schedule(SchedulerFunc callback, float interval, const std::string& key) {
  schedule(std::move(callback), interval, Scheduler::REPEAT_FOREVER, 0.0f, key);
}

void Node::schedule(SchedulerFunc callback, float interval, unsigned repeat, float delay, const std::string& key) {
  // The other timer overloads end here, so this is the one place where the paused state is passed
  // along.
  getScheduler()->schedule(std::move(callback), this, interval, repeat, delay, m_paused, key);
}

void Node::scheduleOnce(SchedulerFunc callback, float delay, const std::string& key) {
  // A repeat count of 0 means no further calls after the first, which comes once `delay` has
  // passed.
  schedule(std::move(callback), 0.0f, 0, delay, key);
}

void Node::unschedule(const std::string& key) { getScheduler()->unschedule(key, this); }

bool Node::isScheduled(const std::string& key) const {
  return getScheduler()->isScheduled(key, const_cast<Node*>(this));
}

void Node::unscheduleAllCallbacks() {
  getScheduler()->unscheduleAllForTarget(this);
  // unscheduleAllForTarget forgets the paused state; a node that is not active stays paused.
  if (m_paused) getScheduler()->pauseTarget(this);
}

// --- drawing -------------------------------------------------------------------------------

void Node::visit(Renderer* renderer, const AffineTransform& parentTransform) {
  // Hides the whole subtree, and leaves any pending sort for the first visit after the node is
  // shown again.
  if (!m_visible) return;
  AffineTransform world = getNodeToParentTransform().concat(parentTransform);
  if (m_reorderDirty) sortAllChildren();
  // Drawing may not change the tree, but keep the children alive in case it does. The copies of
  // every level share one stack, so a frame's visit allocates nothing once it has grown.
  static thread_local std::vector<Node*> visiting;
  // Indices rather than iterators, because nested visits push onto the same vector and may
  // reallocate it. A root with 3 children uses slots 0 to 2; its first child, with 2 children,
  // uses 3 and 4 and cuts the size back to 3 before returning.
  const size_t first = visiting.size(), end = first + m_children.size();
  for (Node* child : m_children) {
    child->retain();
    visiting.push_back(child);
    // What each child's visit reads beyond the line just touched (the rest of its object: its
    // transform, a sprite's texture and rectangle; and its own children) is asked for now, for
    // all of them at once: after an idle frame's sleep none of it is in the cache, and fetched as
    // each child is reached it would be one miss after another.
    const char* at = reinterpret_cast<const char*>(child);
    for (int line = 64; line < 256; line += 64) __builtin_prefetch(at + line);
    if (!child->m_children.empty()) __builtin_prefetch(child->m_children.data());
  }
  size_t i = first;
  // Relies on the sort above: the loop stops at the first z that is not negative. Children at -1,
  // 0 and 2 draw as -1, this node, 0, 2. A child removed meanwhile is still drawn from the copy,
  // and one added waits for the next visit.
  for (; i < end && visiting[i]->m_localZOrder < 0; ++i) visiting[i]->visit(renderer, world);
  draw(renderer, world);
  for (; i < end; ++i) visiting[i]->visit(renderer, world);
  for (size_t k = first; k < end; ++k) visiting[k]->release();
  visiting.resize(first);
}

// --- services --------------------------------------------------------------------------------

Scheduler* Node::getScheduler() const { return Director::getInstance()->getScheduler(); }

// Asked of the Director on each call rather than stored in the node.
ActionManager* Node::getActionManager() const { return Director::getInstance()->getActionManager(); }

EventDispatcher* Node::getEventDispatcher() const { return Director::getInstance()->getEventDispatcher(); }

}  // namespace engine
