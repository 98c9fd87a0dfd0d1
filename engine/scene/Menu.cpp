/*
 * Follows one finger from touch-down to lift and keeps at most one item selected on the way. The
 * listener made in initWithArray() feeds the touch handlers; getItemAt() finds the item under the
 * finger, and select() moves the highlight. Item callbacks can run code that removes the menu or
 * its items, so the handlers hold references and update the tracking state before calling out.
 */
#include "engine/scene/Menu.h"

#include <algorithm>

#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListener.h"
#include "engine/events/Touch.h"
#include "engine/scene/ScrollView.h"

namespace engine {

Menu* Menu::create() { return createWithArray({}); }

Menu* Menu::create(std::initializer_list<MenuItem*> items) { return createWithArray(std::vector<MenuItem*>(items)); }

Menu* Menu::createWithArray(const std::vector<MenuItem*>& items) {
  Menu* menu = new (std::nothrow) Menu();
  return finishCreate(menu, menu && menu->initWithArray(items));
}

bool Menu::init() { return initWithArray({}); }

bool Menu::initWithArray(const std::vector<MenuItem*>& items) {
  // Layer's version is named because the virtual init() would come back here.
  if (!Layer::init()) return false;
  setPosition(Vec2::ZERO);
  setCascadeOpacityEnabled(true);
  setCascadeColorEnabled(true);
  int z = 0;
  for (MenuItem* item : items) {
    // Later items get a higher z and lie on top. Null entries are skipped without using up a
    // number.
    if (item) addChild(item, z++);
  }

  m_listener = EventListenerTouchOneByOne::create();
  if (!m_listener) return false;
  m_listener->setSwallowTouches(true);
  m_listener->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
  m_listener->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
  m_listener->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
  m_listener->onTouchCancelled = [this](Touch* t, Event* e) { onTouchCancelled(t, e); };
  // Answers whether onTouchBegan() would accept a touch here, without selecting anything. Its
  // conditions have to stay the same as the ones there.
  m_listener->wouldClaimAt = [this](const Vec2& world) {
    if (m_touch || !m_enabled || !isVisible()) return false;
    sortAllChildren();
    return getItemAt(world) != nullptr;
  };
  return getEventDispatcher()->addEventListenerWithSceneGraphPriority(m_listener.get(), this);
}

void Menu::setSwallowTouches(bool swallow) { m_listener->setSwallowTouches(swallow); }

bool Menu::isSwallowTouches() const { return m_listener->isSwallowTouches(); }

bool Menu::isClippedAway(const Vec2& worldPoint) const {
  // Checks the whole chain of ancestors, so with nested scroll views the point has to lie inside
  // each one that clips.
  for (const Node* n = getParent(); n != nullptr; n = n->getParent()) {
    auto* scroll = dynamic_cast<const ScrollView*>(n);
    if (scroll && scroll->isClippingToBounds() && !scroll->getViewRect().containsPoint(worldPoint)) return true;
  }
  return false;
}

MenuItem* Menu::getItemForTouch(const Touch* touch) const { return getItemAt(touch->getLocation()); }

MenuItem* Menu::getItemAt(const Vec2& world) const {
  if (isClippedAway(world)) return nullptr;
  // Item rectangles are in the menu's own space, so the point is converted before the test.
  Vec2 local = convertToNodeSpace(world);
  const std::vector<Node*>& children = getChildren();
  // Topmost first: the reverse of draw order.
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    auto* item = dynamic_cast<MenuItem*>(*it);
    if (item && item->isVisible() && item->isEnabled() && item->rect().containsPoint(local)) return item;
  }
  return nullptr;
}

void Menu::select(MenuItem* item) {
  if (item == m_selectedItem.get()) return;
  // Holds the old item alive through its unselected() call, since the next line drops the menu's
  // reference.
  RefPtr<MenuItem> previous = m_selectedItem;
  m_selectedItem = item;
  if (previous) previous->unselected();
  if (item) item->selected();
}

// Resets the state without calling unselected(), so callers take their own reference to the
// selected item first.
void Menu::finishTracking() {
  m_touch = nullptr;
  m_selectedItem = nullptr;
  m_travelled = 0.0f;
  m_cancelled = false;
}

