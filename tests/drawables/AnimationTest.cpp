// Animation files in the cache, and Animate switching sprite frames at their times.
#include "engine/actions/Animation.h"
#include "engine/scene/AnimationCacheLoader.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "tests/drawables/SheetFixture.h"

using namespace engine;
using hftest::DrawablesTest;

namespace {

// Builds one name/dict pair for the animations dict. The text in extra goes in unescaped after the
// frames array but inside the same dict, so it must be complete key/value markup; names and frames
// are not escaped either.
std::string animation(const std::string& name, const std::vector<std::string>& frames, const std::string& delay,
                      const std::string& extra = "") {
  std::string list;
  for (const std::string& f : frames) list += "<string>" + f + "</string>";
  return "<key>" + name + "</key><dict><key>delay</key><real>" + delay + "</real><key>frames</key><array>" + list +
         "</array>" + extra + "</dict>";
}

class AnimationFileTest : public DrawablesTest {
 protected:
  void SetUp() override {
    DrawablesTest::SetUp();
    writePng("coins.png", hftest::gradientImage(32, 8));
    std::string frames;
    // Cell i starts at x = 8 * i, so coin_03.png gets {{16,0},{8,8}} and the four cells exactly
    // fill the 32 pixel wide image.
    for (int i = 0; i < 4; ++i) {
      frames += hftest::sheetFrame("coin_0" + std::to_string(i + 1) + ".png",
                                   "{{" + std::to_string(i * 8) + ",0},{8,8}}", false, "{0,0}", "{8,8}");
    }
    hftest::writeFile(dir.file("coins.plist"), hftest::sheetPlist(frames, "coins.png", "{32,8}"));
    // Two entries are usable and two are broken on purpose: unknown_frames names a frame the sheet
    // lacks, and no_delay has a delay of 0.
    hftest::writeFile(
        dir.file("dict_animation.xml"),
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>animations</key><dict>" +
            animation("coin_tap", {"coin_01.png", "coin_02.png", "coin_03.png", "coin_04.png"}, "0.1") +
            animation("coin_spin", {"coin_03.png", "coin_04.png"}, "0.05",
                      "<key>loops</key><integer>2</integer><key>restoreOriginalFrame</key><true/>") +
            animation("unknown_frames", {"nope.png"}, "0.1") + animation("no_delay", {"coin_01.png"}, "0") +
            "</dict></dict></plist>\n");
    // Animations refer to frames by name, so the sheet is registered here, before a test loads
    // dict_animation.xml. A failure in SetUp keeps the test body from running.
    ASSERT_TRUE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile("coins.plist"));
  }
  bool shows(Sprite* s, const std::string& frame) {
    return s->isFrameDisplayed(SpriteFrameCache::getInstance()->getSpriteFrameByName(frame));
  }
};

TEST_F(AnimationFileTest, ValidAnimationsLoadAndBrokenOnesAreLeftOut) {
  ASSERT_TRUE(AnimationCacheLoader::addAnimationsWithFile("dict_animation.xml"));
  AnimationCache* cache = AnimationCache::getInstance();
  // The file holds four entries; the load still reports success although two of them are dropped.
  EXPECT_EQ(cache->size(), 2u);
  Animation* tap = cache->getAnimation("coin_tap");
  ASSERT_NE(tap, nullptr);
  EXPECT_EQ(tap->getFrames().size(), 4u);
  // Four frames at 0.1 s each.
  EXPECT_FLOAT_EQ(tap->getDuration(), 0.4f);
  EXPECT_EQ(cache->getAnimation("coin_spin")->getLoops(), 2u);
  EXPECT_TRUE(logged("unknown_frames"));
  EXPECT_TRUE(logged("no_delay"));
  EXPECT_FALSE(AnimationCacheLoader::addAnimationsWithFile("missing.xml"));
  EXPECT_FALSE(AnimationCacheLoader::addAnimationsWithFile("coins.plist"));  // a sheet, not an animation file
}

TEST_F(AnimationFileTest, AnimateOverACachedAnimationSwitchesFramesAtTheirTimes) {
  ASSERT_TRUE(AnimationCacheLoader::addAnimationsWithFile("dict_animation.xml"));
  Sprite* coin = Sprite::createWithSpriteFrameName("coin_01.png");
  scene->addChild(coin);
  coin->runAction(Animate::create(AnimationCache::getInstance()->getAnimation("coin_tap")));
  // Each step is an increment, not an absolute time. The sums fall between the 0.1 s frame
  // boundaries, so float rounding cannot tip a check: 0.24 s is inside the third slot, 0.2 to 0.3.
  struct {
    float step;
    const char* frame;
  } timeline[] = {{0.04f, "coin_01.png"}, {0.08f, "coin_02.png"}, {0.12f, "coin_03.png"},
                  {0.12f, "coin_04.png"}, {0.14f, "coin_04.png"}};  // at 0.04, 0.12, 0.24, 0.36, 0.5 s
  for (const auto& t : timeline) {
    harness.step(t.step);
    EXPECT_TRUE(shows(coin, t.frame)) << "after " << harness.elapsed() << " s, expected " << t.frame;
  }
  // By 0.5 s the 0.4 s animation has ended. coin_tap does not set restoreOriginalFrame, so the
  // last row still expects coin_04.png.
  EXPECT_EQ(coin->getNumberOfRunningActions(), 0u);
  harness.step();
  // The submitted quad samples the last frame's texels (x 24..32 of 32).
  EXPECT_NEAR(commandsOf(coin)[0].vertices[0].texCoords.u, 0.75f, 1e-5);
}

TEST_F(AnimationFileTest, LoopsRepeatAndTheOriginalFrameComesBack) {
  ASSERT_TRUE(AnimationCacheLoader::addAnimationsWithFile("dict_animation.xml"));
  Sprite* coin = Sprite::createWithSpriteFrameName("coin_01.png");
  scene->addChild(coin);
  coin->runAction(Animate::create(AnimationCache::getInstance()->getAnimation("coin_spin")));
  // One loop is 2 * 0.05 = 0.1 s, so 0.06 s is in the second slot.
  harness.step(0.06f);
  EXPECT_TRUE(shows(coin, "coin_04.png"));
  harness.step(0.06f);  // 0.12 s: second loop, first frame
  EXPECT_TRUE(shows(coin, "coin_03.png"));
  // The total is now 0.25 s, past both loops (0.2 s). coin_01.png is not among coin_spin's frames,
  // so seeing it shows that the sprite's starting frame was restored.
  harness.step(0.13f);
  EXPECT_TRUE(shows(coin, "coin_01.png"));
}

}  // namespace
