// Round preparation: the schedule of specials, the challenge rotation and the tutorials a pack's
// level brings, the word list of the pack and the per-column timing.
#include <algorithm>
#include <cstdlib>
#include <map>

#include "tests/game_model/ModelTestSupport.h"

namespace hftest {
namespace {

constexpr int NEVER = CPuzzleUserData::COUNTDOWN_NEVER;

struct SRange {
  int m_iMin, m_iMax;  // {NEVER, NEVER}: not armed
};
constexpr SRange kOff{NEVER, NEVER};

// The challenge kinds, short.
constexpr K_CHALLENGE_TYPE kSliding = K_CHALLENGE_TYPE_SLIDING, kTwoTap = K_CHALLENGE_TYPE_TWO_TAP,
                           k2Tiles = K_CHALLENGE_TYPE_2TILES, k4Tiles = K_CHALLENGE_TYPE_4TILES,
                           k2TilesSliding = K_CHALLENGE_TYPE_2TILES_SLIDING, kPlain = K_CHALLENGE_TYPE_PLAIN,
                           k3Tiles = K_CHALLENGE_TYPE_3TILES, kSlidingTwoTap = K_CHALLENGE_TYPE_SLIDING_TWO_TAP;

struct SLevelCase {
  int m_iLevel;
  std::vector<K_CHALLENGE_TYPE> m_vQueue;
  std::vector<K_TUTORIAL_TYPE> m_vTutorials;  // in the order they are put on screen
  SRange m_sDistractor, m_sCoinSingle, m_sCoinMulti, m_sScoreSingle, m_sScoreMulti, m_sBomb;
};

const SRange kCoinSingle{18, 26}, kCoinMulti{40, 59}, kScoreSingle{6, 8}, kScoreMulti{14, 20}, kBomb{8, 11},
    kDistractor{2, 5};

const std::vector<SLevelCase> kLevels = {
    {1, {kTwoTap}, {K_TUTORIAL_TYPE_HOW_TO_PLAY}, kOff, kOff, kOff, kOff, kOff, kOff},
    {2,
     {k2Tiles, kTwoTap},
     {K_TUTORIAL_TYPE_HEART, K_TUTORIAL_TYPE_CHALLENGE_2TILES, K_TUTORIAL_TYPE_HOW_TO_PLAY},
     kOff, kOff, kOff, kOff, kOff, kOff},
    {3,
     {kSliding, k2Tiles, kTwoTap},
     {K_TUTORIAL_TYPE_SCORE_SINGLE, K_TUTORIAL_TYPE_CHALLENGE_2TILES, K_TUTORIAL_TYPE_HOW_TO_PLAY},
     kOff, kOff, kOff, kScoreSingle, kOff, kOff},
    {5,
     {k3Tiles, k2TilesSliding, kSliding, k2Tiles, kTwoTap},
     {K_TUTORIAL_TYPE_SCORE_MULTI, K_TUTORIAL_TYPE_CHALLENGE_3TILES, K_TUTORIAL_TYPE_CHALLENGE_2TILES,
      K_TUTORIAL_TYPE_HOW_TO_PLAY},
     kOff, kCoinSingle, kOff, kScoreSingle, kScoreMulti, kOff},
    {7,
     {k4Tiles, kPlain, k3Tiles, k2TilesSliding, kSliding, k2Tiles, kTwoTap},
     {K_TUTORIAL_TYPE_BOMB, K_TUTORIAL_TYPE_CHALLENGE_4TILES, K_TUTORIAL_TYPE_CHALLENGE_3TILES,
      K_TUTORIAL_TYPE_CHALLENGE_2TILES, K_TUTORIAL_TYPE_HOW_TO_PLAY},
     kOff, kCoinSingle, kCoinMulti, kScoreSingle, kScoreMulti, kBomb},
    {8,
     {kSlidingTwoTap, k4Tiles, kPlain, k3Tiles, k2TilesSliding, kSliding, k2Tiles, kTwoTap},
     {K_TUTORIAL_TYPE_CHALLENGE_4TILES, K_TUTORIAL_TYPE_CHALLENGE_3TILES, K_TUTORIAL_TYPE_CHALLENGE_2TILES,
      K_TUTORIAL_TYPE_HOW_TO_PLAY},
     kDistractor, kCoinSingle, kCoinMulti, kScoreSingle, kScoreMulti, kBomb},
    {23,
     {kSlidingTwoTap, k4Tiles, kPlain, k3Tiles, k2TilesSliding, kSliding, k2Tiles, kTwoTap},
     {K_TUTORIAL_TYPE_CHALLENGE_4TILES, K_TUTORIAL_TYPE_CHALLENGE_3TILES, K_TUTORIAL_TYPE_CHALLENGE_2TILES,
      K_TUTORIAL_TYPE_HOW_TO_PLAY},
     kDistractor, kCoinSingle, kCoinMulti, kScoreSingle, kScoreMulti, kBomb},
    // From level 24 the rotation shrinks back to the two-tap row but every special stays armed.
    {24, {kTwoTap}, {K_TUTORIAL_TYPE_HOW_TO_PLAY}, kDistractor, kCoinSingle, kCoinMulti, kScoreSingle, kScoreMulti, kBomb},
    {0, {kTwoTap}, {K_TUTORIAL_TYPE_HOW_TO_PLAY}, kDistractor, kCoinSingle, kCoinMulti, kScoreSingle, kScoreMulti, kBomb},
};

void ExpectIn(int value, SRange range, const char* what) {
  EXPECT_GE(value, range.m_iMin) << what;
  EXPECT_LE(value, range.m_iMax) << what;
}

const char* const kTutorialFlags[] = {
    "TutorialHowToPlay",   "TutorialHeart",     "TutorialBomb",           "TutorialScoreSingle",
    "TutorialScoreMulti",  "TutorialCoinSingle", "TutorialCoinMulti",     "TutorialChallenge2Tiles",
    "TutorialChallenge3Tiles", "TutorialChallenge4Tiles"};

using RoundPreparation = RoundModelTest;

TEST_F(RoundPreparation, LevelArmsItsSpecialsQueueAndTutorials) {
  for (const SLevelCase& c : kLevels) {
    SCOPED_TRACE("level " + std::to_string(c.m_iLevel));
    Record().ResetData();  // a new player: no tutorial seen yet
    Record().m_mData["HeartTile"] = false;
    AddPack(40 + c.m_iLevel, c.m_iLevel, {"apel"});
    // Several clocks, so the draws land in different places of their ranges.
    for (int seed = 0; seed < 12; ++seed) {
      m_iClock = 1800000000 + seed * 7919;
      srand48(m_iClock);
      ASSERT_TRUE(Prepare(40 + c.m_iLevel));
      CPuzzleUserData& m = Model();
      EXPECT_EQ(m.m_iPaketSoalLevel, c.m_iLevel);
      EXPECT_EQ(m.m_vChallengeQueue, c.m_vQueue);
      EXPECT_EQ(m.m_iChallengeKind, K_CHALLENGE_TYPE_NONE);
      ExpectIn(m.m_iDistractorCountdown, c.m_sDistractor, "distractor");
      ExpectIn(m.m_iCoinSingleCountdown, c.m_sCoinSingle, "coin single");
      ExpectIn(m.m_iCoinMultiCountdown, c.m_sCoinMulti, "coin multi");
      ExpectIn(m.m_iScoreSingleCountdown, c.m_sScoreSingle, "score single");
      ExpectIn(m.m_iScoreMultiCountdown, c.m_sScoreMulti, "score multi");
      ExpectIn(m.m_iBombCountdown, c.m_sBomb, "bomb");
      EXPECT_EQ(m.m_iHeartCountdown, NEVER);
      ExpectIn(m.m_iSpecialSlotCountdown, {2, 3}, "special slot");
      EXPECT_GE(m.m_fChallengeTimer, 5.0f);
      EXPECT_LE(m.m_fChallengeTimer, 10.0f);
      EXPECT_EQ(m.m_fChallengeTimer, static_cast<float>(static_cast<int>(m.m_fChallengeTimer)));
      // Only the first preparation of a new player shows anything: the flags stay set.
      if (seed == 0) {
        EXPECT_EQ(m_vTutorials, c.m_vTutorials);
      } else {
        EXPECT_TRUE(m_vTutorials.empty());
      }
    }
  }
}

TEST_F(RoundPreparation, TutorialFlagIsSetAsItsPageIsShownAndOnlyInMemory) {
  AddPack(2, 2, {"apel"});
  // The presenter sees each page's flag already set, the later ones not yet.
  std::vector<std::map<std::string, bool>> flagsSeen;
  Model().m_fnTutorialPresenter = [&](K_TUTORIAL_TYPE) {
    std::map<std::string, bool> flags;
    for (const char* flag : kTutorialFlags) flags[flag] = Record().m_mData[flag].asBool();
    flagsSeen.push_back(flags);
  };
  ASSERT_TRUE(Prepare(2));
  ASSERT_EQ(flagsSeen.size(), 3u);
  EXPECT_TRUE(flagsSeen[0]["TutorialHeart"]);
  EXPECT_FALSE(flagsSeen[0]["TutorialChallenge2Tiles"]);
  EXPECT_TRUE(flagsSeen[1]["TutorialChallenge2Tiles"]);
  EXPECT_FALSE(flagsSeen[1]["TutorialHowToPlay"]);
  EXPECT_TRUE(flagsSeen[2]["TutorialHowToPlay"]);
  // Nothing was written: the save file does not exist until the record is saved.
  EXPECT_FALSE(std::filesystem::exists(m_sWritable + "dat1.bin"));

  // A player who has seen the challenge page but not the rest gets only the rest.
  Record().ResetData();
  Record().m_mData["TutorialChallenge2Tiles"] = true;
  m_vTutorials.clear();
  Model().m_fnTutorialPresenter = [this](K_TUTORIAL_TYPE type) { m_vTutorials.push_back(type); };
  ASSERT_TRUE(Prepare(2));
  EXPECT_EQ(m_vTutorials, (std::vector<K_TUTORIAL_TYPE>{K_TUTORIAL_TYPE_HEART, K_TUTORIAL_TYPE_HOW_TO_PLAY}));
}

TEST_F(RoundPreparation, HeartTileComesOnceTheFlagIsSetAndNeverOnLevelOne) {
  AddPack(1, 1, {"apel"});
  AddPack(2, 2, {"apel"});
  ASSERT_TRUE(Record().m_mData["HeartTile"].asBool()) << "a new player starts with the flag set";

  // Level 1 leaves the flag for a later round.
  ASSERT_TRUE(Prepare(1));
  EXPECT_EQ(Model().m_iHeartCountdown, NEVER);
  EXPECT_TRUE(Record().m_mData["HeartTile"].asBool());

  // Level 2 spends it on a heart tile 10 to 19 rows in; the next round has none.
  ASSERT_TRUE(Prepare(2));
  EXPECT_FALSE(Record().m_mData["HeartTile"].asBool());
  EXPECT_GE(Model().m_iHeartCountdown, 10);
  EXPECT_LE(Model().m_iHeartCountdown, 19);
  ASSERT_TRUE(Prepare(2));
  EXPECT_EQ(Model().m_iHeartCountdown, NEVER);

  // The heart page is shown on level 2 even when no heart tile comes.
  Record().ResetData();
  Record().m_mData["HeartTile"] = false;
  ASSERT_TRUE(Prepare(2));
  EXPECT_EQ(m_vTutorials.front(), K_TUTORIAL_TYPE_HEART);
  EXPECT_EQ(Model().m_iHeartCountdown, NEVER);
}

TEST_F(RoundPreparation, ColumnsAndFallRateFollowTheContentScale) {
  AddPack(3, 1, {"apel"});
  for (float s : {1.0f, 2.0f}) {
    SCOPED_TRACE(s);
    UseContentScale(s);
    ASSERT_TRUE(Prepare(3));
    const CPuzzleUserData& m = Model();
    EXPECT_EQ(m.m_iColumnCount, 4);
    EXPECT_FLOAT_EQ(m.m_fTilePerSecond, 2.0f);
    for (const std::vector<float>* column :
         {&m.m_vTileWidth, &m.m_vTileHeight, &m.m_vSecondsPerTile, &m.m_vTravelTime, &m.m_vNextSlotTime}) {
      ASSERT_EQ(column->size(), 4u);
    }
    for (int i = 0; i < 4; ++i) {
      EXPECT_FLOAT_EQ(m.m_vTileWidth[i], 160.0f / s);
      EXPECT_FLOAT_EQ(m.m_vTileHeight[i], 200.0f / s);
      EXPECT_FLOAT_EQ(m.m_vSecondsPerTile[i], 0.5f);
      // 7.5 tile heights of board at half a second each, whatever the scale.
      EXPECT_FLOAT_EQ(m.m_vTravelTime[i], 3.75f);
      EXPECT_FLOAT_EQ(m.m_vNextSlotTime[i], 0.0f) << "not a number before the first slot";
    }
  }
}

TEST_F(RoundPreparation, WordsAreLoadedAndReshuffledWithEachNewClock) {
  const std::vector<std::string> words = {"apel", "jeruk", "mangga", "pisang", "salak", "durian",
                                          "nanas", "melon", "semangka", "anggur", "buah naga", "kelapa"};
  AddPack(4, 1, words);
  ASSERT_TRUE(Prepare(4));
  const std::vector<std::string> first = Model().m_vWords;
  std::vector<std::string> sorted = first, expected = words;
  std::sort(sorted.begin(), sorted.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(sorted, expected);
  EXPECT_FALSE(Model().m_bWordListEmpty);

  ASSERT_TRUE(Prepare(4));
  EXPECT_EQ(Model().m_vWords, first) << "same clock, same order";
  m_iClock += 1;
  ASSERT_TRUE(Prepare(4));
  EXPECT_NE(Model().m_vWords, first) << "a replay a second later plays another order";
  EXPECT_EQ(Model().m_vWords.size(), words.size()) << "the list is replaced, not appended to";
}

TEST_F(RoundPreparation, PackWithoutWordsIsRefusedAndNothingBreaks) {
  AddPack(5, 3, {"   ", "-"});  // only blank answers
  Record().m_mCategoryList["6"] = engine::ValueMap{{"level", engine::Value(3)}};  // no detail file at all
  for (int id : {5, 6}) {
    SCOPED_TRACE(id);
    EXPECT_FALSE(Prepare(id));
    CPuzzleUserData& m = Model();
    EXPECT_TRUE(m.m_bWordListEmpty);
    EXPECT_TRUE(m.m_vWords.empty());
    m.PAD_QuestionPrepare();
    EXPECT_TRUE(m.m_vQuestionAlphabets.empty());
    EXPECT_EQ(m.PAD_QuestionShownCount(), 0);
    EXPECT_EQ(m.PAD_QuestionExpectedIndex(), -1);
    m.PAD_QuestionCycle(0);  // would divide by the word count
    m.PAD_QuestionShift(3);
    EXPECT_TRUE(m.m_vQuestionAlphabets.empty());
  }
  // A pack with words afterwards is playable again.
  AddPack(7, 1, {"apel"});
  EXPECT_TRUE(Prepare(7));
  EXPECT_FALSE(Model().m_bWordListEmpty);
}

TEST_F(RoundPreparation, RateChangeKeepsTilesAndSlotsInPlace) {
  AddPack(8, 1, {"apel"});
  ASSERT_TRUE(Prepare(8));
  CPuzzleUserData& m = Model();
  m.m_vNextSlotTime = {0.5f, 1.0f, 1.25f, 3.0f};  // 1, 2, 2.5 and 6 tiles up
  std::vector<STileEntity*> tiles;
  for (int column = 0; column < 4; ++column) {
    STileEntity* tile = new STileEntity();
    tile->m_iColumn = column;
    tile->m_fTravel = m.m_vTravelTime[column];
    tile->m_fRemaining = 0.4f * (column + 1);
    m.m_vTileEntities.push_back(tile);
    tiles.push_back(tile);
  }
  std::vector<float> heights;
  for (STileEntity* tile : tiles) heights.push_back(tile->m_fRemaining / tile->m_fTravel);

  m.PAD_SetTilePerSecond(2.5f);
  EXPECT_FLOAT_EQ(m.m_fTilePerSecond, 2.5f);
  for (int column = 0; column < 4; ++column) {
    EXPECT_FLOAT_EQ(m.m_vSecondsPerTile[column], 0.4f);
    EXPECT_FLOAT_EQ(m.m_vTravelTime[column], 3.0f);
    EXPECT_FLOAT_EQ(tiles[column]->m_fTravel, 3.0f);
    EXPECT_FLOAT_EQ(tiles[column]->m_fRemaining / tiles[column]->m_fTravel, heights[column]);
  }
  EXPECT_FLOAT_EQ(m.m_vNextSlotTime[0], 0.4f);
  EXPECT_FLOAT_EQ(m.m_vNextSlotTime[2], 1.0f);
  EXPECT_FLOAT_EQ(m.m_vNextSlotTime[3], 2.4f);

  // The round's content goes with its tiles; the score guard starts over.
  m.m_sActiveData.ModifyScore(7);
  m.m_sActiveData.ModifyCoin(2);
  m.DestroyContent();
  EXPECT_TRUE(m.m_vTileEntities.empty());
  EXPECT_EQ(m.m_sActiveData.GetScore(), 0);
  EXPECT_EQ(m.m_sActiveData.GetCoin(), 0);
}

TEST(RoundScoreGuard, CountsAndDropsNumbersPokedFromOutside) {
  SPuzzleActiveData data;
  EXPECT_TRUE(data.HashCheck());
  data.ModifyScore(3);
  data.ModifyScore(1);
  data.ModifyCoin(2);
  EXPECT_EQ(data.GetScore(), 4);
  EXPECT_EQ(data.GetCoin(), 2);

  data.m_iScore = 5000;  // written around the guard
  EXPECT_FALSE(data.HashCheck());
  EXPECT_EQ(data.GetScore(), 0);
  data.ModifyCoin(1);
  EXPECT_TRUE(data.HashCheck());
  EXPECT_EQ(data.GetScore(), 0);
  EXPECT_EQ(data.GetCoin(), 1);
}

}  // namespace
}  // namespace hftest
