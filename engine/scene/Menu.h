#pragma once
// A layer of MenuItems that turns touches into presses. A finger that goes down on an enabled,
// visible item selects it; sliding off unselects it and sliding onto another item selects that
// one; lifting the finger unselects the item under it and then activates it. One finger at a
// time is tracked.
//
// The menu swallows the touches it claims unless told not to (a menu inside a scrolling list
// lets the list see the drag). With a cancel distance set, a press is abandoned once the finger
// has travelled farther than that in total since it went down: the item is unselected and the
// touch no longer selects or activates anything. Items clipped away by an enclosing ScrollView
// do not take touches.
//
// The menu starts at (0, 0) with the window's size; like every layer its position is its
// bottom-left corner.
#include <initializer_list>
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/events/EventListener.h"
#include "engine/events/Touch.h"
#include "engine/scene/Layer.h"
#include "engine/scene/MenuItem.h"

namespace engine {


class Menu : public Layer {
 public:
  static Menu* create();
  static Menu* create(std::initializer_list<MenuItem*> items);
  static Menu* createWithArray(const std::vector<MenuItem*>& items);

  bool init() override;
  bool initWithArray(const std::vector<MenuItem*>& items);

  // A disabled menu claims no new touches.
  void setEnabled(bool enabled) { m_enabled = enabled; }
  bool isEnabled() const { return m_enabled; }

  void setSwallowTouches(bool swallow);
  bool isSwallowTouches() const;

  // 0 (the default) never cancels.
  void setTouchCancelDistance(float distance) { m_cancelDistance = distance; }
  float getTouchCancelDistance() const { return m_cancelDistance; }

  // True while a finger that went down on an item is being followed (also after its press was
  // cancelled by distance, until it is lifted).
  bool isTrackingTouch() const { return m_touch != nullptr; }
  MenuItem* getSelectedItem() const { return m_selectedItem.get(); }

  // Lays the items out in a column (row) centred on (0, 0), first item on top (on the left).
  void alignItemsVertically(float padding = 5.0f);
  void alignItemsHorizontally(float padding = 5.0f);

  // Leaving the scene drops a press in progress (the item is unselected).
  void onExit() override;

  Menu() = default;

  // The item a touch at this point (scene coordinates) would press: visible, enabled, topmost.
  MenuItem* getItemAt(const Vec2& worldPoint) const;

 protected:
  virtual bool onTouchBegan(Touch* touch, Event* event);
  virtual void onTouchMoved(Touch* touch, Event* event);
  virtual void onTouchEnded(Touch* touch, Event* event);
  virtual void onTouchCancelled(Touch* touch, Event* event);

  // The topmost enabled, visible item under the touch, or null.
  MenuItem* getItemForTouch(const Touch* touch) const;

 private:
  void select(MenuItem* item);
  void finishTracking();
  // The children that are items, in draw order.
  std::vector<Node*> items() const;
  bool isClippedAway(const Vec2& worldPoint) const;

  RefPtr<EventListenerTouchOneByOne> m_listener;
  RefPtr<Touch> m_touch;
  RefPtr<MenuItem> m_selectedItem;
  float m_travelled = 0.0f;
  float m_cancelDistance = 0.0f;
  bool m_cancelled = false;
  bool m_enabled = true;
};

}  // namespace engine
