// Settling a finished round into the record, and the result panel that shows it.
#include <gtest/gtest.h>

#include <filesystem>

#include "game/CRoundResultPanel.h"
#include "game/CHUDPlayingLayer.h"
#include "game/CPuzzleRoundResult.h"
#include "tests/game_hud/HudTestSupport.h"
#include "ui/CMenuItemSpriteBounce.h"

namespace hftest {
namespace {

// Fixture for settling with no panel on screen. SetUp prepares pack 1, level 1, with two words,
// and the hooks write what SettleRound reports into two lists that the tests compare. An item
// update becomes one string, "category type value", so a whole update can be checked with a single
// comparison.
class RoundResult : public HudTest {
 protected:
  void SetUp() override {
    HudTest::SetUp();
    AddPack(1, 1, {"kata", "buku"});
    ASSERT_TRUE(Prepare(1));
    m_sHooks.m_fnUpdateItemUser = [this](int category, int type, const std::string& value) {
      m_vItems.push_back(std::to_string(category) + " " + std::to_string(type) + " " + value);
    };
    m_sHooks.m_fnScenePokeGameOver = [this](float delay) { m_vGameOverDelays.push_back(delay); };
  }

  // Plays a round in short: score and coins are added through the Modify calls, which keep the
  // guard of the active data matching. Both amounts add to what is already there, so a test that
  // settles twice must call Reset on the active data in between.
  void Settle(int score, int coins) {
    Model().m_sActiveData.ModifyScore(score);
    Model().m_sActiveData.ModifyCoin(coins);
    CPuzzleRoundResult::SettleRound(Record(), Model(), nullptr, m_sHooks, 1.5f);
  }

  std::string SaveFile() const { return m_sWritable + "dat1.bin"; }

