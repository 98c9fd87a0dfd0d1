/*
 * Checks the player record CCommonUserData: its defaults, its typed accessors, the pack results
 * and the callbacks that change it. Persistent values live in the map m_mData, which the tests
 * also write directly to imitate data from elsewhere, while transient state sits in separate
 * members. The fixture fixes the clock before it builds a record, because defaults and the random
 * seed depend on the time. A last test covers CAppDataAccessHelper, which publishes pointers to
 * the record and its neighbours.
 */
#include "data/CCommonUserData.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <memory>

#include "app/CAppData.h"
#include "data/CAppDataAccessHelper.h"
#include "data/Utilities.h"

using engine::Value;
using engine::ValueMap;

namespace {

// Floats of this size are 128 apart, so the value becomes 1766448128 when converted. The
// RewardedVideoTimer default is expected in that rounded form.
constexpr int kNow = 1766448123;  // 2025-12-23, a time whose float form is not exact

class RecordTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // This must come before the record is made, since the constructor already reads the time for
    // PlayerHeartTime and RewardedVideoTimer.
    SetCurrentDateTimeSource([] { return kNow; });
    m_record = std::make_unique<CCommonUserData>();
  }
  // The time source is global, so it is cleared here to keep the fixed time from reaching other
  // tests.
  void TearDown() override { SetCurrentDateTimeSource(nullptr); }

  std::unique_ptr<CCommonUserData> m_record;
};

TEST_F(RecordTest, NewRecordHoldsEveryDefaultWithItsKind) {
  // Each default is written in the kind it should be stored as: switches as bool, counters as int,
  // and both GCM fields as the text "-1". PlayerHeartTime starts 65100 before the fixed time, at
  // 1766383023.
  const std::pair<const char*, Value> expected[] = {
      {"GameCenterSignedIn", Value(false)},
      {"GameCenterAutoSign", Value(true)},
      {"SettingSFX", Value(true)},
      {"SettingBGM", Value(true)},
      {"SettingNotification", Value(true)},
      {"SettingLanguage", Value(0)},
      {"TotalPlayGlobal", Value(0)},
      {"TutorialComic", Value(false)},
      {"TutorialHowToPlay", Value(false)},
      {"TutorialHeart", Value(false)},
      {"TutorialBomb", Value(false)},
      {"TutorialScoreSingle", Value(false)},
      {"TutorialScoreMulti", Value(false)},
      {"TutorialCoinSingle", Value(false)},
      {"TutorialCoinMulti", Value(false)},
      {"TutorialChallenge2Tiles", Value(false)},
      {"TutorialChallenge3Tiles", Value(false)},
      {"TutorialChallenge4Tiles", Value(false)},
      {"TutorialAlphabet", Value(false)},
      {"PlayerID", Value(0)},
      {"PlayerOSType", Value("Win32")},
      {"PlayerGCMID", Value("-1")},
      {"PlayerGCMToken", Value("-1")},
      {"PlayerIPAddress", Value("0.0.0.0")},
      {"PlayerFacebookID", Value("")},
      {"PlayerFacebookToken", Value("")},
      {"PlayerFacebookUsername", Value("")},
      {"PlayerFacebookName", Value("")},
      {"PlayerFacebookGender", Value("")},
      {"PlayerFacebookEmail", Value("")},
      {"PlayerFacebookBirthdate", Value("")},
      {"PlayerFacebookAvatarUrl", Value("")},
      {"PlayerLevel", Value(1)},
      {"PlayerExp", Value(0)},
      {"PlayerHeartTime", Value(kNow - 65100)},
      {"PlayerHeartBonus", Value(0)},
      {"PlayerCoin", Value(0)},
      {"PlayerDiamond", Value(0)},
      {"PlayerLastDailyBonus", Value(0)},
      {"RewardedVideoTimer", Value(static_cast<float>(kNow))},
      {"RewardedVideoCount", Value(6)},
      {"HeartTile", Value(true)},
      {"ExpValueN", Value(100)},
      {"ExpGain0", Value(1)},
      {"ExpGain1", Value(2)},
      {"ExpGain2", Value(5)},
      {"ExpGain3", Value(10)},
  };
  const ValueMap& data = m_record->m_mData;
  for (const auto& entry : expected) {
    auto it = data.find(entry.first);
    ASSERT_NE(it, data.end()) << entry.first;
    EXPECT_EQ(it->second, entry.second) << entry.first;
  }
  // Nothing else but the packs.
  EXPECT_EQ(data.size(), std::size(expected) + 1);

  const ValueMap& packs = data.at("PaketSoal").asValueMap();
  EXPECT_EQ(packs.size(), 39u);
  for (int n = 1; n <= 39; ++n) {
    // Packs are keyed by the decimal text of their number, "1" to "39". Each has to hold Star and
    // Score, both zero, and no further entry.
    EXPECT_EQ(packs.at(std::to_string(n)), Value(ValueMap{{"Star", Value(0)}, {"Score", Value(0)}})) << n;
  }
  EXPECT_EQ(packs.count("40"), 0u);
  EXPECT_EQ(packs.count("0"), 0u);
}

