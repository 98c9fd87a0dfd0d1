// Label metrics, wrapping, look and lazy rasterization, with DejaVu Sans from the system fonts.
#include <memory>

#include "engine/platform/Director.h"
#include "engine/scene/Label.h"
#include "tests/drawables/DrawablesFixture.h"

using namespace engine;
using hftest::DrawablesTest;

namespace {

// Builds labels with a real font and checks them at three stages: the size computed from the text,
// the bitmap that renderText returns, and the texture made when a frame is drawn. LabelTest adds
// the font folder to the shared fixture, and most labels come from its make helper. The last test
// swaps in PixelRenderer, which counts texture creations while its inner NullRenderer records the
// frame. The font is read from a fixed system folder, so the measurements depend on it being
// installed there.
const char* const kFontDir = "/usr/share/fonts/truetype/dejavu/";
const char* const kFont = "DejaVuSans.ttf";

// A renderer that shows pixels (so labels rasterize), recording what it is given.
class PixelRenderer : public Renderer {
 public:
  void submit(const RenderCommand& c) override { m_inner.submit(c); }
  void beginFrame(const Color4F& clear) override { m_inner.beginFrame(clear); }
  void endFrame() override { m_inner.endFrame(); }
  TextureHandle createTexture(int w, int h, PixelFormat f, const void* p) override {
    // Counts requests, whatever handle comes back; tests compare this number across frames to tell
    // a reused texture from a rebuilt one.
    ++created;
    return m_inner.createTexture(w, h, f, p);
  }
  bool updateTexture(TextureHandle t, int x, int y, int w, int h, const void* p) override {
    return m_inner.updateTexture(t, x, y, w, h, p);
  }
  void destroyTexture(TextureHandle t) override { m_inner.destroyTexture(t); }
  bool beginRenderTarget(TextureHandle t, const Rect& v, const Color4F* c) override { return m_inner.beginRenderTarget(t, v, c); }
  void endRenderTarget() override { m_inner.endRenderTarget(); }
  bool readPixels(TextureHandle t, std::vector<uint8_t>& rgba, int& w, int& h) override {
    return m_inner.readPixels(t, rgba, w, h);
  }
  // The recorded frame belongs to the inner renderer, so tests reach lastFrame() through here.
  const NullRenderer& inner() const { return m_inner; }
  int created = 0;

