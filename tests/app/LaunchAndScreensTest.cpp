// Launch, the boot logos, the comic and the switches between screens, driven frame by frame.
#include <gtest/gtest.h>

#include <filesystem>

#include "AppTestFixture.h"
#include "game/CBootScene.h"
#include "game/CComicScene.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/scene/Texture2D.h"
#include "engine/scene/TextureCache.h"
#include "game/CPuzzleScene.h"

namespace apptest {
namespace {

// Checks the layout worked out for three screen sizes, then runs the app from launch through the
// boot, comic and puzzle screens. Each SLayoutCase holds a frame size and the values expected for
// it, which LayoutTest compares with the process-wide layout globals. The launch tests step the
// harness until a screen is current, then look at the helper's current and next scene, the texture
// and sprite frame caches, and the saved record. The next scene changes as soon as a switch is
// requested, the current one only some frames later, so the two are checked separately.
struct SLayoutCase {
  float width, height;
  float scale, designWidth, designHeight, left, right, bottom, top;
};

class LayoutTest : public ::testing::TestWithParam<SLayoutCase> {
 protected:
  // The layout globals and the flag outlive the test, so both are put back; otherwise later tests
  // in the process would inherit the last case's screen.
  void TearDown() override {
    SetLayoutGlobals(640, 960, 1.0f);
    CGameApplication::APPLY_CONTENT_SCALE_FACTOR = false;
  }
};

TEST_P(LayoutTest, ContentScaleAndPivotsFitTheDesignAreaIntoTheScreen) {
  const SLayoutCase& c = GetParam();
  hftest::HeadlessHarness harness(engine::Size(c.width, c.height), 1.0f);
  // With the flag still set from an earlier launch, the call below would keep the old layout.
  CGameApplication::APPLY_CONTENT_SCALE_FACTOR = false;
  CGameApplication::ApplyContentScale();
  EXPECT_NEAR(engine::Director::getInstance()->getContentScaleFactor(), c.scale, 1e-5);
  EXPECT_FLOAT_EQ(SCREEN_SIZE_WIDTH, c.width);
  EXPECT_FLOAT_EQ(SCREEN_SIZE_HEIGHT, c.height);
  EXPECT_NEAR(DESIGN_WIDTH, c.designWidth, 1e-3);
  EXPECT_NEAR(DESIGN_HEIGHT, c.designHeight, 1e-3);
  EXPECT_NEAR(DESIGN_PIVOT_LEFT, c.left, 1e-3);
  EXPECT_NEAR(DESIGN_PIVOT_RIGHT, c.right, 1e-3);
  EXPECT_NEAR(DESIGN_PIVOT_BOTTOM, c.bottom, 1e-3);
  EXPECT_NEAR(DESIGN_PIVOT_TOP, c.top, 1e-3);
  // Sizes given in design pixels are divided by the scale: at 0.8888889 the board is 1687.5 high
  // and the banner 112.5.
  EXPECT_NEAR(BOARD_HEIGHT, 1500 / c.scale, 1e-2);
  EXPECT_NEAR(ADMOB_BANNER_HEIGHT, 100 / c.scale, 1e-3);

  // Once per process: a second launch on another frame size leaves the layout alone.
  engine::Director::getInstance()->setFrameSize(engine::Size(100, 100));
  CGameApplication::ApplyContentScale();
  EXPECT_FLOAT_EQ(SCREEN_SIZE_WIDTH, c.width);
  EXPECT_NEAR(DESIGN_WIDTH, c.designWidth, 1e-3);
}

// The scale is the larger of 640/width and 960/height, so the whole design area fits. For 720x1280
// that is 640/720 = 0.8889; the area is 960/0.8889 = 1080 high and the spare 200 is split into 100
// below and 100 above. On 1536x2048 the height decides, 960/2048 = 0.46875, and the spare width
// leaves 85.33 on each side.
INSTANTIATE_TEST_SUITE_P(Screens, LayoutTest,
                         ::testing::Values(SLayoutCase{720, 1280, 0.8888889f, 720, 1080, 0, 720, 100, 1180},
                                           SLayoutCase{1080, 1920, 0.5925926f, 1080, 1620, 0, 1080, 150, 1770},
                                           SLayoutCase{1536, 2048, 0.46875f, 1365.3334f, 2048, 85.33331f, 1450.6667f, 0, 2048}));

using LaunchTest = AppTest;

TEST_F(LaunchTest, FirstScreenIsTheBootScreenWithoutAFade) {
  Launch();
  CTransitionHelper* helper = Helper();
  EXPECT_EQ(engine::Director::getInstance()->getRunningScene(), helper->GetRootScene());
  EXPECT_TRUE(engine::SpriteFrameCache::getInstance()->hasSpriteFrame("boot_melqar.png"));
  EXPECT_TRUE(engine::TextureCache::getInstance()->getTextureForKey(CTransitionHelper::COMPULSORY_TEXTURE));
  m_harness->step();
  m_harness->step();
  EXPECT_EQ(helper->GetCurrentScene(), K_SCENE_BOOT);
  ASSERT_NE(dynamic_cast<CBootScene*>(CTransitionHelper::GetCurrentSceneChild()), nullptr);
  EXPECT_FALSE(helper->GetTransitionCover()->isVisible());
  EXPECT_TRUE(helper->GetRootScene()->getChildByTag(CTransitionHelper::KEYPAD_TAG));
  EXPECT_TRUE(helper->GetRootScene()->getChildByTag(CTransitionHelper::ADS_TAG));
  // The boot screen asked for the pack list and the configuration; the startup asked for the
  // address; none of it can reach a server here and the game carries on.
  const auto played = m_audio->playedFiles();
  EXPECT_NE(std::find(played.begin(), played.end(), "sbgm_silent.mp3"), played.end());
}

TEST_F(LaunchTest, GoingToTheCurrentScreenDoesNothing) {
  Launch();
  ASSERT_TRUE(AdvanceUntilScene(K_SCENE_BOOT));
  engine::Node* boot = CTransitionHelper::GetCurrentSceneChild();
  Helper()->GoToScene(K_SCENE_BOOT);
  m_harness->advance(0.5f);
  // Comparing the node itself also catches a boot screen that was replaced by another of its kind.
  EXPECT_EQ(CTransitionHelper::GetCurrentSceneChild(), boot);
  EXPECT_FALSE(Helper()->GetTransitionCover()->isVisible());
  EXPECT_EQ(Helper()->GetTransitionCover()->getNumberOfRunningActions(), 0u);
}

TEST_F(LaunchTest, BootSwitchesOnceAt346SecondsToTheComicOnAFreshRecord) {
  Launch();
  ASSERT_TRUE(AdvanceUntilScene(K_SCENE_BOOT));
  // 3.40 s is just short of the 3.46 s switch, and the 0.1 s below takes the clock past it.
  m_harness->advance(3.40f);
  EXPECT_EQ(Helper()->GetNextScene(), K_SCENE_BOOT);
  m_harness->advance(0.1f);
  EXPECT_EQ(Helper()->GetNextScene(), K_SCENE_COMIC);
  ASSERT_TRUE(AdvanceUntilScene(K_SCENE_COMIC, 1.0f));
  EXPECT_FALSE(engine::SpriteFrameCache::getInstance()->hasSpriteFrame("boot_melqar.png"));
  EXPECT_EQ(engine::TextureCache::getInstance()->getTextureForKey(CBootScene::TEXTURE), nullptr);
}

TEST_F(LaunchTest, ComicSeenGoesStraightToThePuzzleScreenAndNeverHoldsTwoScreensSheets) {
  Launch();
  // Set after the launch but before the logos end, which is when the boot screen picks the screen
  // to follow.
  Record().m_mData["TutorialComic"] = true;
  engine::SpriteFrameCache* frames = engine::SpriteFrameCache::getInstance();
  bool both = false;
  // At most 360 frames, so a switch that never comes fails the check below instead of hanging the
  // test.
  for (int i = 0; i < 6 * 60 && Helper()->GetCurrentScene() != K_SCENE_PUZZLE; ++i) {
    m_harness->step();
    // Looked at after every frame, because an overlap of the two sheets could last for a single
    // one.
    both = both || (frames->hasSpriteFrame("boot_melqar.png") && frames->hasSpriteFrame("ui_gameplay_background2.png"));
  }
  EXPECT_FALSE(both);
  ASSERT_EQ(Helper()->GetCurrentScene(), K_SCENE_PUZZLE);
  auto* scene = dynamic_cast<CPuzzleScene*>(CTransitionHelper::GetCurrentSceneChild());
  ASSERT_NE(scene, nullptr);
  EXPECT_NE(scene->GetPuzzleHUD(), nullptr);
  EXPECT_NE(scene->GetPuzzleBoardLayer(), nullptr);
  EXPECT_TRUE(frames->hasSpriteFrame("ui_gameplay_background2.png"));
  EXPECT_TRUE(CAppDataAccessHelper::m_pcPuzzleUserData->m_bTitleScreen);
}

TEST_F(LaunchTest, ComicTapsNeverTurnFasterThanTheSwapAndTheNinthRequestSavesTheComicAsSeen) {
  Launch();
  ASSERT_TRUE(AdvanceUntilScene(K_SCENE_COMIC));
  auto* comic = dynamic_cast<CComicScene*>(CTransitionHelper::GetCurrentSceneChild());
  ASSERT_NE(comic, nullptr);
  EXPECT_EQ(comic->GetPage(), 1);
  EXPECT_FALSE(std::filesystem::exists(SavePath()));

  // A tap every frame: a page turns only once the previous swap (0.2 s) is over.
  std::vector<double> turns;
  int page = comic->GetPage();
  int id = 1;
  // The time limit ends the loop even if the taps never lead out of the comic.
  while (Helper()->GetNextScene() == K_SCENE_COMIC && m_harness->elapsed() < 30.0) {
    m_harness->tap(engine::Vec2(320, 480), id++);
    m_harness->step();
    // Once the switch is requested the comic may be on its way out, so the loop ends before its
    // pointer is used again.
    if (Helper()->GetNextScene() != K_SCENE_COMIC) break;
    if (comic->GetPage() != page) {
      page = comic->GetPage();
      turns.push_back(m_harness->elapsed());
      ASSERT_NE(comic->GetPageSprite(), nullptr);
    }
  }
  // Eight pages need seven turns; the request made on page 8 leaves the comic instead of turning.
  ASSERT_EQ(turns.size(), 7u);  // pages 2 to 8
  // The small allowance covers rounding in the summed frame times.
  for (size_t i = 1; i < turns.size(); ++i) EXPECT_GE(turns[i] - turns[i - 1], 0.2 - 1e-4);
  EXPECT_EQ(page, CComicScene::PAGE_COUNT);
  // Only the page on screen is held.
  EXPECT_EQ(engine::TextureCache::getInstance()->getTextureForKey("comic7.jpg"), nullptr);

  // The flag and the file are both checked before the puzzle screen arrives: the comic is saved on
  // leaving, not by the next screen.
  EXPECT_TRUE(Record().m_mData["TutorialComic"].asBool());
  EXPECT_TRUE(std::filesystem::exists(SavePath()));
  EXPECT_EQ(Helper()->GetNextScene(), K_SCENE_PUZZLE);
  ASSERT_TRUE(AdvanceUntilScene(K_SCENE_PUZZLE, 2.0f));
  EXPECT_EQ(engine::TextureCache::getInstance()->getTextureForKey("comic8.jpg"), nullptr);
}

TEST_F(LaunchTest, ComicTurnsByItselfEveryThreeSeconds) {
  Launch();
  ASSERT_TRUE(AdvanceUntilScene(K_SCENE_COMIC));
  auto* comic = dynamic_cast<CComicScene*>(CTransitionHelper::GetCurrentSceneChild());
  ASSERT_NE(comic, nullptr);
  m_harness->advance(2.9f);
  EXPECT_EQ(comic->GetPage(), 1);
  // 2.9 s and 0.2 s together pass the three-second mark once, so exactly one page has turned.
  m_harness->advance(0.2f);
  EXPECT_EQ(comic->GetPage(), 2);
}

TEST_F(LaunchTest, ReloadAfterAContextLossMipmapsTheEffectSheetsOfThePuzzleScreen) {
  Launch();
  Record().m_mData["TutorialComic"] = true;
  ASSERT_TRUE(AdvanceUntilScene(K_SCENE_PUZZLE));
  engine::TextureCache* textures = engine::TextureCache::getInstance();
  // The same pointer is read again after the reload, so the new settings have to reach the
  // existing texture object.
  engine::Texture2D* efx = textures->getTextureForKey(CTransitionHelper::COMPULSORY_TEXTURE);
  ASSERT_NE(efx, nullptr);
  ASSERT_FALSE(efx->hasMipmaps());
  m_app->androidNativeResumePre();
  m_app->androidNativeResumePost();
  // 0.15 s is inside the wait; the 0.1 s that follows brings the total to 0.25 s, past the 0.2 s.
  m_harness->advance(0.15f);
  EXPECT_FALSE(efx->hasMipmaps());  // the reload waits 0.2 s for the host to settle
  m_harness->advance(0.1f);
  EXPECT_TRUE(efx->hasMipmaps());
  EXPECT_EQ(efx->getTexParameters().wrapS, engine::gl::REPEAT);
  // This filter blends between mipmap levels, so it only works on a texture that has them.
  EXPECT_EQ(efx->getTexParameters().minFilter, engine::gl::LINEAR_MIPMAP_LINEAR);
}

}  // namespace
}  // namespace apptest
