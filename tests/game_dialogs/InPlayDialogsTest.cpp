// The mistake, pause and tutorial dialogs on the running puzzle screen.
#include <cmath>

#include "game/CHUDPlayingLayer.h"
#include "DialogTestFixture.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "game/CDialogMistake.h"
#include "game/CDialogPlayExtend.h"
#include "game/CDialogPlayPause.h"
#include "game/CDialogTutorial.h"
#include "ui/CMenuItemSpriteBounce.h"

namespace dialogtest {
namespace {

using InPlayDialogs = DialogTest;

TEST_F(InPlayDialogs, MistakeFadesInSwallowsTouchesAndItsBackKeyOpensTheOfferAtOnce) {
  StartRound();
  m_pcBoard->PAD_MistakeAlphabet();  // a wrong letter tapped
  auto* mistake = Dialog<CDialogMistake>(CDialogMistake::TAG);
  ASSERT_NE(mistake, nullptr);
  EXPECT_EQ(mistake->getLocalZOrder(), CDialogMistake::Z_ORDER);
  // No frame has run since the dialog was added, so the fade has not begun. After 0.14 s it must
  // be complete.
  EXPECT_EQ(mistake->getOpacity(), 0);
  m_harness->advance(0.14f);
  EXPECT_EQ(mistake->getOpacity(), 255);
  EXPECT_EQ(Dialog<CDialogPlayExtend>(CDialogPlayExtend::TAG), nullptr) << "no offer before the oke";
  // Back closes the mistake in the same call, and the offer is looked up without advancing time. A
  // delay put between the two would fail here.
  Back();
  auto* offer = Dialog<CDialogPlayExtend>(CDialogPlayExtend::TAG);
  ASSERT_NE(offer, nullptr) << "closing the mistake offers the continue without the 1.5 s wait";
  EXPECT_EQ(m_pcBoard->m_iExtendState, 1);
  EXPECT_EQ(TapSounds(), 1);
  // A second back key now belongs to the offer (tag 6 comes before 21), not to the fading mistake.
  m_harness->advance(0.14f);
  EXPECT_EQ(Dialog<CDialogMistake>(CDialogMistake::TAG), nullptr);
  EXPECT_NE(Dialog<CDialogPlayExtend>(CDialogPlayExtend::TAG), nullptr);
}

TEST_F(InPlayDialogs, MistakeButtonClosesOnceEvenWhenTappedTwice) {
  StartRound();
  // Calls the presenting hook directly, so the dialog goes up without a wrong letter being tapped
  // first.
  m_pcBoard->m_sHooks.m_fnPresentMistakeDialog();
  auto* mistake = Dialog<CDialogMistake>(CDialogMistake::TAG);
  ASSERT_NE(mistake, nullptr);
  // The second call comes while the dialog is already closing. It must neither sound again nor ask
  // the board for another offer.
  mistake->MCB_Close();
  mistake->MCB_Close();
  EXPECT_EQ(TapSounds(), 1);
  // Counted by type over all children, because a lookup by tag returns a single dialog and would
  // hide a duplicate.
  int offers = 0;
  for (engine::Node* child : m_pcScene->getChildren()) offers += dynamic_cast<CDialogPlayExtend*>(child) != nullptr;
  EXPECT_EQ(offers, 1);
}

TEST_F(InPlayDialogs, PauseReportsAndItsBackKeyResumesThroughTheHUD) {
  StartRound();
  CPuzzleHUD* hud = m_pcScene->GetPuzzleHUD();
  hud->MCB_PlayPause();  // the HUD's pause button
  ASSERT_TRUE(hud->Playing().m_bPaused);
  auto* pause = Dialog<CDialogPlayPause>(CDialogPlayPause::TAG);
  ASSERT_NE(pause, nullptr);
  EXPECT_EQ(pause->getLocalZOrder(), CDialogPlayPause::Z_ORDER);
  EXPECT_TRUE(Reported("gameplay|pause|pressed"));
  // The round under it stands still, but the dialog itself still fades in and takes taps.
  m_harness->advance(0.2f);
  EXPECT_EQ(pause->getOpacity(), 255);
  // The button's position is relative to its parent, while the harness taps in world coordinates,
  // hence the conversion.
  const engine::Vec2 button = pause->m_pcContinueButton->getParent()->convertToWorldSpace(
      pause->m_pcContinueButton->getPosition());
  // A real tap rather than a call to the handler, so it also proves that touches still reach the
  // dialog while the round is paused.
  m_harness->tap(button);
  EXPECT_TRUE(Reported("gameplay|pause|continue"));
  EXPECT_FALSE(hud->Playing().m_bPaused);
  m_harness->advance(0.2f);
  EXPECT_EQ(Dialog<CDialogPlayPause>(CDialogPlayPause::TAG), nullptr);

  // Again, left with the back key this time.
  hud->MCB_PlayPause();
  pause = Dialog<CDialogPlayPause>(CDialogPlayPause::TAG);
  ASSERT_NE(pause, nullptr);

  // The dialog must not just close itself: the HUD's own pause flag has to flip back too, or the
  // round would stay frozen with nothing over it.
  Back();
  EXPECT_FALSE(hud->Playing().m_bPaused) << "the HUD's pause toggled back";
  m_harness->advance(0.14f);
  EXPECT_EQ(Dialog<CDialogPlayPause>(CDialogPlayPause::TAG), nullptr);
}

TEST_F(InPlayDialogs, PauseQuitLeavesForTheTitle) {
  StartRound();
  m_pcScene->GetPuzzleHUD()->MCB_PlayPause();
  auto* pause = Dialog<CDialogPlayPause>(CDialogPlayPause::TAG);
  ASSERT_NE(pause, nullptr);
  // The first choice wins. Quit reports and starts the closing, so the Continue that follows must
  // leave no report.
  pause->MCB_Quit();
  pause->MCB_Continue();  // too late: the dialog is already going
  EXPECT_TRUE(Reported("gameplay|pause|exit"));
  EXPECT_FALSE(Reported("gameplay|pause|continue"));
  // The request to leave is recorded at once, while the title itself appears only after the screen
  // has had time to change.
  EXPECT_TRUE(Record().m_bExitToTitle);
  m_harness->advance(0.5f);
  EXPECT_TRUE(Model().m_bTitleScreen);
  EXPECT_EQ(Dialog<CDialogPlayPause>(CDialogPlayPause::TAG), nullptr);
}

TEST_F(InPlayDialogs, OnePagePicturesAndTextsSitWhereTheirKindWants) {
  struct Case {
    K_TUTORIAL_TYPE type;
    const char* text_start;
    float picture_y, text_y;
  };
  // Two layouts are covered. The alphabet, bomb and heart pages have the picture at 644 above the
  // text at 424, and the challenge pages turn this round, with the text at 694 above the picture
  // at 424.
  const Case cases[] = {
      {K_TUTORIAL_TYPE_ALPHABET, "hati-hati cuy!\nini item", 644, 424},
      {K_TUTORIAL_TYPE_BOMB, "Hati-hati cuy!\nJangan sampe", 644, 424},
      {K_TUTORIAL_TYPE_HEART, "Buat nambah energy", 644, 424},
      {K_TUTORIAL_TYPE_CHALLENGE_2TILES, "Hati-hati cuy!\nAda 2 huruf", 424, 694},
      {K_TUTORIAL_TYPE_CHALLENGE_4TILES, "Hati-hati cuy!\nAda 4 huruf", 424, 694},
  };
  for (const Case& c : cases) {
    CDialogTutorial* page = CDialogTutorial::createDialog(c.type);
    ASSERT_NE(page, nullptr) << c.type;
    m_pcScene->addChild(page, CDialogTutorial::Z_ORDER, CDialogTutorial::TAG);
    // rfind with a start position of 0 can match only at the very beginning, so it yields 0 for a
    // label that starts with the text and npos otherwise.
    EXPECT_EQ(page->m_pcStepLabel->getString().rfind(c.text_start, 0), 0u) << c.type;
    EXPECT_FLOAT_EQ(page->m_pcStepPicture->getPosition().y, c.picture_y) << c.type;
    EXPECT_FLOAT_EQ(page->m_pcStepLabel->getPosition().y, c.text_y) << c.type;
    EXPECT_TRUE(page->m_pcCloseButton->isVisible());
    // A page with a single step has no next button at all, unlike the how-to-play page, which has
    // one and hides it on its last step.
    EXPECT_EQ(page->m_pcNextButton, nullptr);
    page->removeFromParent();
  }
  EXPECT_EQ(CDialogTutorial::createDialog(static_cast<K_TUTORIAL_TYPE>(11)), nullptr) << "no page, no dialog";
}

TEST_F(InPlayDialogs, HowToPlayNeedsTwoNextsBeforeItsCloseAndBackClosesAtAnyStep) {
  CDialogTutorial* page = CDialogTutorial::createDialog(K_TUTORIAL_TYPE_HOW_TO_PLAY);
  ASSERT_NE(page, nullptr);
  m_pcScene->addChild(page, CDialogTutorial::Z_ORDER, CDialogTutorial::TAG);
  EXPECT_FALSE(page->m_pcCloseButton->isVisible());
  EXPECT_TRUE(page->m_pcNextButton->isVisible());
  EXPECT_EQ(page->m_pcStepLabel->getString(), "1. Pencet tombol start\nuntuk memulai");
  // The steps count from 0, so two calls lead from step 0 to step 2. Close and next swap their
  // visibility only there.
  page->MCB_Next();
  EXPECT_EQ(page->m_iStep, 1);
  EXPECT_EQ(page->m_pcStepLabel->getString(), "2. Lihat soal yang\ntertera");
  EXPECT_FLOAT_EQ(page->m_pcStepPicture->getPosition().y, 355);
  EXPECT_FALSE(page->m_pcCloseButton->isVisible()) << "one next is not enough";
  page->MCB_Next();
  EXPECT_EQ(page->m_iStep, 2);
  EXPECT_FLOAT_EQ(page->m_pcStepPicture->getPosition().y, 375);
  EXPECT_TRUE(page->m_pcCloseButton->isVisible());
  EXPECT_FALSE(page->m_pcNextButton->isVisible());
  page->MCB_Next();  // nothing past the last step
  EXPECT_EQ(page->m_iStep, 2);
  // Three calls were made but only two sounds are expected, since the call on the last step is
  // ignored entirely.
  EXPECT_EQ(TapSounds(), 2);

  // A new page begins at step 0 again, where the close button is hidden, so this shows that the
  // back key does not depend on that button. The old page must go first, as the lookup by tag at
  // the end would find it.
  CDialogTutorial* fresh = CDialogTutorial::createDialog(K_TUTORIAL_TYPE_HOW_TO_PLAY);
  page->removeFromParent();
  m_pcScene->addChild(fresh, CDialogTutorial::Z_ORDER, CDialogTutorial::TAG);
  Back();
  m_harness->advance(0.14f);
  EXPECT_EQ(Dialog<CDialogTutorial>(CDialogTutorial::TAG), nullptr) << "back closes the first step too";
}

TEST_F(InPlayDialogs, WhereTheKeyboardPlaysTheHowToPlayStepsNameTheKeys) {
  // The switch is static and is read when a step's text is set. The page keeps the key names after
  // the switch goes off, and it must be on again while MCB_Next sets the later steps. It is turned
  // off before anything is asserted, so a failure cannot leave it on for other tests.
  CDialogTutorial::SetKeyboardHints(true);
  CDialogTutorial* page = CDialogTutorial::createDialog(K_TUTORIAL_TYPE_HOW_TO_PLAY);
  CDialogTutorial::SetKeyboardHints(false);
  ASSERT_NE(page, nullptr);
  m_pcScene->addChild(page, CDialogTutorial::Z_ORDER, CDialogTutorial::TAG);
  EXPECT_EQ(page->m_pcStepLabel->getString(), "1. Pencet tombol start\natau tombol 1-4");
  CDialogTutorial::SetKeyboardHints(true);
  page->MCB_Next();
  page->MCB_Next();
  CDialogTutorial::SetKeyboardHints(false);
  EXPECT_EQ(page->m_pcStepLabel->getString(), "3. Tap atau ketik huruf\nyang tepat sesuai soal");
  // Enter presses what a tap would: OK on the last step.
  EXPECT_EQ(page->MainButton(), page->m_pcCloseButton);
}

TEST_F(InPlayDialogs, RoundPreparationStacksUnseenPagesAndTheyCloseTopmostFirst) {
  // StartRound is avoided here because it marks every tutorial as seen, and this test needs the
  // how-to-play page to appear.
  m_pcScene->TriggerToPlay(K_GAME_MODE_FALLING_LETTER, 1);
  m_harness->advance(0.5f);
  EXPECT_TRUE(Record().m_mData["TutorialHowToPlay"].asBool()) << "its flag is set as the page appears";
  // Two more pages on top, as a round of a higher pack would ask for them.
  ASSERT_TRUE(Model().m_fnTutorialPresenter);
  Model().m_fnTutorialPresenter(K_TUTORIAL_TYPE_BOMB);
  Model().m_fnTutorialPresenter(K_TUTORIAL_TYPE_CHALLENGE_2TILES);
  std::vector<CDialogTutorial*> pages;
  // All pages share one tag and one z order, so they are collected by type. The last one presented
  // must be last in the list, which the back-key loop below relies on.
  for (engine::Node* child : m_pcScene->getChildren()) {
    if (auto* page = dynamic_cast<CDialogTutorial*>(child)) pages.push_back(page);
  }
  ASSERT_EQ(pages.size(), 3u);
  EXPECT_EQ(pages[2]->m_eType, K_TUTORIAL_TYPE_CHALLENGE_2TILES);
  bool howToPlay = false;
  for (CDialogTutorial* page : pages) {
    EXPECT_EQ(page->getLocalZOrder(), CDialogTutorial::Z_ORDER);
    howToPlay = howToPlay || page->m_eType == K_TUTORIAL_TYPE_HOW_TO_PLAY;
  }
  EXPECT_TRUE(howToPlay);
  // The pages claim every touch: the start tile underneath does not start the round.
  engine::Vec2 startTile;
  // Finds the world position of the start tile. The same point is tapped twice, so whether the
  // round starts depends only on the pages being there or not.
  for (STileEntity* tile : Model().m_vTileEntities) {
    if (tile->m_eType != K_TILE_TYPE_START || !tile->m_pcNode) continue;
    startTile = tile->m_pcNode->getParent()->convertToWorldSpace(tile->m_pcNode->getPosition());
  }
  m_harness->tap(startTile);
  m_harness->advance(1.0f);
  EXPECT_FALSE(m_pcBoard->m_bPlaying);
  // Back closes the page on top; the ones below stay until their turn.
  for (size_t open = pages.size(); open > 0; --open) {
    Back();
    EXPECT_TRUE(pages[open - 1]->IsClosing()) << open;
    for (size_t below = 0; below + 1 < open; ++below) EXPECT_FALSE(pages[below]->IsClosing()) << below;
  }
  // One wait is enough for all three, since their fades run side by side.
  m_harness->advance(0.14f);
  EXPECT_EQ(Dialog<CDialogTutorial>(CDialogTutorial::TAG), nullptr);
  m_harness->tap(startTile);
  m_harness->advance(1.0f);
  EXPECT_TRUE(m_pcBoard->m_bPlaying) << "with the pages gone the same tap starts the round";
}

}  // namespace
}  // namespace dialogtest
