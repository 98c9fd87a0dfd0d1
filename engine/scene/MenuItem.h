#pragma once
// One button of a Menu. The menu routes touches to it: selected() when a finger goes down on it
// (or slides back onto it), unselected() when the finger leaves it, is lifted elsewhere or the
// press is cancelled, and, for a finger lifted on it, unselected() followed by activate(), which
// fires the callback. Subclasses override the three to add feedback; they call the base version.
#include <functional>

#include "engine/scene/Node.h"

namespace engine {

class MenuItem : public Node {
 public:
  // The sender is the item itself.
  using Callback = std::function<void(Ref*)>;

  static MenuItem* create();
  static MenuItem* create(const Callback& callback);

  bool init() override;
  bool initWithCallback(const Callback& callback);

  // The area that takes touches, in the menu's space: the item's bounding box.
  virtual Rect rect() const;

  virtual void selected();
  virtual void unselected();
  // Fires the callback when the item is enabled.
  virtual void activate();

  virtual void setEnabled(bool enabled);
  bool isEnabled() const { return m_enabled; }
  bool isSelected() const { return m_selected; }

  void setCallback(const Callback& callback) { m_callback = callback; }
  const Callback& getCallback() const { return m_callback; }

  MenuItem() = default;

 private:
  Callback m_callback;
  bool m_enabled = true;
  bool m_selected = false;
};

}  // namespace engine
