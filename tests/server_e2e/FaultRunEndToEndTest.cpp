// A long run of the client's operations against a development server that drops, fails, garbles
// and mistypes a good share of its answers. After every operation the player record must hold
// only values the server really has (or the ones it had), and no operation may have sent more
// attempts in a row than its limit allows.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tests/server_e2e/DevServerClientFixture.h"

namespace {

class FaultRunEndToEndTest : public DevServerClientFixture {
 protected:
  std::vector<std::string> ServerArgs() override {
    // Three small packs in two list pages, so the catalogue chains stay short.
    const std::string packs = m_dir.file("packs");
    std::filesystem::create_directories(packs);
    for (int id = 1; id <= 3; ++id) {
      std::ofstream out(packs + "/0" + std::to_string(id) + "-paket.txt");
      out << "id: " << id << "\nname: Paket " << id << "\ndescription: -\nlevel: 1\norder: " << id
          << "\ntype: " << (id == 2 ? "2\nads_images: iklan.png" : "1") << "\n\nwords:\n";
      for (int w = 0; w < 30; ++w) out << "uji" << static_cast<char>('a' + w % 26) << static_cast<char>('a' + w / 26) << "\n";
    }
    return {"--packs", packs, "--page-size", "20", "--seed", "20261223", "--fault-drop", "0.1", "--fault-500", "0.1",
            "--fault-notjson", "0.1", "--fault-wrongtype", "0.2", "--fault-delay", "0.1", "--fault-delay-ms", "30"};
  }

  void CheckRecord(const char* what) {
    SCOPED_TRACE(what);
    const Json::Value players = Dev("_dev/players");
    const int serverId = players.size() == 1 ? players[0]["id"].asInt() : 0;
    const int id = record().GetPlayerID();
    EXPECT_TRUE(id == 0 || id == serverId) << id;
    if (m_iKnownId != 0) EXPECT_EQ(id, m_iKnownId);
    if (id != 0) m_iKnownId = id;

    // The server's tuning is the same as the new-player one: nothing may have moved.
    const int gains[] = {1, 2, 5, 10};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(record().m_mData["ExpGain" + std::to_string(i)].asInt(), gains[i]);
    EXPECT_EQ(record().m_mData["ExpValueN"].asInt(), 100);

    const std::string ip = record().GetPlayerIPAddress();
    EXPECT_TRUE(ip == "0.0.0.0" || ip == "127.0.0.1") << ip;
    const int coin = record().GetPlayerCoin();
    EXPECT_TRUE(coin == kLocalCoin || (serverId != 0 && coin == players[0]["coin"].asInt())) << coin;
    const int level = record().GetPlayerLevel();
    EXPECT_TRUE(level == 1 || (serverId != 0 && level == players[0]["level"].asInt())) << level;
    for (int pack = 1; pack <= 3; ++pack) {
      EXPECT_GE(record().PaketSoalStarGet(pack), m_aStars[pack]);
      EXPECT_LE(record().PaketSoalStarGet(pack), 3);
      m_aStars[pack] = record().PaketSoalStarGet(pack);
    }
    const int gcm = record().GetPlayerGCMID();
    EXPECT_TRUE(gcm == -1 || gcm > 0) << gcm;
  }

  static constexpr int kLocalCoin = 40;
  int m_iKnownId = 0;
  int m_aStars[4] = {0, 0, 0, 0};
};

TEST_F(FaultRunEndToEndTest, ALongRunNeverCorruptsTheRecordOrExceedsTheLimits) {
  LogInFacebook("fb-9009", "token-9009", "Andi = \"uji\" & co");
  record().m_mData["PlayerCoin"] = kLocalCoin;
  record().m_mData["PlayerGCMToken"] = "push-token-1";

  struct Operation {
    const char* name;
    std::function<void()> call;
  };
  const std::vector<Operation> operations = {
      {"RegisterUser", [] { api()->RegisterUser(); }},
      {"Login", [] { api()->Login(); }},
      {"GetConfig", [] { api()->GetConfig(); }},
      {"RegisterGCM", [] { api()->RegisterGCM(); }},
      {"GetIPAddress", [] { api()->GetIPAddress(); }},
      {"UpdateItemUser", [] { api()->UpdateItemUser(1, 1, "{\"score\":\"70\",\"star\":\"1\"}"); }},
      {"ShowCategoryList", [] { api()->ShowCategoryList(1); }},
      {"DownloadAdsBanner", [] { api()->DownloadAdsBanner("2"); }},
      {"ShowDailyBonus", [] { api()->ShowDailyBonus(); }},
      {"GrabMessage", [] { api()->GrabMessage(); }},
      {"BuyCategory", [] { api()->BuyCategory(3, 10); }},
      {"GrabItemUser", [] { api()->GrabItemUser(1, 1, 0); }},
  };
  for (int round = 0; round < 6; ++round) {
    for (const Operation& operation : operations) {
      const Json::ArrayIndex from = Requests().size();
      operation.call();
      WaitQuiet(std::chrono::milliseconds(150));
      const std::string what = std::string(operation.name) + " in round " + std::to_string(round);
      CheckAttemptLimits(Requests(), from, what.c_str());
      CheckRecord(what.c_str());
      // Word files must not hold on to freshness between rounds, so the word chains run again.
      for (int pack = 1; pack <= 3; ++pack) {
        const std::string path = WritableDir() + CCommonUserData::CategoryDetailFileName(pack);
        if (std::filesystem::exists(path)) AgeFile(path, 4 * 86400);
      }
    }
  }
  // The faults did happen, and the run still got somewhere.
  std::map<std::string, int> faults;
  for (const Json::Value& entry : Requests()) ++faults[entry["fault"].asString()];
  for (const char* fault : {"drop", "500", "notjson", "wrongtype"}) EXPECT_GT(faults[fault], 0) << fault;
  EXPECT_NE(m_iKnownId, 0);
}

}  // namespace
