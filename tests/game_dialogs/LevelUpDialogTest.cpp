// The level-up dialog: what it reports, its staged content, share, and the interstitial its close
// requests.
#include "DialogTestFixture.h"
#include "engine/scene/Label.h"
#include "engine/scene/Menu.h"
#include "game/CDialogPlayerLevelUp.h"
#include "game/CRoundResultPanel.h"
#include "ui/CMenuItemSpriteBounce.h"

namespace dialogtest {
namespace {

class LevelUp : public DialogTest {
 protected:
  // Opened as the result panel does once its buttons are in.
  CDialogPlayerLevelUp* Open(int before, int after) {
    // Goes through the HUD's hook instead of creating the dialog, and gives null when the hook is
    // not set, which the tests then assert on.
    CPuzzleHUD* hud = m_pcScene->GetPuzzleHUD();
    if (!hud->m_sHooks.m_fnPresentLevelUp) return nullptr;
    hud->m_sHooks.m_fnPresentLevelUp(before, after);
    // Keeps the last match, because a test may open a second dialog while the first is still up,
    // and a lookup by tag could return the older one.
    CDialogPlayerLevelUp* newest = nullptr;
    for (engine::Node* child : m_pcScene->getChildren()) {
      if (auto* dialog = dynamic_cast<CDialogPlayerLevelUp*>(child)) newest = dialog;
    }
    if (newest) EXPECT_EQ(newest->getLocalZOrder(), CDialogPlayerLevelUp::Z_ORDER);
    return newest;
  }
};

TEST_F(LevelUp, ReportsTheNewLevelAndSendsItOnlyWithAPlayerId) {
  Record().SetPlayerID(0);
  ASSERT_NE(Open(2, 3), nullptr);
  EXPECT_TRUE(m_vItemUpdates.empty()) << "no player id, no server update";
  EXPECT_TRUE(Reported("player level up|3|"));
  Record().SetPlayerID(77);
  ASSERT_NE(Open(3, 4), nullptr);
  // Holds a single entry, so the first opening, without an id, really sent nothing. The text is
  // category, type and value, with the level written as a JSON string.
  EXPECT_EQ(m_vItemUpdates, (std::vector<std::string>{"0,2,{\"level\":\"4\"}"}));
}

TEST_F(LevelUp, StagesComeInOrderWithTheirSounds) {
  CDialogPlayerLevelUp* dialog = Open(1, 2);
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(Played("se_levelup_chime.mp3"));
  EXPECT_FALSE(Played("se_levelup_clap.mp3"));
  EXPECT_EQ(dialog->m_pcLevelLabel, nullptr);
  // The waits add up to 0.3, 1.05 and 1.35 s. The last reading falls just after the 1.33 s at
  // which the buttons come, and the one before it falls between the clap and the buttons.
  m_harness->advance(0.3f);
  ASSERT_NE(dialog->m_pcLevelLabel, nullptr);
  EXPECT_EQ(dialog->m_pcLevelLabel->getString(), "2");
  EXPECT_EQ(dialog->m_pcMenu, nullptr);
  m_harness->advance(0.75f);
  EXPECT_TRUE(Played("se_levelup_clap.mp3"));
  EXPECT_EQ(dialog->m_pcMenu, nullptr) << "no buttons before 1.33 s";
  m_harness->advance(0.3f);
  EXPECT_NE(dialog->m_pcMenu, nullptr);
  EXPECT_NE(dialog->m_pcCloseButton, nullptr);
  EXPECT_NE(dialog->m_pcShareButton, nullptr);
}

TEST_F(LevelUp, BackKeyBeforeTheButtonsClosesAndOnlyThenAsksForTheInterstitial) {
  CDialogPlayerLevelUp* dialog = Open(1, 2);
  ASSERT_NE(dialog, nullptr);
  m_harness->advance(0.1f);
  Back();
  EXPECT_EQ(TapSounds(), 1) << "the tap sounds at once";
  EXPECT_TRUE(m_vInterstitials.empty()) << "not before the fade-out";
  // The repeated key falls into the fade-out and must not lead to a second interstitial.
  Back();
  m_harness->advance(0.2f);
  EXPECT_EQ(m_vInterstitials, (std::vector<std::string>{"score_layer"}));
  EXPECT_EQ(Dialog<CDialogPlayerLevelUp>(CDialogPlayerLevelUp::TAG), nullptr);
  // Takes the total to 1.8 s, past the time at which the buttons would have come, so a stage left
  // over from the closed dialog would have had its chance to run.
  m_harness->advance(1.5f);
  EXPECT_EQ(m_vInterstitials.size(), 1u);
}

TEST_F(LevelUp, CloseButtonDisablesItselfAndShareNeedsTexts) {
  CDialogPlayerLevelUp* dialog = Open(4, 5);
  ASSERT_NE(dialog, nullptr);
  // Waits past 1.33 s, because the share and close buttons passed below do not exist earlier.
  m_harness->advance(1.4f);
  Record().m_vShareTextsComplete.clear();
  dialog->MCB_Share(dialog->m_pcShareButton);
  EXPECT_TRUE(m_vShares.empty());
  EXPECT_EQ(TapSounds(), 0);
  Record().m_vShareTextsComplete = {"naik level!", "level baru!"};
  // A fixed seed makes the sequence of this generator repeatable, yet the check accepts either
  // text and so does not depend on the pick. Unlike close, share stays usable: six calls give six
  // shares.
  srand48(3);
  for (int i = 0; i < 6; ++i) dialog->MCB_Share(dialog->m_pcShareButton);
  ASSERT_EQ(m_vShares.size(), 6u);
  for (const std::string& text : m_vShares) EXPECT_TRUE(text == "naik level!" || text == "level baru!") << text;

  dialog->MCB_Close(dialog->m_pcCloseButton);
  EXPECT_FALSE(dialog->m_pcCloseButton->isEnabled());
  m_harness->advance(0.2f);
  EXPECT_EQ(m_vInterstitials, (std::vector<std::string>{"score_layer"}));
}

TEST_F(LevelUp, ARoundThatLevelsUpShowsTheDialogAfterTheResultButtons) {
  StartRound();
  // Searches for the smallest experience whose level differs from that of 0, then stores one point
  // less. If the level changed at 10, the player would hold 9, and gaining a single point in the
  // round would be enough to level up.
  int threshold = 1;
  while (Record().GetLevelFromExp(threshold) == Record().GetLevelFromExp(0)) ++threshold;
  Record().m_mData["PlayerExp"] = threshold - 1;
  SPuzzleActiveData& active = Model().m_sActiveData;
  active.ModifyScore(160 - active.GetScore());
  m_pcBoard->TriggerGameOver(0);
  // The level-up is known as soon as the round ends, while the dialog has to wait for the result
  // panel.
  ASSERT_TRUE(Record().m_bLevelUp);
  m_harness->advance(1.0f);
  EXPECT_EQ(Dialog<CDialogPlayerLevelUp>(CDialogPlayerLevelUp::TAG), nullptr) << "not before the panel's buttons";
  CDialogPlayerLevelUp* dialog = nullptr;
  // Polls in steps of 0.1 s and stops when the dialog appears, so the test does not depend on the
  // exact length of the panel's animation. After 15 s it gives up and the assertion fails.
  for (float t = 0; t < 15.0f && !dialog; t += 0.1f) {
    m_harness->advance(0.1f);
    dialog = Dialog<CDialogPlayerLevelUp>(CDialogPlayerLevelUp::TAG);
  }
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->m_iLevelBefore, Record().m_iLevelBefore);
  EXPECT_EQ(dialog->m_iLevelAfter, Record().m_iLevelAfter);
  EXPECT_TRUE(m_pcScene->GetPuzzleHUD()->Result().m_pcReplayButton->isVisible());
}

}  // namespace
}  // namespace dialogtest
