// How answers of the account endpoints change the player record: only fields of the expected
// JSON type are taken, and only in the ways the game allows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/OutsideJson.h"
#include "tests/server/LoopbackClientFixture.h"


namespace {

class CServerAPIAnswersTest : public LoopbackClientFixture {
 protected:
  void SetUp() override {
    LoopbackClientFixture::SetUp();
    m_server.setDefaultHandler([this](const Server::Request& request) {
      if (request.path.rfind("/v1/user/register/", 0) == 0) return Server::Response::json(m_sRegisterAnswer);
      if (request.path.rfind("/v1/user/config-me/", 0) == 0) return Server::Response::json(m_sConfigAnswer);
      if (request.path.rfind("/v1/gcm/register/", 0) == 0) return Server::Response::json(m_sGcmAnswer);
      return Server::Response::json("{}");
    });
  }

  std::vector<std::string> PathsSeen() {
    std::vector<std::string> paths;
    for (const Server::Request& r : m_server.requests()) paths.push_back(r.path.substr(0, r.path.rfind('/') + 1));
    return paths;
  }

  // Registers with the given answer and waits for what it sets off.
  void Register(const std::string& answer, size_t expectedRequests) {
    m_sRegisterAnswer = answer;
    api()->RegisterUser();
    ASSERT_TRUE(PumpUntil([&] { return m_server.answeredCount() >= expectedRequests; }));
    ASSERT_EQ(m_server.requestCount(), expectedRequests);
  }