TEST_F(RecordTest, ConstructionLeavesTransientStateClear) {
  EXPECT_EQ(m_record->m_pcHUD, nullptr);
  // This timer value, the empty reward and the cleared flag below are the same state that
  // DestroyContent returns to.
  EXPECT_EQ(m_record->m_fThumbnailTimer, -1.0f);
  EXPECT_EQ(m_record->m_eVideoReward, K_VIDEO_REWARD_NONE);
  EXPECT_FALSE(m_record->m_bVideoStarted);
  EXPECT_TRUE(m_record->m_mCategoryList.empty());
  EXPECT_TRUE(m_record->m_mCategoryListStaging.empty());
  EXPECT_TRUE(m_record->m_mWordsStaging.empty());
  EXPECT_EQ(m_record->m_vExpTotal.size(), 10u);
  ASSERT_EQ(m_record->m_vShareTextsComplete.size(), 3u);
  EXPECT_EQ(m_record->m_vShareTextsComplete[2], "si Zubo ngeselin nih!");
  ASSERT_EQ(m_record->m_vShareTextsBrag.size(), 2u);
  EXPECT_EQ(m_record->m_vShareTextsBrag[0], "kalo cuma tap-tap doang sih gua jagonya!");
}

TEST_F(RecordTest, ResetStartsOverAndSeedsTheGameRandomSequence) {
  m_record->ModifyPlayerCoin(500);
  m_record->m_mData["Extra"] = 1;
  // The table is rebuilt from 200 in place of the default 100, so the check after the reset needs
  // ResetData to restore the value and generate the table again.
  m_record->m_mData["ExpValueN"] = 200;
  m_record->GenerateExpTable();
  m_record->m_iLastScore = 90;
  m_record->m_bLastNewBest = true;
  m_record->m_bLevelUp = true;
  m_record->m_iLevelBefore = 2;
  m_record->m_iLevelAfter = 3;
  m_record->m_bExitToTitle = true;
  m_record->m_vShareTextsBrag = {"from the server"};

  m_record->ResetData();
  // This takes the first number after the reset. Seeding with kNow and drawing again must give the
  // same one, so ResetData has to seed from the current time and leave the sequence at its start.
  const long afterReset = lrand48();
  srand48(kNow);
  EXPECT_EQ(afterReset, lrand48());

  EXPECT_EQ(m_record->GetPlayerCoin(), 0);
  // An unknown key has to vanish, so the reset must drop the old map contents and not merely write
  // the defaults over them.
  EXPECT_EQ(m_record->m_mData.count("Extra"), 0u);
  EXPECT_EQ(m_record->GetExpTotalFromLevel(10), 483);  // the default curve again
  EXPECT_EQ(m_record->m_iLastScore, 0);
  EXPECT_FALSE(m_record->m_bLastNewBest);
  EXPECT_FALSE(m_record->m_bLevelUp);
  EXPECT_EQ(m_record->m_iLevelBefore, 0);
  EXPECT_EQ(m_record->m_iLevelAfter, 0);
  EXPECT_FALSE(m_record->m_bExitToTitle);
  // The single text set above is replaced by the two built-in ones.
  EXPECT_EQ(m_record->m_vShareTextsBrag.size(), 2u);
}

