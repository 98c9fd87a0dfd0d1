// The rewarded-video rules of the player record: the ration of coin videos, the reward owed for
// the video in flight and the ad service's events that pay it. Events are delivered the way the
// ad bridge delivers them (the record is its delegate).
#include <gtest/gtest.h>

#include <memory>

#include "bridges/AdMobX.h"
#include "data/CCommonUserData.h"
#include "data/Utilities.h"
#include "engine/audio/AudioEngine.h"

namespace {

// A fixed clock in seconds, so the ages used in the tests are exact.
constexpr int kNow = 1766448123;

class RewardedVideoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The clock is replaced before the record exists, so it works on test time from the start.
    // m_ads can be fetched only after Establish, which registers the record as delegate.
    SetCurrentDateTimeSource([this] { return m_now; });
    m_record = std::make_unique<CCommonUserData>();
    m_record->Establish();
    m_ads = AdMobX::sharedAdMobX()->m_pDelegate;
  }
  void TearDown() override {
    // The record goes first, while the test clock is still in place, and takes itself off the ad
    // bridge. The clock source captures this, so it must be removed before the fixture is
    // destroyed.
    m_record.reset();
    SetCurrentDateTimeSource(nullptr);
    engine::AudioEngine::end();
  }
  int Count() { return m_record->GetRewardedVideoCount(); }

  int m_now = kNow;
  std::unique_ptr<CCommonUserData> m_record;
  AdMobXDelegate* m_ads = nullptr;
};

TEST_F(RewardedVideoTest, EstablishMakesTheRecordTheDelegateOfTheBridgesUntilItGoes) {
  EXPECT_EQ(m_ads, m_record.get());
  m_record.reset();
  EXPECT_EQ(AdMobX::sharedAdMobX()->m_pDelegate, nullptr);
}

TEST_F(RewardedVideoTest, ACoinVideoStartsThePeriodAndPaysTwentyFive) {
  m_record->m_mData["RewardedVideoTimer"] = 5;
  const int coins = m_record->GetPlayerCoin();
  m_record->RewardedVideoTrigger(K_VIDEO_REWARD_COIN);
  EXPECT_EQ(Count(), 5);
  // The count was at its full 6, so this video opens a new period: the count drops to 5 and the
  // old timer value 5 gives way to the current time.
  EXPECT_EQ(m_record->m_mData["RewardedVideoTimer"].asInt(), kNow);
  EXPECT_EQ(m_record->m_eVideoReward, K_VIDEO_REWARD_COIN);

  // A later coin video of the same period leaves the timer where it is.
  m_now += 100;
  m_record->RewardedVideoTrigger(K_VIDEO_REWARD_COIN);
  EXPECT_EQ(Count(), 4);
  EXPECT_EQ(m_record->m_mData["RewardedVideoTimer"].asInt(), kNow);

  // The name and the amount sent by the network are ignored: 999 is offered and 25 is paid.
  m_ads->AdMobRewardedVideoDidReward("whatever the network says", 999);
  EXPECT_EQ(m_record->GetPlayerCoin(), coins + 25);
  EXPECT_EQ(m_record->m_eVideoReward, K_VIDEO_REWARD_NONE);
  // A second record loaded from storage shows that the payment was saved with the event, without a
  // separate save by the test.
  CCommonUserData saved;
  saved.LoadData();
  EXPECT_EQ(saved.GetPlayerCoin(), coins + 25);
}

TEST_F(RewardedVideoTest, NoCoinVideoIsShownWhenTheRationIsUsedUp) {
  m_record->m_mData["RewardedVideoCount"] = 0;
  m_record->m_mData["RewardedVideoTimer"] = kNow - 10;
  m_record->RewardedVideoTrigger(K_VIDEO_REWARD_COIN);
  EXPECT_EQ(Count(), 0);
  EXPECT_EQ(m_record->m_eVideoReward, K_VIDEO_REWARD_NONE);
  // A refused video must not restart the period, or asking again and again would push the refill
  // away.
  EXPECT_EQ(m_record->m_mData["RewardedVideoTimer"].asInt(), kNow - 10);

  // A continue video is not rationed.
  m_record->RewardedVideoTrigger(K_VIDEO_REWARD_EXTEND);
  EXPECT_EQ(Count(), 0);
  EXPECT_EQ(m_record->m_eVideoReward, K_VIDEO_REWARD_EXTEND);
}

