/*
 * Keeps up to three image nodes as children of a button and makes one visible according to the
 * button's state. The setters swap a node in through replaceImage(), place it at the item's corner
 * and then call updateImagesVisibility(). State changes go to the base class first and then to the
 * same method, which reads the enabled and pressed flags afresh. The image pointers hold no
 * reference of their own, so they rely on the images staying children of the item.
 */
#include "engine/scene/MenuItemSprite.h"

#include "engine/base/Log.h"

namespace engine {

MenuItemSprite* MenuItemSprite::create(Node* normal, Node* selected, const Callback& callback) {
  return create(normal, selected, nullptr, callback);
}

MenuItemSprite* MenuItemSprite::create(Node* normal, Node* selected, Node* disabled, const Callback& callback) {
  MenuItemSprite* item = new (std::nothrow) MenuItemSprite();
  return finishCreate(item, item && item->initWithNormalSprite(normal, selected, disabled, callback));
}

bool MenuItemSprite::initWithNormalSprite(Node* normal, Node* selected, Node* disabled, const Callback& callback) {
  if (!MenuItem::initWithCallback(callback)) return false;
  setNormalImage(normal);
  setSelectedImage(selected);
  setDisabledImage(disabled);
  if (m_normalImage) setContentSize(m_normalImage->getContentSize());
  updateImagesVisibility();
  return true;
}

bool MenuItemSprite::replaceImage(Node*& slot, Node* image) {
  if (image == slot) return false;
  // An image that is already a child of this item passes, so one node can fill two slots.
  if (image && image->getParent() != nullptr && image->getParent() != this) {
    engine::log("MenuItemSprite: an image that belongs to another node cannot be used");
    return false;
  }
  Node* old = slot;
  slot = image;
  // One node may serve in two slots; it is a child once and goes when no slot holds it.
  if (image && image->getParent() != this) addChild(image, 0);
  // Checked after the slot is overwritten, because `slot` refers to one of these three members.
  bool oldStillUsed = old == m_normalImage || old == m_selectedImage || old == m_disabledImage;
  if (old && !oldStillUsed && old->getParent() == this) removeChild(old, true);
  return true;
}

void MenuItemSprite::setNormalImage(Node* image) {
  if (!replaceImage(m_normalImage, image)) return;
  if (image) {
    image->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
    image->setPosition(Vec2::ZERO);
    // The normal image alone sets the size, so the touch area does not change while the pressed
    // one shows.
    setContentSize(image->getContentSize());
  }
  updateImagesVisibility();
}

void MenuItemSprite::setSelectedImage(Node* image) {
  if (!replaceImage(m_selectedImage, image)) return;
  if (image) {
    image->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
    image->setPosition(Vec2::ZERO);
  }
  updateImagesVisibility();
}

void MenuItemSprite::setDisabledImage(Node* image) {
  if (!replaceImage(m_disabledImage, image)) return;
  if (image) {
    image->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
    image->setPosition(Vec2::ZERO);
  }
  updateImagesVisibility();
}

void MenuItemSprite::selected() {
  MenuItem::selected();
  updateImagesVisibility();
}

void MenuItemSprite::unselected() {
  MenuItem::unselected();
  updateImagesVisibility();
}

void MenuItemSprite::setEnabled(bool enabled) {
  MenuItem::setEnabled(enabled);
  updateImagesVisibility();
}

void MenuItemSprite::updateImagesVisibility() {
  Node* shown = m_normalImage;
  // A disabled item without a disabled image shows the normal one, even if it is still marked
  // pressed.
  if (!isEnabled() && m_disabledImage) {
    shown = m_disabledImage;
  } else if (isEnabled() && isSelected() && m_selectedImage) {
    shown = m_selectedImage;
  }
  // The same node may fill two slots; the one shown wins.
  for (Node* image : {m_normalImage, m_selectedImage, m_disabledImage}) {
    if (image && image != shown) image->setVisible(false);
  }
  if (shown) shown->setVisible(true);
}

}  // namespace engine
