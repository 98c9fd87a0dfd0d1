#include "engine/scene/MenuItem.h"

#include "engine/base/RefPtr.h"

namespace engine {

MenuItem* MenuItem::create() { return createObject<MenuItem>(); }

MenuItem* MenuItem::create(const Callback& callback) {
  MenuItem* item = new (std::nothrow) MenuItem();
  return finishCreate(item, item && item->initWithCallback(callback));
}

bool MenuItem::init() { return initWithCallback(Callback()); }

bool MenuItem::initWithCallback(const Callback& callback) {
  if (!Node::init()) return false;
  setAnchorPoint(Vec2::ANCHOR_MIDDLE);
  // A menu fading in with its dialog fades its buttons with it.
  setCascadeOpacityEnabled(true);
  setCascadeColorEnabled(true);
  m_callback = callback;
  return true;
}

Rect MenuItem::rect() const { return getBoundingBox(); }

void MenuItem::selected() { m_selected = true; }

void MenuItem::unselected() { m_selected = false; }

void MenuItem::activate() {
  if (!m_enabled || !m_callback) return;
  // The callback may close the dialog holding this item; keep both alive until it returns.
  RefPtr<MenuItem> keep(this);
  Callback callback = m_callback;
  callback(this);
}

void MenuItem::setEnabled(bool enabled) { m_enabled = enabled; }

}  // namespace engine
