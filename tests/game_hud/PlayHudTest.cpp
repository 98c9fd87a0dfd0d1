// The playing layer: the question strip and its re-layout, the flights that credit the round,
// the counters and the pause and exit buttons.
#include <gtest/gtest.h>

#include "game/CRoundResultPanel.h"
#include "game/CHUDPlayingLayer.h"
#include "engine/actions/Action.h"
#include "tests/game_hud/HudTestSupport.h"
#include "ui/CMenuItemSpriteBounce.h"
#include "ui/LayoutGlobals.h"

namespace hftest {
namespace {

using engine::Vec2;

// The judge is left out: tests mark queue entries themselves and then poke the HUD, so the strip,
// the flights and the counters are exercised without a board.
class PlayHud : public HudTest {
 protected:
  // Marks entry i answered as the judge does before it reports the letter.
  void Answer(int i, float pace) {
    // Both flags are set before the HUD is told. The serial identifies the entry, since its index
    // can change while a letter flies. A pace of 0 credits the letter within the call, and a
    // positive one only when its flight lands.
    Queue()[i].m_bAnswered = true;
    Queue()[i].m_bDone = true;
    m_pcHUD->PokeFlyingAlphabet(Vec2(320, 300), Queue()[i].m_iSerial, pace);
  }
  // Labels currently on the playing layer (strip labels and flying letters).
  int LabelsOnPlayingLayer() {
    // Only direct children that are labels count, so the sprites on the layer are left out, while
    // the score and coin counters are included.
    int n = 0;
    for (engine::Node* child : m_pcHUD->Playing().m_pcPlayingLayer->getChildren()) n += dynamic_cast<engine::Label*>(child) ? 1 : 0;
    return n;
  }
};

TEST_F(PlayHud, StripShowsTheFrontOfTheQueueCentredOnItsLetters) {
  const struct {
    const char* m_pcWord;
    const char* m_pcShown;  // one character per label, the marker and spaces as ' '
  } cases[] = {{"kata", "KATA "}, {"ab cd", "AB CD "}, {"abcdefghijkl", "ABCDEFGHI"}};
  // The strip holds at most nine labels: the twelve-letter word is cut at "I", with its end marker
  // still out of view.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.m_pcWord);
    StartRound({c.m_pcWord});
    const std::vector<engine::Label*>& labels = m_pcHUD->Playing().m_vStripLabels;
    std::string shown;
    for (engine::Label* label : labels) shown += Text(label);
    EXPECT_EQ(shown, c.m_pcShown);
    const int k = static_cast<int>(labels.size());
    float letterSum = 0;
    int letters = 0;
    for (int j = 0; j < k; ++j) {
      EXPECT_EQ(Queue()[j].m_pcLabel, labels[j]) << "entry " << j << " records its label";
      // For "kata" k is 5, so the labels stand at 215, 285, 355, 425 and 495. The extra 35 shifts
      // the row by half a step, which centres the four letters on 320 and leaves the marker out of
      // the balance.
      EXPECT_FLOAT_EQ(labels[j]->getPosition().x, 320 - (k - 1) * 35.0f + 35 + j * 70);
      EXPECT_FLOAT_EQ(labels[j]->getPosition().y, 960 - 128);
      EXPECT_EQ(Queue()[j].m_vLabelPos.x, labels[j]->getPosition().x);
      // The end marker is left out of the sum, but a space inside a word counts like a letter.
      if (!Queue()[j].m_bEndOfWord) letterSum += labels[j]->getPosition().x, ++letters;
    }
    if (k < static_cast<int>(Queue().size())) {
      EXPECT_EQ(Queue()[k].m_pcLabel, nullptr) << "the judge stops at the first entry without a label";
    }
    // With the end marker last, the letters themselves sit centred on the HUD.
    if (Queue()[k - 1].m_bEndOfWord) {
      EXPECT_FLOAT_EQ(letterSum / letters, 320);
    }
    m_harness.advance(1.0f);
    for (engine::Label* label : labels) EXPECT_EQ(label->getOpacity(), 255) << "labels bounce in";
  }
  // Each fresh strip swept its spark.
  EXPECT_EQ(std::count(m_vSounds.begin(), m_vSounds.end(), "se_objective_refresh.mp3"), 3);
}

TEST_F(PlayHud, LettersFlyIndependentlyAndEachLandingAddsOnePoint) {
  StartRound({"kata", "buku"});
  const int resting = LabelsOnPlayingLayer();  // the strip and the two counters
  Answer(0, 0.2f);
  // The short step gives the two flights different ages, so they are in the air together but land
  // independently.
  m_harness.advance(0.02f);
  Answer(1, 0.2f);
  EXPECT_EQ(Score(), 0) << "nothing is credited before a letter lands";
  EXPECT_EQ(LabelsOnPlayingLayer(), resting + 2) << "two flying letters next to the strip";
  m_harness.advance(1.0f);
  EXPECT_EQ(Score(), 2);
  EXPECT_EQ(Text(m_pcHUD->Playing().m_pcScoreLabel), "2");
  EXPECT_EQ(std::count(m_vSounds.begin(), m_vSounds.end(), "se_answered.mp3"), 2);
  EXPECT_EQ(Queue()[0].m_pcLabel->getColor(), CPuzzleHUD::ANSWERED_TINT);
  EXPECT_EQ(Queue()[1].m_pcLabel->getColor(), CPuzzleHUD::ANSWERED_TINT);
  EXPECT_EQ(Queue()[2].m_pcLabel->getColor(), engine::Color3B(255, 255, 255));
  EXPECT_EQ(LabelsOnPlayingLayer(), resting) << "landed letters go";
}

TEST_F(PlayHud, TheLastLetterOfAWordIsCreditedAtOnce) {
  StartRound({"ab", "cd"});
  Answer(0, 0.2f);
  Answer(1, 0.0f);  // finishes the word: the strip changes in the same tap
  EXPECT_EQ(Score(), 1) << "only the letter without a flight counts yet";
  EXPECT_EQ(Queue()[1].m_pcLabel->getColor(), CPuzzleHUD::ANSWERED_TINT);
  // The order of the words is not fixed, so the test looks at entry 3, the first letter after two
  // letters and the marker. Letters count from a = 0, so 2 means c. It has to be read before the
  // cycle changes the queue.
  const std::string next = Queue()[3].m_iLetter == 2 ? "CD " : "AB ";
  Model().PAD_QuestionCycle(2);
  // The first letter's entry is gone with its word; its flight still lands and counts.
  m_harness.advance(1.0f);
  EXPECT_EQ(Score(), 2);
  std::string shown;
  for (engine::Label* label : m_pcHUD->Playing().m_vStripLabels) shown += Text(label);
  EXPECT_EQ(shown, next);
  // Three labels for the new word, two letters and the marker, plus the two counters.
  EXPECT_EQ(LabelsOnPlayingLayer(), 3 + 2) << "the finished word's labels were removed (the counters stay)";
}

TEST_F(PlayHud, ShiftKeepsAnsweredLabelsAndTheirTintWhileTheyMove) {
  // Twelve letters and the marker make 13 entries, of which the first nine have labels.
  StartRound({"abcdefghijkl"});
  // With a pace of 0 these eight letters score at once, and entry 8 below brings the total to the
  // 9 checked at the end.
  for (int i = 0; i < 8; ++i) Answer(i, 0.0f);
  // Entry 8 is the last letter shown of the long word: the strip scrolls by 8.
  Answer(8, 0.0f);
  // The pointer is taken before the shift, so that the label can be recognised by identity
  // afterwards.
  engine::Label* kept = Queue()[8].m_pcLabel;
  // Entries 0 to 7 leave the queue, entry 8 becomes entry 0, and five entries remain: I, J, K, L
  // and the marker.
  Model().PAD_QuestionShift(7);
  ASSERT_EQ(Queue()[0].m_pcLabel, kept) << "the answered label moves, it is not made again";
  const std::vector<engine::Label*>& labels = m_pcHUD->Playing().m_vStripLabels;
  std::string shown;
  for (engine::Label* label : labels) shown += Text(label);
  EXPECT_EQ(shown, "IJKL ");
  // A tenth of a second in, the label is still on its way, which would reveal a tint lost during
  // the move.
  m_harness.advance(0.1f);
  EXPECT_EQ(kept->getColor(), CPuzzleHUD::ANSWERED_TINT) << "tinted while it moves";
  m_harness.advance(0.5f);
  EXPECT_EQ(kept->getColor(), CPuzzleHUD::ANSWERED_TINT);
  for (int j = 0; j < 5; ++j) {
    // The strip is laid out again for five labels, so the positions follow its new length and not
    // the nine shown before.
    EXPECT_FLOAT_EQ(labels[j]->getPosition().x, m_pcHUD->StripPosition(j, 5).x);
    EXPECT_EQ(Queue()[j].m_vLabelPos.x, labels[j]->getPosition().x);
    if (j > 0) EXPECT_EQ(labels[j]->getColor(), engine::Color3B(255, 255, 255));
  }
  EXPECT_EQ(Score(), 9);
}

TEST_F(PlayHud, EveryCoinFlightAddsOneCoinAndTheBoinkIsNotRestarted) {
  StartRound({"kata"});
  for (int i = 0; i < 3; ++i) {
    m_pcHUD->PokeFlyingCoin(5, Vec2(300, 400));  // the count passed is not what is credited
    // The gaps make the coins land one after another, so later ones arrive while the first coin's
    // boink is still running.
    m_harness.advance(0.05f);
  }
  EXPECT_EQ(Coins(), 0);
  // Run until the first coin lands, then hold on to the counter's boink.
  engine::Action* boink = nullptr;
  for (int frame = 0; frame < 120 && !boink; ++frame) {
    m_harness.step();
    // The action is fetched in the same step in which it first shows up, and only its address is
    // compared from then on.
    boink = m_pcHUD->Playing().m_pcCoinLabel->getActionByTag(CPuzzleHUD::TAG_BOINK);
  }
  ASSERT_NE(boink, nullptr);
  EXPECT_EQ(Coins(), 1);
  while (Coins() < 3) {
    m_harness.step();
    // A restart would put another action under the tag, so finding the same address after the
    // second landing shows that the first one goes on.
    if (Coins() < 3) ASSERT_EQ(m_pcHUD->Playing().m_pcCoinLabel->getActionByTag(CPuzzleHUD::TAG_BOINK), boink);
  }
  EXPECT_EQ(m_pcHUD->Playing().m_pcCoinLabel->getActionByTag(CPuzzleHUD::TAG_BOINK), boink) << "the running boink is kept";
  EXPECT_EQ(Text(m_pcHUD->Playing().m_pcCoinLabel), "3");
  m_pcHUD->PokeFlyingScore(1, Vec2(300, 400));
  m_harness.advance(1.0f);
  EXPECT_EQ(Score(), 1);
  EXPECT_EQ(Text(m_pcHUD->Playing().m_pcScoreLabel), "1");
  EXPECT_EQ(Coins(), 3);
}

TEST_F(PlayHud, PrepareResetsTheLayerAndTheExitButtonStaysHiddenInPlay) {
  StartRound({"kata"});
  Record().m_mCategoryList["1"].asValueMap()["description"] = "Hewan";
  // The score text and the pause button are moved away from their starting state so that the reset
  // has something visible to undo.
  m_pcHUD->Playing().m_pcScoreLabel->setString("12");
  m_pcHUD->PokePauseButton(false);
  m_pcHUD->PrepareToPlay();
  EXPECT_TRUE(m_pcHUD->Playing().m_vStripLabels.empty());
  // The queue's label pointers are cleared together with the strip, or entries would still point
  // to labels that have been removed.
  EXPECT_EQ(Queue()[0].m_pcLabel, nullptr);
  EXPECT_EQ(Text(m_pcHUD->Playing().m_pcScoreLabel), "0");
  EXPECT_EQ(Text(m_pcHUD->Playing().m_pcCoinLabel), "0");
  EXPECT_EQ(Text(m_pcHUD->Playing().m_pcPackNameLabel), "Paket 1");
  EXPECT_EQ(Text(m_pcHUD->Playing().m_pcPackDescLabel), "Hewan");
  EXPECT_TRUE(m_pcHUD->Playing().m_pcPauseButton->isVisible());
  EXPECT_TRUE(m_pcHUD->Playing().m_pcPauseButton->isEnabled());
  EXPECT_FALSE(m_pcHUD->Playing().m_pcExitButton->isVisible());
  EXPECT_TRUE(m_pcHUD->Playing().m_pcPlayingLayer->isVisible());
  EXPECT_FALSE(m_pcHUD->Result().m_pcGameOverLayer->isVisible());
  int recordings = 0;
  m_pcHUD->m_sHooks.m_fnRecordingStart = [&] { ++recordings; };
  // The recording hook is installed only after PrepareToPlay, so the single call counted below
  // comes from the start of play.
  m_pcHUD->PerformPlaying();
  m_pcHUD->QuestionShow();
  m_harness.advance(0.5f);
  EXPECT_EQ(recordings, 1);
  EXPECT_FALSE(m_pcHUD->Playing().m_pcFrameCenter->isVisible()) << "the pack panel fades away at the start";
  EXPECT_FALSE(m_pcHUD->Playing().m_pcExitButton->isVisible());
  // Indexing a map inserts a missing key, so a careless lookup while showing the pack would make
  // this 2.
  EXPECT_EQ(Record().m_mCategoryList.size(), 1u) << "showing a pack adds nothing to the catalogue";
}

TEST_F(PlayHud, PauseTogglesThroughTheSceneAndExitLeavesForTheTitle) {
  StartRound({"kata"});
  std::vector<std::string> calls;
  // Without the puzzle scene running the toggle only flips.
  m_pcHUD->MCB_PlayPause();
  EXPECT_TRUE(m_pcHUD->Playing().m_bPaused);
  // With no hooks set the pause is not marked as the HUD's own, although m_bPaused flips.
  EXPECT_FALSE(m_pcHUD->Playing().m_bPausedByHUD);
  // Toggles back to running before the hooks go in, so the log starts with a clean pause.
  m_pcHUD->MCB_PlayPause();
  SPuzzleHUDHooks& hooks = m_pcHUD->m_sHooks;
  hooks.m_fnPresentPauseDialog = [&] { calls.push_back("dialog"); };
  // The two flags are written as digits. The pause button gives "pause 01" and
  // BroadcastPauseIfNeeded gives "pause 11", so the log shows which path was taken.
  hooks.m_fnSceneBroadcastPause = [&](bool a, bool b) { calls.push_back(std::string("pause ") + (a ? "1" : "0") + (b ? "1" : "0")); };
  hooks.m_fnSceneBroadcastResume = [&](bool a, bool b) { calls.push_back(std::string("resume ") + (a ? "1" : "0") + (b ? "1" : "0")); };
  hooks.m_fnSceneTitleScreen = [&] { calls.push_back("title"); };
  hooks.m_fnRecordingStop = [&] { calls.push_back("stop recording"); };
  hooks.m_fnMusicSilent = [&] { calls.push_back("silence"); };
  m_pcHUD->MCB_PlayPause();
  EXPECT_TRUE(m_pcHUD->Playing().m_bPausedByHUD);
  // The exit dialog does not pause twice over a paused round.
  m_pcHUD->BroadcastPauseIfNeeded();
  m_pcHUD->MCB_PlayPause();
  EXPECT_FALSE(m_pcHUD->Playing().m_bPausedByHUD);
  m_pcHUD->BroadcastPauseIfNeeded();
  EXPECT_TRUE(m_pcHUD->Playing().m_bPausedByHUD);
  m_pcHUD->BroadcastResumeIfNeeded();
  EXPECT_FALSE(m_pcHUD->Playing().m_bPausedByHUD);
  m_pcHUD->MCB_PlayExit();
  EXPECT_TRUE(Record().m_bExitToTitle);
  // The call to BroadcastPauseIfNeeded during the first pause leaves no entry. On exit the title
  // is asked for first, then the recording stops and the music goes silent.
  EXPECT_EQ(calls, (std::vector<std::string>{"dialog", "pause 01", "resume 01", "pause 11", "resume 11", "title",
                                             "stop recording", "silence"}));
  // Four presses of pause and one of exit; the two broadcast methods make no sound.
  EXPECT_EQ(std::count(m_vSounds.begin(), m_vSounds.end(), "se_ui_tap.mp3"), 5);
}

TEST_F(PlayHud, FrameStepTicksTheHeartsOnceASecond) {
  int ticks = 0;
  m_pcHUD->m_sHooks.m_fnUpdateHeartRegen = [&](float dt) {
    // The hook gets the full second as its step, not the length of the frame that completed it.
    EXPECT_EQ(dt, 1.0f);
    ++ticks;
  };
  m_harness.advance(2.5f);
  EXPECT_EQ(ticks, 2);
  // The half second left over is carried on: 2.5 + 0.55 = 3.05 s, just past the third tick.
  m_harness.advance(0.55f);
  EXPECT_EQ(ticks, 3);
}

}  // namespace
}  // namespace hftest