  std::string m_sRegisterAnswer = "{}";
  std::string m_sConfigAnswer = "{}";
  std::string m_sGcmAnswer = "{}";
};

TEST_F(CServerAPIAnswersTest, IntegerIdSetsOnlyThePlayerIdAndSendsTheCoins) {
  record().m_mData["PlayerCoin"] = 45;
  Register("{\"id\":318,\"level\":\"9\",\"coin\":\"999\",\"experience\":\"5000\"}", 2);
  EXPECT_EQ(record().GetPlayerID(), 318);
  EXPECT_EQ(record().GetPlayerLevel(), 1);
  EXPECT_EQ(record().GetPlayerCoin(), 45);
  // One coin update, and no pack list refresh.
  EXPECT_EQ(PathsSeen(), (std::vector<std::string>{"/v1/user/register/", "/v1/user/update-item/"}));
  const Server::Request update = m_server.requests()[1];
  EXPECT_EQ(update.formField("category_id"), "0");
  EXPECT_EQ(update.formField("update_type"), "5");
  EXPECT_EQ(update.formField("update_value"), "{\"coin\":\"45\"}");
  // The update is already signed for the new id.
  EXPECT_EQ(update.formField("user_id"), CServerAPI::ComposeUrlDistraction(318));

  CCommonUserData saved;
  saved.LoadData();
  EXPECT_EQ(saved.GetPlayerID(), 318);
}

TEST_F(CServerAPIAnswersTest, AnIdThatIsNoAccountLeavesThePlayerAsHeWas) {
  record().SetPlayerID(64);
  record().m_mData["PlayerCoin"] = 45;
  // 0 means "not registered"; these would cut a registered player off from the server.
  for (const std::string& id : {std::string("0"), std::string("-4"), "\"" + CServerAPI::ComposeUrlDistraction(0) + "\""}) {
    SCOPED_TRACE(id);
    const size_t before = m_server.requestCount();
    m_sRegisterAnswer = "{\"id\":" + id + ",\"coin\":\"45\"}";
    api()->RegisterUser();
    ASSERT_TRUE(PumpUntil([&] { return m_server.answeredCount() > before; }));
    EXPECT_EQ(record().GetPlayerID(), 64);
    EXPECT_EQ(record().GetPlayerCoin(), 45);
  }
  // No coin update went out for them.
  for (const Server::Request& r : m_server.requests()) EXPECT_EQ(r.path.find("/v1/user/update-item/"), std::string::npos);
}

TEST_F(CServerAPIAnswersTest, TextIdRestoresTheAccountAndRefreshesThePacks) {
  const std::string hid = CServerAPI::ComposeUrlDistraction(5021);
  Register("{\"id\":\"" + hid + "\",\"level\":\"4\",\"experience\":\"10\",\"coin\":\"250\",\"heart\":\"1700000000\","
           "\"diamond\":\"-3\"}",
           2);
  EXPECT_EQ(record().GetPlayerID(), 5021);
  // Experience below the floor of level 4 is raised to that floor.
  EXPECT_EQ(record().GetPlayerLevel(), 4);
  EXPECT_EQ(record().m_mData["PlayerExp"].asInt(), record().GetExpTotalFromLevel(3));
  EXPECT_EQ(record().GetPlayerCoin(), 250);
  EXPECT_EQ(record().GetPlayerHeartTime(), 1700000000);
  EXPECT_EQ(record().m_mData["PlayerDiamond"].asInt(), 0) << "no fewer than no diamonds";
  EXPECT_EQ(PathsSeen(), (std::vector<std::string>{"/v1/user/register/", "/v1/category/show-list/"}));

  CCommonUserData saved;
  saved.LoadData();
  EXPECT_EQ(saved.GetPlayerID(), 5021);
  EXPECT_EQ(saved.GetPlayerCoin(), 250);
}

TEST_F(CServerAPIAnswersTest, ExperienceRaisesTheLevelButNeverLowersIt) {
  struct Case {
    int levelBefore;
    std::string answer;
    int level;
    int exp;  // -1: the floor of the resulting level
  };
  CCommonUserData tables;
  const int enoughFor6 = tables.GetExpTotalFromLevel(5) + 1;
  const std::vector<Case> cases = {
      // Enough experience lifts the level.
      {2, "\"experience\":\"" + std::to_string(enoughFor6) + "\"", 6, enoughFor6},
      // A level field is taken as it comes, lower too; the experience floor follows it.
      {7, "\"level\":\"3\",\"experience\":\"0\"", 3, -1},
      // Little experience never lowers a high level.
      {8, "\"experience\":\"1\"", 8, -1},
      // Numbers instead of texts, and texts that are no numbers, change nothing.
      {2, "\"level\":5,\"experience\":900,\"coin\":7", 2, 0},
      {2, "\"level\":\"5x\",\"coin\":\"\",\"experience\":\"1e3\"", 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    record().ResetData();
    record().SetPlayerLevel(c.levelBefore);
    record().m_mData["PlayerCoin"] = 0;
    const size_t before = m_server.requestCount();
    m_sRegisterAnswer = "{\"id\":\"bad id!\"," + c.answer + "}";
    api()->RegisterUser();
    ASSERT_TRUE(PumpUntil([&] { return m_server.answeredCount() >= before + 2; }, std::chrono::milliseconds(50)));
    EXPECT_EQ(record().GetPlayerLevel(), c.level);
    EXPECT_EQ(record().m_mData["PlayerExp"].asInt(), c.exp >= 0 ? c.exp : record().GetExpTotalFromLevel(c.level - 1));
    EXPECT_EQ(record().GetPlayerCoin(), 0);
    // "bad id!" decodes to some number, but is no encoding of it.
    EXPECT_EQ(record().GetPlayerID(), 0);
  }
}

TEST_F(CServerAPIAnswersTest, ConfigurationReplacesTheTuningAndTheShareTexts) {
  m_sConfigAnswer =
      "{\"incremental_exp\":[3,\"x\",7.9,20,99],\"n_value\":140,"
      "\"string_pamer_score\":[\"skor gua!\",5,\"lawan!\"]}";
  std::vector<int> tableBefore = record().m_vExpTotal;
  api()->GetConfig();
  ASSERT_TRUE(PumpUntil([&] { return m_server.answeredCount() >= 1; }));
  EXPECT_EQ(record().m_mData["ExpGain0"].asInt(), 3);
  EXPECT_EQ(record().m_mData["ExpGain1"].asInt(), 2);  // not a number: unchanged
  EXPECT_EQ(record().m_mData["ExpGain2"].asInt(), 7);
  EXPECT_EQ(record().m_mData["ExpGain3"].asInt(), 20);
  EXPECT_EQ(record().m_mData["ExpValueN"].asInt(), 140);
  EXPECT_NE(record().m_vExpTotal, tableBefore);  // rebuilt for the new curve
  // No "string_complete": the level-up texts are gone.
  EXPECT_TRUE(record().m_vShareTextsComplete.empty());
  EXPECT_EQ(record().m_vShareTextsBrag, (std::vector<std::string>{"skor gua!", "lawan!"}));

  // A mistyped answer leaves the tuning as it was.
  m_sConfigAnswer = "{\"incremental_exp\":{\"0\":1},\"n_value\":\"150\",\"string_complete\":[\"naik!\"]}";
  api()->GetConfig();
  ASSERT_TRUE(PumpUntil([&] { return m_server.answeredCount() >= 2; }));
  EXPECT_EQ(record().m_mData["ExpGain0"].asInt(), 3);
  EXPECT_EQ(record().m_mData["ExpValueN"].asInt(), 140);
  EXPECT_EQ(record().m_vShareTextsComplete, (std::vector<std::string>{"naik!"}));
}

TEST_F(CServerAPIAnswersTest, PushRegistrationStoresAnIntegerIdOnly) {
  record().m_mData["PlayerGCMToken"] = "tok=en&1";
  m_sGcmAnswer = "{\"id_gcm\":\"12\"}";
  api()->RegisterGCM();
  ASSERT_TRUE(PumpUntil([&] { return m_server.answeredCount() >= 1; }));
  EXPECT_EQ(m_server.requests()[0].formField("gcm_token"), "tok=en&1");
  EXPECT_EQ(m_server.requests()[0].formField("os_type"), "Win32");
  EXPECT_EQ(record().GetPlayerGCMID(), -1);

  m_sGcmAnswer = "{\"id_gcm\":12}";
  api()->RegisterGCM();
  ASSERT_TRUE(PumpUntil([&] { return m_server.answeredCount() >= 2; }));
  EXPECT_EQ(record().GetPlayerGCMID(), 12);
  CCommonUserData saved;
  saved.LoadData();
  EXPECT_EQ(saved.GetPlayerGCMID(), 12);
}

}  // namespace

namespace {

// Values from the server are brought into their ranges where they enter the record.
TEST_F(CServerAPIAnswersTest, OutOfRangeValuesAreBroughtIntoRange) {
  record().SetPlayerLevel(2);
  m_sRegisterAnswer =
      "{\"id\":\"bad id!\",\"level\":\"2147483647\",\"experience\":\"2147483647\",\"coin\":\"-5\","
      "\"diamond\":\"2147483647\"}";
  const size_t before = m_server.requestCount();
  api()->RegisterUser();
  ASSERT_TRUE(PumpUntil([&] { return m_server.answeredCount() >= before + 2; }, std::chrono::milliseconds(50)));
  EXPECT_EQ(record().GetPlayerLevel(), 10);
  EXPECT_EQ(record().m_mData["PlayerExp"].asInt(), 1000000000);
  EXPECT_EQ(record().GetPlayerCoin(), 0);
  EXPECT_EQ(record().m_mData["PlayerDiamond"].asInt(), 999999999);

  m_sConfigAnswer = "{\"incremental_exp\":[-4,2147483647,1,2],\"n_value\":-2147483648}";
  api()->GetConfig();
  ASSERT_TRUE(PumpUntil([&] { return m_server.answeredCount() >= before + 3; }));
  EXPECT_EQ(record().m_mData["ExpGain0"].asInt(), 0);
  EXPECT_EQ(record().m_mData["ExpGain1"].asInt(), 100000);
  EXPECT_EQ(record().m_mData["ExpValueN"].asInt(), 1);
  for (size_t i = 1; i < record().m_vExpTotal.size(); ++i) {
    EXPECT_GT(record().m_vExpTotal[i], record().m_vExpTotal[i - 1]) << "the curve still rises";
  }
}

// An answer nested a thousand deep (or a hundred thousand) is refused like any answer that is no
// JSON: nothing changes, nothing throws, and the game goes on.
TEST_F(CServerAPIAnswersTest, DeeplyNestedAnswersAreRefused) {
  for (size_t depth : {1000u, 100000u}) {
    SCOPED_TRACE(depth);
    const std::string nested = std::string(depth, '[') + std::string(depth, ']');
    m_sConfigAnswer = "{\"n_value\":140,\"deep\":" + nested + "}";
    m_sRegisterAnswer = "{\"id\":" + nested + "}";
    const size_t before = m_server.requestCount();
    api()->GetConfig();
    api()->RegisterUser();
    ASSERT_TRUE(PumpUntil([&] { return m_server.answeredCount() >= before + 2; }));
    EXPECT_EQ(record().m_mData["ExpValueN"].asInt(), 100);
    EXPECT_EQ(record().GetPlayerID(), 0);
  }
  Json::Value shallow;
  EXPECT_TRUE(ParseOutsideJson(std::string(60, '[') + std::string(60, ']'), shallow));
  std::string why;
  EXPECT_FALSE(ParseOutsideJson(std::string(65, '[') + std::string(65, ']'), shallow, &why));
  EXPECT_FALSE(why.empty());
}

}  // namespace
