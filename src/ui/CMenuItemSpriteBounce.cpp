/*
 * Plays bounce actions on the button's parts as the item is pressed, released and activated, and
 * manages the nodes hung on it. setNormalImage() sets the size and resting scale that later
 * placement and animation read. Attachments take their position from the normal image or, without
 * one, from the frame, so those go in before text or stamps. When a different node replaces an
 * attachment, the old one leaves the scene first and its slot is then refilled.
 */
#include "ui/CMenuItemSpriteBounce.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "ui/CCustomAction.h"
#include "ui/LayoutGlobals.h"

using engine::Node;
using engine::Size;
using engine::Vec2;

namespace {

const engine::Color3B kStampDarkColor(64, 64, 64);

// Guards the stamp arrays: 0, 1 and 2 pass, while -1 or 3 is logged and refused, so callers can
// return before they index.
bool ValidStampIndex(int index) {
  if (index >= 0 && index < CMenuItemSpriteBounce::STAMP_COUNT) return true;
  engine::log("CMenuItemSpriteBounce: stamp index %d out of range", index);
  return false;
}

// The slot comes in by reference so that the member itself turns null; otherwise it could dangle
// once the parent lets go of the node.
template <typename T>
void DetachSlot(T*& slot) {
  if (slot == nullptr) return;
  slot->removeFromParentAndCleanup(true);
  slot = nullptr;
}

// Takes `node` out of wherever it is now, so it can join its new parent.
void Adopt(Node* parent, Node* node, int z) {
  if (node->getParent() == parent) {
    parent->reorderChild(node, z);
    return;
  }
  // The old parent may hold the last reference, so one is kept here until the new parent has the
  // node. Cleanup is false, unlike in DetachSlot(), because the node lives on.
  node->retain();
  if (node->getParent() != nullptr) node->removeFromParentAndCleanup(false);
  parent->addChild(node, z);
  node->release();
}

// Puts a stamp in its slot (the old one leaves the scene): on the host, or on the item beside the
// host at host z + zOffset. False without a host or a stamp.
template <typename T>
bool AttachStamp(Node* item, Node* host, T*& slot, T* stamp, const Vec2& offset, bool onItem, int zOffset,
                 bool cascadeOnHost) {
  // The old stamp goes even when the new one is null or there is no host, so a failed attach
  // leaves the slot empty.
  DetachSlot(slot);
  if (host == nullptr || stamp == nullptr) return false;
  stamp->setAnchorPoint(host->getAnchorPoint());
  // The same sum serves both parents: a 100 × 80 image placed by PlaceImage() sits at (50, 40) in
  // the item, and (50, 40) is also the middle of its own space.
  stamp->setPosition(host->getPosition() + offset);
  if (onItem) {
    Adopt(item, stamp, host->getLocalZOrder() + zOffset);
  } else {
    // As a child of the host the stamp squashes with it; beside it on the item it keeps still.
    // zOffset has no effect here.
    Adopt(host, stamp, 0);
    if (cascadeOnHost) {
      host->setCascadeColorEnabled(true);
      host->setCascadeOpacityEnabled(true);
    }
  }
  slot = stamp;
  return true;
}

void Run(Node* node, engine::Action* action) {
  if (node != nullptr) node->runAction(action);
}

}  // namespace

CMenuItemSpriteBounce* CMenuItemSpriteBounce::create(Node* normal, Node* selected, Node* disabled,
                                                     const Callback& callback, float bounceX, float bounceY) {
  // A failed allocation gives null, and the && then keeps the init from running on it.
  auto* item = new (std::nothrow) CMenuItemSpriteBounce();
  return engine::finishCreate(item, item && item->initWithBounce(normal, selected, disabled, callback, bounceX, bounceY));
}

CMenuItemSpriteBounce* CMenuItemSpriteBounce::create(Node* normal, const Callback& callback, float bounceX,
                                                     float bounceY) {
  return create(normal, nullptr, nullptr, callback, bounceX, bounceY);
}

CMenuItemSpriteBounce* CMenuItemSpriteBounce::create(Node* normal, Node* selected, const Callback& callback,
                                                     float bounceX, float bounceY) {
  return create(normal, selected, nullptr, callback, bounceX, bounceY);
}

bool CMenuItemSpriteBounce::initWithBounce(Node* normal, Node* selected, Node* disabled, const Callback& callback,
                                           float bounceX, float bounceY) {
  if (!initWithNormalSprite(normal, selected, disabled, callback)) return false;
  m_fBounceX = bounceX;
  m_fBounceY = bounceY;
  return true;
}

