// A bot plays a whole round the way a careful player would: it taps the answer tile of the row the
// judge expects as soon as it is on the board, picks up score tiles, and leaves everything else
// alone. It must survive five minutes of game time with the fall speeding up all the while.

#include "tests/game_board/BoardTestSupport.h"

namespace hftest {
namespace {

class BoardBot : public BoardTest {};

TEST_F(BoardBot, SurvivesFiveMinutesWithTheRampAndScoreAddingUp) {
  ASSERT_TRUE(Prepare(8, {"kereta api", "pesawat", "kapal laut", "sepeda motor", "becak", "bajaj"}));
  CPuzzleUserData& m = Model();
  STileEntity* start = FindTile([](const STileEntity* t) { return t->m_eType == K_TILE_TYPE_START; });
  ASSERT_NE(start, nullptr);
  Tap(start);
  const double playFrom = m_pcHarness->elapsed() + CPuzzleBoardLayer::START_DELAY;

  // A finger can only land on the part of a tile that is on the board.
  auto onBoard = [](const STileEntity* t) {
    if (!t->m_pcNode) return false;
    const float y = Centre(t).y;
    return y > 0.0f && y < BOARD_HEIGHT;
  };
  int lettersAnswered = 0;
  int scoreTaps = 0;
  int multiScoreTaps = 0;
  int twoTapTiles = 0;
  int touchId = 1;
  for (int frame = 1; frame <= 5 * 60 * 60; ++frame) {
    if (STileEntity* tile = ExpectedTile(); tile && onBoard(tile)) {
      const int row = m.m_iExpectedRow;
      twoTapTiles += tile->m_iTapsLeft == 2;
      Tap(tile, touchId++);
      lettersAnswered += m.m_iExpectedRow - row;
    } else if (STileEntity* score = FindTile([&](const STileEntity* t) {
                 return onBoard(t) && (t->m_eType == K_TILE_TYPE_SCORE_SINGLE ||
                                       (t->m_eType == K_TILE_TYPE_SCORE_MULTI && multiScoreTaps < 200));
               })) {
      multiScoreTaps += score->m_eType == K_TILE_TYPE_SCORE_MULTI;
      Tap(score, touchId++);
      ++scoreTaps;
    }
    m_pcHarness->step();

    if (frame % (30 * 60) == 0) {
      SCOPED_TRACE(frame);
      const double t = m_pcHarness->elapsed() - playFrom;
      EXPECT_NEAR(m_pcBoard->m_fTilePerSecond, 2.0 + 0.022 * t, 2e-3);
      EXPECT_FLOAT_EQ(m.m_fTilePerSecond, m_pcBoard->m_fTilePerSecond);
      ASSERT_EQ(m_pcBoard->m_iExtendState, 0) << "the bot made a mistake or missed a letter";
    }
  }

  EXPECT_FALSE(m_pcBoard->m_bGameOver);
  EXPECT_EQ(m_iMistakeDialogs, 0);
  EXPECT_TRUE(m_vOffers.empty());
  EXPECT_EQ(SoundCount("se_mistake.mp3") + SoundCount("se_wrong.mp3") + SoundCount("se_bomb_explode.mp3"), 0);
  EXPECT_NEAR(m_pcBoard->m_fTilePerSecond, 2.0 + 0.022 * (m_pcHarness->elapsed() - playFrom), 2e-3);
  EXPECT_EQ(m.m_sActiveData.GetScore(), lettersAnswered + scoreTaps);
  EXPECT_TRUE(m.m_sActiveData.HashCheck());
  // The round really was played: words were finished, specials and challenge rows came.
  EXPECT_GT(m.m_iCycleCount, 50);
  EXPECT_GT(scoreTaps, 10);
  EXPECT_GT(multiScoreTaps, 0);
  EXPECT_GT(twoTapTiles, 0);
}

}  // namespace
}  // namespace hftest
