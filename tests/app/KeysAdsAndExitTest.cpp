// The back and menu keys reaching the top dialog or the screen, the ads layer's bookkeeping and
// ticking, and the exit dialog.
#include <gtest/gtest.h>

#include "AppTestFixture.h"
#include "game/CAdsLayer.h"
#include "game/CDialogExit.h"
#include "game/CKeyResponderLayer.h"
#include "game/CKeypadLayer.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItemSprite.h"
#include "game/CPuzzleBoardLayer.h"
#include "game/CPuzzleScene.h"
#include "game/CPuzzleUserData.h"
#include "ui/CMenuItemSpriteBounce.h"

namespace apptest {
namespace {

// A dialog that writes down which key reached it.
class CRecordingDialog : public CKeyResponderLayer {
 public:
  static CRecordingDialog* create(std::vector<std::string>* log, int tag) {
    auto* dialog = new CRecordingDialog();
    dialog->init();
    dialog->autorelease();
    dialog->m_pLog = log;
    dialog->m_iTag = tag;
    return dialog;
  }
  void OnKeyBack() override { m_pLog->push_back("back " + std::to_string(m_iTag)); }
  void OnKeyMenu() override { m_pLog->push_back("menu " + std::to_string(m_iTag)); }

 private:
  std::vector<std::string>* m_pLog = nullptr;
  int m_iTag = 0;
};

// A dialog with a main button that writes down its presses; it can be on its way out.
class CButtonDialog : public CKeyResponderLayer {
 public:
  static CButtonDialog* create(std::vector<std::string>* log, int tag, bool leaving) {
    auto* dialog = new CButtonDialog();
    dialog->init();
    dialog->autorelease();
    dialog->setContentSize(engine::Director::getInstance()->getWinSize());
    dialog->m_bLeaving = leaving;
    engine::Node* face = engine::Node::create();
    face->setContentSize(engine::Size(120, 60));
    dialog->m_pcButton = engine::MenuItemSprite::create(
        face, nullptr, [log, tag](engine::Ref*) { log->push_back("pressed " + std::to_string(tag)); });
    // Each dialog's button at its own place, so a tap reaches only the one it was meant for.
    dialog->m_pcButton->setPosition(100 + 150 * (tag % 4), 200 + 100 * (tag / 4));
    engine::Menu* menu = engine::Menu::create({dialog->m_pcButton});
    menu->setPosition(0, 0);
    dialog->addChild(menu);
    return dialog;
  }
  engine::Node* MainButton() const override { return m_pcButton; }
  bool IsLeaving() const override { return m_bLeaving; }
  engine::MenuItemSprite* m_pcButton = nullptr;

