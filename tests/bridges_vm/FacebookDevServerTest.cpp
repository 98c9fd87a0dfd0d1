// The game's Facebook button from the Java test host's login to the development server: the
// profile comes from the server's Graph stand-in, the record keeps it, a new account is paid once
// and the player is registered with the game server.
#include <gtest/gtest.h>

#include <string>

#include "bridges/FacebookX.h"
#include "server/FormEncoding.h"
#include "tests/bridges_vm/TestHost.h"
#include "tests/server_e2e/DevServerClientFixture.h"

namespace {

class FacebookDevServerTest : public DevServerClientFixture {
 protected:
  void SetUp() override {
    DevServerClientFixture::SetUp();
    testhost::Reset();
    testhost::Calls();
    CBuildConfig::Get().SetGraphApiUrl(m_server.baseUrl() + "graph/");
    testhost::SetBoolean("FacebookXBridge.login.succeeds", true);
  }
  void TearDown() override {
    FacebookX::purgeFacebookX();
    DevServerClientFixture::TearDown();
  }

  // The account the server's Graph stand-in answers for this token.
  void GraphAccount(const std::string& token, const std::string& id, const std::string& name) {
    Json::Value user;
    user["access_token"] = token;
    user["id"] = id;
    user["name"] = name;
    user["gender"] = "female";
    user["email"] = "rina@example.org";
    Dev("_dev/graph/users", user);
  }

  // Presses the button with the host logged out; the host's login then succeeds with token.
  void LogInWith(const std::string& token) {
    testhost::SetText("FacebookXBridge.getAccessToken", token);
    record().PokeLoginFacebook();
    WaitQuiet();
  }

  // The registration requests the server saw, with the Facebook id each one named.
  std::vector<std::string> Registrations() {
    std::vector<std::string> ids;
    for (const Json::Value& entry : Requests()) {
      if (Endpoint(entry["path"].asString()) == "/v1/user/register/") ids.push_back(entry["params"]["fb_uid"].asString());
    }
    return ids;
  }
};

TEST_F(FacebookDevServerTest, ANewAccountIsStoredPaidOnceAndRegistered) {
  GraphAccount("tok-rina-1", "555000111", "Rina Ayu Lestari");
  const int coins = record().GetPlayerCoin();

  LogInWith("tok-rina-1");
  EXPECT_EQ(record().GetPlayerFacebookID(), "555000111");
  EXPECT_EQ(record().GetPlayerFacebookName(), "Rina Ayu Lestari");
  EXPECT_EQ(record().GetPlayerFacebookUsername(), "Rina.Ayu.Lestari");
  EXPECT_EQ(record().GetPlayerFacebookGender(), "f");
  EXPECT_EQ(record().GetPlayerFacebookEmail(), "rina@example.org");
  EXPECT_EQ(record().GetPlayerCoin(), coins + 300);
  EXPECT_EQ(Registrations(), std::vector<std::string>{"555000111"});
  const int playerId = record().GetPlayerID();
  EXPECT_GT(playerId, 0);  // the server's answer was taken

  // Out, and in again with the same account (a new token): nothing paid, registered again as the
  // same player.
  record().PokeLoginFacebook();
  EXPECT_EQ(record().GetPlayerFacebookID(), "555000111");
  GraphAccount("tok-rina-2", "555000111", "Rina Ayu Lestari");
  LogInWith("tok-rina-2");
  EXPECT_EQ(record().GetPlayerFacebookToken(), "tok-rina-2");
  EXPECT_EQ(record().GetPlayerCoin(), coins + 300);
  EXPECT_EQ(Registrations(), (std::vector<std::string>{"555000111", "555000111"}));
  EXPECT_EQ(record().GetPlayerID(), playerId);

  // The token went to the server, never into its request log (which leaves secrets out).
  for (const Json::Value& entry : Requests()) EXPECT_FALSE(entry["params"].isMember("fb_token"));
}

TEST_F(FacebookDevServerTest, ARegisteredPlayersVideoCoinsReachTheServer) {
  GraphAccount("tok-video", "555000222", "Joko");
  LogInWith("tok-video");
  ASSERT_GT(record().GetPlayerID(), 0);

  // The host plays a coin video that starts and is closed without its reward event.
  record().RewardedVideoTrigger(K_VIDEO_REWARD_COIN);
  testhost::Call('V', "com/korvu/AdMobX/AdMobXBridge", "AdMobRewardedVideoDidOpen", "()V");
  testhost::Call('V', "com/korvu/AdMobX/AdMobXBridge", "AdMobRewardedVideoDidStartPlaying", "()V");
  testhost::Call('V', "com/korvu/AdMobX/AdMobXBridge", "AdMobRewardedVideoDidClose", "()V");
  WaitQuiet();
  const Json::Value items = Dev("_dev/items");
  ASSERT_TRUE(items.isArray());
  ASSERT_GE(items.size(), 1u);
  const Json::Value& last = items[items.size() - 1];
  EXPECT_EQ(last["update_type"].asInt(), 5);
  EXPECT_EQ(last["update_value"].asString(), "{\"coin\":\"" + std::to_string(record().GetPlayerCoin()) + "\"}");
  EXPECT_EQ(testhost::Calls().back(), "AdMobXBridge.requestRewardedVideo");  // the next one is asked for
}

TEST_F(FacebookDevServerTest, ALoginTheGraphRefusesRegistersNothing) {
  const int coins = record().GetPlayerCoin();
  LogInWith("");  // an empty token is no account at the stand-in
  EXPECT_EQ(record().GetPlayerFacebookID(), "");
  EXPECT_EQ(record().GetPlayerCoin(), coins);
  EXPECT_TRUE(Registrations().empty());
  EXPECT_FALSE(FacebookX::sharedFacebookX()->isLoggedIn());  // the failed login logged out
}

}  // namespace