// --- images ------------------------------------------------------------------------------------

void CMenuItemSpriteBounce::PlaceImage(Node* image) {
  // Centred, so that the squash happens about the middle of the button.
  image->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
  // The content size ignores the node's scale, so a 120 × 80 image is centred at (60, 40) at
  // whatever scale it has.
  const Size& size = image->getContentSize();
  image->setPosition(size.width / 2, size.height / 2);
}

void CMenuItemSpriteBounce::setNormalImage(Node* image) {
  if (image == getNormalImage()) return;
  engine::MenuItemSprite::setNormalImage(image);
  // With a null image, or one the base class did not take, this method leaves the item's size and
  // resting scale as they were.
  if (image == nullptr || getNormalImage() != image) return;
  PlaceImage(image);
  // A bigger image than its artwork rests at 1, so the press never inflates it further.
  m_fBaseScale = std::min(image->getScaleX(), 1.0f);
  // The unscaled size counts: a 200 × 100 image at scale 0.5 still makes the item 200 × 100.
  setContentSize(image->getContentSize());
  updateImagesVisibility();
}

void CMenuItemSpriteBounce::setSelectedImage(Node* image) {
  // One node cannot play two roles, so the normal image is refused here, while null is passed on
  // to the base class.
  if (image != nullptr && image == getNormalImage()) return;
  engine::MenuItemSprite::setSelectedImage(image);
  if (image != nullptr && getSelectedImage() == image) PlaceImage(image);
}

void CMenuItemSpriteBounce::setDisabledImage(Node* image) {
  if (image != nullptr && image == getNormalImage()) return;
  engine::MenuItemSprite::setDisabledImage(image);
  if (image != nullptr && getDisabledImage() == image) PlaceImage(image);
}

// Each image is pinned at its own anchor, so it covers the same area as before: with anchor (0, 1)
// a 100 × 40 image at scale 1 sits at (0, 40) and still fills 0 to 100 by 0 to 40. It then
// squashes about that anchor instead of its middle.
void CMenuItemSpriteBounce::setAnchorPoint(const Vec2& anchor) {
  engine::MenuItemSprite::setAnchorPoint(anchor);
  for (Node* image : {getNormalImage(), getSelectedImage(), getDisabledImage()}) {
    if (image == nullptr) continue;
    image->setAnchorPoint(anchor);
    const Size& size = image->getContentSize();
    image->setPosition(size.width * anchor.x, size.height * anchor.y);
  }
}

// --- touch feedback ----------------------------------------------------------------------------

void CMenuItemSpriteBounce::selected() {
  engine::MenuItemSprite::selected();
  RunPressAnimations();
}

void CMenuItemSpriteBounce::unselected() {
  engine::MenuItemSprite::unselected();
  RunReleaseAnimations(true);
}

void CMenuItemSpriteBounce::activate() {
  // The callback may drop the last other reference to this item (a dialog closing itself).
  retain();
  engine::MenuItemSprite::activate();
  // Releases the three bounce targets only; unselected() is what releases the image, text and
  // frame. The targets are read after the callback, so a callback that destroys one must clear its
  // pointer first.
  RunReleaseAnimations(false);
  // This may destroy the item, so no member may be touched after it.
  release();
}

void CMenuItemSpriteBounce::RunPressAnimations() {
  // Only the image is animated around m_fBaseScale; the parts below pass 1 as their resting scale.
  Run(getNormalImage(), CCustomAction::CreateTapBouncyIn(m_fBounceX, m_fBounceY, m_fBaseScale, m_bNoTint));
  Run(m_pcInfoText, CCustomAction::CreateTapBouncyIn(m_fBounceX, m_fBounceY, 1.0f, m_bNoTint));
  Run(m_pcInfoFrame, CCustomAction::CreateTapBouncyIn(m_fBounceX, m_fBounceY, 1.0f, m_bNoTint));
  Run(m_pcBounceTargetX, CCustomAction::CreateBouncyInXOnly(m_fBounceX, m_bNoTint));
  Run(m_pcBounceTargetY, CCustomAction::CreateBouncyInYOnly(m_fBounceY, m_bNoTint));
  Run(m_pcBounceTargetXY, CCustomAction::CreateTapBouncyIn(m_fBounceX, m_fBounceY, 1.0f, m_bNoTint));
}