 private:
  NullRenderer m_inner;
};

class LabelTest : public DrawablesTest {
 protected:
  void SetUp() override {
    // The base must run first: it saves the search paths before the font folder joins them, so its
    // TearDown also takes that folder off again.
    DrawablesTest::SetUp();
    FileUtils::getInstance()->addSearchPath(kFontDir);
  }
  // A zero box lets the text set both dimensions, a width with zero height wraps and lets the
  // height follow the lines, and two non-zero values fix the content size.
  Label* make(const std::string& text, int size = 20, const Size& box = Size::ZERO) {
    FontDefinition def;
    def.fontName = kFont;
    def.fontSize = size;
    def.dimensions = box;
    return Label::createWithFontDefinition(text, def);
  }
  // Leftmost column with any ink.
  static int firstInkColumn(const Image& image) {
    // Columns are the outer loop, so the first hit is the leftmost one even if its ink is at the
    // bottom. A wholly transparent image gives -1.
    for (int x = 0; x < image.getWidth(); ++x) {
      for (int y = 0; y < image.getHeight(); ++y) {
        if ((image.getPixelRGBA(x, y) & 0xFF) != 0) return x;
      }
    }
    return -1;
  }
};

TEST_F(LabelTest, ContentSizeGrowsWithTextSizeAndOutline) {
  Label* one = make("A");
  Label* three = make("ABC");
  Label* big = make("ABC", 40);
  ASSERT_TRUE(one && three && big);
  EXPECT_GT(one->getContentSize().width, 0);
  EXPECT_GT(three->getContentSize().width, one->getContentSize().width);
  EXPECT_EQ(three->getContentSize().height, one->getContentSize().height);
  // Going from size 20 to 40 should about double the width; 1.8 leaves room for the rounding of
  // glyph measurements.
  EXPECT_GT(big->getContentSize().width, 1.8f * three->getContentSize().width);
  EXPECT_GT(big->getContentSize().height, three->getContentSize().height);

  Size before = three->getContentSize();
  three->enableOutline(Color4B(0, 0, 0, 255), 3);
  // An outline of 3 adds 3 on each of two opposite sides, hence 6 in both directions. Setting it
  // to 0 must restore the exact earlier size.
  EXPECT_EQ(three->getContentSize(), Size(before.width + 6, before.height + 6));
  three->enableOutline(Color4B(0, 0, 0, 255), 0);
  EXPECT_EQ(three->getContentSize(), before);

  Label* empty = make("");
  EXPECT_EQ(empty->getContentSize(), Size::ZERO);
  // The empty label keeps its font settings, so setting the text later must give the same size as
  // creating the label with it.
  empty->setString("ABC");
  EXPECT_EQ(empty->getContentSize(), before);
}

TEST_F(LabelTest, WrapsAtTheBoxWidthAndAtLineBreaks) {
  Label* single = make("satu");
  // One line's height is the unit for the checks below: taller labels must be exact multiples of
  // it, with no extra gap between lines.
  float lineHeight = single->getContentSize().height;
  Label* wrapped = make("satu dua tiga empat lima enam tujuh delapan", 20, Size(120, 0));
  EXPECT_EQ(wrapped->getContentSize().width, 120);
  EXPECT_GE(wrapped->getLineCount(), 3);
  EXPECT_EQ(wrapped->getContentSize().height, wrapped->getLineCount() * lineHeight);

  Label* broken = make("satu\ndua\n\ntiga");
  EXPECT_EQ(broken->getLineCount(), 4);  // the empty line counts
  EXPECT_EQ(broken->getContentSize().height, 4 * lineHeight);

  // A word wider than the box breaks between characters rather than overflowing forever.
  Label* word = make("PENGECOHPENGECOH", 20, Size(40, 0));
  // Sixteen capitals without a space, in a box 40 wide: four lines means no more than four letters
  // to a line on average.
  EXPECT_GE(word->getLineCount(), 4);

  // Width and height given: the box is the content size, whatever the text.
  Label* boxed = make("x", 20, Size(300, 80));
  EXPECT_EQ(boxed->getContentSize(), Size(300, 80));
}

TEST_F(LabelTest, RenderedTextHasItsFillAlignmentAndShadow) {
  Label* left = make("Kata", 24, Size(200, 0));
  Label* right = make("Kata", 24, Size(200, 0));
  // Alignment can only show because the box, 200 wide, is much wider than the word; in a box
  // fitted to the text both images would start alike.
  right->setHorizontalAlignment(TextHAlignment::RIGHT);
  left->setTextColor(Color4B(255, 0, 0, 255));
  Image a, b;
  ASSERT_TRUE(left->renderText(a));
  ASSERT_TRUE(right->renderText(b));
  EXPECT_EQ(a.getWidth(), 200);
  EXPECT_EQ(a.getHeight(), static_cast<int>(left->getContentSize().height));
  EXPECT_LT(firstInkColumn(a), 5);
  EXPECT_GT(firstInkColumn(b), 100);
  // Opaque ink is the fill colour: red, no green or blue.
  bool sawRed = false;
  for (size_t i = 0; i < a.getData().size(); i += 4) {
    // Pixels at the glyph edges are partly transparent and are skipped. Since the loop would pass
    // with no opaque pixel at all, sawRed makes sure that some were checked.
    if (a.getData()[i + 3] == 255) {
      sawRed = true;
      EXPECT_EQ(a.getData()[i], 255);
      EXPECT_EQ(a.getData()[i + 1], 0);
    }
  }
  EXPECT_TRUE(sawRed);

  // A shadow below and to the right adds room around the box and ink of its colour.
  Label* shadowed = make("Kata", 24);
  // The y axis points up, so -3 moves the shadow down. Room is added on both sides of each axis:
  // the text box starts at (3, 3) and the image is 6 wider than the label.
  shadowed->enableShadow(Color4B(0, 0, 255, 255), Size(3, -3), 0);
  Image s;
  Vec2 box;
  ASSERT_TRUE(shadowed->renderText(s, &box));
  EXPECT_EQ(box, Vec2(3, 3));
  EXPECT_EQ(s.getWidth(), static_cast<int>(shadowed->getContentSize().width) + 6);
  bool sawBlue = false;
  for (size_t i = 0; i < s.getData().size(); i += 4) sawBlue |= s.getData()[i + 2] > 0 && s.getData()[i] == 0;
  EXPECT_TRUE(sawBlue);
}

TEST_F(LabelTest, AMissingFontFallsBackToTheSystemFontWithALogLine) {
  FontDefinition def;
  def.fontName = "font_not_there.ttf";
  def.fontSize = 20;
  Label* label = Label::createWithFontDefinition("Exit", def);
  ASSERT_NE(label, nullptr);
  // The message arrives through the log sink that the base fixture installed before the label was
  // created.
  EXPECT_TRUE(logged("font_not_there.ttf"));
  EXPECT_GT(label->getContentSize().width, 0);
  Label* system = Label::createWithSystemFont("Exit", "Arial", 20);
  EXPECT_GT(system->getContentSize().width, 0);
}

TEST_F(LabelTest, FontDefinitionsTruncateOutlineAndBlurAndSkipThinOutlines) {
  FontDefinition def;
  def.fontName = kFont;
  def.fontSize = 20;
  def.outline.enabled = true;
  def.outline.size = 0.5f;  // below one pixel: no outline at all
  def.shadow.enabled = true;
  def.shadow.blur = 1.7f;
  // The fractions are cut off, not rounded: 0.5 becomes 0, which switches the outline off, and 1.7
  // becomes 1. The setter below follows the same rule, so 6.9 gives 6.
  Label* label = Label::createWithFontDefinition("Ok", def);
  EXPECT_FALSE(label->getFontDefinition().outline.enabled);
  EXPECT_EQ(label->getFontDefinition().shadow.blur, 1.0f);
  def.outline.size = 6.9f;
  label->setFontDefinition(def);
  EXPECT_EQ(label->getFontDefinition().outline.size, 6.0f);
}

TEST_F(LabelTest, TextIsRasterizedOnlyForRendererThatShowPixelsAndOnlyAfterChanges) {
  Label* label = make("Skor", 20);
  label->setPosition(100, 100);
  scene->addChild(label);
  harness.step();
  EXPECT_EQ(label->getTexture(), nullptr);  // the headless renderer wants none
  auto commands = commandsOf(label);
  // The command is submitted even without a texture, which lets layout be tested without
  // rasterizing.
  ASSERT_EQ(commands.size(), 1u);
  Size size = label->getContentSize();
  // Vertex 0 is the bottom-left corner, half the label's size away from its position because the
  // anchor is the centre.
  EXPECT_EQ(commands[0].vertices[0].position, Vec2(100 - size.width / 2, 100 - size.height / 2));

  auto owned = std::make_unique<PixelRenderer>();
  // Ownership moves to the director below, so this plain pointer is valid only while the director
  // keeps that renderer.
  PixelRenderer* pixels = owned.get();
  harness.director()->setRenderer(std::move(owned));
  harness.step();
  ASSERT_NE(label->getTexture(), nullptr);
  EXPECT_EQ(pixels->created, 1);
  label->setColor(Color3B(255, 217, 2));  // a tint is vertex colour, no new texture
  harness.step();
  harness.step();
  EXPECT_EQ(pixels->created, 1);
  // New text makes the old texture stale, and the count shows that a second one is created.
  label->setString("Skor 10");
  harness.step();
  EXPECT_EQ(pixels->created, 2);
  // Guards the back() call below, which is undefined on an empty frame.
  ASSERT_FALSE(pixels->inner().lastFrame().empty());
  EXPECT_NE(pixels->inner().lastFrame().back().texture, kNoTexture);
}

}  // namespace
