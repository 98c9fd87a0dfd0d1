// Keyboard play on the board: every kind of tile played with keys, judged as a finger's tap is.
#include "tests/game_board/BoardTestSupport.h"

#include <cmath>

namespace hftest {
namespace {

using engine::KeyCode;

KeyCode Letter(K_TILE_TYPE type) { return static_cast<KeyCode>(static_cast<int>(KeyCode::KEY_A) + type); }
KeyCode Digit(int n) { return static_cast<KeyCode>(static_cast<int>(KeyCode::KEY_0) + n); }

class BoardKeys : public BoardTest {
 protected:
  int Score() { return Model().m_sActiveData.GetScore(); }
  int Column(const STileEntity* tile) {
    return static_cast<int>(std::floor(tile->m_fX / (m_pcBoard->getContentSize().width / Model().m_iColumnCount)));
  }
  // The lowest tile of the column that shows inside the board.
  STileEntity* LowestShown(int column) {
    STileEntity* lowest = nullptr;
    for (STileEntity* tile : Model().m_vTileEntities) {
      if (tile->m_eType == K_TILE_TYPE_SPENT || !tile->m_pcNode || Column(tile) != column) continue;
      const float bottom = tile->m_pcNode->getBoundingBox().getMinY();
      if (bottom >= BOARD_HEIGHT || tile->m_pcNode->getBoundingBox().getMaxY() <= 0) continue;
      if (!lowest || tile->m_fRemaining < lowest->m_fRemaining) lowest = tile;
    }
    return lowest;
  }
  // Plays on (answering by hand) until every column shows a tile.
  void UntilEveryColumnShowsATile() {
    for (int f = 0; f < 600; ++f) {
      bool all = true;
      for (int c = 0; c < Model().m_iColumnCount; ++c) all = all && LowestShown(c);
      if (all) return;
      m_pcHarness->step();
    }
    FAIL() << "some column never showed a tile";
  }
};

TEST_F(BoardKeys, AColumnKeyStartsTheRoundAndTheExpectedLettersKeyAnswersIt) {
  ASSERT_TRUE(Prepare(1, {"jendela", "pintu"}));
  // A letter means nothing before the start; any column key takes the start tile across them.
  EXPECT_FALSE(m_pcBoard->PressKey(KeyCode::KEY_A));
  EXPECT_FALSE(m_pcBoard->m_bPlaying);
  EXPECT_TRUE(m_pcBoard->PressKey(Digit(3)));
  EXPECT_TRUE(m_pcBoard->m_bPlaying);
  m_pcHarness->advance(CPuzzleBoardLayer::START_DELAY + 0.01f);

  for (int answered = 0; answered < 3; ++answered) {
    UntilEveryColumnShowsATile();
    STileEntity* expected = ExpectedTile();
    ASSERT_NE(expected, nullptr);
    const int score = Score();
    ASSERT_TRUE(m_pcBoard->PressKey(Letter(expected->m_eType)));
    EXPECT_FALSE(expected->m_bAnswer);
    EXPECT_EQ(expected->m_eType, K_TILE_TYPE_SPENT);
    EXPECT_EQ(Score(), score + 1);
  }
  EXPECT_EQ(m_iMistakeDialogs, 0);
  // Keys that are no play: nothing is tapped.
  for (KeyCode code : {Digit(0), Digit(5), KeyCode::KEY_SPACE, KeyCode::KEY_RETURN}) EXPECT_FALSE(m_pcBoard->PressKey(code));
}

TEST_F(BoardKeys, ALetterTapsTheLowestTileCarryingItSoADistractorBelowIsAMistake) {
  Start(1, {"lemari", "kursi"});
  UntilEveryColumnShowsATile();
  STileEntity* expected = ExpectedTile();
  ASSERT_NE(expected, nullptr);
  // Another column's lowest tile, lower than the expected one, now carries the same letter.
  STileEntity* lower = nullptr;
  for (int c = 0; c < Model().m_iColumnCount && !lower; ++c) {
    STileEntity* tile = LowestShown(c);
    if (tile && tile != expected && tile->m_fRemaining < expected->m_fRemaining) lower = tile;
  }
  if (!lower) {
    // None lower: make the expected tile's letter a higher one's and type it; the expected wins.
    STileEntity* higher = FindTile([expected](const STileEntity* t) {
      return t != expected && t->m_pcNode && t->m_eType != K_TILE_TYPE_SPENT && t->m_fRemaining > expected->m_fRemaining;
    });
    ASSERT_NE(higher, nullptr);
    higher->m_eType = expected->m_eType;
    higher->m_bAnswer = false;
    ASSERT_TRUE(m_pcBoard->PressKey(Letter(expected->m_eType)));
    EXPECT_EQ(expected->m_eType, K_TILE_TYPE_SPENT);
    EXPECT_NE(higher->m_eType, K_TILE_TYPE_SPENT);
    return;
  }
  lower->m_eType = expected->m_eType;
  lower->m_bAnswer = false;
  ASSERT_TRUE(m_pcBoard->PressKey(Letter(expected->m_eType)));
  EXPECT_EQ(lower->m_eType, K_TILE_TYPE_SPENT) << "the lower one is the one tapped";
  EXPECT_TRUE(expected->m_bAnswer);
  EXPECT_EQ(m_iMistakeDialogs, 1) << "a wrong letter, judged as a finger's tap on it would be";
}

TEST_F(BoardKeys, ColumnKeysPlayEverySpecialTileAsATapWould) {
  std::vector<SSpecialTileCase> cases = SpecialTileCases();
  cases.push_back({K_TILE_TYPE_HEART, 1, 0, 0, false, "se_heart.mp3"});
  // Each kind in each column, with the digit keys and the home-row keys in turn.
  const KeyCode homeRow[] = {KeyCode::KEY_D, KeyCode::KEY_F, KeyCode::KEY_J, KeyCode::KEY_K};
  int round = 0;
  for (const SSpecialTileCase& c : cases) {
    for (int column = 0; column < 4; ++column, ++round) {
      SCOPED_TRACE(std::to_string(c.m_eType) + " in column " + std::to_string(column + 1));
      Start(1, {"lemari", "kursi"});
      UntilEveryColumnShowsATile();
      STileEntity* tile = LowestShown(column);
      ASSERT_NE(tile, nullptr);
      tile->m_eType = c.m_eType;
      tile->m_bAnswer = false;
      // No live tile carries the home-row letters here, so they are column keys.
      for (STileEntity* other : Model().m_vTileEntities) {
        for (KeyCode key : homeRow) {
          if (other->m_eType == static_cast<int>(key) - static_cast<int>(KeyCode::KEY_A)) other->m_eType = K_TILE_TYPE_LETTER_Z;
        }
      }
      const KeyCode key = round % 2 ? homeRow[column] : Digit(column + 1);
      for (int n = 0; n < c.m_iTaps; ++n) EXPECT_TRUE(m_pcBoard->PressKey(key));
      EXPECT_EQ(Score(), c.m_iScore);
      EXPECT_EQ(Model().m_sActiveData.GetCoin(), c.m_iCoins);
      EXPECT_EQ(SoundCount(c.m_pcSound), c.m_iTaps);
      EXPECT_EQ(tile->m_eType, c.m_bStaysLive ? c.m_eType : K_TILE_TYPE_SPENT);
      EXPECT_EQ(m_iMistakeDialogs, 0);
    }
  }
}

TEST_F(BoardKeys, TwoTapTilesTakeTwoPressesOfTheirLetter) {
  Start(2, {"layanglayang", "kelereng"});
  Model().m_iChallengeKind = K_CHALLENGE_TYPE_TWO_TAP;
  STileEntity* tile = nullptr;
  for (int f = 0; f < 600 && !tile; ++f) {
    if (STileEntity* expected = ExpectedTile()) {
      if (expected->m_iTapsLeft == 2 && LowestShown(Column(expected)) == expected) tile = expected;
      else if (expected->m_pcNode && expected->m_pcNode->getBoundingBox().getMinY() < BOARD_HEIGHT) {
        m_pcBoard->PressKey(Letter(expected->m_eType));
      }
    }
    if (!tile) m_pcHarness->step();
  }
  ASSERT_NE(tile, nullptr);
  const int score = Score();
  ASSERT_TRUE(m_pcBoard->PressKey(Letter(tile->m_eType)));
  EXPECT_EQ(tile->m_iTapsLeft, 1);
  EXPECT_EQ(tile->m_pcNode->getChildByTag(CPuzzleBoardLayer::TAG_BALLOON), nullptr) << "the balloon bursts";
  EXPECT_EQ(Score(), score);
  ASSERT_TRUE(m_pcBoard->PressKey(Letter(tile->m_eType)));
  EXPECT_FALSE(tile->m_bAnswer);
  EXPECT_EQ(Score(), score + 1);
}

TEST_F(BoardKeys, ABombByKeyOffersTheContinueAndAColumnKeyTakesTheContinueTile) {
  Start(1, {"jam", "dinding"});
  UntilEveryColumnShowsATile();
  STileEntity* bomb = LowestShown(1);
  ASSERT_NE(bomb, nullptr);
  bomb->m_eType = K_TILE_TYPE_BOMB;
  bomb->m_bAnswer = false;
  ASSERT_TRUE(m_pcBoard->PressKey(Digit(2)));
  m_pcHarness->advance(1.6f);
  ASSERT_EQ(m_vOffers.size(), 1u);
  m_pcBoard->ExtendPerform();
  m_pcHarness->advance(3.0f / m_pcBoard->m_fTilePerSecond + 0.1f);
  ASSERT_EQ(m_pcBoard->m_iExtendState, 1);
  // The continue tile lies across the columns; a home-row key takes it even with its letter live.
  STileEntity* anyLetter = FindTile([](const STileEntity* t) {
    return t->m_pcNode && t->m_eType >= K_TILE_TYPE_LETTER_A && t->m_eType <= K_TILE_TYPE_LETTER_Z;
  });
  if (anyLetter) anyLetter->m_eType = static_cast<K_TILE_TYPE>(K_TILE_TYPE_LETTER_A + ('K' - 'A'));
  ASSERT_TRUE(m_pcBoard->PressKey(KeyCode::KEY_K));
  EXPECT_EQ(m_pcBoard->m_iExtendState, 2);

  // The next mistake ends the round, and a finished round takes no keys.
  STileEntity* second = LowestShown(0);
  ASSERT_NE(second, nullptr);
  second->m_eType = K_TILE_TYPE_BOMB;
  ASSERT_TRUE(m_pcBoard->PressKey(Digit(1)));
  EXPECT_TRUE(m_pcBoard->m_bGameOver);
  for (int n = 1; n <= 4; ++n) EXPECT_FALSE(m_pcBoard->PressKey(Digit(n)));
}

}  // namespace
}  // namespace hftest
