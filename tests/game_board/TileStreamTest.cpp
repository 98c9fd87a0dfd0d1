// The tile stream on a real board: rows, special slots, challenge rows, rate changes, the fall
// and the rewind.
#include <cmath>
#include <map>
#include <set>

#include "tests/game_board/BoardTestSupport.h"

namespace hftest {
namespace {

class TileStream : public BoardTest {
 protected:
  // Room for exactly one more row at the top of every column.
  void RoomForOneRow() {
    CPuzzleUserData& m = Model();
    for (int i = 0; i < m.m_iColumnCount; ++i) m.m_vNextSlotTime[i] = m.m_vTravelTime[i] - 0.5f * m.m_vSecondsPerTile[i];
  }
  // Creates one row and returns its tiles.
  std::vector<STileEntity*> OneRow(K_CHALLENGE_TYPE kind, int specialSlotCountdown) {
    CPuzzleUserData& m = Model();
    const size_t before = m.m_vTileEntities.size();
    m.m_iChallengeKind = kind;
    m.m_iSpecialSlotCountdown = specialSlotCountdown;
    RoomForOneRow();
    m.PAD_CreateTiles();
    return std::vector<STileEntity*>(m.m_vTileEntities.begin() + static_cast<std::ptrdiff_t>(before),
                                     m.m_vTileEntities.end());
  }
  void AllSpecialsDue() {
    CPuzzleUserData& m = Model();
    m.m_iHeartCountdown = m.m_iCoinMultiCountdown = m.m_iScoreMultiCountdown = m.m_iCoinSingleCountdown =
        m.m_iScoreSingleCountdown = m.m_iBombCountdown = m.m_iDistractorCountdown = 0;
  }
  static bool IsLetter(const STileEntity* t) { return t->m_eType >= 0 && t->m_eType <= 25; }
};

TEST_F(TileStream, StartTileAndFirstRowsFillTheBoard) {
  ASSERT_TRUE(Prepare(1, {"kucing", "ayam"}));
  CPuzzleUserData& m = Model();
  const STileEntity* start = m.m_vTileEntities.front();
  EXPECT_EQ(start->m_eType, K_TILE_TYPE_START);
  EXPECT_EQ(start->m_iRow, -1);
  // 0.9 of a tile above the bottom, centred, 291 x 174.
  EXPECT_NEAR(start->m_pcNode->getPositionY(), 180.0f, 1e-3);
  EXPECT_FLOAT_EQ(start->m_pcNode->getPositionX(), 320.0f);
  EXPECT_FLOAT_EQ(start->m_pcNode->getContentSize().width, 291.0f);

  // Rows from 3.9 tiles up to the top, one answer each, letters in queue order, rows numbered.
  std::vector<const STileEntity*> answers;
  for (const STileEntity* t : m.m_vTileEntities) {
    if (t->m_bAnswer) answers.push_back(t);
  }
  const int rows = static_cast<int>(std::ceil((1500.0f - 780.0f) / 200.0f));
  ASSERT_EQ(static_cast<int>(answers.size()), rows);
  for (size_t r = 0; r < answers.size(); ++r) {
    SCOPED_TRACE(r);
    EXPECT_EQ(answers[r]->m_iRow, static_cast<int>(r));
    EXPECT_EQ(answers[r]->m_eType, m.m_vQuestionAlphabets[r < 6 ? r : r + 1].m_iLetter);
    EXPECT_NEAR(answers[r]->m_pcNode->getPositionY(), 780.0f + 200.0f * r, 1e-2);
    EXPECT_FLOAT_EQ(answers[r]->m_pcNode->getPositionX(), answers[r]->m_iColumn * 160.0f + 80.0f);
    EXPECT_NE(answers[r]->m_pcNode->getChildByTag(CPuzzleBoardLayer::TAG_CONTENT), nullptr);
  }
  for (int i = 0; i < 4; ++i) EXPECT_GE(m.m_vNextSlotTime[i], m.m_vTravelTime[i]);
}

// A row finds no letter once every queue entry has fallen; it still moves every column up by a
// tile, and once the word is answered the next word's letters are answerable again.
TEST_F(TileStream, RowWithoutLetterStillAdvancesAndLaterWordsStayAnswerable) {
  Start(1, {"ab"});
  CPuzzleUserData& m = Model();
  int answerTiles = 0;
  for (const STileEntity* t : m.m_vTileEntities) answerTiles += t->m_bAnswer;
  EXPECT_EQ(answerTiles, 2) << "only the two letters of the queue fall";
  const size_t tiles = m.m_vTileEntities.size();
  OneRow(K_CHALLENGE_TYPE_NONE, 100);
  EXPECT_EQ(m.m_vTileEntities.size(), tiles) << "nothing to drop in this row";
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(m.m_vNextSlotTime[i], m.m_vTravelTime[i] + 0.5f * m.m_vSecondsPerTile[i], 1e-5);

  // Both letters tapped: the word cycles and "ab" comes again, in the very next rows.
  for (int n = 0; n < 2; ++n) {
    STileEntity* tile = ExpectedTile();
    ASSERT_NE(tile, nullptr);
    Tap(tile);
  }
  EXPECT_EQ(m.m_iCycleCount, 1);
  m_pcAudio->clearCalls();
  STileEntity* next = nullptr;
  for (int frame = 0; frame < 120 && !next; ++frame) {
    m_pcHarness->step();
    next = ExpectedTile();
  }
  ASSERT_NE(next, nullptr) << "the new word's first letter fell in the expected row";
  EXPECT_EQ(next->m_eType, 0);
  Tap(next);
  EXPECT_EQ(SoundCount("se_tile_tap.mp3"), 1);
  EXPECT_EQ(SoundCount("se_wrong.mp3"), 0);
  EXPECT_EQ(m.m_sActiveData.GetScore(), 3);
}

TEST_F(TileStream, SpecialSlotTakesOnlyTheFirstDueSpecialInOrder) {
  Start(8, {"kupukupu", "belalang", "jangkrik"});
  AllSpecialsDue();
  const std::vector<int> order = {K_TILE_TYPE_HEART,        K_TILE_TYPE_COIN_MULTI,   K_TILE_TYPE_SCORE_MULTI,
                                  K_TILE_TYPE_COIN_SINGLE,  K_TILE_TYPE_SCORE_SINGLE, K_TILE_TYPE_BOMB,
                                  -2 /* distractor */};
  for (size_t r = 0; r < order.size(); ++r) {
    SCOPED_TRACE(r);
    const std::vector<STileEntity*> row = OneRow(K_CHALLENGE_TYPE_NONE, 1);
    ASSERT_EQ(row.size(), 2u);
    const STileEntity* special = row[0]->m_bAnswer ? row[1] : row[0];
    EXPECT_NE(special->m_iColumn, (row[0]->m_bAnswer ? row[0] : row[1])->m_iColumn);
    EXPECT_FALSE(special->m_bAnswer);
    if (order[r] == -2) {
      ASSERT_TRUE(IsLetter(special));
      // A distractor never shows a letter of the words ahead.
      for (size_t e = 0; e < std::min<size_t>(20, Model().m_vQuestionAlphabets.size()); ++e) {
        EXPECT_NE(special->m_eType, Model().m_vQuestionAlphabets[e].m_iLetter);
      }
    } else {
      EXPECT_EQ(special->m_eType, order[r]);
    }
  }
  // The ones that fired are re-armed (the once-a-round ones parked), and a slot with nothing due
  // stays empty.
  EXPECT_EQ(Model().m_iHeartCountdown, CPuzzleUserData::COUNTDOWN_SPENT - 6);
  EXPECT_EQ(Model().m_iCoinMultiCountdown, CPuzzleUserData::COUNTDOWN_SPENT - 5);
  Model().m_iDistractorCountdown = Model().m_iScoreSingleCountdown = 50;
  Model().m_iScoreMultiCountdown = Model().m_iCoinSingleCountdown = Model().m_iBombCountdown = 50;
  EXPECT_EQ(OneRow(K_CHALLENGE_TYPE_NONE, 1).size(), 1u);
}

TEST_F(TileStream, HeartAndMultiCoinComeAtMostOnceARound) {
  Start(8, {"gajah", "kuda", "ikan"});
  std::map<int, int> seen;
  AllSpecialsDue();
  for (int r = 0; r < 400; ++r) {
    for (const STileEntity* t : OneRow(K_CHALLENGE_TYPE_NONE, 1)) seen[t->m_eType]++;
  }
  EXPECT_EQ(seen[K_TILE_TYPE_HEART], 1);
  EXPECT_EQ(seen[K_TILE_TYPE_COIN_MULTI], 1);
  EXPECT_GT(seen[K_TILE_TYPE_SCORE_MULTI], 1) << "the others come again";
}

TEST_F(TileStream, ChallengeRowsArrangeTheirTiles) {
  const struct {
    K_CHALLENGE_TYPE m_eKind;
    size_t m_uTiles;
    bool m_bAnswerSlides;
    int m_iTapsLeft;
  } cases[] = {
      {K_CHALLENGE_TYPE_SLIDING, 1, true, 0},  // sliding answer, no special slot even though one is due
      {K_CHALLENGE_TYPE_TWO_TAP, 1, false, 2},  // two-tap answer with a balloon
      {K_CHALLENGE_TYPE_2TILES, 2, false, 0},
      {K_CHALLENGE_TYPE_3TILES, 3, false, 0},
      {K_CHALLENGE_TYPE_4TILES, 4, false, 0},
      {K_CHALLENGE_TYPE_2TILES_SLIDING, 2, true, 0},  // one letter in each half, both sliding in their half
      {K_CHALLENGE_TYPE_SLIDING_TWO_TAP, 1, true, 2},
  };
  Start(8, {"harimau", "buaya"});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.m_eKind);
    Model().m_iDistractorCountdown = 50;  // only the arrangement itself adds letters
    const std::vector<STileEntity*> row = OneRow(c.m_eKind, c.m_iTapsLeft == 2 ? 50 : 0);
    ASSERT_EQ(row.size(), c.m_uTiles);
    std::set<int> columns;
    const STileEntity* answer = nullptr;
    for (const STileEntity* t : row) {
      columns.insert(t->m_iColumn);
      EXPECT_TRUE(IsLetter(t));
      if (t->m_bAnswer) answer = t;
      else EXPECT_EQ(t->m_iTapsLeft, 0);
    }
    EXPECT_EQ(columns.size(), row.size());
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer->m_bMoving, c.m_bAnswerSlides);
    EXPECT_EQ(answer->m_iTapsLeft, c.m_iTapsLeft);
    EXPECT_EQ(answer->m_pcNode->getChildByTag(CPuzzleBoardLayer::TAG_BALLOON) != nullptr, c.m_iTapsLeft == 2);
    if (c.m_eKind == K_CHALLENGE_TYPE_2TILES_SLIDING) {
      EXPECT_NE(row[0]->m_iColumn / 2, row[1]->m_iColumn / 2);
      for (const STileEntity* t : row) {
        EXPECT_TRUE(t->m_bMoving);
        EXPECT_FLOAT_EQ(t->m_fMinX, t->m_iColumn < 2 ? 80.0f : 400.0f);
        EXPECT_FLOAT_EQ(t->m_fMaxX, t->m_iColumn < 2 ? 240.0f : 560.0f);
      }
    } else if (c.m_bAnswerSlides) {
      EXPECT_FLOAT_EQ(answer->m_fMinX, 80.0f);
      EXPECT_FLOAT_EQ(answer->m_fMaxX, 560.0f);
    }
    EXPECT_EQ(Model().m_iChallengeKind, K_CHALLENGE_TYPE_NONE) << "a kind lasts one row";
  }
}

