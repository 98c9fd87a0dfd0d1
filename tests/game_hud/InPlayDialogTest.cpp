// The mistake, pause and tutorial dialogs of a round.
#include <gtest/gtest.h>

#include <map>

#include "game/CDialogMistake.h"
#include "game/CDialogPlayPause.h"
#include "game/CDialogTutorial.h"
#include "game/CPuzzleBoardLayer.h"
#include "game/CEntityHelper.h"
#include "tests/game_hud/HudTestSupport.h"

namespace hftest {
namespace {

// Each test drives real dialogs on the scene next to a real board and HUD. Service calls and the
// board's offer hook write to the same m_vEvents, so one comparison covers both the calls and
// their order.
class InPlayDialog : public HudTest {
 protected:
  void SetUp() override {
    HudTest::SetUp();
    // The tile frames are registered before the board is created below.
    AddTileFrames();
    CPlayDialog::s_sServices = SPlayDialogServices();
    CPlayDialog::s_sServices.m_fnSoundEffect = [this](const std::string& file) { m_vSounds.push_back(file); };
    CPlayDialog::s_sServices.m_fnAnalyticsEvent = [this](const std::string& c, const std::string& a,
                                                         const std::string& l, const std::string&) {
      m_vEvents.push_back(c + "/" + a + "/" + l);
    };
    AddPack(1, 2, {"kata"});
    const engine::Rect area(engine::Vec2(320, 480), engine::Size(640, 960));
    m_pcBoard = CPuzzleBoardLayer::createPuzzleBoardLayer(true, area, m_pcHUD.get());
    m_pcScene->addChild(m_pcBoard.get(), -1);
    // The offer is only logged, so the extend dialog itself never appears in these tests.
    m_pcBoard->m_sHooks.m_fnPresentExtendOffer = [this](int, int) { m_vEvents.push_back("offer"); };
  }
  void TearDown() override {
    CPlayDialog::s_sServices = SPlayDialogServices();
    // The board was created with a plain pointer to the HUD, so it is removed and released before
    // HudTest::TearDown drops the HUD.
    m_pcBoard->removeFromParent();
    m_pcBoard = nullptr;
    CEntityHelper::purgeInstance();
    HudTest::TearDown();
  }

  // Dialogs of the type on the scene, bottom first.
  template <typename T>
  std::vector<T*> Dialogs() {
    std::vector<T*> found;
    // Children are put in drawing order only by a sort, so without this call the list could still
    // be in an older order. A dialog that is fading out is found too, until it leaves the scene.
    m_pcScene->sortAllChildren();
    for (engine::Node* child : m_pcScene->getChildren()) {
      if (auto* dialog = dynamic_cast<T*>(child)) found.push_back(dialog);
    }
    return found;
  }