  SRoundResultHooks m_sHooks;
  std::vector<std::string> m_vItems;
  std::vector<float> m_vGameOverDelays;
};

// The rows sit on both sides of the star limits 50, 150 and 300. For 150 points and player 7: 2
// stars, 11 * 3 = 33 experience, then the updates "1 1" with score 150 and star 2, and "0 3" with
// 33. In the 120 against 200 row the round earns 1 star and 22 experience, but the stored best
// stays. A score of 0 is no new best even when nothing is stored.
TEST_F(RoundResult, StarsExperienceAndBestFollowTheScore) {
  const struct {
    int m_iScore;
    int m_iOldBest;
    int m_iPlayerId;
    int m_iStars;
    bool m_bNewBest;
  } cases[] = {
      {49, 0, 0, 0, true},      {50, 0, 7, 1, true},     {149, 0, 0, 1, true}, {150, 0, 7, 2, true},
      {299, 0, 7, 2, true},     {300, 0, 7, 3, true},    {120, 200, 7, 1, false}, {0, 0, 7, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.m_iScore);
    Record().ResetData();
    Record().SetPlayerID(c.m_iPlayerId);
    // The gain is looked up by star count. Four different values show which key was read, and as
    // multiples of 11 they let the test compute the expected gain as 11 * (stars + 1).
    Record().m_mData["ExpGain0"] = 11;
    Record().m_mData["ExpGain1"] = 22;
    Record().m_mData["ExpGain2"] = 33;
    Record().m_mData["ExpGain3"] = 44;
    Record().m_mData["PlayerExp"] = 0;
    if (c.m_iOldBest) {
      Record().PaketSoalScoreSet(1, c.m_iOldBest);
      // Two stored stars differ from the one star that the 120 point round earns, so overwriting
      // them without a new best would be noticed.
      Record().PaketSoalStarSet(1, 2);
    }
    Record().m_mData["PlayerCoin"] = 100;
    m_vItems.clear();
    // The file of the previous case has to go first, or the check at the end of the loop would
    // pass without this case saving anything.
    std::filesystem::remove(SaveFile());
    Model().m_sActiveData.Reset();

    Settle(c.m_iScore, 4);

    const int gain = 11 * (c.m_iStars + 1);
    EXPECT_EQ(Record().m_iLastScore, c.m_iScore);
    EXPECT_EQ(Record().m_iLastStars, c.m_iStars);
    EXPECT_EQ(Record().m_iLastBestScore, c.m_iOldBest);
    EXPECT_EQ(Record().m_bLastNewBest, c.m_bNewBest);
    EXPECT_EQ(Record().PaketSoalScoreGet(1), c.m_bNewBest ? c.m_iScore : c.m_iOldBest);
    EXPECT_EQ(Record().PaketSoalStarGet(1), c.m_bNewBest ? c.m_iStars : (c.m_iOldBest ? 2 : 0))
        << "the stored stars belong to the best score";
    EXPECT_EQ(Record().m_mData["PlayerExp"].asInt(), gain);
    EXPECT_EQ(Record().GetPlayerCoin(), 104);
    // The order counts: the new best is reported before the experience. With player id 0 no update
    // is expected at all, though the record itself still changes.
    std::vector<std::string> expected;
    if (c.m_iPlayerId != 0) {
      if (c.m_bNewBest) {
        expected.push_back("1 1 {\"score\":\"" + std::to_string(c.m_iScore) + "\",\"star\":\"" +
                           std::to_string(c.m_iStars) + "\"}");
      }
      expected.push_back("0 3 {\"experience\":\"" + std::to_string(gain) + "\"}");
    }
    // A level change adds the heart refill (tested on its own below).
    if (Record().m_bLevelUp && c.m_iPlayerId != 0) expected.push_back(m_vItems.back());
    EXPECT_EQ(m_vItems, expected);
    // The comparison above took its last entry from the actual list, so it proves only the count
    // and the entries before it. This check ties that last entry to the heart update.
    if (Record().m_bLevelUp && c.m_iPlayerId != 0) EXPECT_EQ(m_vItems.back().rfind("0 4 ", 0), 0u);
    EXPECT_TRUE(std::filesystem::exists(SaveFile())) << "the record is saved";
  }
  // This list is not cleared between cases, so eight entries for eight rows means one game over
  // call per settled round.
  EXPECT_EQ(m_vGameOverDelays.size(), 8u);
}

// Starts one point of experience below the limit. 60 points give 1 star, so ExpGain1 adds 5 and
// the total becomes threshold + 4, just across it.
TEST_F(RoundResult, ALevelChangeRefillsTheHearts) {
  Record().SetPlayerID(9);
  const int threshold = Record().GetExpTotalFromLevel(2);
  // Keeps threshold - 1 from going negative as a starting experience.
  ASSERT_GT(threshold, 0);
  Record().m_mData["PlayerExp"] = threshold - 1;
  Record().m_mData["ExpGain1"] = 5;
  Record().m_mData["PlayerHeartTime"] = m_iClock - 2100;  // hearts are regenerating
  Settle(60, 0);
  EXPECT_TRUE(Record().m_bLevelUp);
  EXPECT_EQ(Record().m_iLevelBefore, Record().GetLevelFromExp(threshold - 1));
  EXPECT_EQ(Record().m_iLevelAfter, Record().GetLevelFromExp(threshold + 4));
  EXPECT_NE(Record().m_iLevelBefore, Record().m_iLevelAfter);
  EXPECT_EQ(Record().GetPlayerLevel(), Record().m_iLevelAfter);
  EXPECT_EQ(Record().GetPlayerHeartTime(), m_iClock - CPuzzleRoundResult::FULL_HEART_AGE);
  ASSERT_FALSE(m_vItems.empty());
  // The heart update carries the same moment as the record. The age is written out as 63000 here,
  // so changing FULL_HEART_AGE alone makes this line fail.
  EXPECT_EQ(m_vItems.back(), "0 4 {\"heart\":\"" + std::to_string(m_iClock - 63000) + "\"}");

  // The next round stays on the level: no refill, no heart update.
  m_vItems.clear();
  // A recent heart time that a refill would overwrite, so finding it unchanged proves that none
  // happened.
  Record().m_mData["PlayerHeartTime"] = m_iClock - 100;
  Model().m_sActiveData.Reset();
  Settle(60, 0);
  EXPECT_FALSE(Record().m_bLevelUp);
  EXPECT_EQ(Record().GetPlayerHeartTime(), m_iClock - 100);
  for (const std::string& item : m_vItems) EXPECT_EQ(item.find("heart"), std::string::npos) << item;
}

// SettleRound is called directly, so the mismatch reaches it with no Modify call after the poke.
// The 40 points earned properly are lost too: the score settles as 0, not 40, and the coins stay
// at 10.
TEST_F(RoundResult, NumbersPokedInMemoryPayNothing) {
  Record().m_mData["PlayerCoin"] = 10;
  Model().m_sActiveData.ModifyScore(40);
  Model().m_sActiveData.m_iScore = 5000;  // changed behind the guard's back
  Model().m_sActiveData.m_iCoin = 5000;
  CPuzzleRoundResult::SettleRound(Record(), Model(), nullptr, m_sHooks, 1.5f);
  EXPECT_EQ(Record().m_iLastScore, 0);
  EXPECT_EQ(Record().m_iLastStars, 0);
  EXPECT_EQ(Record().PaketSoalScoreGet(1), 0);
  EXPECT_EQ(Record().GetPlayerCoin(), 10);
}

// The panel as it runs after a settled round, with the services it calls recorded.
class ResultPanel : public RoundResult {
 protected:
  // The base SetUp must run first because the question queue is built from the pack it prepares,
  // and the queue must exist before the HUD shows it. The recorded services share one list, so the
  // tests can check the order between different services as well as the calls.
  void SetUp() override {
    RoundResult::SetUp();
    SPuzzleHUDHooks& hooks = m_pcHUD->m_sHooks;
    hooks.m_fnPresentLevelUp = [this](int a, int b) { m_vCalls.push_back("levelup " + std::to_string(a) + " " + std::to_string(b)); };
    hooks.m_fnAdsInterstitial = [this](const std::string& p) { m_vCalls.push_back("interstitial " + p); };
    // Reads the member when the panel asks, so a test can change the answer between two panels.
    hooks.m_fnIsRewardedVideoReady = [this] { return m_bVideoReady; };
    hooks.m_fnSceneTriggerToPlay = [this](int mode, int pack) {
      m_vCalls.push_back("play " + std::to_string(mode) + " " + std::to_string(pack));
    };
    hooks.m_fnSceneTitleScreen = [this] { m_vCalls.push_back("title"); };
    hooks.m_fnShareScore = [this](const std::string& text) { m_vCalls.push_back("share " + text); };
    hooks.m_fnRewardedVideoCoin = [this] { m_vCalls.push_back("video coin"); };
    // The four parts are joined with "/", so an empty last value leaves a trailing slash, as in
    // "complete level/button/retry/".
    hooks.m_fnAnalyticsEvent = [this](const std::string& c, const std::string& a, const std::string& l,
                                      const std::string& v) { m_vCalls.push_back(c + "/" + a + "/" + l + "/" + v); };
    hooks.m_fnCreateSponsorBanner = [](const std::string&) { return engine::Node::create(); };
    Model().PAD_QuestionPrepare();
    m_pcHUD->PrepareToPlay();
    m_pcHUD->QuestionShow();
    // With videos left and one ready, the video button shows by default; tests that expect it
    // hidden take one condition away.
    Record().m_mData["RewardedVideoCount"] = 3;
  }