TEST_F(RecordTest, AccessorsReadAcrossKindsAndStoreTheRightKind) {
  // The default is stored as the text "-1", yet the getter returns a number.
  EXPECT_EQ(m_record->GetPlayerGCMID(), -1);

  m_record->SetSettingBGM(false);
  m_record->SetSettingSFX(false);
  m_record->SetGameCenterSignedIn(true);
  m_record->SetGameCenterAutoSign(false);
  m_record->SetPlayerID(77);
  m_record->SetPlayerLevel(4);
  EXPECT_EQ(m_record->m_mData["SettingBGM"], Value(false));
  EXPECT_EQ(m_record->m_mData["SettingSFX"], Value(false));
  EXPECT_EQ(m_record->m_mData["GameCenterSignedIn"], Value(true));
  EXPECT_EQ(m_record->m_mData["GameCenterAutoSign"], Value(false));
  EXPECT_EQ(m_record->m_mData["PlayerID"], Value(77));
  EXPECT_EQ(m_record->m_mData["PlayerLevel"], Value(4));
  EXPECT_FALSE(m_record->IsSettingBGM());
  EXPECT_FALSE(m_record->IsSettingSFX());

  // Values that came from the server or an old save in another kind still read as numbers.
  m_record->m_mData["PlayerCoin"] = "42";
  // The fraction is cut off and not rounded, so 2.9 reads as 2.
  m_record->m_mData["PlayerHeartBonus"] = 2.9;
  m_record->m_mData["PlayerGCMID"] = 315;
  EXPECT_EQ(m_record->GetPlayerCoin(), 42);
  EXPECT_EQ(m_record->GetPlayerHeartBonus(), 2);
  EXPECT_EQ(m_record->GetPlayerGCMID(), 315);

  // Missing keys read as empty.
  m_record->m_mData.erase("PlayerFacebookName");
  m_record->m_mData.erase("RewardedVideoCount");
  EXPECT_EQ(m_record->GetPlayerFacebookName(), "");
  // A missing count reads as 0 and not as the default 6, because defaults are put in when the
  // record is built or reset and not by the getter.
  EXPECT_EQ(m_record->GetRewardedVideoCount(), 0);

  m_record->m_mData["PlayerFacebookEmail"] = "sari@example.com";
  EXPECT_EQ(m_record->GetPlayerFacebookEmail(), "sari@example.com");
  EXPECT_EQ(m_record->GetPlayerIPAddress(), "0.0.0.0");
}

TEST_F(RecordTest, CoinAndBonusChangesHaveNoLowerBoundButNeverWrap) {
  m_record->m_mData["PlayerCoin"] = 30;
  // 30 - 50 gives -20, which is stored as it is, so spending more than the balance leaves a
  // negative one. Callers that must not allow this have to check the balance first.
  m_record->ModifyPlayerCoin(-50);
  EXPECT_EQ(m_record->m_mData["PlayerCoin"], Value(-20));

  m_record->m_mData["PlayerCoin"] = std::numeric_limits<int>::max() - 5;
  // The exact sum would pass the int maximum by 20, so the result stops at the maximum and does
  // not turn negative.
  m_record->ModifyPlayerCoin(25);
  EXPECT_EQ(m_record->GetPlayerCoin(), std::numeric_limits<int>::max());

  m_record->ModifyPlayerHeartBonus(3);
  m_record->ModifyPlayerHeartBonus(-1);
  EXPECT_EQ(m_record->GetPlayerHeartBonus(), 2);
  m_record->m_mData["PlayerHeartBonus"] = std::numeric_limits<int>::min() + 1;
  // The same holds at the other end: one above the minimum, less 10, stops at the minimum.
  m_record->ModifyPlayerHeartBonus(-10);
  EXPECT_EQ(m_record->GetPlayerHeartBonus(), std::numeric_limits<int>::min());
}

TEST_F(RecordTest, PackResultsAndTotals) {
  EXPECT_EQ(m_record->PaketSoalTotalStarGet(), 0);
  EXPECT_EQ(m_record->PaketSoalTotalScoreGet(), 0);
  EXPECT_FALSE(m_record->PaketSoalAny3Stars());

  m_record->PaketSoalStarSet(7, 2);
  m_record->PaketSoalScoreSet(7, 340);
  m_record->PaketSoalStarSet(12, 1);
  m_record->PaketSoalScoreSet(12, 60);
  EXPECT_EQ(m_record->PaketSoalStarGet(7), 2);
  EXPECT_EQ(m_record->PaketSoalScoreGet(7), 340);
  // The totals add up over all packs: 2 + 1 stars here, and 340 + 60 = 400 points below.
  EXPECT_EQ(m_record->PaketSoalTotalStarGet(), 3);
  EXPECT_EQ(m_record->PaketSoalTotalScoreGet(), 400);
  EXPECT_FALSE(m_record->PaketSoalAny3Stars());

  // No comparison with the stored best: a lower value replaces it.
  m_record->PaketSoalScoreSet(7, 10);
  // Keeping the best result is left to the caller, since the setter overwrites whatever is there.
  EXPECT_EQ(m_record->PaketSoalScoreGet(7), 10);

  m_record->PaketSoalStarSet(39, 3);
  EXPECT_TRUE(m_record->PaketSoalAny3Stars());

  // Entries that are not maps are skipped by the totals.
  ValueMap& packs = m_record->m_mData["PaketSoal"].asValueMap();
  // Neither 99 nor "3" may count. The stars stay at 2 + 1 + 3 = 6, and the score is 10 + 60 = 70
  // because pack 39 has none.
  packs["junk"] = 99;
  packs["text"] = "3";
  EXPECT_EQ(m_record->PaketSoalTotalStarGet(), 6);
  EXPECT_EQ(m_record->PaketSoalTotalScoreGet(), 70);
}

