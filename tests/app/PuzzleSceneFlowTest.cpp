// The puzzle screen's flow between the title and a round, its pause, the back key, and what the
// application does around it (background, push token).
#include <gtest/gtest.h>

#include <filesystem>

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

// Drawn with pixels kept (as the desktop window does): the title never decodes the tiles or the
// result panel; triggering a round decodes them while the screen fades, so they are ready before
// the round's first frame.
class PuzzleSceneArtTest : public PuzzleSceneTest {
 protected:
  void BeforeLaunch() override {
    auto keeping = std::make_unique<engine::NullRenderer>();
    keeping->setKeepPixels(true);
    engine::Director::getInstance()->setRenderer(std::move(keeping));
  }
  static engine::Texture2D* TextureOf(const char* frame) {
    engine::SpriteFrame* found = engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(frame);
    return found ? found->getTexture() : nullptr;
  }
};

TEST_F(PuzzleSceneArtTest, TheRoundOnlySheetsAreDecodedWhenARoundIsTriggeredAndReadyForItsFirstFrame) {
  const char* const roundOnly[] = {"tile_a.png", "tile_zpecial_start.png", "ui_play_complete_frame.png"};
  ASSERT_TRUE(CAppDataAccessHelper::m_pcPuzzleUserData->m_bTitleScreen);
  for (const char* frame : roundOnly) {
    ASSERT_NE(TextureOf(frame), nullptr) << frame;
    EXPECT_FALSE(TextureOf(frame)->isReadyToDraw()) << frame;
  }
  for (const char* frame : {"ui_home_background.png", "ui_gameplay_background2.png"}) {
    ASSERT_NE(TextureOf(frame), nullptr) << frame;
    EXPECT_TRUE(TextureOf(frame)->isReadyToDraw()) << frame;
  }

  m_scene->TriggerToPlay(K_GAME_MODE_FALLING_LETTER, 1);
  for (const char* frame : roundOnly) EXPECT_TRUE(TextureOf(frame)->isPrefetched()) << frame;
  // Frame by frame to the prepared round: every tile on the board is drawn from pixels already
  // made when the round's art first shows.
  bool prepared = false;
  for (int i = 0; i < 60 && !prepared; ++i) {
    m_harness->step();
    prepared = !CAppDataAccessHelper::m_pcPuzzleUserData->m_vTileEntities.empty();
  }
  ASSERT_TRUE(prepared);
  m_harness->step();
  for (const char* frame : {"tile_a.png", "tile_zpecial_start.png"}) EXPECT_TRUE(TextureOf(frame)->isReadyToDraw()) << frame;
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
