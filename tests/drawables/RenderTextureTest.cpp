// Rendering a subtree into a texture and saving it as PNG.
#include <SDL.h>
#include <SDL_image.h>

#include "engine/scene/RenderTexture.h"
#include "engine/scene/Sprite.h"
#include "tests/drawables/DrawablesFixture.h"

using namespace engine;
using hftest::DrawablesTest;

namespace {

// Renders a sprite into an offscreen texture on the headless harness and checks the outcome twice:
// as pixels read back from a saved PNG, and as the quad the texture submits when it hangs in the
// scene. Drawing goes between begin or beginWithClear and end, and the pixels are saved or copied
// out after end. The fixture points the writable path into the test's folder, so a relative save
// name can be found again under files/.
class RenderTextureTest : public DrawablesTest {
 protected:
  void SetUp() override {
    DrawablesTest::SetUp();
    FileUtils::getInstance()->setWritablePath(dir.file("files"));
  }
  void TearDown() override {
    FileUtils::getInstance()->setWritablePath("");
    DrawablesTest::TearDown();
  }
};

TEST_F(RenderTextureTest, ASubtreeRendersIntoAnImageOfTheGivenSizeSavedAsAReadablePng) {
  writePng("panel.png", hftest::gradientImage(16, 16));
  Sprite* panel = Sprite::create("panel.png");
  panel->setPosition(32, 16);
  scene->addChild(panel);
  // This frame is drawn before the count is read, so the rise of one further down comes from the
  // visit alone.
  harness.step();

  RenderTexture* rt = RenderTexture::create(64, 32);
  ASSERT_NE(rt, nullptr);
  unsigned long long before = harness.renderer()->getTotalSubmitted();
  ASSERT_TRUE(rt->beginWithClear(1, 0, 0, 0.5f));
  EXPECT_FALSE(rt->begin()) << "one render at a time";
  rt->visitNode(panel);
  rt->end();
  EXPECT_EQ(harness.renderer()->getTotalSubmitted(), before + 1);  // the panel's quad went to the target

  ASSERT_TRUE(rt->saveToFile("screen_shot/panel_score.png"));
  std::string path = dir.file("files/screen_shot/panel_score.png");
  SDL_Surface* loaded = IMG_Load(path.c_str());
  ASSERT_NE(loaded, nullptr) << IMG_GetError();
  // RGBA32 fixes the byte order as R, G, B, A on any machine, so p[0] is red and p[3] is alpha
  // whatever format the PNG loaded in.
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(loaded);
  ASSERT_NE(rgba, nullptr);
  EXPECT_EQ(rgba->w, 64);
  EXPECT_EQ(rgba->h, 32);
  // The headless renderer draws nothing: the image is the clear colour.
  const uint8_t* p = static_cast<const uint8_t*>(rgba->pixels) + 5 * rgba->pitch + 9 * 4;
  // The pixel is column 9 of row 5. Red stays 255 beside an alpha of 0.5 × 255 = 127.5, so the
  // file holds straight alpha; a premultiplied red would be about 128.
  EXPECT_EQ(p[0], 255);
  EXPECT_EQ(p[1], 0);
  EXPECT_NEAR(p[3], 127, 1);
  SDL_FreeSurface(rgba);

  // Without a clear colour the picture is transparent.
  RenderTexture* plain = RenderTexture::create(8, 4);
  ASSERT_TRUE(plain->begin());
  plain->end();
  Image image;
  ASSERT_TRUE(plain->newImage(image));
  EXPECT_EQ(image.getWidth(), 8);
  EXPECT_EQ(image.getPixelRGBA(3, 3), 0u);
}

TEST_F(RenderTextureTest, InTheTreeItShowsItsTextureAndBadSizesAreRefused) {
  RenderTexture* rt = RenderTexture::create(20, 10);
  rt->setPosition(100, 100);
  scene->addChild(rt);
  harness.step();
  auto commands = commandsOf(rt->getSprite());
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands[0].texture, rt->getTexture()->peekHandle());
  // The 20 × 10 texture is centred on (100, 100), so its lower left corner is at 100 - 10 = 90 and
  // 100 - 5 = 95.
  EXPECT_EQ(commands[0].vertices[0].position, Vec2(90, 95));
  EXPECT_EQ(commands[0].vertices[3].position, Vec2(110, 105));

  EXPECT_EQ(RenderTexture::create(0, 10), nullptr);
  EXPECT_EQ(RenderTexture::create(10, -1), nullptr);
}

}  // namespace
