// The style sheet at three content scales, the label factories and the frame-and-text button.
#include <vector>

#include "engine/scene/Menu.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/SpriteFrameCache.h"
#include "tests/ui/UiDrawables.h"
#include "tests/ui/UiTestFixture.h"
#include "ui/CCustomUI.h"
#include "ui/CMenuItemSpriteBounce.h"

using namespace engine;

namespace {

// Checks the style sheet singleton, the labels built from its styles and the framed text button.
// The plain fixture runs at content scale 1, but its tests pass other scales straight to init(),
// which fills in the font definitions and cap insets, so init() has to come before a style is
// compared or a label made. The derived button fixture runs at content scale 2, registers the
// frame sprite and calls init() without an argument. TearDown() purges the singleton, so no scale
// carries over into the next test.
class CCustomUITest : public uitest::SceneFixture {
 public:
  // The default argument is needed because TEST_F builds the fixture without arguments; a derived
  // fixture passes its own scale instead.
  explicit CCustomUITest(float contentScale = 1.0f) : uitest::SceneFixture(contentScale) {}
  void TearDown() override {
    CCustomUI::purgeInstance();
    uitest::SceneFixture::TearDown();
  }
};

TEST_F(CCustomUITest, SizesScaleAndTruncateWhileEffectsOnlyGrow) {
  // Font sizes divide by s and drop the fraction: 70 / 1.5 = 46.67 gives 46, and 116 / 1.5 = 77.33
  // gives 77. Effects divide by min(s, 1), so the outline of 6 becomes 12 at 0.5 but stays 6 at
  // 1.5.
  struct Case {
    float s;
    int white24, question70, distract116, cartoon14;
    float questionOutline, groboldOutline, shadowX, wideWidth;
  };
  // t = min(s, 1): outlines and shadows grow for s < 1 and keep their design values above it.
  const std::vector<Case> cases = {
      {0.5f, 48, 140, 232, 28, 12.0f, 1.0f, 2.0f, 1000.0f},
      {1.0f, 24, 70, 116, 14, 6.0f, 0.5f, 1.0f, 500.0f},
      {1.5f, 16, 46, 77, 9, 6.0f, 0.5f, 1.0f, 500.0f / 1.5f},
  };
  for (const Case& c : cases) {
    CCustomUI* ui = CCustomUI::getInstance();
    // The same instance is initialised three times, so init() has to start from the design values.
    // Rescaling the stored sizes would leave the 48 of the first pass at 48 for s = 1, not 24.
    ui->init(c.s);
    EXPECT_EQ(ui->m_fdCartoon24White.fontSize, c.white24) << c.s;
    EXPECT_EQ(ui->m_fdQuestionLetter.fontSize, c.question70) << c.s;
    EXPECT_EQ(ui->m_fdDistractLetter.fontSize, c.distract116) << c.s;
    EXPECT_EQ(ui->m_fdCartoon14Sand.fontSize, c.cartoon14) << c.s;
    EXPECT_TRUE(ui->m_fdQuestionLetter.outline.enabled);
    EXPECT_FLOAT_EQ(ui->m_fdQuestionLetter.outline.size, c.questionOutline) << c.s;
    EXPECT_FLOAT_EQ(ui->m_fdGrobold44.outline.size, c.groboldOutline) << c.s;
    EXPECT_FLOAT_EQ(ui->m_fdGrobold32.shadow.offset.width, c.shadowX) << c.s;
    // The shadow falls right and down by equal amounts; the one of the 44 style drops twice as
    // far, to -4 at s = 0.5.
    EXPECT_FLOAT_EQ(ui->m_fdGrobold32.shadow.offset.height, -c.shadowX) << c.s;
    EXPECT_FLOAT_EQ(ui->m_fdGrobold44.shadow.offset.height, -2 * c.shadowX) << c.s;
    EXPECT_FLOAT_EQ(ui->m_fdCartoon26YellowWide.dimensions.width, c.wideWidth) << c.s;
    EXPECT_FLOAT_EQ(ui->m_fdCartoon24WhiteWide.dimensions.height, 0.0f);
    // Cap insets follow s without the clamp and keep their fraction: 16 / 1.5 = 10.67.
    EXPECT_FLOAT_EQ(ui->m_arFrameCapInsets[2].origin.x, 16 / c.s);
    EXPECT_FLOAT_EQ(ui->m_arFrameCapInsets[4].size.width, 1 / c.s);
  }
}

TEST_F(CCustomUITest, StylesCarryTheirFontsColoursAndEffects) {
  CCustomUI* ui = CCustomUI::getInstance();
  ui->init(1.0f);
  struct Case {
    const FontDefinition* style;
    const char* font;
    Color4B fill;
    bool outline, shadow;
  };
  const std::vector<Case> cases = {
      {&ui->m_fdGrobold32, "font_grobold.ttf", {246, 240, 230, 255}, true, true},
      {&ui->m_fdGrobold24, "font_grobold.ttf", {246, 240, 230, 255}, false, true},
      {&ui->m_fdGrobold44, "font_grobold.ttf", {246, 240, 230, 255}, true, true},
      {&ui->m_fdSystem24Red, "", {255, 0, 0, 255}, false, false},
      {&ui->m_fdCartoon36Dark, "font_cartoon.ttf", {64, 64, 66, 255}, false, false},
      {&ui->m_fdCartoon24Cream, "font_cartoon.ttf", {255, 255, 128, 255}, false, false},
      {&ui->m_fdQuestionLetter, "font_cartoon.ttf", {115, 30, 45, 179}, true, false},
      {&ui->m_fdFlyingLetter, "font_cartoon.ttf", {250, 175, 64, 255}, false, false},
      {&ui->m_fdDistractLetterAlt, "font_cartoon.ttf", {59, 35, 20, 255}, false, false},
      {&ui->m_fdTutorialTitle, "font_cartoon.ttf", {255, 240, 109, 255}, false, false},
      {&ui->m_fdSystem20Red, "", {255, 0, 0, 255}, false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.style->fontName, c.font);
    EXPECT_EQ(c.style->fontFillColor, c.fill) << c.style->fontName << " " << c.style->fontSize;
    EXPECT_EQ(c.style->outline.enabled, c.outline) << c.style->fontSize;
    EXPECT_EQ(c.style->shadow.enabled, c.shadow) << c.style->fontSize;
    // Every style in the table stays left and top aligned; centring is left to the factories, as
    // the label and button tests show.
    EXPECT_EQ(c.style->alignment, TextHAlignment::LEFT);
    EXPECT_EQ(c.style->vertAlignment, TextVAlignment::TOP);
  }
  EXPECT_EQ(ui->m_fdGrobold24.shadow.color, Color4B(32, 32, 32, 255));  // from the shadow-only slot
  EXPECT_FLOAT_EQ(ui->m_fdGrobold24.shadow.blur, 1.0f);
  EXPECT_EQ(ui->m_fdGrobold44.shadow.color, Color4B(0, 0, 0, 196));
  EXPECT_FLOAT_EQ(ui->m_fdGrobold44.shadow.blur, 0.5f);
  EXPECT_EQ(ui->m_fdQuestionLetter.outline.color, Color4B(241, 90, 41, 255));
  EXPECT_EQ(ui->m_cButtonTextColor, Color4B(192, 255, 255, 255));
}

TEST_F(CCustomUITest, LabelFactories) {
  CCustomUI* ui = CCustomUI::getInstance();
  // Scale 0.5 doubles the design sizes, so a factory that forgets to scale stands out: 24 becomes
  // 48, 36 becomes 72 and 44 becomes 88.
  ui->init(0.5f);
  Label* debug = ui->CreateLabelDebug("fps");
  ASSERT_NE(debug, nullptr);
  EXPECT_EQ(debug->getFontSize(), 48);
  EXPECT_EQ(debug->getTextColor(), Color4B(255, 128, 255, 255));
  // A size passed by the caller is used as it is: 13 is not doubled to 26.
  EXPECT_EQ(ui->CreateLabelDebug("fps", 13)->getFontSize(), 13);

  Label* description = ui->CreateLabelDescription("Paket soal baru");
  EXPECT_EQ(description->getFontSize(), 72);
  EXPECT_EQ(description->getDimensions(), Size(800, 0));
  EXPECT_EQ(description->getHorizontalAlignment(), TextHAlignment::CENTER);
  EXPECT_EQ(description->getVerticalAlignment(), TextVAlignment::CENTER);

  Label* colour = ui->createLabelForCommonButtonColor("MAIN");
  EXPECT_EQ(colour->getFontSize(), 88);
  ui->ButtonColorTextShadow(colour);
  EXPECT_EQ(colour->getTextColor(), Color4B(32, 32, 32, 225));
}

// The button factory at content scale 2 (design lengths halve), with the frame sprite
// registered as the sheets do.
class CCustomUIButtonTest : public CCustomUITest {
 public:
  CCustomUIButtonTest() : CCustomUITest(2.0f) {}
  void SetUp() override {
    CCustomUITest::SetUp();
    // Registered before a button is built, because the frame is looked up by this name.
    SpriteFrameCache::getInstance()->addSpriteFrame(SpriteFrame::createWithTexture(uitest::FlatTexture(60, 60)),
                                                    CCustomUI::BUTTON_FRAME_NAME);
    CCustomUI::getInstance()->init();
  }
};

TEST_F(CCustomUIButtonTest, AFrameSpriteIsTheSheetFrameOrAnEmptyStandIn) {
  engine::Sprite* known = CCustomUI::CreateFrameSprite(CCustomUI::BUTTON_FRAME_NAME);
  ASSERT_NE(known, nullptr);
  EXPECT_EQ(known->getSpriteFrame(), SpriteFrameCache::getInstance()->getSpriteFrameByName(CCustomUI::BUTTON_FRAME_NAME));
  engine::Sprite* missing = CCustomUI::CreateFrameSprite("no_such_frame.png");
  ASSERT_NE(missing, nullptr);  // the layout around it still works
  EXPECT_EQ(missing->getContentSize().width, 0.0f);
}

TEST_F(CCustomUIButtonTest, AutomaticSizeFitsTheFrameAroundTheText) {
  int fired = 0;
  // The size of -1 by -1 asks for automatic sizing. The 32 is a design size, halved to 16 at
  // content scale 2.
  CMenuItemSpriteBounce* button =
      CCustomUI::getInstance()->CreateButtonText([&](Ref*) { ++fired; }, "Exit", 32, Size(-1, -1));
  ASSERT_NE(button, nullptr);
  Label* label = button->m_pcInfoText;
  Node* frame = button->m_pcInfoFrame;
  ASSERT_NE(label, nullptr);
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(label->getString(), "Exit");
  EXPECT_EQ(label->getFontSize(), 16);
  EXPECT_EQ(label->getTextColor(), Color4B(192, 255, 255, 255));
  EXPECT_EQ(label->getHorizontalAlignment(), TextHAlignment::CENTER);
  const Size text = label->getContentSize();
  EXPECT_GT(text.width, 0);
  // The frame is measured from the finished text; 14 and 9 are totals for both sides together, not
  // per side.
  EXPECT_FLOAT_EQ(frame->getContentSize().width, text.width + 14);
  EXPECT_FLOAT_EQ(frame->getContentSize().height, text.height + 9);
  EXPECT_EQ(button->getContentSize(), frame->getContentSize());
  auto* nine = dynamic_cast<Scale9Sprite*>(frame);
  ASSERT_NE(nine, nullptr);
  EXPECT_EQ(nine->getCapInsets(), Rect(9, 9, 0.5f, 0.5f));
  EXPECT_FLOAT_EQ(button->m_fBounceX, 0.75f);
  EXPECT_FLOAT_EQ(button->m_fBounceY, 1.0f);

  Menu* menu = Menu::create({button});
  button->setPosition(300, 300);
  scene->addChild(menu);
  h.tap(Vec2(300, 300));
  EXPECT_EQ(fired, 1);
}

TEST_F(CCustomUIButtonTest, GivenSizeBoxesBothTextAndFrame) {
  // Unlike the font size, a given size is not divided by the content scale: 200 by 60 stays that
  // way at scale 2, for the text box and the frame alike.
  CMenuItemSpriteBounce* button = CCustomUI::getInstance()->CreateButtonText(nullptr, "Ya", 24, Size(200, 60));
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->m_pcInfoText->getDimensions(), Size(200, 60));
  EXPECT_EQ(button->m_pcInfoFrame->getContentSize(), Size(200, 60));
  EXPECT_EQ(button->getContentSize(), Size(200, 60));
}


}  // namespace
