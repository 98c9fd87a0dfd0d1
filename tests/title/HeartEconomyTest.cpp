// Hearts, coins and the title counter on a real record, with the clock passed in and the item
// messages caught by a loopback server.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <memory>

#include "../support/LoopbackHttpServer.h"
#include "../support/MainThreadPump.h"
#include "../support/ScopedTempDir.h"
#include "app/CRecordWiring.h"
#include "data/CAppDataAccessHelper.h"
#include "data/CBuildConfig.h"
#include "data/CCommonUserData.h"
#include "data/CHeartEconomy.h"
#include "data/Utilities.h"
#include "engine/platform/FileUtils.h"
#include "server/CServerAPI.h"

namespace {
constexpr int NOW = 1800000000;
constexpr int H = CHeartEconomy::HEART_SECONDS;

class HeartEconomyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_dir.valid());
    engine::FileUtils::getInstance()->setWritablePath(m_dir.path() + "/");
    CRecordWiring::Install();  // the item messages go out through the server client, as in the game
    m_record = std::make_unique<CCommonUserData>();
    CAppDataAccessHelper::m_pcCommonUserData = m_record.get();
    m_record->m_mData["PlayerHeartBonus"] = 0;
  }
  void TearDown() override {
    CServerAPI::purgeInstance();
    CAppDataAccessHelper::m_pcCommonUserData = nullptr;
  }
  // Hearts regenerated `stock` intervals ago, exactly on an interval.
  void SetStock(int stock, int bonus = 0) {
    m_record->m_mData["PlayerHeartTime"] = NOW - stock * H;
    m_record->m_mData["PlayerHeartBonus"] = bonus;
  }
  int Origin() const { return m_record->GetPlayerHeartTime(); }
  int Bonus() const { return m_record->GetPlayerHeartBonus(); }
  bool Saved() const { return std::filesystem::exists(m_dir.path() + "/dat1.bin"); }
  // Item messages go to a loopback server; returns the update values it received.
  void ConnectServer() {
    ASSERT_TRUE(m_server.start());
    m_server.setDefaultHandler(
        [](const LoopbackHttpServer::Request&) { return LoopbackHttpServer::Response::json("{\"status\":\"ok\"}"); });
    CBuildConfig::Get().EnsureLoaded();
    CBuildConfig::Get().SetApiBaseUrl(m_server.url("/"));
    CServerAPI::getInstance()->init();
    m_record->SetPlayerID(7);
  }
  std::vector<std::string> ItemValues(size_t expected) {
    EXPECT_TRUE(pumpMainThreadUntil([&] { return m_server.answeredCount() >= expected; }));
    std::vector<std::string> values;
    for (const auto& request : m_server.requests()) {
      values.push_back(request.formField("update_type") + " " + request.formField("update_value"));
    }
    return values;
  }

  ScopedTempDir m_dir;
  std::unique_ptr<CCommonUserData> m_record;
  LoopbackHttpServer m_server;
};

TEST_F(HeartEconomyTest, CounterFollowsTheClock) {
  struct Case {
    int age;
    int bonus;
    const char* label;
    bool regenerating, full, empty;
    float next;
  };
  const Case cases[] = {
      {65100, 0, "30", false, true, false, 0.0f},      // a new record: full
      {2099, 0, "0:01", true, false, true, 1.0f},      // empty: the countdown
      {2099, 4, "0:01", true, false, true, 1.0f},      // bonus hearts do not fill the stock
      {2100, 0, "1", true, false, false, 2100.0f},     // the first heart has come
      {12 * H + 100, 3, "15", true, false, false, 2000.0f},
      {40 * H, 2, "32", false, true, false, 0.0f},     // over-full shows 30 + bonus
      {-500, 3, "3", false, false, false, 0.0f},       // clock set back: no flags
  };
  for (const Case& c : cases) {
    m_record->m_mData["PlayerHeartTime"] = NOW - c.age;
    m_record->m_mData["PlayerHeartBonus"] = c.bonus;
    const SHeartDisplayState state = CHeartEconomy::ComputeDisplay(*m_record, NOW);
    SCOPED_TRACE(c.age);
    EXPECT_EQ(state.m_sLabel, c.label);
    EXPECT_EQ(state.m_bHeartRegenerating, c.regenerating);
    EXPECT_EQ(state.m_bHeartFull, c.full);
    EXPECT_EQ(state.m_bHeartEmpty, c.empty);
    EXPECT_FLOAT_EQ(state.m_fHeartNextSeconds, c.next);
  }
  CCommonUserData fresh;
  EXPECT_TRUE(CHeartEconomy::ComputeDisplay(fresh, fresh.GetPlayerHeartTime() + 65100).m_bHeartFull);
}

