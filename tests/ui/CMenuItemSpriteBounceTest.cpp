// The bouncy button through a real menu with synthetic touches: press, release outside, release
// inside, its resting scale, the frame-and-text form, attachments, stamps and darkening.
#include <vector>

#include "engine/scene/Menu.h"
#include "tests/ui/UiDrawables.h"
#include "tests/ui/UiTestFixture.h"
#include "ui/CMenuItemSpriteBounce.h"

using namespace engine;
using uitest::FlatSprite;
using uitest::SystemLabel;

namespace {

// Drives the bouncy menu item with synthetic touches and checks what they do to its image, text,
// frame and stamps. A touch reaches the item through the menu: pressing selects it, tints it and
// starts a squash; releasing springs it back and normally restores the colour, and the callback
// fires if the release lies inside the item. Selection and callback are checked right after the
// touch, but the press tint and the scales need frames to run first. Hence the usual order of
// touch, mark(), then at() for a moment of the animation.
const Color3B kDark(120, 120, 140);
const Color3B kWhite(255, 255, 255);

class CMenuItemSpriteBounceTest : public uitest::SceneFixture {
 public:
  void SetUp() override {
    uitest::SceneFixture::SetUp();
    menu = Menu::create();
    scene->addChild(menu);
  }
  // An item in the menu, centred at (320, 480).
  CMenuItemSpriteBounce* Add(CMenuItemSpriteBounce* item) {
    item->setPosition(320, 480);
    menu->addChild(item);
    return item;
  }
  // The factors weigh the 0.2 squash per axis: 0.75 leaves 1 - 0.2 × 0.75 = 0.85 of the width, and
  // 1 leaves 0.8 of the height.
  CMenuItemSpriteBounce* MakeButton(Node* image, float bx = 0.75f, float by = 1.0f) {
    return Add(CMenuItemSpriteBounce::create(image, [this](Ref*) { ++fired; }, bx, by));
  }
  Menu* menu = nullptr;
  int fired = 0;
};

TEST_F(CMenuItemSpriteBounceTest, PressSquashesAndDarkensReleaseInsideFiresAndSettles) {
  Sprite* image = FlatSprite(100, 50);
  CMenuItemSpriteBounce* item = MakeButton(image);
  EXPECT_EQ(item->getContentSize(), Size(100, 50));
  EXPECT_EQ(image->getPosition(), Vec2(50, 25));

  h.touchBegan(0, Vec2(320, 480));
  mark();
  EXPECT_TRUE(item->isSelected());
  h.step();
  EXPECT_EQ(image->getColor(), kDark);
  at(0.12);
  EXPECT_NEAR(image->getScaleX(), 1 - 0.2f * 0.75f, 1e-3f);
  EXPECT_NEAR(image->getScaleY(), 0.8f, 1e-3f);
  EXPECT_EQ(fired, 0);

  // The finger may drift: the item covers x 270 to 370 and y 455 to 505, so (330, 485) is still
  // inside. The callback has run by the time touchEnded() returns.
  h.touchEnded(0, Vec2(330, 485));
  mark();
  EXPECT_EQ(fired, 1);
  h.step();
  EXPECT_EQ(image->getColor(), kWhite);
  at(0.5);
  EXPECT_NEAR(image->getScaleX(), 1.0f, 1e-3f);
  EXPECT_NEAR(image->getScaleY(), 1.0f, 1e-3f);
}

TEST_F(CMenuItemSpriteBounceTest, ReleaseOutsideBouncesBackWithoutFiring) {
  Sprite* image = FlatSprite(100, 50);
  MakeButton(image);
  h.touchBegan(0, Vec2(320, 480));
  h.advance(0.2f);
  h.touchMoved(0, Vec2(600, 100));
  h.touchEnded(0, Vec2(600, 100));
  mark();
  h.step();
  EXPECT_EQ(image->getColor(), kWhite);
  at(0.5);
  EXPECT_EQ(fired, 0);
  EXPECT_NEAR(image->getScaleX(), 1.0f, 1e-3f);
}

TEST_F(CMenuItemSpriteBounceTest, RestingScaleIsTheImageScaleCappedAtOne) {
  struct Case {
    float imageScale, base;
  };
  // The resting scale is min(image scale, 1). The 0.8 image is pressed to 0.8 × 0.8 = 0.64,
  // overshoots to 1.08 × 0.8 = 0.864 and settles at 0.8, while the 1.2 image settles at 1.
  for (const Case& c : std::vector<Case>{{1.2f, 1.0f}, {0.8f, 0.8f}}) {
    Sprite* image = FlatSprite(100, 50);
    image->setScale(c.imageScale);
    CMenuItemSpriteBounce* item = MakeButton(image, 1, 1);
    EXPECT_FLOAT_EQ(item->m_fBaseScale, c.base);
    h.touchBegan(0, Vec2(320, 480));
    mark();
    at(0.12);
    // The press snaps to the resting scale first, so it squashes around it.
    EXPECT_NEAR(image->getScaleX(), 0.8f * c.base, 1e-3f) << c.imageScale;
    h.touchEnded(0, Vec2(320, 480));
    mark();
    at(0.12);
    EXPECT_NEAR(image->getScaleX(), 1.08f * c.base, 1e-3f) << c.imageScale;
    at(0.6);
    EXPECT_NEAR(image->getScaleX(), c.base, 1e-3f) << c.imageScale;
    // The next round puts its button on the same spot, so the old one must not stay there to catch
    // the touch.
    item->removeFromParent();
  }
  EXPECT_EQ(fired, 2);
}

TEST_F(CMenuItemSpriteBounceTest, FrameAndTextButtonBouncesAroundOneAndTakesTheFrameAsTouchArea) {
  CMenuItemSpriteBounce* item = MakeButton(nullptr);
  Label* label = SystemLabel("Keluar");
  Node* frame = Node::create();
  frame->setContentSize(Size(200, 80));
  item->AttachInfo(label, frame);
  EXPECT_EQ(item->getContentSize(), Size(200, 80));
  EXPECT_EQ(frame->getLocalZOrder(), -2);
  EXPECT_EQ(label->getLocalZOrder(), -1);
  EXPECT_EQ(frame->getPosition(), Vec2(100, 40));
  EXPECT_EQ(label->getPosition(), frame->getPosition());

  // The item spans x 220 to 420 and y 440 to 520, so (415, 445) is 5 units inside both edges; the
  // later tap at x = 425 is 5 units outside.
  h.touchBegan(0, Vec2(320 + 95, 480 - 35));  // near the frame's corner
  EXPECT_TRUE(item->isSelected());
  mark();
  h.step();
  EXPECT_EQ(label->getColor(), kDark);
  EXPECT_EQ(frame->getColor(), kDark);
  at(0.12);
  // The casts give the braced list a single element type; a mix of Label* and Node* would not
  // compile.
  for (Node* part : {static_cast<Node*>(label), frame}) {
    EXPECT_NEAR(part->getScaleX(), 0.85f, 1e-3f);
    EXPECT_NEAR(part->getScaleY(), 0.8f, 1e-3f);
  }
  h.touchEnded(0, Vec2(320 + 95, 480 - 35));
  EXPECT_EQ(fired, 1);
  h.tap(Vec2(320 + 105, 480));  // just outside the frame
  EXPECT_EQ(fired, 1);
}

TEST_F(CMenuItemSpriteBounceTest, NoTintLeavesEveryColourAndKeepColorOnlySparesTheRelease) {
  Sprite* image = FlatSprite(100, 50);
  CMenuItemSpriteBounce* item = MakeButton(image);
  Label* label = SystemLabel("10");
  item->AttachInfoText(label);
  item->m_bNoTint = true;
  h.touchBegan(0, Vec2(320, 480));
  h.step();
  EXPECT_EQ(image->getColor(), kWhite);
  EXPECT_EQ(label->getColor(), kWhite);
  h.touchEnded(0, Vec2(320, 480));
  // Lets the first bounce finish before the flags change, so the second tap is judged by the new
  // flags alone.
  h.advance(0.5f);

  item->m_bNoTint = false;
  item->m_bKeepColorOnRelease = true;
  h.tap(Vec2(320, 480));
  h.step();
  EXPECT_EQ(image->getColor(), kDark);  // the press tinted, the release kept it
}

TEST_F(CMenuItemSpriteBounceTest, DarkenedButtonsStayDarkThroughTaps) {
  Sprite* image = FlatSprite(100, 50);
  CMenuItemSpriteBounce* item = MakeButton(image);
  Label* label = SystemLabel("5");
  Node* frame = Node::create();
  frame->setContentSize(Size(60, 40));
  item->AttachInfo(label, frame);

  item->SetDarken(true, true);
  EXPECT_TRUE(item->m_bDarkened);
  for (Node* part : {static_cast<Node*>(image), static_cast<Node*>(label), frame}) {
    EXPECT_EQ(part->getColor(), Color3B(88, 88, 88));
  }
  // The frame widens the item to 50 + 60 = 110, covering x 270 to 380, so x = 300 is inside. A
  // darkened button is not disabled: the callback still fires.
  h.tap(Vec2(300, 480));
  h.advance(0.5f);
  EXPECT_EQ(fired, 1);
  // The release neither goes back to white nor restores the grey of 88; the press tint stays.
  EXPECT_EQ(image->getColor(), kDark);  // the press still tints with the normal darkening

  item->SetDarken(false, false);
  EXPECT_EQ(image->getColor(), kWhite);
  h.tap(Vec2(300, 480));
  h.advance(0.5f);
  EXPECT_EQ(image->getColor(), kWhite);
}

TEST_F(CMenuItemSpriteBounceTest, InfoBesideAnImageGrowsTheItemToTheRight) {
  Sprite* image = FlatSprite(100, 50);
  CMenuItemSpriteBounce* item = MakeButton(image);
  Node* frame = Node::create();
  frame->setContentSize(Size(120, 40));
  Label* label = SystemLabel("99");
  item->AttachInfo(label, frame);
  EXPECT_EQ(item->getContentSize(), Size(170, 50));  // 100/2 + 120
  // The item grows by 70 and its centre moves by half of that, so its left edge stays at 355 - 85
  // = 270 and the image does not shift on screen.
  EXPECT_FLOAT_EQ(item->getPositionX(), 320 + 35);
  EXPECT_EQ(frame->getAnchorPoint(), Vec2(0, 0.5f));
  EXPECT_EQ(frame->getPosition(), image->getPosition());
  EXPECT_EQ(frame->getLocalZOrder(), image->getLocalZOrder() - 2);
  EXPECT_EQ(label->getLocalZOrder(), image->getLocalZOrder() - 1);

  // Moves the anchor to the frame's middle and the position by half its width, 50 + 60 = 110. The
  // frame covers the same area as before but now scales around its own centre.
  item->MakeBounceFocusOnFrame();
  EXPECT_EQ(frame->getAnchorPoint(), Vec2(0.5f, 0.5f));
  EXPECT_EQ(frame->getPosition(), Vec2(85 + 25, 25));
  EXPECT_EQ(label->getPosition(), frame->getPosition());

  // A second frame replaces the first.
  Node* other = Node::create();
  item->AttachInfoFrame(other);
  EXPECT_EQ(frame->getParent(), nullptr);
  EXPECT_EQ(item->m_pcInfoFrame, other);

  item->SetInfoTextString("100");
  EXPECT_EQ(label->getString(), "100");
  // The offset is added to the label's place at (110, 25), giving (113, 23); swapping the frame
  // did not move the label.
  item->AdjustInfoTextPosition(3, -2);
  EXPECT_EQ(label->getPosition(), Vec2(110 + 3, 25 - 2));
}

TEST_F(CMenuItemSpriteBounceTest, StampsNeedAHostAndReplaceTheirSlot) {
  // Without an image there is nothing to host a stamp: the call returns false, does not adopt the
  // sprite and leaves the slot empty.
  CMenuItemSpriteBounce* bare = MakeButton(nullptr);
  Sprite* orphan = FlatSprite(10, 10);
  EXPECT_FALSE(bare->AttachStampSprite(orphan, Vec2(1, 1), 0, true, false));
  EXPECT_EQ(orphan->getParent(), nullptr);
  EXPECT_EQ(bare->m_apcStampSprite[0], nullptr);

  Sprite* image = FlatSprite(100, 50);
  CMenuItemSpriteBounce* item = MakeButton(image);
  Sprite* badge = FlatSprite(20, 20);
  ASSERT_TRUE(item->AttachStampSprite(badge, Vec2(30, 10), 1, false, false));
  EXPECT_EQ(badge->getParent(), image);
  // The offset counts from the image's position, (50, 25) + (30, 10) = (80, 35), although the
  // badge is a child of the image.
  EXPECT_EQ(badge->getPosition(), image->getPosition() + Vec2(30, 10));
  EXPECT_TRUE(image->isCascadeColorEnabled());
  EXPECT_TRUE(image->isCascadeOpacityEnabled());

  Sprite* below = FlatSprite(20, 20);
  ASSERT_TRUE(item->AttachStampSprite(below, Vec2::ZERO, 1, true, true));
  EXPECT_EQ(badge->getParent(), nullptr);  // the old stamp left the scene
  EXPECT_EQ(below->getParent(), item);
  EXPECT_EQ(below->getLocalZOrder(), image->getLocalZOrder() - 1);

  Label* price = SystemLabel("50");
  // For a label the last flag picks the parent: true hangs it on the item, one layer above the
  // image, and false on the image itself.
  ASSERT_TRUE(item->AttachStampLabel(price, Vec2(0, -20), 2, true));
  EXPECT_EQ(price->getParent(), item);
  EXPECT_EQ(price->getLocalZOrder(), image->getLocalZOrder() + 1);
  Label* price2 = SystemLabel("60");
  ASSERT_TRUE(item->AttachStampLabel(price2, Vec2(0, -20), 2, false));
  EXPECT_EQ(price->getParent(), nullptr);
  EXPECT_EQ(price2->getParent(), image);

  item->SetDarkenForStamp(true, 1);
  EXPECT_EQ(below->getColor(), Color3B(64, 64, 64));
  item->SetDarkenForStamp(false, 1);
  EXPECT_EQ(below->getColor(), kWhite);

  // This item has an image, so the refusal comes from the slot number: 3 is out of range.
  EXPECT_FALSE(item->AttachStampSprite(FlatSprite(5, 5), Vec2::ZERO, 3, true, false));
  item->RemoveStampSprite(1);
  item->RemoveStampLabel(2);
  EXPECT_EQ(below->getParent(), nullptr);
  EXPECT_EQ(price2->getParent(), nullptr);
  EXPECT_EQ(item->m_apcStampSprite[1], nullptr);
}

TEST_F(CMenuItemSpriteBounceTest, ExtraTargetsBounceOnTheirAxesAndAgainOnActivation) {
  CMenuItemSpriteBounce* item = MakeButton(FlatSprite(100, 50), 1, 1);
  Node* onX = Node::create();
  Node* onY = Node::create();
  scene->addChild(onX);
  scene->addChild(onY);
  // The targets hang on the scene, not on the item, and each follows the press on one axis while
  // its other axis stays at 1.
  item->m_pcBounceTargetX = onX;
  item->m_pcBounceTargetY = onY;
  h.touchBegan(0, Vec2(320, 480));
  mark();
  at(0.12);
  EXPECT_NEAR(onX->getScaleX(), 0.8f, 1e-3f);
  EXPECT_FLOAT_EQ(onX->getScaleY(), 1.0f);
  EXPECT_FLOAT_EQ(onY->getScaleX(), 1.0f);
  EXPECT_NEAR(onY->getScaleY(), 0.8f, 1e-3f);
  h.touchEnded(0, Vec2(320, 480));
  // Release and activation each started a release on the targets.
  EXPECT_EQ(onX->getNumberOfRunningActions(), 3u);
  h.advance(0.5f);
  EXPECT_NEAR(onX->getScaleX(), 1.0f, 1e-3f);
  // Cleared before tear-down, so the item keeps no pointers to nodes that go away with the scene.
  item->m_pcBounceTargetX = nullptr;
  item->m_pcBounceTargetY = nullptr;
}

TEST_F(CMenuItemSpriteBounceTest, ImagesFollowTheItemAnchor) {
  Sprite* normal = FlatSprite(100, 50);
  Sprite* pressed = FlatSprite(100, 50);
  CMenuItemSpriteBounce* item = Add(CMenuItemSpriteBounce::create(normal, pressed, [](Ref*) {}, 1, 1));
  EXPECT_EQ(pressed->getPosition(), Vec2(50, 25));
  item->setAnchorPoint(Vec2(0, 1));
  // Both images take the item's anchor and sit at anchor times size, (0 × 100, 1 × 50) = (0, 50),
  // so they keep covering the item.
  for (Sprite* image : {normal, pressed}) {
    EXPECT_EQ(image->getAnchorPoint(), Vec2(0, 1));
    EXPECT_EQ(image->getPosition(), Vec2(0, 50));
  }
  // The normal image cannot double as the selected one.
  item->setSelectedImage(normal);
  // The refused call leaves the earlier selected image in place instead of clearing it.
  EXPECT_EQ(item->getSelectedImage(), pressed);
}

}  // namespace