  engine::RefPtr<CPuzzleBoardLayer> m_pcBoard;
  std::vector<std::string> m_vEvents;
};

TEST_F(InPlayDialog, MistakeBackKeyOpensTheContinueOfferLikeItsButton) {
  // Both ways of closing run through the same expectations, the button first and then the back
  // key.
  for (bool backKey : {false, true}) {
    SCOPED_TRACE(backKey);
    m_vEvents.clear();
    CDialogMistake* dialog = CDialogMistake::createDialog();
    m_pcScene->addChild(dialog, CDialogMistake::Z_ORDER, CDialogMistake::TAG);
    m_harness.advance(0.2f);
    EXPECT_EQ(dialog->getOpacity(), 255) << "faded in";
    if (backKey) {
      // The dialog stays on the scene during its fade, so the second press still reaches a live
      // object and must add nothing.
      dialog->OnKeyBack();
      dialog->OnKeyBack();  // pressed again while it fades out
    } else {
      dialog->m_pcOkButton->activate();
    }
    // The whole log is compared, so a second offer or an analytics event would fail here as well.
    EXPECT_EQ(m_vEvents, std::vector<std::string>{"offer"}) << "one offer, at once";
    EXPECT_EQ(m_pcBoard->m_iExtendState, 1);
    m_harness.advance(0.2f);
    EXPECT_TRUE(Dialogs<CDialogMistake>().empty());
    // Clearing the state makes the next pass prove that its own way of closing sets it to 1.
    m_pcBoard->m_iExtendState = 0;
  }
}

TEST_F(InPlayDialog, PauseDialogResumesOnTheBackKeyAndQuitsToTheTitle) {
  SPuzzleHUDHooks& hooks = m_pcHUD->m_sHooks;
  hooks.m_fnPresentPauseDialog = [this] {
    m_pcScene->addChild(CDialogPlayPause::create(), CDialogPlayPause::Z_ORDER, CDialogPlayPause::TAG);
  };
  hooks.m_fnSceneBroadcastPause = [this](bool, bool) { m_vEvents.push_back("scene pause"); };
  hooks.m_fnSceneBroadcastResume = [this](bool, bool) { m_vEvents.push_back("scene resume"); };
  hooks.m_fnSceneTitleScreen = [this] { m_vEvents.push_back("title"); };

  // One press both presents the dialog and broadcasts the pause to the scene; the log at the end
  // shows the analytics event coming before the broadcast.
  m_pcHUD->MCB_PlayPause();
  ASSERT_EQ(Dialogs<CDialogPlayPause>().size(), 1u);
  // The dialog is looked up afresh for each press, and the second lookup still finds it because
  // its fade has not been stepped.
  Dialogs<CDialogPlayPause>()[0]->OnKeyBack();
  Dialogs<CDialogPlayPause>()[0]->OnKeyBack();  // while it fades: no second toggle
  EXPECT_FALSE(m_pcHUD->m_bPaused);
  m_harness.advance(0.2f);
  EXPECT_TRUE(Dialogs<CDialogPlayPause>().empty());

  m_pcHUD->MCB_PlayPause();
  Dialogs<CDialogPlayPause>()[0]->m_pcQuitButton->activate();
  EXPECT_TRUE(Record().m_bExitToTitle);
  // Two back presses leave one "continue" and one "scene resume". Quitting goes from "exit"
  // straight to "title", with no resume between them.
  EXPECT_EQ(m_vEvents, (std::vector<std::string>{"gameplay/pause/pressed", "scene pause", "gameplay/pause/continue",
                                                 "scene resume", "gameplay/pause/pressed", "scene pause",
                                                 "gameplay/pause/exit", "title"}));
}

TEST_F(InPlayDialog, HowToPlayNeedsTwoNextsAndTheBackKeyClosesAnyStep) {
  CDialogTutorial* page = CDialogTutorial::createDialog(K_TUTORIAL_TYPE_HOW_TO_PLAY);
  m_pcScene->addChild(page, CDialogTutorial::Z_ORDER, CDialogTutorial::TAG);
  EXPECT_EQ(Text(page->m_pcStepLabel), "1. Pencet tombol start\nuntuk memulai");
  EXPECT_FALSE(page->m_pcCloseButton->isVisible());
  page->m_pcNextButton->activate();
  // The step counts from 0 while the text counts from 1: the page opens on "1.", the first next
  // makes the step 1, and the second next shows "3.".
  EXPECT_EQ(page->m_iStep, 1);
  EXPECT_FALSE(page->m_pcCloseButton->isVisible());
  page->m_pcNextButton->activate();
  EXPECT_EQ(Text(page->m_pcStepLabel), "3. Tap huruf yang tepat\nsesuai dengan soal");
  EXPECT_TRUE(page->m_pcCloseButton->isVisible());
  EXPECT_FALSE(page->m_pcNextButton->isVisible());
  page->m_pcCloseButton->activate();
  m_harness.advance(0.2f);
  EXPECT_TRUE(Dialogs<CDialogTutorial>().empty());

  page = CDialogTutorial::createDialog(K_TUTORIAL_TYPE_HOW_TO_PLAY);
  m_pcScene->addChild(page, CDialogTutorial::Z_ORDER, CDialogTutorial::TAG);
  // The close button is hidden at this step, so the back key is the way out being tested.
  page->OnKeyBack();
  m_harness.advance(0.2f);
  EXPECT_TRUE(Dialogs<CDialogTutorial>().empty()) << "the back key closes at the first step";

  const struct {
    K_TUTORIAL_TYPE m_eType;
    float m_fTextY;
  } pages[] = {{K_TUTORIAL_TYPE_BOMB, 424}, {K_TUTORIAL_TYPE_CHALLENGE_3TILES, 694}};
  for (const auto& p : pages) {
    // These pages are never added to the scene; only what creation builds is checked. A page with
    // a single step has no next button at all, rather than a hidden one.
    CDialogTutorial* one = CDialogTutorial::createDialog(p.m_eType);
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->m_pcNextButton, nullptr);
    EXPECT_FLOAT_EQ(one->m_pcTextLabel->getPosition().y, p.m_fTextY);
  }
  // The cast makes a value outside the known pages, for which creation returns null instead of an
  // empty dialog.
  EXPECT_EQ(CDialogTutorial::createDialog(static_cast<K_TUTORIAL_TYPE>(11)), nullptr) << "no such page";
}

TEST_F(InPlayDialog, PreparedTutorialsStackTopmostLastAndEachFlagIsSetAsItAppears) {
  std::vector<K_TUTORIAL_TYPE> shown;
  // The map gives the record key for each page type and also serves as the list of types that may
  // appear.
  const std::map<K_TUTORIAL_TYPE, const char*> flags = {
      {K_TUTORIAL_TYPE_HOW_TO_PLAY, "TutorialHowToPlay"}, {K_TUTORIAL_TYPE_BOMB, "TutorialBomb"},
      {K_TUTORIAL_TYPE_COIN_SINGLE, "TutorialCoinSingle"}, {K_TUTORIAL_TYPE_COIN_MULTI, "TutorialCoinMulti"},
      {K_TUTORIAL_TYPE_SCORE_SINGLE, "TutorialScoreSingle"}, {K_TUTORIAL_TYPE_SCORE_MULTI, "TutorialScoreMulti"},
      {K_TUTORIAL_TYPE_HEART, "TutorialHeart"}, {K_TUTORIAL_TYPE_CHALLENGE_2TILES, "TutorialChallenge2Tiles"},
      {K_TUTORIAL_TYPE_CHALLENGE_3TILES, "TutorialChallenge3Tiles"},
      {K_TUTORIAL_TYPE_CHALLENGE_4TILES, "TutorialChallenge4Tiles"}};
  // The lambda captures locals of this test by reference, so it must not be called once the body
  // has ended. Its ASSERT leaves only the lambda, not the test.
  Model().m_fnTutorialPresenter = [&](K_TUTORIAL_TYPE type) {
    ASSERT_EQ(flags.count(type), 1u);
    EXPECT_TRUE(Record().m_mData[flags.at(type)].asBool()) << "the flag is set as its page appears";
    // Counted before this page is added: when the third page arrives, two must already be on the
    // scene.
    EXPECT_EQ(Dialogs<CDialogTutorial>().size(), shown.size());
    shown.push_back(type);
    CDialogTutorial::PresentOn(m_pcScene, type);
  };
  // Preparing the round calls the presenter before it returns, so shown is complete on the next
  // line.
  ASSERT_TRUE(Prepare(1));
  ASSERT_GE(shown.size(), 1u);
  EXPECT_TRUE(Record().m_mData["TutorialHeart"].asBool());
  std::vector<CDialogTutorial*> stack = Dialogs<CDialogTutorial>();
  ASSERT_EQ(stack.size(), shown.size());
  // Index 0 is the bottom of the stack, so the page presented first lies lowest and the last one
  // is on top.
  for (size_t i = 0; i < stack.size(); ++i) EXPECT_EQ(stack[i]->m_eType, shown[i]);
  // Closed one by one from the top.
  while (!stack.empty()) {
    stack.back()->OnKeyBack();
    // The page leaves the scene only after its fade, so time has to pass before the dialogs are
    // counted.
    m_harness.advance(0.2f);
    stack.pop_back();
    EXPECT_EQ(Dialogs<CDialogTutorial>().size(), stack.size());
  }
  // A second preparation of the pack shows nothing again.
  shown.clear();
  ASSERT_TRUE(Prepare(1));
  EXPECT_TRUE(shown.empty());
}

}  // namespace
}  // namespace hftest