bool Menu::onTouchBegan(Touch* touch, Event*) {
  // The dispatcher already skips menus in hidden branches.
  if (m_touch || !m_enabled || !isVisible()) return false;
  // getItemAt() relies on the children being in draw order to find the topmost one.
  sortAllChildren();
  MenuItem* item = getItemForTouch(touch);
  if (item == nullptr) return false;
  // Recorded before select(), so code run by the item's callback already sees the touch as
  // tracked.
  m_touch = touch;
  m_travelled = 0.0f;
  m_cancelled = false;
  RefPtr<Menu> keep(this);
  select(item);
  return true;
}

void Menu::onTouchMoved(Touch* touch, Event*) {
  // A cancelled press keeps m_touch, so the menu claims no second finger until the first one ends.
  if (touch != m_touch.get() || m_cancelled) return;
  RefPtr<Menu> keep(this);
  // Adds up the path, not the distance from the start: with a limit of 10, moving 6 right and 6
  // back gives 12 and cancels.
  m_travelled += touch->getDelta().length();
  if (m_cancelDistance > 0.0f && m_travelled > m_cancelDistance) {
    m_cancelled = true;
    select(nullptr);
    return;
  }
  MenuItem* item = getItemForTouch(touch);
  // An item taken out of the menu while pressed is let go.
  if (m_selectedItem && m_selectedItem->getParent() != this) {
    m_selectedItem->unselected();
    m_selectedItem = nullptr;
  }
  select(item);
}

void Menu::onTouchEnded(Touch* touch, Event*) {
  if (touch != m_touch.get()) return;
  RefPtr<Menu> keep(this);
  // The item chosen by the last began or moved event counts; the lift point is not tested again.
  // After a cancel this is null and nothing is activated.
  RefPtr<MenuItem> item = m_selectedItem;
  // Done before the callbacks, so an item that removes this menu in activate() finds no press left
  // for onExit() to drop.
  finishTracking();
  if (!item) return;
  item->unselected();
  // The press counts only if the item is still one of ours and the menu still takes presses.
  if (item->getParent() == this && m_enabled) item->activate();
}

void Menu::onTouchCancelled(Touch* touch, Event*) {
  if (touch != m_touch.get()) return;
  RefPtr<Menu> keep(this);
  RefPtr<MenuItem> item = m_selectedItem;
  finishTracking();
  if (item) item->unselected();
}

void Menu::onExit() {
  // A touch left in m_touch would make the menu refuse new ones after it enters a scene again.
  if (m_touch) {
    RefPtr<MenuItem> item = m_selectedItem;
    finishTracking();
    if (item) item->unselected();
  }
  Layer::onExit();
}

std::vector<Node*> Menu::items() const {
  std::vector<Node*> out;
  for (Node* child : getChildren()) {
    if (dynamic_cast<MenuItem*>(child)) out.push_back(child);
  }
  return out;
}

void Menu::alignItemsVertically(float padding) {
  std::vector<Node*> items = this->items();
  // Starts at minus one padding to offset the extra one the loop adds. Heights 20 and 30 with
  // padding 5 give 55, so the column starts at y = 27.5 and the items go to 17.5 and -12.5. These
  // are centres, which suits items anchored in the middle.
  float height = -padding;
  for (Node* item : items) height += item->getContentSize().height * item->getScaleY() + padding;
  float y = height / 2.0f;
  for (Node* item : items) {
    float h = item->getContentSize().height * item->getScaleY();
    item->setPosition(0.0f, y - h / 2.0f);
    y -= h + padding;
  }
}

void Menu::alignItemsHorizontally(float padding) {
  std::vector<Node*> items = this->items();
  // The same sum along x: widths 40 and 60 with padding 10 give 110, so the row starts at -55 and
  // the centres are -35 and 25.
  float width = -padding;
  for (Node* item : items) width += item->getContentSize().width * item->getScaleX() + padding;
  float x = -width / 2.0f;
  for (Node* item : items) {
    float w = item->getContentSize().width * item->getScaleX();
    item->setPosition(x + w / 2.0f, 0.0f);
    x += w + padding;
  }
}

}  // namespace engine
