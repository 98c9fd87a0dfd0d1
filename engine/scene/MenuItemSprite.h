#pragma once
// A menu item drawn with images: a normal image, and optionally one shown while it is pressed
// and one shown while it is disabled. The images are any nodes (usually sprites); each becomes
// a child of the item at z 0, anchored at its bottom-left corner at (0, 0), and the item takes
// the normal image's content size. Any image may be null; without a normal image the item has
// no size until a subclass gives it one.
#include "engine/scene/MenuItem.h"

namespace engine {

class MenuItemSprite : public MenuItem {
 public:
  static MenuItemSprite* create(Node* normal, Node* selected, const Callback& callback);
  static MenuItemSprite* create(Node* normal, Node* selected, Node* disabled, const Callback& callback);

  // Goes through the virtual setters, so a subclass's placement rules apply from the start.
  bool initWithNormalSprite(Node* normal, Node* selected, Node* disabled, const Callback& callback);

  // Replacing an image removes the old one (with cleanup). Setting the image already in place
  // does nothing.
  virtual void setNormalImage(Node* image);
  virtual void setSelectedImage(Node* image);
  virtual void setDisabledImage(Node* image);
  Node* getNormalImage() const { return m_normalImage; }
  Node* getSelectedImage() const { return m_selectedImage; }
  Node* getDisabledImage() const { return m_disabledImage; }

  void selected() override;
  void unselected() override;
  void setEnabled(bool enabled) override;

  MenuItemSprite() = default;

 protected:
  // Shows the image that fits the state: disabled, pressed, else normal. An item without the
  // image for its state shows its normal image.
  void updateImagesVisibility();
  // Swaps `slot` for `image` as a child; the new image is not placed. False (nothing changed)
  // when the image is already in the slot or belongs to another node.
  bool replaceImage(Node*& slot, Node* image);

 private:
  Node* m_normalImage = nullptr;    // children of the item; the tree holds them
  Node* m_selectedImage = nullptr;
  Node* m_disabledImage = nullptr;
};

}  // namespace engine
