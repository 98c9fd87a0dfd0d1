// The puzzle screen's flow between the title and a round, its pause, the back key, and what the
// application does around it (background, push token).
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "AppTestFixture.h"
#include "engine/platform/Director.h"
#include "engine/render/NullRenderer.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/scene/Texture2D.h"
#include "game/CPuzzleBoardLayer.h"
#include "game/CPuzzleHUD.h"
#include "game/CPuzzleScene.h"
#include "game/CPuzzleUserData.h"

namespace apptest {
namespace {

class PuzzleSceneTest : public AppTest {
 protected:
  // What a fixture changes in the engine before the game launches.
  virtual void BeforeLaunch() {}
  void SetUp() override {
    AppTest::SetUp();
    BeforeLaunch();
    Launch();
    Record().m_mData["TutorialComic"] = true;
    // No tutorial pages over the rounds here: they would take the back key first.
    for (const char* flag : {"TutorialHowToPlay", "TutorialChallenge2Tiles", "TutorialChallenge3Tiles",
                             "TutorialChallenge4Tiles"}) {
      Record().m_mData[flag] = true;
    }
    ASSERT_TRUE(AdvanceUntilScene(K_SCENE_PUZZLE));
    m_harness->advance(0.5f);
    m_scene = dynamic_cast<CPuzzleScene*>(CTransitionHelper::GetCurrentSceneChild());
    ASSERT_NE(m_scene, nullptr);
    m_board = m_scene->GetPuzzleBoardLayer();
    ASSERT_NE(m_board, nullptr);
  }
  CPuzzleUserData& Model() { return *CAppDataAccessHelper::m_pcPuzzleUserData; }
  // A round of pack 1, prepared and started as if the start tile had been tapped.
  void StartRound() {
    m_scene->TriggerToPlay(K_GAME_MODE_FALLING_LETTER, 1);
    m_harness->advance(0.5f);
    ASSERT_FALSE(Model().m_bTitleScreen);
    m_board->PerformPlaying();
    m_harness->advance(0.1f);
  }