TEST_F(HeartEconomyTest, CountdownTicksUntilTheHeartArrives) {
  m_record->m_mData["PlayerHeartTime"] = NOW - (H - 3);
  SHeartDisplayState state = CHeartEconomy::ComputeDisplay(*m_record, NOW);
  EXPECT_EQ(state.m_sLabel, "0:03");
  EXPECT_TRUE(CHeartEconomy::AdvanceCountdown(state, 1.0f));
  EXPECT_EQ(state.m_sLabel, "0:02");
  // At one second left the caller recomputes from the clock, which by then has the heart.
  EXPECT_FALSE(CHeartEconomy::AdvanceCountdown(state, 1.0f));
  EXPECT_EQ(CHeartEconomy::ComputeDisplay(*m_record, NOW + 3).m_sLabel, "1");
  // A full stock has nothing to count.
  SetStock(30);
  state = CHeartEconomy::ComputeDisplay(*m_record, NOW);
  EXPECT_TRUE(CHeartEconomy::AdvanceCountdown(state, 1.0f));
  EXPECT_FLOAT_EQ(state.m_fHeartNextSeconds, 0.0f);
}

TEST_F(HeartEconomyTest, StartingARoundSpendsTheRightHeart) {
  using R = CHeartEconomy::ERoundStart;
  // Full stock with the origin far back: 29 left, the 30th 2100 s away.
  m_record->m_mData["PlayerHeartTime"] = NOW - 100 * H;
  EXPECT_EQ(CHeartEconomy::SpendForRound(*m_record, false, NOW), R::StockSpent);
  EXPECT_EQ(Origin(), NOW - 60900);
  const SHeartDisplayState after = CHeartEconomy::ComputeDisplay(*m_record, NOW);
  EXPECT_EQ(after.m_sLabel, "29");
  EXPECT_FLOAT_EQ(after.m_fHeartNextSeconds, 2100.0f);
  // Part way: the origin moves one interval later, keeping the countdown.
  m_record->m_mData["PlayerHeartTime"] = NOW - (12 * H + 700);
  EXPECT_EQ(CHeartEconomy::SpendForRound(*m_record, false, NOW), R::StockSpent);
  EXPECT_EQ(Origin(), NOW - (11 * H + 700));
  // Bonus hearts go first and leave the origin alone.
  SetStock(5, 2);
  EXPECT_EQ(CHeartEconomy::SpendForRound(*m_record, false, NOW), R::BonusSpent);
  EXPECT_EQ(Bonus(), 1);
  EXPECT_EQ(Origin(), NOW - 5 * H);
  // An empty stock opens the heart dialog even with bonus hearts held.
  SetStock(0, 3);
  EXPECT_EQ(CHeartEconomy::SpendForRound(*m_record, true, NOW), R::NoHeart);
  EXPECT_EQ(Bonus(), 3);
  // Clock set back without bonus: the round starts and nothing is spent.
  m_record->m_mData["PlayerHeartTime"] = NOW + 1000;
  m_record->m_mData["PlayerHeartBonus"] = 0;
  EXPECT_EQ(CHeartEconomy::SpendForRound(*m_record, false, NOW), R::NothingSpent);
  EXPECT_EQ(Origin(), NOW + 1000);
  EXPECT_FALSE(Saved());
}

TEST_F(HeartEconomyTest, EveryOriginWriteCountsInWholeHearts) {
  SetStock(5);
  EXPECT_EQ(CHeartEconomy::GiveOneHeart(*m_record), NOW - 6 * H);  // the heart tile
  EXPECT_EQ(CHeartEconomy::Stock(*m_record, NOW), 6);
  EXPECT_EQ(CHeartEconomy::FillStock(*m_record, NOW), NOW - CHeartEconomy::STOCK_MAX * H);  // a level-up
  EXPECT_EQ(CHeartEconomy::Stock(*m_record, NOW), CHeartEconomy::STOCK_MAX);
  EXPECT_EQ(CHeartEconomy::NewPlayerOrigin(NOW), NOW - (CHeartEconomy::STOCK_MAX + 1) * H);
  EXPECT_LE(CCommonUserData().GetPlayerHeartTime(), GetCurrentDateTime() - CHeartEconomy::FULL_AGE);  // a new player is full
  // An origin at the bottom of the range saturates instead of wrapping round to the future.
  m_record->m_mData["PlayerHeartTime"] = INT_MIN + 5;
  EXPECT_EQ(CHeartEconomy::GiveOneHeart(*m_record), INT_MIN);
}

