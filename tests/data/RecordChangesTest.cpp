// The record tells its listeners what changed, whoever changes it.
#include <gtest/gtest.h>

#include <vector>

#include "data/CCommonUserData.h"
#include "data/CHeartEconomy.h"

namespace {

class RecordChangesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Changes() is shared by all records, so the listener keeps just what concerns m_record. It
    // captures this, which is why TearDown has to unsubscribe it before the fixture is gone.
    m_id = CCommonUserData::Changes().Subscribe([this](const CCommonUserData& record, ERecordChange change) {
      if (&record == &m_record) m_seen.push_back(change);
    });
  }
  void TearDown() override { CCommonUserData::Changes().Unsubscribe(m_id); }

  CCommonUserData m_record;
  std::vector<ERecordChange> m_seen;
  int m_id = 0;
};

TEST_F(RecordChangesTest, EachSetterAndTheEconomyAnnounceTheirPart) {
  m_record.ModifyPlayerCoin(5);
  m_record.SetPlayerLevel(3);
  m_record.ModifyPlayerHeartBonus(1);
  CHeartEconomy::GiveOneHeart(m_record);
  m_record.PaketSoalStarSet(2, 3);
  // Written straight into the map, this announces nothing; it gives the trigger below a full count
  // to take from, and that yields the one VideoCount entry.
  m_record.m_mData["RewardedVideoCount"] = 6;
  m_record.RewardedVideoTrigger(K_VIDEO_REWARD_COIN);
  EXPECT_EQ(m_seen, (std::vector<ERecordChange>{ERecordChange::Coins, ERecordChange::Level, ERecordChange::Hearts,
                                                ERecordChange::Hearts, ERecordChange::PackResults,
                                                ERecordChange::VideoCount}));
}

TEST_F(RecordChangesTest, AListenerMayLeaveWhileTheChangeIsAnnounced) {
  CRecordNotifier notifier;
  std::vector<int> calls;
  // Captured by reference, because the first listener is registered before the second one has an
  // id to remove.
  int second = 0;
  const int first = notifier.Subscribe([&](const CCommonUserData&, ERecordChange) {
    calls.push_back(1);
    notifier.Unsubscribe(second);  // removed before its turn: not called
  });
  second = notifier.Subscribe([&](const CCommonUserData&, ERecordChange) { calls.push_back(2); });
  notifier.Announce(m_record, ERecordChange::Coins);
  EXPECT_EQ(calls, std::vector<int>{1});
  notifier.Unsubscribe(first);
  // Zero shows that the removal made during the announcement took effect for good, not just for
  // that round.
  EXPECT_EQ(notifier.ListenerCount(), 0u);
}

}  // namespace
