#pragma once
// The scene-graph node: a transform, colour and opacity, children, actions, timers and
// listeners.
//
// Coordinates: `position` is where the anchor point sits in the parent's space (or where the
// bottom-left corner sits when the anchor is ignored for position, as for layers and scenes).
// Rotation is in degrees, clockwise; skew in degrees.
//
// Lifetime: a parent retains its children. A node that is running (in the running scene) has
// had onEnter(); its actions and timers run while it is running and not paused. Removing a node
// with cleanup stops its actions and timers for good; its destructor also removes its event
// listeners. The tree may be changed from inside callbacks: everything that walks children
// works on a retained copy.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/AffineTransform.h"
#include "engine/base/Color.h"
#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/platform/Scheduler.h"

namespace engine {

class Action;
class ActionManager;
class EventDispatcher;
class Renderer;
class Scene;
class Touch;

class Node : public Ref {
 public:
  static constexpr int INVALID_TAG = -1;

  static Node* create();
  virtual bool init();

  // --- transform -------------------------------------------------------------------------
  virtual void setPosition(const Vec2& position);
  void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
  const Vec2& getPosition() const { return m_position; }
  void getPosition(float* x, float* y) const;
  void setPositionX(float x) { setPosition(Vec2(x, m_position.y)); }
  void setPositionY(float y) { setPosition(Vec2(m_position.x, y)); }
  float getPositionX() const { return m_position.x; }
  float getPositionY() const { return m_position.y; }
  // Position as a fraction of the parent's content size (0..1); applied now, not tracked.
  void setNormalizedPosition(const Vec2& position);

  virtual void setAnchorPoint(const Vec2& anchor);
  const Vec2& getAnchorPoint() const { return m_anchorPoint; }
  Vec2 getAnchorPointInPoints() const;
  void setIgnoreAnchorPointForPosition(bool ignore);
  bool isIgnoreAnchorPointForPosition() const { return m_ignoreAnchorPointForPosition; }

  virtual void setContentSize(const Size& size);
  const Size& getContentSize() const { return m_contentSize; }

  virtual void setScale(float scale);
  void setScale(float sx, float sy);
  virtual void setScaleX(float sx);
  virtual void setScaleY(float sy);
  // The x scale; use getScaleX/getScaleY when they differ.
  float getScale() const { return m_scaleX; }
  float getScaleX() const { return m_scaleX; }
  float getScaleY() const { return m_scaleY; }

  virtual void setRotation(float degrees);
  float getRotation() const { return m_rotation; }
  virtual void setSkewX(float degrees);
  virtual void setSkewY(float degrees);
  float getSkewX() const { return m_skewX; }
  float getSkewY() const { return m_skewY; }

  virtual void setVisible(bool visible);
  bool isVisible() const { return m_visible; }

  // Depth in the global draw order, for renderers that sort; submitted with every command.
  void setGlobalZOrder(float z) { m_globalZOrder = z; }
  float getGlobalZOrder() const { return m_globalZOrder; }

  // --- colour and opacity ---------------------------------------------------------------
  // The displayed values are the node's own multiplied by its parent's displayed values when the
  // parent cascades, else the node's own.
  virtual void setOpacity(uint8_t opacity);
  uint8_t getOpacity() const { return m_realOpacity; }
  uint8_t getDisplayedOpacity() const { return m_displayedOpacity; }
  virtual void setColor(const Color3B& color);
  const Color3B& getColor() const { return m_realColor; }
  const Color3B& getDisplayedColor() const { return m_displayedColor; }
  virtual void setCascadeOpacityEnabled(bool enabled);
  bool isCascadeOpacityEnabled() const { return m_cascadeOpacity; }
  virtual void setCascadeColorEnabled(bool enabled);
  bool isCascadeColorEnabled() const { return m_cascadeColor; }
  virtual void updateDisplayedOpacity(uint8_t parentOpacity);
  virtual void updateDisplayedColor(const Color3B& parentColor);
  // Some nodes fold opacity into colour (premultiplied textures); they override this.
  virtual bool isOpacityModifyRGB() const { return false; }
  virtual void setOpacityModifyRGB(bool) {}

  // --- tree ---------------------------------------------------------------------------------
  virtual void addChild(Node* child);
  virtual void addChild(Node* child, int localZOrder);
  virtual void addChild(Node* child, int localZOrder, int tag);
  virtual void addChild(Node* child, int localZOrder, const std::string& name);
  virtual void removeChild(Node* child, bool cleanup = true);
  void removeChildByTag(int tag, bool cleanup = true);
  void removeChildByName(const std::string& name, bool cleanup = true);
  virtual void removeAllChildrenWithCleanup(bool cleanup);
  void removeAllChildren() { removeAllChildrenWithCleanup(true); }
  void removeFromParent() { removeFromParentAndCleanup(true); }
  virtual void removeFromParentAndCleanup(bool cleanup);
  virtual void reorderChild(Node* child, int localZOrder);
  // Children in draw order (z, then the order they were added or reordered in).
  virtual void sortAllChildren();

  Node* getChildByTag(int tag) const;
  Node* getChildByName(const std::string& name) const;
  template <typename T>
  T getChildByTag(int tag) const { return dynamic_cast<T>(getChildByTag(tag)); }
  const std::vector<Node*>& getChildren() const { return m_children; }
  size_t getChildrenCount() const { return m_children.size(); }
  Node* getParent() const { return m_parent; }
  // The scene this node is in, or null.
  Scene* getScene() const;