  CPuzzleScene* m_scene = nullptr;
  CPuzzleBoardLayer* m_board = nullptr;
};

// Drawn with pixels kept (as the desktop window does): each part of the screen holds only its own
// sheets' pixels. A round's sheets are decoded at the dark middle of the fade to it, after the
// title's were given back, and are ready before the round's first frame; the result panel's come
// once the round's art has faded out behind it; the way home gives them all back for the title's.
class PuzzleSceneArtTest : public PuzzleSceneTest {
 protected:
  void BeforeLaunch() override {
    // However slow this build decodes, the screen stays dark until the art is there.
    CTransitionHelper::SetSheetWaitLimit(60.0f);
    auto keeping = std::make_unique<engine::NullRenderer>();
    keeping->setKeepPixels(true);
    m_pcRenderer = keeping.get();
    engine::Director::getInstance()->setRenderer(std::move(keeping));
  }
  static engine::Texture2D* TextureOf(const char* frame) {
    engine::SpriteFrame* found = engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(frame);
    return found ? found->getTexture() : nullptr;
  }
  // Which of the screen's sheets (by a frame of each) have their pixels on the renderer.
  static std::string SheetsHeld() {
    std::string held;
    for (const char* frame : {"ui_home_background.png", "ui_home_logo.png", "ui_gameplay_background2.png", "tile_a.png",
                              "ui_gameplay_hud_frame_top.png", "ui_play_complete_frame.png"}) {
      engine::Texture2D* texture = TextureOf(frame);
      if (texture && texture->isReadyToDraw()) held += std::string(held.empty() ? "" : " ") + frame;
    }
    return held;
  }
  // Frames run as fast as they go while the sheets decode on a worker: a little wall time each.
  bool StepUntil(const std::function<bool()>& done, int frames = 20000) {
    for (int i = 0; i < frames; ++i) {
      if (done()) return true;
      m_harness->step();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
  }
  // Every textured command of the last frame drew from pixels the renderer holds.
  void ExpectLastFrameDrawnWithItsArt() {
    size_t textured = 0;
    for (const engine::RenderCommand& command : m_pcRenderer->lastFrame()) {
      if (command.texture == engine::kNoTexture) continue;
      ++textured;
      const engine::NullRenderer::TextureInfo* info = m_pcRenderer->getTexture(command.texture);
      ASSERT_NE(info, nullptr);
      EXPECT_FALSE(info->pixels.empty());
    }
    EXPECT_GT(textured, 0u);
  }

  void TearDown() override {
    CTransitionHelper::SetSheetWaitLimit(CTransitionHelper::SHEET_WAIT_LIMIT);
    PuzzleSceneTest::TearDown();
  }

  engine::NullRenderer* m_pcRenderer = nullptr;
};

constexpr const char* kTitleArt = "ui_home_background.png ui_home_logo.png ui_gameplay_background2.png";
constexpr const char* kRoundArt = "ui_gameplay_background2.png tile_a.png ui_gameplay_hud_frame_top.png";

TEST_F(PuzzleSceneArtTest, EachPartOfTheScreenHoldsOnlyItsOwnSheetsAndNoneIsDrawnLate) {
  ASSERT_TRUE(Model().m_bTitleScreen);
  EXPECT_EQ(SheetsHeld(), kTitleArt);
  const unsigned long waitedBefore = engine::Texture2D::getDrawsThatWaitedForPixels();
  const size_t bytesOnTheTitle = m_pcRenderer->getKeptPixelBytes();


  // The title stays on screen through the fade out, with its own art only.
  m_scene->TriggerToPlay(K_GAME_MODE_FALLING_LETTER, 1);
  m_harness->advance(0.1f);
  EXPECT_EQ(SheetsHeld(), kTitleArt);
  EXPECT_FALSE(TextureOf("tile_a.png")->isPrefetched());
  ASSERT_TRUE(StepUntil([&] { return !Model().m_vTileEntities.empty(); }));
  // The round's first frame, fading in.
  m_harness->step();
  EXPECT_EQ(SheetsHeld(), kRoundArt);
  EXPECT_TRUE(m_scene->GetTransitionLayer()->isVisible());
  ExpectLastFrameDrawnWithItsArt();

  // The round ends: its tiles and playing HUD fade out behind the result panel, whose art is
  // decoded then and drawn on time.
  m_board->PerformPlaying();
  m_harness->advance(0.5f);
  m_board->TriggerGameOver(0.0f);
  ASSERT_TRUE(StepUntil([&] { return m_scene->IsGameOverShown(); }));
  EXPECT_EQ(SheetsHeld(), kRoundArt);
  // Its decoding starts 0.7 s in and has until 1.32 s: the wall time that takes, however slow the
  // build, is waited for here without running frames.
  m_harness->advance(0.75f);
  engine::Texture2D* panel = TextureOf("ui_play_complete_frame.png");
  EXPECT_TRUE(panel->isPrefetched());
  for (int i = 0; i < 20000 && !panel->isReadyWithoutWaiting(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  m_harness->advance(1.0f);
  EXPECT_EQ(SheetsHeld(), "ui_gameplay_background2.png ui_play_complete_frame.png");

  // Home: the title's first frame after the round has all its art, and holds what it held at launch.
  m_scene->TriggerTitleScreen();
  ASSERT_TRUE(StepUntil([&] { return !m_scene->IsTitleTriggered(); }));
  m_harness->step();
  EXPECT_TRUE(Model().m_bTitleScreen);
  ExpectLastFrameDrawnWithItsArt();
  EXPECT_EQ(SheetsHeld(), kTitleArt);
  // Besides the sheets, only the texts the round and its panel wrote (and a particle) are there.
  EXPECT_LE(m_pcRenderer->getKeptPixelBytes(), bytesOnTheTitle + 512 * 1024);

  EXPECT_EQ(engine::Texture2D::getDrawsThatWaitedForPixels(), waitedBefore);
}

// Headless nothing is decoded, so nothing is waited for: the fade's middle goes on at once.
TEST_F(PuzzleSceneTest, HeadlessTheFadesMiddleDoesNotWaitForArt) {
  m_scene->TriggerToPlay(K_GAME_MODE_FALLING_LETTER, 1);
  m_harness->advance(0.2f + 1.0f / 60);
  EXPECT_FALSE(m_scene->IsPlayTriggered());
  EXPECT_FALSE(Model().m_vTileEntities.empty());
  m_scene->TriggerTitleScreen();
  m_harness->advance(0.2f + 1.0f / 60);
  EXPECT_FALSE(m_scene->IsTitleTriggered());
  EXPECT_TRUE(m_scene->GetPuzzleHUD()->isVisible());
}

TEST_F(PuzzleSceneTest, ReplayTappedTwiceStartsOneRoundAndSavesTheCount) {
  EXPECT_TRUE(Model().m_bTitleScreen);
  EXPECT_FALSE(std::filesystem::exists(SavePath()));
  m_scene->TriggerToPlay(K_GAME_MODE_FALLING_LETTER, 1);
  m_harness->advance(0.1f);
  m_scene->TriggerToPlay(K_GAME_MODE_FALLING_LETTER, 1);
  EXPECT_EQ(Record().m_mData["TotalPlayGlobal"].asInt(), 1);
  EXPECT_TRUE(std::filesystem::exists(SavePath()));
  EXPECT_TRUE(m_scene->GetTransitionLayer()->isVisible());
  m_harness->advance(0.15f);
  // Prepared: the start tile is waiting and the black cover is fading out again.
  EXPECT_FALSE(m_scene->IsPlayTriggered());
  EXPECT_EQ(Model().m_iPaketSoalID, 1);
  EXPECT_FALSE(Model().m_bTitleScreen);
  bool startTile = false;
  for (STileEntity* tile : Model().m_vTileEntities) startTile = startTile || tile->m_eType == K_TILE_TYPE_START;
  EXPECT_TRUE(startTile);
  m_harness->advance(0.25f);
  EXPECT_FALSE(m_scene->GetTransitionLayer()->isVisible());
  EXPECT_EQ(Record().m_mData["TotalPlayGlobal"].asInt(), 1);
}

TEST_F(PuzzleSceneTest, EveryFifthRoundOverThePlayersLifeArmsTheHeartTile) {
  Record().m_mData["TotalPlayGlobal"] = 3;
  Record().m_mData["HeartTile"] = false;
  m_scene->TriggerToPlay(K_GAME_MODE_FALLING_LETTER, 1);
  m_harness->advance(0.5f);
  EXPECT_FALSE(Record().m_mData["HeartTile"].asBool());
  m_scene->TriggerTitleScreen();
  m_harness->advance(0.5f);
  m_scene->TriggerToPlay(K_GAME_MODE_FALLING_LETTER, 1);
  EXPECT_EQ(Record().m_mData["TotalPlayGlobal"].asInt(), 5);
  EXPECT_TRUE(Record().m_mData["HeartTile"].asBool());
}

TEST_F(PuzzleSceneTest, BackKeyPausesARunningRoundAndLeavesTheGameOverPanel) {
  StartRound();
  m_harness->keyReleased(engine::KeyCode::KEY_BACK);
  EXPECT_TRUE(m_scene->HUDIsPaused());
  EXPECT_FALSE(Model().m_bTitleScreen);
  // The back key again belongs to the pause dialog, whose continue resumes the round.
  m_harness->keyReleased(engine::KeyCode::KEY_BACK);
  m_harness->advance(0.2f);
  EXPECT_FALSE(m_scene->HUDIsPaused());

  m_board->TriggerGameOver(0.0f);
  m_harness->advance(0.1f);
  EXPECT_TRUE(m_scene->IsGameOverShown());
  m_harness->keyReleased(engine::KeyCode::KEY_BACK);
  m_harness->advance(0.5f);
  EXPECT_TRUE(Model().m_bTitleScreen);
  EXPECT_EQ(Model().m_eGameMode, K_GAME_MODE_NONE);
  EXPECT_FALSE(engine::Director::getInstance()->isEnded());
  EXPECT_TRUE(Model().m_vTileEntities.empty());
}

TEST_F(PuzzleSceneTest, BackKeyBeforeTheStartTileGoesHome) {
  m_scene->TriggerToPlay(K_GAME_MODE_FALLING_LETTER, 1);
  m_harness->advance(0.5f);
  m_harness->keyReleased(engine::KeyCode::KEY_BACK);
  m_harness->advance(0.5f);
  EXPECT_TRUE(Model().m_bTitleScreen);
  EXPECT_FALSE(m_scene->HUDIsPaused());
}

TEST_F(PuzzleSceneTest, BackgroundPausesOnlyARoundInPlayWithoutAContinueOffer) {
  // On the title screen nothing is paused.
  m_app->applicationDidEnterBackground();
  EXPECT_TRUE(engine::Director::getInstance()->isAnimationStopped());
  EXPECT_FALSE(m_scene->HUDIsPaused());
  m_app->applicationWillEnterForeground();
  EXPECT_FALSE(engine::Director::getInstance()->isAnimationStopped());

  StartRound();
  auto* offer = engine::Layer::create();
  m_scene->addChild(offer, CPuzzleScene::CONTINUE_OFFER_TAG, CPuzzleScene::CONTINUE_OFFER_TAG);
  m_app->applicationDidEnterBackground();
  EXPECT_FALSE(m_scene->HUDIsPaused());
  m_app->applicationWillEnterForeground();
  m_scene->removeChild(offer, true);

  Helper()->AudioBGMPlay(K_BGM_TITLE);
  const int music = Helper()->GetBGMId();
  m_app->applicationDidEnterBackground();
  EXPECT_TRUE(m_scene->HUDIsPaused());
  EXPECT_TRUE(m_audio->isPaused(music));
  m_app->applicationWillEnterForeground();
  EXPECT_TRUE(m_scene->HUDIsPaused());  // the pause stays until the player resumes
}

TEST_F(PuzzleSceneTest, PausingFreezesTheBoardAndResumingLetsItFallAgain) {
  StartRound();
  m_harness->advance(1.0f);
  ASSERT_FALSE(Model().m_vTileEntities.empty());
  STileEntity* tile = Model().m_vTileEntities.back();
  m_scene->BroadcastPause(false, true);
  const float before = tile->m_fRemaining;
  m_harness->advance(0.5f);
  EXPECT_FLOAT_EQ(tile->m_fRemaining, before);
  m_scene->BroadcastResume(false, true);
  m_harness->advance(0.1f);
  EXPECT_LT(tile->m_fRemaining, before);
}

TEST_F(PuzzleSceneTest, FlashAndEarthquakeEndWhereTheyStarted) {
  m_scene->PokeScreenFlash();
  m_harness->step();
  EXPECT_TRUE(m_scene->GetFlashLayer()->isVisible());
  m_harness->advance(0.6f);
  EXPECT_FALSE(m_scene->GetFlashLayer()->isVisible());
  EXPECT_EQ(m_scene->getPosition(), engine::Vec2(0, 0));
}

TEST_F(PuzzleSceneTest, APushTokenLikeTheStoredOneIsNotSaved) {
  Record().m_mData["PlayerGCMToken"] = "token-1";
  m_app->applicationReceiveGCMToken("token-1");
  EXPECT_FALSE(std::filesystem::exists(SavePath()));
  m_app->applicationReceiveGCMToken("token-2");
  EXPECT_EQ(Record().m_mData["PlayerGCMToken"].asString(), "token-2");
  EXPECT_TRUE(std::filesystem::exists(SavePath()));
}

}  // namespace
}  // namespace apptest