TEST_F(RewardedVideoTest, ThePeriodEndsOnlyAfterAnHourAndOnlyOnceAVideoWasUsed) {
  struct Case {
    int count;
    int age;
    int expected;
  } cases[] = {
      {3, 3599, 3}, {3, 3600, 3}, {3, 3601, 6}, {0, 7200, 6}, {5, 3601, 6}, {6, 100000, 6},
      {4, -50, 4},  // a timer in the future is not an old one
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "count " << c.count << ", " << c.age << " s ago");
    m_record->m_mData["RewardedVideoCount"] = c.count;
    // The refill needs an age above 3600 seconds: at 3600 a count of 3 stays, at 3601 it becomes
    // 6. An age of -50 puts the timer 50 seconds ahead of the clock, which leaves the count at 4.
    m_record->m_mData["RewardedVideoTimer"] = kNow - c.age;
    m_record->CheckRewardedVideoTimer();
    EXPECT_EQ(Count(), c.expected);
    // The check refills the count but leaves the timer alone; it is the next coin video from a
    // full count that sets it.
    EXPECT_EQ(m_record->m_mData["RewardedVideoTimer"].asInt(), kNow - c.age);
  }
}

TEST_F(RewardedVideoTest, AVideoPaysOnceWhateverEventsTheServiceSends) {
  struct Case {
    const char* name;
    bool open, start, reward;
    int paid;
  } cases[] = {
      {"open, start, reward, close", true, true, true, 25},
      {"start and close without a reward event", true, true, false, 25},
      {"reward without start", true, false, true, 25},
      {"closed before it played", true, false, false, 0},
      {"failed to open", false, false, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_record->m_mData["RewardedVideoCount"] = 6;
    // The record is carried from case to case, so the coins are taken anew and the count is reset
    // to 6 each time.
    const int coins = m_record->GetPlayerCoin();
    m_record->RewardedVideoTrigger(K_VIDEO_REWARD_COIN);
    if (c.open) m_ads->AdMobRewardedVideoDidOpen();
    if (c.start) m_ads->AdMobRewardedVideoDidStartPlaying();
    if (c.reward) m_ads->AdMobRewardedVideoDidReward("", 0);
    // Closing pays if the video had started and the reward is still owed. In the first case the
    // reward event has already paid, so closing adds nothing; in the second, closing pays the 25;
    // in the fourth, nothing had started and nothing is paid.
    if (c.open) m_ads->AdMobRewardedVideoDidClose();
    else m_ads->AdMobRewardedVideoDidFailToLoadWithError("no fill");
    if (c.paid) m_ads->AdMobRewardedVideoDidReward("", 0);  // a second reward event owes nothing
    EXPECT_EQ(m_record->GetPlayerCoin(), coins + c.paid);
    // Even the video that failed to open has used up one of the six.
    EXPECT_EQ(Count(), 5);  // counted when asked for
    EXPECT_FALSE(m_record->m_bVideoStarted);
  }
}

TEST_F(RewardedVideoTest, AContinueVideoPaysNoCoins) {
  const int coins = m_record->GetPlayerCoin();
  m_record->RewardedVideoTrigger(K_VIDEO_REWARD_EXTEND);
  m_ads->AdMobRewardedVideoDidStartPlaying();
  m_ads->AdMobRewardedVideoDidClose();
  EXPECT_EQ(m_record->GetPlayerCoin(), coins);
  EXPECT_EQ(m_record->m_eVideoReward, K_VIDEO_REWARD_NONE);
  // Still the full 6, since a continue video does not draw on the ration of coin videos.
  EXPECT_EQ(Count(), 6);
}

TEST_F(RewardedVideoTest, TheGameIsSilentWhileAVideoPlays) {
  const int music = engine::AudioEngine::play2d("bgm_title.mp3", true);
  // Paused by the test before the video opens. Closing must resume just the sounds that the video
  // silenced, so this one has to stay paused while the music plays on.
  const int alreadyPaused = engine::AudioEngine::play2d("se_tick.mp3", true);
  ASSERT_NE(music, engine::AudioEngine::INVALID_AUDIO_ID);
  engine::AudioEngine::pause(alreadyPaused);
  m_record->RewardedVideoTrigger(K_VIDEO_REWARD_COIN);
  m_ads->AdMobRewardedVideoDidOpen();
  EXPECT_EQ(engine::AudioEngine::getState(music), engine::AudioEngine::AudioState::PAUSED);
  m_ads->AdMobRewardedVideoDidStartPlaying();
  m_ads->AdMobRewardedVideoDidClose();
  EXPECT_EQ(engine::AudioEngine::getState(music), engine::AudioEngine::AudioState::PLAYING);
  EXPECT_EQ(engine::AudioEngine::getState(alreadyPaused), engine::AudioEngine::AudioState::PAUSED);
}

}  // namespace