void CMenuItemSpriteBounce::RunReleaseAnimations(bool includeParts) {
  // SetDarken() sets the first flag so that a release does not wipe the grey; the second is the
  // one the press was given, so both halves of a tap agree.
  const bool keepColor = m_bKeepColorOnRelease || m_bNoTint;
  if (includeParts) {
    Run(getNormalImage(), CCustomAction::CreateTapBouncyOut(m_fBounceX, m_fBounceY, m_fBaseScale, keepColor));
    Run(m_pcInfoText, CCustomAction::CreateTapBouncyOut(m_fBounceX, m_fBounceY, 1.0f, keepColor));
    Run(m_pcInfoFrame, CCustomAction::CreateTapBouncyOut(m_fBounceX, m_fBounceY, 1.0f, keepColor));
  }
  Run(m_pcBounceTargetX, CCustomAction::CreateBouncyOutXOnly(m_fBounceX, keepColor));
  Run(m_pcBounceTargetY, CCustomAction::CreateBouncyOutYOnly(m_fBounceY, keepColor));
  Run(m_pcBounceTargetXY, CCustomAction::CreateTapBouncyOut(m_fBounceX, m_fBounceY, 1.0f, keepColor));
}

// --- info text and frame -----------------------------------------------------------------------

void CMenuItemSpriteBounce::PlaceFrame(Node* frame) {
  Node* image = getNormalImage();
  if (image != nullptr) {
    // The frame runs from the image's centre to the right; the item grows to hold it and moves
    // right by half the growth, so the image stays where it was on screen.
    frame->setAnchorPoint(Vec2(0.0f, 0.5f));
    frame->setPosition(image->getPosition());
    // Two below the image leaves the z between them for the text from AttachInfo().
    Adopt(this, frame, image->getLocalZOrder() - 2);
    const Size imageSize = image->getContentSize();
    // A 100-wide image with a 150-wide frame gives 50 + 150 = 200, and the item moves right by
    // (200 - 100) / 2 = 50. With a centred anchor its left edge stays put.
    const float width = imageSize.width / 2 + frame->getContentSize().width;
    setContentSize(Size(width, imageSize.height));
    setPositionX(getPositionX() + (width - imageSize.width) / 2);
  } else {
    // The frame stands in for the image: it fills the item whatever the anchor is and gives it its
    // size.
    const Vec2& anchor = getAnchorPoint();
    const Size& size = frame->getContentSize();
    frame->setAnchorPoint(anchor);
    frame->setPosition(size.width * anchor.x, size.height * anchor.y);
    Adopt(this, frame, -2);
    setContentSize(size);
  }
  m_pcInfoFrame = frame;
}

void CMenuItemSpriteBounce::AttachInfo(engine::Label* label, Node* frame) {
  // Null keeps the current part, and passing the same node again places it anew without detaching
  // it first.
  if (frame != nullptr && m_pcInfoFrame != nullptr && m_pcInfoFrame != frame) DetachSlot(m_pcInfoFrame);
  if (label != nullptr && m_pcInfoText != nullptr && m_pcInfoText != label) DetachSlot(m_pcInfoText);
  // The frame goes first because, without an image, the text takes its position from
  // m_pcInfoFrame.
  if (frame != nullptr) PlaceFrame(frame);
  if (label == nullptr) return;
  Node* image = getNormalImage();
  if (image != nullptr) {
    // The text starts at the image's centre and runs right, partly behind the image;
    // AdjustInfoTextPosition() can move it clear.
    label->setAnchorPoint(Vec2(0.0f, 0.5f));
    label->setPosition(image->getPosition());
    Adopt(this, label, image->getLocalZOrder() - 1);
  } else {
    label->setAnchorPoint(getAnchorPoint());
    label->setPosition(m_pcInfoFrame != nullptr ? m_pcInfoFrame->getPosition()
                                                : Vec2(getContentSize().width / 2, getContentSize().height / 2));
    Adopt(this, label, -1);
  }
  m_pcInfoText = label;
}

// Unlike AttachInfo(), this centres the text on the image and draws it in front.
void CMenuItemSpriteBounce::AttachInfoText(engine::Label* label) {
  if (label == nullptr) return;
  if (m_pcInfoText != nullptr && m_pcInfoText != label) DetachSlot(m_pcInfoText);
  Node* image = getNormalImage();
  label->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
  if (image != nullptr) {
    label->setPosition(image->getPosition());
    Adopt(this, label, image->getLocalZOrder() + 1);
  } else {
    label->setPosition(m_pcInfoFrame != nullptr ? m_pcInfoFrame->getPosition()
                                                : Vec2(getContentSize().width / 2, getContentSize().height / 2));
    Adopt(this, label, -1);
  }
  m_pcInfoText = label;
}