TEST_F(TileStream, SlidingTileBouncesBetweenItsBounds) {
  Start(8, {"domba"});
  const std::vector<STileEntity*> row = OneRow(K_CHALLENGE_TYPE_SLIDING, 50);
  STileEntity* tile = row.at(0);
  float lowest = 1e9f, highest = -1e9f;
  for (int frame = 0; frame < 600; ++frame) {
    Model().PAD_UpdateEntities(0.0f);  // moves per frame, not per second
    lowest = std::min(lowest, tile->m_pcNode->getPositionX());
    highest = std::max(highest, tile->m_pcNode->getPositionX());
    EXPECT_FLOAT_EQ(tile->m_pcNode->getPositionX(), tile->m_fX);
  }
  EXPECT_FLOAT_EQ(lowest, 80.0f);
  EXPECT_FLOAT_EQ(highest, 560.0f);
}

TEST_F(TileStream, RateChangeInMidFallKeepsEveryTileWhereItIs) {
  Start(8, {"kelinci", "anjing"});
  m_pcHarness->advance(0.7f);
  CPuzzleUserData& m = Model();
  std::vector<float> heights;
  for (const STileEntity* t : m.m_vTileEntities) heights.push_back(t->m_pcNode->getPositionY());
  std::vector<float> slotsInTiles;
  for (int i = 0; i < 4; ++i) slotsInTiles.push_back(m.m_vNextSlotTime[i] / m.m_vSecondsPerTile[i]);

  m.PAD_SetTilePerSecond(5.5f);
  m.PAD_ReverseUpdateEntities(0.0f);  // re-applies each tile's height from its times
  ASSERT_EQ(heights.size(), m.m_vTileEntities.size());
  for (size_t n = 0; n < heights.size(); ++n) EXPECT_NEAR(m.m_vTileEntities[n]->m_pcNode->getPositionY(), heights[n], 1e-2);
  for (int i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(m.m_vSecondsPerTile[i], 1.0f / 5.5f);
    EXPECT_NEAR(m.m_vNextSlotTime[i] / m.m_vSecondsPerTile[i], slotsInTiles[i], 1e-4);
  }
  // And from here on a tile falls 5.5 tiles a second.
  const STileEntity* tile = m.m_vTileEntities.back();
  const float y = tile->m_pcNode->getPositionY();
  m.PAD_UpdateEntities(0.1f);
  EXPECT_NEAR(y - tile->m_pcNode->getPositionY(), 0.55f * 200.0f, 0.05f);
}

TEST_F(TileStream, TilesBelowTheBottomAreDroppedAndATappedOneFallsOffWithoutAMiss) {
  Start(1, {"ular", "bebek"});
  STileEntity* first = ExpectedTile();
  ASSERT_NE(first, nullptr);
  Tap(first);
  const size_t alive = Model().m_vTileEntities.size();
  // The start tile and the tapped letter fall off; nobody misses anything until the next letter
  // arrives at the bottom.
  const float untilNext = ExpectedTile()->m_fRemaining;
  m_pcHarness->advance(untilNext - 0.05f);
  EXPECT_EQ(SoundCount("se_mistake.mp3"), 0);
  EXPECT_EQ(m_pcBoard->m_iExtendState, 0);
  EXPECT_EQ(FindTile([](const STileEntity* t) { return t->m_eType == K_TILE_TYPE_START; }), nullptr);
  EXPECT_EQ(FindTile([](const STileEntity* t) { return t->m_iRow == 0; }), nullptr);
  EXPECT_GT(Model().m_vTileEntities.size(), alive - 2) << "rows kept coming in";
}

}  // namespace
}  // namespace hftest