TEST_F(HeartEconomyTest, TradesFollowTheTable) {
  struct Case {
    int age, bonus, coins, option;
    int coinsAfter, originAgeAfter, bonusAfter, shownAfter;
  };
  const Case cases[] = {
      {12 * H, 0, 150, 1, 20, 22 * H, 0, 22},   // the stock becomes exactly 22
      {28 * H, 0, 500, 4, 70, 78 * H, 48, 78},  // beyond 30 the rest is bonus
      {40 * H, 0, 70, 0, 0, 45 * H, 15, 45},    // time past a full stock counts in a trade
      {12 * H + 900, 1, 240, 2, 0, 32 * H, 3, 33},  // the part interval is dropped
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option);
    m_record->m_mData["PlayerHeartTime"] = NOW - c.age;
    m_record->m_mData["PlayerHeartBonus"] = c.bonus;
    m_record->m_mData["PlayerCoin"] = c.coins;
    ASSERT_TRUE(CHeartEconomy::Trade(*m_record, c.option, NOW));
    EXPECT_EQ(m_record->GetPlayerCoin(), c.coinsAfter);
    EXPECT_EQ(Origin(), NOW - c.originAgeAfter);
    EXPECT_EQ(Bonus(), c.bonusAfter);
    EXPECT_EQ(CHeartEconomy::Shown(*m_record, NOW), c.shownAfter);
  }
  EXPECT_TRUE(Saved());
  // After the 78-heart trade the next round takes a bonus heart.
  SetStock(0);
  m_record->m_mData["PlayerHeartTime"] = NOW - 78 * H;
  m_record->m_mData["PlayerHeartBonus"] = 48;
  EXPECT_EQ(CHeartEconomy::SpendForRound(*m_record, false, NOW), CHeartEconomy::ERoundStart::BonusSpent);
}

TEST_F(HeartEconomyTest, ATradeWhileTheClockIsBehindGoesToTheBonus) {
  m_record->m_mData["PlayerHeartTime"] = NOW + 5000;
  m_record->m_mData["PlayerCoin"] = 130;
  ASSERT_TRUE(CHeartEconomy::Trade(*m_record, 1, NOW));
  EXPECT_EQ(Origin(), NOW + 5000);
  EXPECT_EQ(Bonus(), 10);
  EXPECT_EQ(m_record->GetPlayerCoin(), 0);
}

TEST_F(HeartEconomyTest, ATradeThatCannotBePaidChangesSendsAndSavesNothing) {
  ConnectServer();
  SetStock(12);
  m_record->m_mData["PlayerCoin"] = 69;
  const engine::ValueMap before = m_record->m_mData;
  EXPECT_FALSE(CHeartEconomy::Trade(*m_record, 0, NOW));
  EXPECT_FALSE(CHeartEconomy::Trade(*m_record, -1, NOW));
  EXPECT_FALSE(CHeartEconomy::Trade(*m_record, 5, NOW));
  EXPECT_EQ(m_record->m_mData, before);
  EXPECT_FALSE(Saved());
  engine::MainThreadQueue::instance().drain();
  EXPECT_EQ(m_server.requestCount(), 0u);
}

TEST_F(HeartEconomyTest, HeartAndCoinChangesReachTheServer) {
  ConnectServer();
  SetStock(12);
  m_record->m_mData["PlayerCoin"] = 150;
  ASSERT_TRUE(CHeartEconomy::Trade(*m_record, 1, NOW));
  SetStock(5, 1);  // a bonus heart is never sent
  CHeartEconomy::SpendForRound(*m_record, false, NOW);
  SetStock(5, 0);
  CHeartEconomy::SpendForRound(*m_record, false, NOW);
  // Each transfer has its own connection, so they may arrive in any order.
  std::vector<std::string> values = ItemValues(3);
  std::sort(values.begin(), values.end());
  const std::vector<std::string> expected = {"4 {\"heart\":\"" + std::to_string(NOW - 22 * H) + "\"}",
                                             "4 {\"heart\":\"" + std::to_string(NOW - 4 * H) + "\"}",
                                             "5 {\"coin\":\"20\"}"};
  EXPECT_EQ(values, expected);
}
}  // namespace