void CMenuItemSpriteBounce::AttachInfoFrame(Node* frame) {
  if (frame == nullptr) return;
  if (m_pcInfoFrame != nullptr && m_pcInfoFrame != frame) DetachSlot(m_pcInfoFrame);
  // Fills the slot too. A text attached earlier is not moved along.
  PlaceFrame(frame);
}

void CMenuItemSpriteBounce::SetInfoTextString(const char* text) {
  if (m_pcInfoText != nullptr) m_pcInfoText->setString(text != nullptr ? text : "");
}

void CMenuItemSpriteBounce::AdjustImagePosition(float dx, float dy) {
  // Relative to the current place, so calls add up: (5, 0) twice moves the image by 10.
  // Attachments already placed on the item stay behind.
  if (Node* image = getNormalImage()) image->setPosition(image->getPosition() + Vec2(dx, dy));
}

void CMenuItemSpriteBounce::AdjustInfoTextPosition(float dx, float dy) {
  if (m_pcInfoText != nullptr) m_pcInfoText->setPosition(m_pcInfoText->getPosition() + Vec2(dx, dy));
}

void CMenuItemSpriteBounce::AdjustInfoFramePosition(float dx, float dy) {
  if (m_pcInfoFrame != nullptr) m_pcInfoFrame->setPosition(m_pcInfoFrame->getPosition() + Vec2(dx, dy));
}

void CMenuItemSpriteBounce::MakeBounceFocusOnFrame() {
  Node* image = getNormalImage();
  if (image == nullptr || m_pcInfoFrame == nullptr) return;
  const Size& size = getContentSize();
  m_pcInfoFrame->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
  // After PlaceFrame() this is the centre the frame already had: image 100 and frame 150 make the
  // item 200 wide, and 100 + 25 = 125 is the middle of 50 to 200. Only the anchor changes, so the
  // frame squashes about its middle instead of its left edge.
  m_pcInfoFrame->setPosition(size.width / 2 + image->getContentSize().width / 4, size.height / 2);
  if (m_pcInfoText != nullptr) {
    m_pcInfoText->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    m_pcInfoText->setPosition(m_pcInfoFrame->getPosition());
  }
}

// --- stamps ------------------------------------------------------------------------------------

Node* CMenuItemSpriteBounce::StampHost() const {
  if (getNormalImage() != nullptr) return getNormalImage();
  return m_pcInfoFrame;
}

bool CMenuItemSpriteBounce::AttachStampSprite(engine::Sprite* sprite, const Vec2& offset, int index, bool onItem,
                                              bool below) {
  if (!ValidStampIndex(index)) return false;
  // A stamp on the host is tinted and faded with it.
  return AttachStamp(this, StampHost(), m_apcStampSprite[index], sprite, offset, onItem, below ? -1 : 1, true);
}

void CMenuItemSpriteBounce::RemoveStampSprite(int index) {
  if (ValidStampIndex(index)) DetachSlot(m_apcStampSprite[index]);
}

bool CMenuItemSpriteBounce::AttachStampLabel(engine::Label* label, const Vec2& offset, int index, bool onItem) {
  if (!ValidStampIndex(index)) return false;
  // On the item a label goes one above the host, and the host's cascade flags are left as they
  // are.
  return AttachStamp(this, StampHost(), m_apcStampLabel[index], label, offset, onItem, 1, false);
}

void CMenuItemSpriteBounce::RemoveStampLabel(int index) {
  if (ValidStampIndex(index)) DetachSlot(m_apcStampLabel[index]);
}

// --- darkening ---------------------------------------------------------------------------------

void CMenuItemSpriteBounce::SetDarken(bool darken, bool more) {
  m_bKeepColorOnRelease = darken;
  m_bDarkened = darken;
  // `more` counts only while darkening: (false, true) still gives NORMAL_COLOR.
  const engine::Color3B color = darken ? (more ? DARKEN_COLOR_MORE : DARKEN_COLOR) : NORMAL_COLOR;
  // The cast gives the braced list a single element type, without which the loop would not
  // compile.
  for (Node* part : {getNormalImage(), static_cast<Node*>(m_pcInfoText), m_pcInfoFrame}) {
    if (part != nullptr) part->setColor(color);
  }
}

// Tints one stamp and leaves the button's own darken flags alone.
void CMenuItemSpriteBounce::SetDarkenForStamp(bool darken, int index) {
  if (!ValidStampIndex(index) || m_apcStampSprite[index] == nullptr) return;
  m_apcStampSprite[index]->setColor(darken ? kStampDarkColor : NORMAL_COLOR);
}
