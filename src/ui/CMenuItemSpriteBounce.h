#pragma once
// The game's one button class: a sprite menu item that squashes and darkens on press and bounces
// back on release, with optional attachments — an info text, an info frame behind it, and up to
// three stamp sprites and three stamp labels (badges, prices, counters).
//
// Buttons without any image are built from a frame and a text only (CCustomUI::CreateButtonText):
// the frame's size is then the touch area.
//
// The attachments are children of the item (or of its image) and go with it. The three extra
// bounce targets are plain pointers the owner may aim at any node; the item does not retain them,
// so the owner clears them before such a node goes.
#include "engine/base/Geometry.h"
#include "engine/scene/MenuItemSprite.h"

namespace engine {
class Label;
class Sprite;
}  // namespace engine

class CMenuItemSpriteBounce : public engine::MenuItemSprite {
 public:
  static constexpr int STAMP_COUNT = 3;

  static CMenuItemSpriteBounce* create(engine::Node* normal, engine::Node* selected, engine::Node* disabled,
                                       const Callback& callback, float bounceX, float bounceY);
  static CMenuItemSpriteBounce* create(engine::Node* normal, const Callback& callback, float bounceX, float bounceY);
  static CMenuItemSpriteBounce* create(engine::Node* normal, engine::Node* selected, const Callback& callback,
                                       float bounceX, float bounceY);
  bool initWithBounce(engine::Node* normal, engine::Node* selected, engine::Node* disabled, const Callback& callback,
                      float bounceX, float bounceY);

  // --- images -----------------------------------------------------------------------------
  // The normal image is centred in the item, gives the item its size and sets the resting
  // scale (its own scale, at most 1).
  void setNormalImage(engine::Node* image) override;
  void setSelectedImage(engine::Node* image) override;
  void setDisabledImage(engine::Node* image) override;
  // The images follow the item's anchor.
  void setAnchorPoint(const engine::Vec2& anchor) override;

  // --- touch feedback ---------------------------------------------------------------------
  void selected() override;
  void unselected() override;
  void activate() override;

  // --- attachments ------------------------------------------------------------------------
  void AttachInfo(engine::Label* label, engine::Node* frame);
  void AttachInfoText(engine::Label* label);
  void AttachInfoFrame(engine::Node* frame);
  void SetInfoTextString(const char* text);
  void AdjustImagePosition(float dx, float dy);
  void AdjustInfoTextPosition(float dx, float dy);
  void AdjustInfoFramePosition(float dx, float dy);
  // False (nothing attached) without a normal image or frame to host the stamp, for a null
  // stamp, or for an index outside 0 to 2.
  bool AttachStampSprite(engine::Sprite* sprite, const engine::Vec2& offset, int index, bool onItem, bool below);
  void RemoveStampSprite(int index);
  bool AttachStampLabel(engine::Label* label, const engine::Vec2& offset, int index, bool onItem);
  void RemoveStampLabel(int index);
  // Centres the frame and the text as one block beside the image.
  void MakeBounceFocusOnFrame();
  // Greys the button out (more: darker still); releases then keep the colour.
  void SetDarken(bool darken, bool more);
  void SetDarkenForStamp(bool darken, int index);

  CMenuItemSpriteBounce() = default;

  // --- state (read and set by owners) -----------------------------------------------------
  engine::Label* m_pcInfoText = nullptr;
  engine::Node* m_pcInfoFrame = nullptr;
  engine::Sprite* m_apcStampSprite[STAMP_COUNT] = {nullptr, nullptr, nullptr};
  engine::Label* m_apcStampLabel[STAMP_COUNT] = {nullptr, nullptr, nullptr};
  float m_fBaseScale = 1.0f;
  float m_fBounceX = 0.0f;
  float m_fBounceY = 0.0f;
  bool m_bKeepColorOnRelease = false;
  bool m_bDarkened = false;
  bool m_bNoTint = false;
  engine::Node* m_pcBounceTargetX = nullptr;
  engine::Node* m_pcBounceTargetY = nullptr;
  engine::Node* m_pcBounceTargetXY = nullptr;
  int m_iItemID = -1;

 private:
  // Places a selected or disabled image the way the normal one is placed.
  void PlaceImage(engine::Node* image);
  void PlaceFrame(engine::Node* frame);
  void RunPressAnimations();
  void RunReleaseAnimations(bool includeParts);
  // The stamp's host: the normal image, else the frame, else null.
  engine::Node* StampHost() const;
};