 private:
  bool m_bLeaving = false;
};

class KeysTest : public AppTest {
 protected:
  CPuzzleScene* LaunchToPuzzle() {
    Launch();
    Record().m_mData["TutorialComic"] = true;
    EXPECT_TRUE(AdvanceUntilScene(K_SCENE_PUZZLE));
    m_harness->advance(0.5f);
    return dynamic_cast<CPuzzleScene*>(CTransitionHelper::GetCurrentSceneChild());
  }
  void Open(engine::Node* screen, int tag) { screen->addChild(CRecordingDialog::create(&m_log, tag), tag, tag); }
  std::vector<std::string> m_log;
};

struct SRoutingCase {
  std::vector<int> open;
  std::string expected;
};

TEST_F(KeysTest, BackGoesToTheFirstDialogInTagOrder) {
  const std::vector<SRoutingCase> cases = {
      {{5}, "back 5"},            // the pause dialog closes; the screen does not hear the key
      {{21, 9}, "back 9"},        // a purchase dialog is looked for before the tutorial
      {{21, 6, 12}, "back 6"},    // continue offer before level-up
      {{13, 20}, "back 13"},      // settings before the purchase cover
      {{20, 21}, "back 20"},
      {{7, 10}, "back 10"},
  };
  CPuzzleScene* scene = LaunchToPuzzle();
  ASSERT_NE(scene, nullptr);
  for (const SRoutingCase& c : cases) {
    m_log.clear();
    for (int tag : c.open) Open(scene, tag);
    m_harness->keyReleased(engine::KeyCode::KEY_BACK);
    EXPECT_EQ(m_log, std::vector<std::string>({c.expected}));
    // The menu key is swallowed by any open dialog.
    m_log.clear();
    m_harness->keyReleased(engine::KeyCode::KEY_MENU);
    EXPECT_TRUE(m_log.empty());
    for (int tag : c.open) scene->removeChildByTag(tag);
  }
  // Other keys are not ours.
  Open(scene, 5);
  m_log.clear();
  m_harness->keyReleased(engine::KeyCode::KEY_RETURN);
  EXPECT_TRUE(m_log.empty());
  // No dialog on the title screen: back ends the app.
  scene->removeChildByTag(5);
  m_harness->keyReleased(engine::KeyCode::KEY_BACK);
  EXPECT_TRUE(engine::Director::getInstance()->isEnded());
}

TEST_F(KeysTest, EnterTapsTheMainButtonOfTheFirstDialogNotOnItsWayOut) {
  CPuzzleScene* scene = LaunchToPuzzle();
  ASSERT_NE(scene, nullptr);
  auto open = [&](int tag, bool leaving) {
    CButtonDialog* dialog = CButtonDialog::create(&m_log, tag, leaving);
    scene->addChild(dialog, 40 + tag, tag);
    return dialog;
  };
  // The continue offer (6) fading out over its confirmation (7): Enter is the confirmation's.
  open(6, true);
  CButtonDialog* confirm = open(7, false);
  m_harness->keyReleased(engine::KeyCode::KEY_RETURN);
  EXPECT_EQ(m_log, std::vector<std::string>({"pressed 7"}));
  // A main button that is not shown is not pressed; nor are those of dialogs behind it.
  m_log.clear();
  confirm->m_pcButton->setVisible(false);
  m_harness->keyReleased(engine::KeyCode::KEY_RETURN);
  EXPECT_TRUE(m_log.empty());
  scene->removeChildByTag(6);
  scene->removeChildByTag(7);
  // Only dialogs on their way out: Enter presses nothing on the screen behind them.
  open(5, true);
  m_harness->keyReleased(engine::KeyCode::KEY_RETURN);
  EXPECT_TRUE(m_log.empty());
  scene->removeChildByTag(5);
}

TEST_F(KeysTest, KeysDoNothingOnTheBootScreen) {
  Launch();
  ASSERT_TRUE(AdvanceUntilScene(K_SCENE_BOOT));
  m_harness->keyReleased(engine::KeyCode::KEY_MENU);
  m_harness->keyReleased(engine::KeyCode::KEY_BACK);
  EXPECT_FALSE(engine::Director::getInstance()->isEnded());
  EXPECT_EQ(Helper()->GetNextScene(), K_SCENE_BOOT);
}

TEST_F(AppTest, AdsLayerShowsEachPlacementOnceAndTicksThreeSecondsAfterABanner) {
  Launch();
  CAdsLayer* ads = Helper()->GetAdsLayer();
  ASSERT_NE(ads, nullptr);
  EXPECT_FALSE(ads->BannerStopDisplayAds());
  EXPECT_TRUE(ads->BannerStartDisplayAds(true));
  EXPECT_FALSE(ads->BannerStartDisplayAds(false));
  EXPECT_TRUE(ads->BoxPauseStartDisplayAds());
  EXPECT_FALSE(ads->BoxPauseStartDisplayAds());
  EXPECT_TRUE(ads->BoxPauseStopDisplayAds());
  EXPECT_FALSE(ads->BoxPauseStopDisplayAds());

  EXPECT_TRUE(ads->BannerStopDisplayAds());
  EXPECT_FLOAT_EQ(ads->m_fAfterBannerCountdown, CAdsLayer::AFTER_BANNER_SECONDS);
  m_harness->advance(2.9f);
  EXPECT_GT(ads->m_fAfterBannerCountdown, 0.0f);
  m_harness->advance(0.2f);
  EXPECT_LE(ads->m_fAfterBannerCountdown, 0.0f);
}

TEST_F(KeysTest, ExitDialogPlayResumesTheRoundAndExitLeavesIt) {
  CPuzzleScene* scene = LaunchToPuzzle();
  ASSERT_NE(scene, nullptr);
  scene->TriggerToPlay(K_GAME_MODE_FALLING_LETTER, 1);
  m_harness->advance(0.5f);
  ASSERT_NE(scene->GetPuzzleBoardLayer(), nullptr);
  scene->GetPuzzleBoardLayer()->PerformPlaying();

  CDialogExit* dialog = CDialogExit::create(false);
  ASSERT_NE(dialog, nullptr);
  scene->addChild(dialog, 30);
  EXPECT_TRUE(scene->HUDIsPaused());
  // The buttons sit either side of the centre line, 24 design pixels from it.
  const float s = engine::Director::getInstance()->getContentScaleFactor();
  EXPECT_NEAR(dialog->GetExitButton()->getBoundingBox().getMaxX(), dialog->getContentSize().width / 2 - 24 / s, 1e-3);
  EXPECT_NEAR(dialog->GetPlayButton()->getBoundingBox().getMinX(), dialog->getContentSize().width / 2 + 24 / s, 1e-3);

  dialog->retain();
  dialog->OnKeyBack();  // as "Play"
  EXPECT_FALSE(scene->HUDIsPaused());
  m_harness->advance(0.05f);
  EXPECT_EQ(dialog->getParent(), nullptr);
  dialog->release();

  CDialogExit* again = CDialogExit::create(false);
  scene->addChild(again, 30);
  again->MCB_Exit();
  m_harness->advance(0.5f);
  EXPECT_TRUE(CAppDataAccessHelper::m_pcPuzzleUserData->m_bTitleScreen);
  EXPECT_FALSE(engine::Director::getInstance()->isEnded());
}

TEST_F(KeysTest, EnterPressesTheMainButtonInFrontAndTypingReachesOnlyAnOpenRound) {
  CPuzzleScene* scene = LaunchToPuzzle();
  ASSERT_NE(scene, nullptr);
  CPuzzleBoardLayer* board = scene->GetPuzzleBoardLayer();
  ASSERT_NE(board, nullptr);
  // On the title typing plays nothing.
  m_harness->keyPressed(engine::KeyCode::KEY_1);
  EXPECT_FALSE(board->m_bPlaying);

  scene->TriggerToPlay(K_GAME_MODE_FALLING_LETTER, 1);
  m_harness->advance(1.0f);
  // The first round's tutorial pages: Enter turns each (next, then OK) until none is in front.
  int pages = 0;
  for (; pages < 10 && CKeypadLayer::FindTopDialog(scene); ++pages) {
    m_harness->keyPressed(engine::KeyCode::KEY_1);  // a page in front takes no play keys
    EXPECT_FALSE(board->m_bPlaying);
    m_harness->keyReleased(engine::KeyCode::KEY_RETURN);
    m_harness->advance(0.5f);
  }
  EXPECT_GT(pages, 0);
  ASSERT_EQ(CKeypadLayer::FindTopDialog(scene), nullptr);
  m_harness->keyPressed(engine::KeyCode::KEY_1);
  EXPECT_TRUE(board->m_bPlaying);

  // Escape pauses; Enter presses the pause dialog's continue, as a tap on it would.
  m_harness->keyReleased(engine::KeyCode::KEY_BACK);
  m_harness->advance(0.3f);
  ASSERT_NE(CKeypadLayer::FindTopDialog(scene), nullptr);
  EXPECT_TRUE(scene->HUDIsPaused());
  m_harness->keyReleased(engine::KeyCode::KEY_RETURN);
  m_harness->advance(0.5f);
  EXPECT_EQ(CKeypadLayer::FindTopDialog(scene), nullptr);
  EXPECT_FALSE(scene->HUDIsPaused());

  // The exit dialog's main button plays on.
  CDialogExit* exitDialog = CDialogExit::create(false);
  scene->addChild(exitDialog, 20, 20);
  EXPECT_TRUE(scene->HUDIsPaused());
  m_harness->keyReleased(engine::KeyCode::KEY_ENTER);  // the keypad's Enter
  m_harness->advance(0.3f);
  EXPECT_FALSE(scene->HUDIsPaused());
  EXPECT_EQ(scene->getChildByTag(20), nullptr);
  EXPECT_FALSE(engine::Director::getInstance()->isEnded());
}

TEST_F(KeysTest, ExitDialogOnTheTitleEndsTheApp) {
  CPuzzleScene* scene = LaunchToPuzzle();
  ASSERT_NE(scene, nullptr);
  CDialogExit* dialog = CDialogExit::create(true);
  scene->addChild(dialog, 30);
  dialog->MCB_Exit();
  EXPECT_TRUE(engine::Director::getInstance()->isEnded());
}

}  // namespace
}  // namespace apptest