  // Shows the panel for a settled result and runs it until its last step.
  void ShowPanel(int score, int best, int stars, bool levelUp) {
    // The result fields are written straight into the record without SettleRound, so a test can
    // combine score, best, stars and level change freely.
    Record().m_iLastScore = score;
    Record().m_iLastBestScore = best;
    Record().m_iLastStars = stars;
    Record().m_bLevelUp = levelUp;
    Record().m_iLevelBefore = 2;
    Record().m_iLevelAfter = 3;
    m_pcHUD->DisplayGameOver();
    m_vScores.clear();
    for (int frame = 0; frame < 60 * 12; ++frame) {
      m_harness.step();
      // The label is read after each of the 720 steps and kept only when it changed, so m_vScores
      // holds the run of numbers shown, without repeats.
      const std::string shown = Text(m_pcHUD->Result().m_pcResultScoreLabel);
      if (m_vScores.empty() || m_vScores.back() != shown) m_vScores.push_back(shown);
    }
  }

  std::vector<std::string> m_vCalls;
  std::vector<std::string> m_vScores;
  bool m_bVideoReady = true;
};

TEST_F(ResultPanel, CountUpEndsExactlyOnTheScoreThenStarsAndButtons) {
  Model().m_iCycleCount = 7;  // more words finished than the pack has: shown as all of them
  ShowPanel(137, 100, 2, false);
  EXPECT_EQ(m_vScores.back(), "137");
  // A fifth of what is left per step, at least one, never past the score.
  int previous = 0;
  for (const std::string& shown : m_vScores) {
    const int value = std::stoi(shown);
    EXPECT_GE(value, previous);
    EXPECT_LE(value, 137);
    // From 100 the next number may be at most 107, as 37 / 5 is 7; from 134 it may only be 135, as
    // 3 / 5 is 0 and the minimum of one applies. The first jump away from 0 is not checked.
    if (value > 0 && previous > 0) EXPECT_LE(value - previous, std::max(1, (137 - previous) / 5));
    previous = value;
  }
  EXPECT_EQ(Text(m_pcHUD->Result().m_pcResultBestLabel), "137") << "the best follows a count that passes it";
  EXPECT_EQ(Text(m_pcHUD->Result().m_pcWordsLabel), "2 / 2");
  EXPECT_FALSE(m_vOldSounds.empty());
  EXPECT_EQ(m_vOldSounds.front(), "se_score_up.wav");
  EXPECT_TRUE(m_pcHUD->Result().m_apcStar[0]->isVisible());
  EXPECT_TRUE(m_pcHUD->Result().m_apcStar[1]->isVisible());
  EXPECT_FALSE(m_pcHUD->Result().m_apcStar[2]->isVisible());
  EXPECT_EQ(std::count(m_vSounds.begin(), m_vSounds.end(), "se_win_medal_2.mp3"), 1);
  for (CMenuItemSpriteBounce* item : {m_pcHUD->Result().m_pcShareButton, m_pcHUD->Result().m_pcHomeButton, m_pcHUD->Result().m_pcReplayButton}) {
    EXPECT_TRUE(item->isVisible());
  }
  EXPECT_TRUE(m_pcHUD->Result().m_pcVideoButton->isVisible()) << "a video is ready and the player has videos left";
  // The exact comparison also shows that the panel makes no other recorded call by itself before a
  // button is used.
  EXPECT_EQ(m_vCalls, (std::vector<std::string>{"interstitial gameover", "interstitial score_layer"}));
  EXPECT_FALSE(m_pcHUD->Playing().m_vStripLabels.front()->isVisible()) << "the playing layer's strip hides";
  EXPECT_FALSE(m_pcHUD->Playing().m_pcPauseButton->isVisible());
}

// With a score of 0 the label never changes, which leaves a single entry. The "gameover"
// interstitial still comes; the level up takes the place of the "score_layer" one.
TEST_F(ResultPanel, LevelUpFollowsTheButtonsInsteadOfTheInterstitial) {
  ShowPanel(0, 0, 0, true);
  EXPECT_EQ(m_vScores, std::vector<std::string>{"0"});
  EXPECT_EQ(m_vCalls, (std::vector<std::string>{"interstitial gameover", "levelup 2 3"}));
}

TEST_F(ResultPanel, SponsoredPackHidesTheVideoButtonAndLinksItsBanner) {
  // A reference into the record's catalogue, so the link changed further down is what the second
  // panel reads.
  engine::ValueMap& pack = Record().m_mCategoryList["1"].asValueMap();
  pack["type"] = 2;
  pack["ads_url"] = "https://sponsor.example/promo";
  std::vector<std::string> visited;
  m_pcHUD->m_sHooks.m_fnGoToSite = [&](const std::string& url) { visited.push_back(url); };
  ShowPanel(60, 0, 1, false);
  ASSERT_NE(m_pcHUD->Result().m_pcSponsorBanner, nullptr);
  EXPECT_FALSE(m_pcHUD->Result().m_pcVideoButton->isVisible());
  ASSERT_NE(m_pcHUD->Result().m_pcSponsorMenu, nullptr);
  m_pcHUD->MCB_GameOverAds();
  EXPECT_EQ(visited, std::vector<std::string>{"https://sponsor.example/promo"});

  // A link starting with "#" gives no button; a second panel leaves no banner of the first.
  pack["ads_url"] = "#none";
  ShowPanel(60, 0, 1, false);
  EXPECT_EQ(m_pcHUD->Result().m_pcSponsorMenu, nullptr);
  int banners = 0;
  // Counts only the current banner among the children. One left over from the first panel would
  // not match here, but would raise the child count checked below.
  for (engine::Node* child : m_pcHUD->Result().m_pcGameOverLayer->getChildren()) banners += child == m_pcHUD->Result().m_pcSponsorBanner;
  EXPECT_EQ(banners, 1);
  EXPECT_EQ(m_pcHUD->Result().m_pcGameOverLayer->getChildrenCount(), 4u) << "dim, panel, buttons and one banner";
}

TEST_F(ResultPanel, ButtonsReplayGoHomeShareAndWatch) {
  ShowPanel(60, 0, 1, false);
  // Drops the interstitials recorded while the panel ran, so the lists hold only what the button
  // handlers do.
  m_vCalls.clear();
  m_vSounds.clear();
  Record().m_vShareTextsBrag.clear();
  m_pcHUD->MCB_GameOverShareScore();
  EXPECT_TRUE(m_vCalls.empty()) << "without brag texts share does nothing at all";
  EXPECT_TRUE(m_vSounds.empty());
  Record().m_vShareTextsBrag = {"Skorku %d!"};
  m_pcHUD->MCB_GameOverShareScore();
  m_pcHUD->MCB_GameOverRetry();
  m_pcHUD->MCB_GameOverExit();
  m_pcHUD->MCB_GameOverVideoAds();
  EXPECT_FALSE(m_pcHUD->Result().m_pcVideoButton->isVisible());
  // The handlers run directly, with no step in between. Share, retry and home each record their
  // analytics event before the action, and so does the video button. The brag text reaches the
  // share hook with its %d still in place, and replay asks for pack 1, the one prepared in SetUp.
  EXPECT_EQ(m_vCalls, (std::vector<std::string>{"complete level/button/share score/", "share Skorku %d!",
                                                "complete level/button/retry/", "play 0 1",
                                                "complete level/button/home/", "title",
                                                "complete level/button/video ads/", "video coin"}));
  EXPECT_EQ(std::count(m_vSounds.begin(), m_vSounds.end(), "se_ui_tap.mp3"), 3) << "the video button is silent";
}

// Takes away one condition at a time: first no ready video with three left, then a ready video
// with none left. Either is enough to hide the button.
TEST_F(ResultPanel, NoVideoButtonWithoutAReadyVideoOrVideosLeft) {
  m_bVideoReady = false;
  ShowPanel(60, 0, 1, false);
  EXPECT_FALSE(m_pcHUD->Result().m_pcVideoButton->isVisible());
  m_bVideoReady = true;
  Record().m_mData["RewardedVideoCount"] = 0;
  ShowPanel(60, 0, 1, false);
  EXPECT_FALSE(m_pcHUD->Result().m_pcVideoButton->isVisible());
}

}  // namespace
}  // namespace hftest
