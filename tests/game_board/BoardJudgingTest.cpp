// Touches on the board: the start tile, letters judged against the queue, specials, several
// fingers, mistakes, misses and the continue.

#include "game/CHUDPlayingLayer.h"
#include "data/CCommonUserData.h"
#include "tests/game_board/BoardTestSupport.h"

namespace hftest {
namespace {

class BoardJudging : public BoardTest {
 protected:
  // Any live tile that is not the expected one, turned into `type` for the tap.
  STileEntity* MakeSpecial(K_TILE_TYPE type) {
    STileEntity* expected = ExpectedTile();
    STileEntity* tile = FindTile([expected](const STileEntity* t) {
      return t != expected && t->m_eType != K_TILE_TYPE_START && t->m_pcNode && t->m_fRemaining > 0.5f;
    });
    if (!tile) return nullptr;
    tile->m_eType = type;
    tile->m_bAnswer = false;
    return tile;
  }
  // The HUD's log from the given call on.
  std::vector<std::string> CallsSince(size_t from) const {
    return std::vector<std::string>(m_cHUDCalls.m_vCalls.begin() + static_cast<std::ptrdiff_t>(from), m_cHUDCalls.m_vCalls.end());
  }
  int Score() { return Model().m_sActiveData.GetScore(); }
};

TEST_F(BoardJudging, StartTileBeginsTheRoundAfterTheStartDelayButTapsCountAtOnce) {
  ASSERT_TRUE(Prepare(1, {"buku", "meja"}));
  m_pcHarness->tap(engine::Vec2(600, 1400));  // nothing there
  m_pcHarness->advance(1.0f);
  EXPECT_FALSE(m_pcBoard->m_bPlaying);
  STileEntity* start = FindTile([](const STileEntity* t) { return t->m_eType == K_TILE_TYPE_START; });
  ASSERT_NE(start, nullptr);
  const float remaining = start->m_fRemaining;
  EXPECT_EQ(m_cHUDCalls.m_vCalls.back(), "DestroyContent") << "nothing shown before the start";

  Tap(start);
  EXPECT_TRUE(m_pcBoard->m_bPlaying);
  EXPECT_EQ(m_cHUDCalls.m_vCalls.back(), "QuestionShow");
  EXPECT_NE(Model().m_vQuestionAlphabets[0].m_pcLabel, nullptr);
  m_pcHarness->advance(0.6f);
  EXPECT_FLOAT_EQ(start->m_fRemaining, remaining) << "nothing moves during the start delay";
  Tap(ExpectedTile());
  EXPECT_EQ(Score(), 1);
  m_pcHarness->advance(0.1f);
  EXPECT_LT(start->m_fRemaining, remaining);
}

TEST_F(BoardJudging, LaterLetterFirstIsANudgeNotAMistake) {
  Start(1, {"sepeda", "motor"});
  const int row = Model().m_iExpectedRow;
  STileEntity* later = FindTile([row](const STileEntity* t) { return t->m_bAnswer && t->m_iRow == row + 1; });
  ASSERT_NE(later, nullptr);
  m_pcHarness->tap(engine::Vec2(5, 5));  // empty corner of the board
  EXPECT_TRUE(Sounds().empty());
  Tap(later);
  EXPECT_EQ(Sounds(), std::vector<std::string>{"se_wrong.mp3"});
  EXPECT_TRUE(later->m_bAnswer);
  EXPECT_EQ(m_pcBoard->m_iExtendState, 0);
  EXPECT_EQ(Score(), 0);
}

TEST_F(BoardJudging, WordsShiftAndCycleTheQueueAsTheyAreAnswered) {
  // One answer per pack, so the shuffle cannot reorder the queue.
  const struct {
    std::vector<std::string> m_vWords;
    int m_iTaps;
    std::vector<std::string> m_vTail;  // HUD calls of the last tap
  } cases[] = {
      // Mid-word: the letter flies to the strip.
      {{"ab cd"}, 1, {"PokeFlyingAlphabet 0", "PokeScoreDisplay 1"}},
      // End of the first word of two: the space goes with it.
      {{"ab cd"}, 2, {"PokeFlyingAlphabet 1", "PokeScoreDisplay 2", "QuestionShift 2"}},
      // End of the answer (its front already shifted out): the rest and the marker cycle out.
      {{"ab cd"}, 4, {"PokeFlyingAlphabet 4", "PokeScoreDisplay 4", "QuestionCycle 2"}},
      // The ninth letter of a long word is the last one shown: the strip scrolls.
      {{"abcdefghijkl"}, 9, {"PokeFlyingAlphabet 8", "PokeScoreDisplay 9", "QuestionShift 7"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.m_iTaps);
    Start(1, c.m_vWords);
    size_t mark = 0;
    for (int n = 0; n < c.m_iTaps; ++n) {
      STileEntity* tile = nullptr;
      for (int f = 0; f < 300 && !(tile = ExpectedTile()); ++f) m_pcHarness->step();
      ASSERT_NE(tile, nullptr);
      mark = m_cHUDCalls.m_vCalls.size();
      Tap(tile);
      EXPECT_EQ(tile->m_eType, K_TILE_TYPE_SPENT);
    }
    EXPECT_EQ(CallsSince(mark), c.m_vTail);
    EXPECT_EQ(Model().m_iExpectedRow, c.m_iTaps);
    EXPECT_EQ(SoundCount("se_tile_tap.mp3"), c.m_iTaps);
  }
}

TEST_F(BoardJudging, TwoTapTileFirstPopsItsBalloon) {
  Start(2, {"layanglayang", "kelereng"});
  Model().m_iChallengeKind = K_CHALLENGE_TYPE_TWO_TAP;
  STileEntity* tile = nullptr;
  for (int f = 0; f < 600 && !tile; ++f) {
    if (STileEntity* expected = ExpectedTile()) {
      if (expected->m_iTapsLeft == 2) tile = expected;
      else Tap(expected);
    }
    m_pcHarness->step();
  }
  ASSERT_NE(tile, nullptr);
  const int score = Score();
  m_pcAudio->clearCalls();
  Tap(tile);
  EXPECT_EQ(tile->m_iTapsLeft, 1);
  EXPECT_TRUE(tile->m_bAnswer);
  EXPECT_EQ(tile->m_pcNode->getChildByTag(CPuzzleBoardLayer::TAG_BALLOON), nullptr);
  EXPECT_NE(tile->m_pcNode->getChildByTag(CPuzzleBoardLayer::TAG_EFFECT), nullptr) << "the balloon bursts";
  EXPECT_EQ(Score(), score);
  Tap(tile);
  EXPECT_FALSE(tile->m_bAnswer);
  EXPECT_EQ(Score(), score + 1);
  EXPECT_EQ(SoundCount("se_tile_tap.mp3"), 2);
}

TEST_F(BoardJudging, FourthFingerIsIgnoredUntilOneLifts) {
  Start(1, {"jendela", "pintu"});
  STileEntity* tile = ExpectedTile();
  ASSERT_NE(tile, nullptr);
  // Three fingers resting on empty board, then a fourth on the letter.
  m_pcHarness->touchesBegan({{1, engine::Vec2(2, 2)}, {2, engine::Vec2(4, 2)}, {3, engine::Vec2(6, 2)}});
  m_pcHarness->touchBegan(4, Centre(tile));
  EXPECT_TRUE(tile->m_bAnswer);
  EXPECT_EQ(m_pcBoard->GetHeldTouch(2), 3);
  m_pcHarness->touchEnded(4, Centre(tile));
  // The middle finger lifts: the later ones move down a slot and the last slot is free.
  m_pcHarness->touchEnded(2, engine::Vec2(4, 2));
  EXPECT_EQ(m_pcBoard->GetHeldTouch(0), 1);
  EXPECT_EQ(m_pcBoard->GetHeldTouch(1), 3);
  EXPECT_EQ(m_pcBoard->GetHeldTouch(2), CPuzzleBoardLayer::EMPTY_TOUCH_SLOT);
  m_pcHarness->touchBegan(4, Centre(tile));
  EXPECT_FALSE(tile->m_bAnswer);
  EXPECT_EQ(Score(), 1);
}

TEST_F(BoardJudging, SpecialTilesGiveWhatTheyCarry) {
  for (const SSpecialTileCase& c : SpecialTileCases()) {
    SCOPED_TRACE(c.m_eType);
    Start(1, {"lemari", "kursi"});
    STileEntity* tile = MakeSpecial(c.m_eType);
    ASSERT_NE(tile, nullptr);
    for (int n = 0; n < c.m_iTaps; ++n) Tap(tile);
    EXPECT_EQ(Score(), c.m_iScore);
    EXPECT_EQ(Model().m_sActiveData.GetCoin(), c.m_iCoins);
    EXPECT_EQ(SoundCount(c.m_pcSound), c.m_iTaps);
    EXPECT_EQ(tile->m_eType, c.m_bStaysLive ? c.m_eType : K_TILE_TYPE_SPENT);
    EXPECT_EQ(tile->m_pcNode->getChildByTag(CPuzzleBoardLayer::TAG_CONTENT) != nullptr, c.m_bStaysLive);
    if (c.m_eType == K_TILE_TYPE_COIN_MULTI) {
      EXPECT_NE(tile->m_pcNode->getChildByTag(CPuzzleBoardLayer::TAG_CONTENT)->getActionByTag(CPuzzleBoardLayer::TAG_COIN_BOINK),
                nullptr);
    }
    EXPECT_EQ(m_pcBoard->m_iExtendState, 0);
  }
}

TEST_F(BoardJudging, HeartTileGivesAHeartAndTellsTheServer) {
  Start(2, {"televisi", "radio"});
  Record().SetPlayerID(0);
  const int heartTime = Record().GetPlayerHeartTime();
  Tap(MakeSpecial(K_TILE_TYPE_HEART));
  EXPECT_EQ(Record().GetPlayerHeartTime(), heartTime - 2100);
  EXPECT_TRUE(m_vItemUpdates.empty()) << "no account, nothing to mirror";
  Record().SetPlayerID(12);
  STileEntity* second = MakeSpecial(K_TILE_TYPE_HEART);
  Tap(second);
  EXPECT_EQ(second->m_eType, K_TILE_TYPE_SPENT);
  ASSERT_EQ(m_vItemUpdates.size(), 1u);
  EXPECT_EQ(m_vItemUpdates[0], "0 4 {\"heart\":\"" + std::to_string(heartTime - 4200) + "\"}");
  EXPECT_EQ(SoundCount("se_heart.mp3"), 2);
}

TEST_F(BoardJudging, WrongLetterShowsTheMistakeDialogAndFreezesTheBoard) {
  Start(1, {"sendok", "garpu"});
  Tap(ExpectedTile());
  STileEntity* distractor = MakeSpecial(static_cast<K_TILE_TYPE>(25));  // no "z" in either word
  Tap(distractor);
  EXPECT_EQ(distractor->m_eType, K_TILE_TYPE_SPENT);
  EXPECT_EQ(SoundCount("se_mistake.mp3"), 1);
  EXPECT_EQ(m_iMistakeDialogs, 1);
  EXPECT_EQ(m_pcBoard->m_iExtendState, 1);
  EXPECT_TRUE(m_vOffers.empty()) << "the offer waits for the dialog";

  // Frozen: nothing falls, letters are not judged.
  STileEntity* expected = ExpectedTile();
  const float remaining = expected->m_fRemaining;
  m_pcHarness->advance(1.0f);
  Tap(expected);
  EXPECT_FLOAT_EQ(expected->m_fRemaining, remaining);
  EXPECT_TRUE(expected->m_bAnswer);

  // Closing the dialog opens the offer at once, with the next star's target.
  m_pcBoard->ExtendOffer(true);
  ASSERT_EQ(m_vOffers.size(), 1u);
  EXPECT_EQ(m_vOffers[0], std::make_pair(1, 49));
  EXPECT_FALSE(m_pcHUD->Playing().m_bPauseButtonVisible);
}

TEST_F(BoardJudging, BombOffersTheContinueAfterASecondAndAHalf) {
  Start(7, {"payung", "topi"});
  Tap(MakeSpecial(K_TILE_TYPE_BOMB));
  EXPECT_EQ(SoundCount("se_bomb_explode.mp3"), 1);
  EXPECT_EQ(m_pcBoard->m_iExtendState, 1);
  m_pcHarness->advance(1.4f);
  EXPECT_TRUE(m_vOffers.empty());
  m_pcHarness->advance(0.2f);
  EXPECT_EQ(m_vOffers.size(), 1u);
  EXPECT_EQ(m_iMistakeDialogs, 0);
}

// Two answer tiles reach the bottom in the same frame: one miss is reported, and the board rises
// by a tile so the missed letter is on screen again.
TEST_F(BoardJudging, MissIsReportedOnceAndRewindsTheTileIntoView) {
  Start(1, {"lampu", "kipas"});
  CPuzzleUserData& m = Model();
  std::vector<STileEntity*> answers;
  for (STileEntity* t : m.m_vTileEntities) {
    if (t->m_bAnswer && answers.size() < 2) answers.push_back(t);
  }
  ASSERT_EQ(answers.size(), 2u);
  for (STileEntity* t : answers) t->m_fRemaining = 0.005f;
  m_pcHarness->step();
  EXPECT_EQ(SoundCount("se_mistake.mp3"), 1);
  EXPECT_EQ(m_pcBoard->m_iExtendState, 1);
  const float spt = m.m_vSecondsPerTile[answers[1]->m_iColumn];
  m_pcHarness->advance(spt + 0.1f);
  EXPECT_EQ(SoundCount("se_mistake.mp3"), 1) << "a frozen board reports nothing more";
  for (STileEntity* t : answers) {
    EXPECT_GT(t->m_fRemaining, 0.0f);
    EXPECT_GT(t->m_pcNode->getPositionY(), 0.0f);
    EXPECT_NEAR(t->m_fRemaining, 0.005f - 1.0f / 60 + spt, 0.02f) << "about one tile higher";
  }
  m_pcHarness->advance(1.5f);
  EXPECT_EQ(m_vOffers.size(), 1u);
}

TEST_F(BoardJudging, ContinueLiftsTheBoardAndTheNextMistakeEndsTheRound) {
  Start(7, {"jam", "dinding"});
  CPuzzleUserData& m = Model();
  m_pcHarness->advance(0.5f);
  const float rate = m_pcBoard->m_fTilePerSecond;
  Tap(MakeSpecial(K_TILE_TYPE_BOMB));
  m_pcHarness->advance(1.6f);
  ASSERT_EQ(m_vOffers.size(), 1u);
  // Pretend some tiles had fallen below the bottom when the video paid out.
  m.m_vTileEntities.front()->m_fRemaining = -0.05f;
  m_pcBoard->ExtendPerform();
  for (const STileEntity* t : m.m_vTileEntities) {
    if (t->m_eType != K_TILE_TYPE_CONTINUE) EXPECT_GT(t->m_fRemaining, 0.0f);
  }
  m_pcHarness->advance(3.0f / rate + 0.1f);
  STileEntity* tile = FindTile([](const STileEntity* t) { return t->m_eType == K_TILE_TYPE_CONTINUE; });
  ASSERT_NE(tile, nullptr);
  EXPECT_NEAR(tile->m_pcNode->getPositionY(), 200.0f, 10.0f) << "one tile above the bottom";
  EXPECT_EQ(m_pcBoard->m_iExtendState, 1);

  Tap(tile);
  EXPECT_EQ(m_pcBoard->m_iExtendState, 2);
  EXPECT_TRUE(m_pcHUD->Playing().m_bPauseButtonVisible);
  EXPECT_FLOAT_EQ(m.m_fTilePerSecond, rate) << "the speed is not reset by a continue";
  m_pcHarness->advance(0.5f);
  EXPECT_GT(m_pcBoard->m_fTilePerSecond, rate);

  Tap(MakeSpecial(K_TILE_TYPE_BOMB));
  EXPECT_EQ(m_vGameOvers, std::vector<float>{1.5f});
  EXPECT_TRUE(m_pcBoard->m_bGameOver);
  m_pcHarness->advance(2.0f);
  EXPECT_EQ(m_vOffers.size(), 1u) << "no second continue";
  // A finished round judges nothing.
  Tap(MakeSpecial(K_TILE_TYPE_SCORE_SINGLE));
  EXPECT_EQ(SoundCount("se_score_tap.mp3"), 0);
}

// A second mistake in the same touch event (two fingers, a bomb and a wrong letter) ends the
// round; the continue offer that the first one asked for never appears on top of the result.
TEST_F(BoardJudging, OfferOfARoundThatEndedMeanwhileIsNotShown) {
  Start(7, {"gelas", "piring"});
  STileEntity* bomb = MakeSpecial(K_TILE_TYPE_BOMB);
  STileEntity* wrong = FindTile([bomb, this](const STileEntity* t) {
    return t != bomb && t != ExpectedTile() && t->m_eType != K_TILE_TYPE_START && t->m_fRemaining > 0.5f;
  });
  ASSERT_NE(wrong, nullptr);
  wrong->m_eType = static_cast<K_TILE_TYPE>(25);
  wrong->m_bAnswer = false;
  m_pcHarness->touchesBegan({{1, Centre(bomb)}, {2, Centre(wrong)}});
  EXPECT_EQ(m_vGameOvers.size(), 1u);
  m_pcHarness->advance(2.0f);
  EXPECT_TRUE(m_vOffers.empty());
}

TEST_F(BoardJudging, EmptyPackIsRefusedVisiblyAndNothingCanStart) {
  ASSERT_FALSE(Prepare(1, {}));
  EXPECT_TRUE(Model().m_vTileEntities.empty());
  EXPECT_EQ(m_pcHUD->Playing().m_sPackInfo, CPuzzleUserData::EMPTY_PACK_TEXT);
  m_pcHarness->tap(engine::Vec2(320, 180));
  m_pcHarness->advance(1.0f);
  EXPECT_FALSE(m_pcBoard->m_bPlaying);
}

}  // namespace
}  // namespace hftest

namespace hftest {
namespace {

TEST_F(BoardJudging, PauseHoldsTheTilesAndGameOverFadesThemOut) {
  Start(1, {"bantal", "selimut"});
  STileEntity* tile = ExpectedTile();
  const float remaining = tile->m_fRemaining;
  m_pcBoard->BroadcastPause();
  m_pcHarness->advance(1.0f);
  EXPECT_FLOAT_EQ(tile->m_fRemaining, remaining);
  m_pcBoard->BroadcastResume();
  m_pcHarness->advance(0.1f);
  EXPECT_LT(tile->m_fRemaining, remaining);

  m_pcBoard->TriggerGameOver(0);
  m_pcBoard->FadeOutForGameOver(0.2f);
  m_pcHarness->advance(0.65f);
  EXPECT_EQ(tile->m_pcNode->getOpacity(), 255) << "the tiles wait for the delay and half a second";
  m_pcHarness->advance(0.2f);
  for (const STileEntity* t : Model().m_vTileEntities) EXPECT_EQ(t->m_pcNode->getOpacity(), 0);
}

}  // namespace
}  // namespace hftest
