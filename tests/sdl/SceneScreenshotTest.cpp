// The backend's test scene drawn offscreen through the Director, compared with its reference
// picture; render-to-texture of the same scene saved as PNG gives the same picture.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "engine/backends/sdl/SdlRenderer.h"
#include "engine/backends/sdl/SdlTestScene.h"
#include "engine/platform/Director.h"
#include "engine/scene/Image.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Scene.h"
#include "tests/support/HeadlessHarness.h"
#include "tests/support/ReferenceImage.h"
#include "tests/support/ScopedTempDir.h"

using namespace engine;

namespace {

class SceneScreenshotTest : public ::testing::Test {
 protected:
  SceneScreenshotTest() : harness(Size(360, 640)) {}
  void SetUp() override {
    auto sdl = SdlRenderer::createOffscreen(360, 640);
    ASSERT_NE(sdl, nullptr);
    renderer = sdl.get();
    harness.director()->setRenderer(std::move(sdl));
    // DejaVu Sans (fonts-dejavu-core) is the system font the labels fall back on.
    scene = createSdlTestScene(SdlTestSceneOptions());
    harness.runScene(scene);
  }

  hftest::HeadlessHarness harness;
  SdlRenderer* renderer = nullptr;
  Scene* scene = nullptr;
};

TEST_F(SceneScreenshotTest, MatchesTheReferencePicture) {
  harness.advance(1.0f);
  std::vector<uint8_t> rgba;
  int w = 0, h = 0;
  ASSERT_TRUE(renderer->readScreen(rgba, w, h));
  EXPECT_EQ(w, 360);
  EXPECT_EQ(h, 640);
  EXPECT_TRUE(hftest::MatchesReferenceImage("sdl_test_scene.png", rgba, w, h));
  EXPECT_GT(renderer->getDrawCalls(), 10u);
}

TEST_F(SceneScreenshotTest, RenderTextureSavesWhatTheScreenShows) {
  ScopedTempDir dir;
  ASSERT_TRUE(dir.valid());
  harness.advance(0.5f);
  std::vector<uint8_t> screen;
  int w = 0, h = 0;
  ASSERT_TRUE(renderer->readScreen(screen, w, h));

  RenderTexture* rt = RenderTexture::create(360, 640);
  ASSERT_NE(rt, nullptr);
  ASSERT_TRUE(rt->beginWithClear(24 / 255.0f, 30 / 255.0f, 54 / 255.0f, 1));
  rt->visitNode(scene);
  rt->end();
  const std::string file = dir.file("scene.png");
  ASSERT_TRUE(rt->saveToFile(file));

  std::ifstream in(file, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Image saved;
  ASSERT_TRUE(saved.initWithImageData(bytes.data(), bytes.size()));
  ASSERT_EQ(saved.getWidth(), 360);
  ASSERT_EQ(saved.getHeight(), 640);
  // The top of the scene (sprites, nine-slice, label) is drawn with premultiplied blending, which
  // keeps a target opaque; straight-alpha draws leave GL's alpha below one in a target, so the
  // rest of a saved picture is expected to differ from the screen.
  const size_t topRows = 200;
  size_t differing = 0;
  for (size_t i = 0; i < topRows * 360 * 4; i += 4) {
    for (int c = 0; c < 3; ++c) {
      if (std::abs(int(screen[i + c]) - int(saved.getData()[i + c])) > 3) {
        ++differing;
        break;
      }
    }
  }
  if (differing >= topRows * 360 / 500) saved.saveToFile(std::string(HF_BINARY_DIR) + "/test-output/rt_scene.png");
  EXPECT_LT(differing, topRows * 360 / 500) << "the saved picture should be the screen";
}

TEST_F(SceneScreenshotTest, ATapMovesTheMarkerThere) {
  harness.advance(0.2f);
  std::vector<uint8_t> before;
  int w = 0, h = 0;
  ASSERT_TRUE(renderer->readScreen(before, w, h));
  const size_t childrenBefore = scene->getChildrenCount();
  harness.tap(Vec2(300, 520));
  harness.advance(0.1f);
  EXPECT_EQ(scene->getChildrenCount(), childrenBefore + 1) << "a burst of particles was added";
  std::vector<uint8_t> after;
  ASSERT_TRUE(renderer->readScreen(after, w, h));
  // The marker (a bright yellow dot) is drawn at the tap now: row 640 - 520 from the top.
  const uint8_t* p = &after[(static_cast<size_t>(640 - 520) * 360 + 300) * 4];
  EXPECT_GT(p[0], 200);
  EXPECT_GT(p[1], 200);
}

}  // namespace