TEST_F(RecordTest, PackIdsOutsideTheDefaultsReadZeroAndWriteCreates) {
  EXPECT_EQ(m_record->PaketSoalStarGet(40), 0);
  EXPECT_EQ(m_record->PaketSoalScoreGet(-3), 0);
  // Reading an unknown pack must not add it to the map, or a mere lookup would change the record.
  EXPECT_EQ(m_record->m_mData["PaketSoal"].asValueMap().count("40"), 0u);

  m_record->PaketSoalScoreSet(40, 120);
  EXPECT_EQ(m_record->PaketSoalScoreGet(40), 120);
  // Only the score was written for the new pack, so its star count falls back to 0.
  EXPECT_EQ(m_record->PaketSoalStarGet(40), 0);
  EXPECT_EQ(m_record->PaketSoalTotalScoreGet(), 120);

  // A record without any pack map at all.
  m_record->m_mData.erase("PaketSoal");
  EXPECT_EQ(m_record->PaketSoalTotalStarGet(), 0);
  EXPECT_FALSE(m_record->PaketSoalAny3Stars());
  // The setter has to create the pack map again before it can store the entry.
  m_record->PaketSoalStarSet(1, 3);
  EXPECT_TRUE(m_record->PaketSoalAny3Stars());
}

TEST_F(RecordTest, PlayGamesCallbacksSetSignInAndStopAutomaticSignIn) {
  m_record->onGameCenterSignIn(false);  // the argument is not looked at
  EXPECT_EQ(m_record->m_mData["GameCenterSignedIn"], Value(true));
  EXPECT_EQ(m_record->m_mData["GameCenterAutoSign"], Value(false));

  // Switched back on so that the effect of the sign-out callback can be seen. Without this line
  // the flag would still be false from the sign-in above.
  m_record->m_mData["GameCenterAutoSign"] = true;
  m_record->onGameCenterSignOut(true);
  EXPECT_EQ(m_record->m_mData["GameCenterSignedIn"], Value(false));
  EXPECT_EQ(m_record->m_mData["GameCenterAutoSign"], Value(false));
}

TEST_F(RecordTest, ThumbnailsCollectUntilContentIsDestroyed) {
  m_record->onEveryplayThumbnailReadyAtFilePath("/tmp/a.png");
  // Moved away from its running value so that the 5.0 checked below must have been set by a later
  // callback, which shows that a new thumbnail restarts the timer.
  m_record->m_fThumbnailTimer = 1.0f;
  m_record->onEveryplayThumbnailReadyAtFilePath("/tmp/b.png");
  m_record->onEveryplayThumbnailReadyAtFilePath(nullptr);  // ignored, no crash
  EXPECT_EQ(m_record->m_vThumbnailPaths, (std::vector<std::string>{"/tmp/a.png", "/tmp/b.png"}));
  EXPECT_EQ(m_record->m_fThumbnailTimer, 5.0f);

  // The reward and the flag are set to non-default values first, so that their cleared state
  // afterwards is the work of DestroyContent.
  m_record->m_eVideoReward = K_VIDEO_REWARD_COIN;
  m_record->m_bVideoStarted = true;
  m_record->DestroyContent();
  EXPECT_TRUE(m_record->m_vThumbnailPaths.empty());
  EXPECT_EQ(m_record->m_fThumbnailTimer, -1.0f);
  EXPECT_EQ(m_record->m_eVideoReward, K_VIDEO_REWARD_NONE);
  EXPECT_FALSE(m_record->m_bVideoStarted);
}

TEST(AppDataAccessHelper, PublishesTheMembersOfTheDataObject) {
  auto appData = std::make_unique<CAppData>();
  // The published pointers lead into objects nested inside appData and do not own them, so they
  // are usable only while appData lives.
  CAppDataAccessHelper::Establish(nullptr, appData.get());
  EXPECT_EQ(CAppDataAccessHelper::m_pcAppData, appData.get());
  EXPECT_EQ(CAppDataAccessHelper::m_pcUserData, &appData->m_cUserData);
  EXPECT_EQ(CAppDataAccessHelper::m_pcCommonUserData, &appData->m_cUserData.m_cCommonUserData);
  EXPECT_EQ(CAppDataAccessHelper::m_pcPuzzleUserData, &appData->m_cUserData.m_cPuzzleUserData);
  EXPECT_EQ(CAppDataAccessHelper::m_pcAdsDelegate, &appData->m_cUserData.m_cAdsDelegate);
  // Clear runs while appData still exists, so the static pointers do not outlive the object that
  // is destroyed at the end of the test.
  CAppDataAccessHelper::Clear();
  EXPECT_EQ(CAppDataAccessHelper::m_pcCommonUserData, nullptr);
}

}  // namespace