  virtual void setLocalZOrder(int z);
  int getLocalZOrder() const { return m_localZOrder; }
  void setTag(int tag) { m_tag = tag; }
  int getTag() const { return m_tag; }
  void setName(const std::string& name) { m_name = name; }
  const std::string& getName() const { return m_name; }
  void setUserData(void* data) { m_userData = data; }
  void* getUserData() const { return m_userData; }
  // Retained for as long as it is set.
  void setUserObject(Ref* object);
  Ref* getUserObject() const { return m_userObject; }

  // --- life cycle ---------------------------------------------------------------------------
  // Overrides must call the base version.
  virtual void onEnter();
  virtual void onEnterTransitionDidFinish();
  virtual void onExitTransitionDidStart();
  virtual void onExit();
  // Stops the node's actions and timers, and those of its children.
  virtual void cleanup();
  bool isRunning() const { return m_running; }

  // Pauses (resumes) this node's actions, timers and event listeners; children are untouched.
  // A node is also paused while it is not running; onEnter resumes it.
  virtual void pause();
  virtual void resume();
  // True while the node's activity is suspended: not running, or paused.
  bool isPaused() const { return m_paused; }

  // --- actions ----------------------------------------------------------------------------
  // Starts the action on this node now (its start values are taken at once). Returns it.
  Action* runAction(Action* action);
  void stopAllActions();
  void stopAction(Action* action);
  void stopActionByTag(int tag);
  void stopAllActionsByTag(int tag);
  Action* getActionByTag(int tag) const;
  size_t getNumberOfRunningActions() const;

  // --- scheduling ---------------------------------------------------------------------------
  // Calls update(dt) every frame.
  void scheduleUpdate() { scheduleUpdateWithPriority(0); }
  void scheduleUpdateWithPriority(int priority);
  void unscheduleUpdate();
  virtual void update(float dt) {}
  // Timers with keys; see Scheduler::schedule for the timing rules.
  void schedule(SchedulerFunc callback, const std::string& key);
  void schedule(SchedulerFunc callback, float interval, const std::string& key);
  void schedule(SchedulerFunc callback, float interval, unsigned repeat, float delay, const std::string& key);
  void scheduleOnce(SchedulerFunc callback, float delay, const std::string& key);
  void unschedule(const std::string& key);
  bool isScheduled(const std::string& key) const;
  void unscheduleAllCallbacks();

  // --- spaces ---------------------------------------------------------------------------------
  AffineTransform getNodeToParentTransform() const;
  AffineTransform getParentToNodeTransform() const;
  AffineTransform getNodeToWorldTransform() const;
  AffineTransform getWorldToNodeTransform() const;
  Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
  Vec2 convertToWorldSpace(const Vec2& nodePoint) const;
  // As above, relative to the anchor point instead of the bottom-left corner.
  Vec2 convertToNodeSpaceAR(const Vec2& worldPoint) const;
  Vec2 convertToWorldSpaceAR(const Vec2& nodePoint) const;
  Vec2 convertTouchToNodeSpace(const Touch* touch) const;
  // The content rectangle in the parent's space.
  virtual Rect getBoundingBox() const;
  // The content rectangle in world space.
  Rect getWorldBoundingBox() const;

  // --- drawing ------------------------------------------------------------------------------
  // Draws the subtree: children with negative z, this node, the rest. Skipped when invisible.
  virtual void visit(Renderer* renderer, const AffineTransform& parentTransform);
  // Submits this node's own geometry; `transform` is its node-to-world transform.
  virtual void draw(Renderer* renderer, const AffineTransform& transform) {}

  // --- services -----------------------------------------------------------------------------
  Scheduler* getScheduler() const;
  ActionManager* getActionManager() const;
  EventDispatcher* getEventDispatcher() const;

  // Public so that createObject<T> can build subclasses; nodes are freed by release(), never
  // deleted directly.
  Node();
  ~Node() override;

 protected:
  // Called when the displayed colour or opacity changed (sprites refresh their vertices).
  virtual void updateColor() {}
  void setParent(Node* parent) { m_parent = parent; }
  void markTransformDirty() { m_transformDirty = true; }

 private:
  void insertChild(Node* child, int z);
  void detachChild(Node* child, bool cleanup);
  // A copy of the children, each retained, for walks that callbacks may disturb.
  std::vector<Node*> retainedChildren() const;
  static void releaseAll(const std::vector<Node*>& nodes);

  // What drawing reads of every node every frame comes first, together with the reference count
  // (the visit retains each child): an idle frame walks the whole tree, and most of what that
  // costs is bringing each node back into the cache, a line at a time.
  bool m_visible = true;
  mutable bool m_transformDirty = true;
  bool m_reorderDirty = false;
  int m_localZOrder = 0;
  std::vector<Node*> m_children;
  mutable AffineTransform m_transform;
  float m_globalZOrder = 0.0f;
  uint8_t m_realOpacity = 255;
  uint8_t m_displayedOpacity = 255;
  Color3B m_realColor;
  Color3B m_displayedColor;

  Vec2 m_position;
  Vec2 m_anchorPoint;
  Size m_contentSize;
  float m_scaleX = 1.0f;
  float m_scaleY = 1.0f;
  float m_rotation = 0.0f;
  float m_skewX = 0.0f;
  float m_skewY = 0.0f;
  bool m_ignoreAnchorPointForPosition = false;
  bool m_cascadeOpacity = false;
  bool m_cascadeColor = false;

  Node* m_parent = nullptr;
  uint64_t m_orderOfArrival = 0;
  int m_tag = INVALID_TAG;
  std::string m_name;
  void* m_userData = nullptr;
  Ref* m_userObject = nullptr;

  bool m_running = false;
  bool m_paused = true;
};

}  // namespace engine
