// What the client puts on the wire for each operation, and how often it tries, checked at a real
// loopback HTTP server.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/platform/UserDefault.h"
#include "tests/server/LoopbackClientFixture.h"


namespace {

// The decoded names of a form body, in order.
std::vector<std::string> FieldNames(const std::string& body) {
  // Cuts the raw body at each '&' and keeps what stands before the first '='. A field without '='
  // is kept whole, because npos makes substr take everything: "a=1&b" gives {"a", "b"}. An empty
  // body gives an empty list.
  std::vector<std::string> names;
  size_t start = 0;
  while (start < body.size()) {
    size_t end = body.find('&', start);
    if (end == std::string::npos) end = body.size();
    const std::string pair = body.substr(start, end - start);
    names.push_back(pair.substr(0, pair.find('=')));
    start = end + 1;
  }
  return names;
}

// Vectors compare element by element, so the order of these names counts as much as their
// presence.
const std::vector<std::string> kBlock = {"X-AUTH", "user_id", "client_time", "user_agent",
                                         "nonce", "app_identifier", "api_version", "api_endpoint"};

std::vector<std::string> BlockThen(std::vector<std::string> pairs) {
  std::vector<std::string> all = kBlock;
  all.insert(all.end(), pairs.begin(), pairs.end());
  return all;
}

class CServerAPIRequestsTest : public LoopbackClientFixture {
 protected:
  void SetUp() override {
    LoopbackClientFixture::SetUp();
    m_server.setDefaultHandler([](const Server::Request&) { return Server::Response::json("{}"); });
    record().SetPlayerID(77);
    // Sent raw, the '&', '=' and space in these two values would split or change a form body.
    record().m_mData["PlayerFacebookUsername"] = "ana&b=c";
    record().m_mData["PlayerFacebookID"] = "fb 1";
  }

  // Sends one operation and returns the request it made (an answer may set off more).
  Server::Request SendOne(const std::function<void()>& send) {
    // Requests pile up over a test, so the count before sending is the index of the first request
    // this send makes. Follow-ups land behind it and are ignored.
    const size_t before = m_server.requestCount();
    send();
    // EXPECT, because ASSERT cannot be used in a function that returns a value. If nothing
    // arrives, the return below gives a blank request instead of indexing past the end.
    EXPECT_TRUE(PumpUntil([&] { return m_server.answeredCount() > before; }));
    const std::vector<Server::Request> all = m_server.requests();
    return all.size() > before ? all[before] : Server::Request();
  }

  // The client computes this itself, so the tests here check where the segment goes, not whether
  // its value is right.
  std::string Segment() { return api()->GenerateUrlDistraction(); }

};

TEST_F(CServerAPIRequestsTest, EveryOperationPostsItsPathAndPairsInOrder) {
  struct Case {
    const char* name;
    std::function<void()> send;
    std::string path;  // under the base URL, before the player segment
    std::string query;
    std::vector<std::string> pairs;
  };
  const std::vector<std::string> who = {"username", "fb_uid"};
  const std::vector<std::string> registration = {"gcm_id", "username", "name", "gender", "email",
                                                 "birthdate", "url_profile_picture", "register_ip",
                                                 "fb_token", "fb_uid"};
  // Login repeats the ten registration fields and adds six, so with the block its body has 8 + 10
  // + 6 = 24 fields.
  std::vector<std::string> login = registration;
  for (const char* name : {"level", "heart", "coin", "diamond", "experience", "last_daily_bonus"})
    login.push_back(name);
  // Takes both lists by value, so `who` stays unchanged for the next row.
  auto with = [](std::vector<std::string> a, std::vector<std::string> b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  // The pairs name only what follows the common block. Page numbers travel in the query and the
  // number given to CreateDailyBonus in the path, so neither shows up among the pairs. A category
  // of 0 is sent like any other, while -1 leaves category_id out altogether.
  const std::vector<Case> cases = {
      {"RegisterGCM", [] { api()->RegisterGCM(); }, "v1/gcm/register/", "", {"gcm_token", "os_type"}},
      {"RegisterUser", [] { api()->RegisterUser(); }, "v1/user/register/", "", registration},
      {"Login", [] { api()->Login(); }, "v1/user/login/", "", login},
      {"GetConfig", [] { api()->GetConfig(); }, "v1/user/config-me/", "", who},
      {"UpdateItemUser", [] { api()->UpdateItemUser(0, 2, "{\"level\":\"3\"}"); }, "v1/user/update-item/", "",
       with(who, {"category_id", "update_type", "update_value"})},
      {"UpdateItemUser -1", [] { api()->UpdateItemUser(-1, 2, "v"); }, "v1/user/update-item/", "",
       with(who, {"update_type", "update_value"})},
      {"ShowCategoryList", [] { api()->ShowCategoryList(3); }, "v1/category/show-list/", "page=3", who},
      {"ShowCategoryDetail", [] { api()->ShowCategoryDetail(12, 2); }, "v1/category/show-detail/", "page=2",
       {"category_id"}},
      {"GrabMessage", [] { api()->GrabMessage(); }, "v1/message/grab/", "", who},
      {"ReadMessage", [] { api()->ReadMessage(4, 1); }, "v1/message/read/", "",
       with(who, {"id_message", "status_message"})},
      {"UpdateMessageStatus", [] { api()->UpdateMessageStatus(9); }, "v1/message/read/", "",
       with(who, {"message_i3d"})},
      {"GrabItemUser", [] { api()->GrabItemUser(1, 2, 3); }, "v1/store/grab/", "",
       {"purchase_item", "purchase_by", "purchase_exclusive"}},
      {"BuyStoreItem", [] { api()->BuyStoreItem(5, 6, 7); }, "v1/store/buy/", "",
       with(who, {"purchase_id", "purchase_item", "purchase_by"})},
      {"ShowDailyBonus", [] { api()->ShowDailyBonus(); }, "v1/user/show-daily-bonus/", "", who},
      {"CreateDailyBonus", [] { api()->CreateDailyBonus(7); }, "v1/user/create-daily-bonus/7/", "", who},
      {"TakeDailyBonus", [] { api()->TakeDailyBonus(8, 9); }, "v1/user/take-daily-bonus/", "",
       with(who, {"trdailybonususer_id", "daily_bonus_id"})},
      {"BuyCategory", [] { api()->BuyCategory(3, 150); }, "v1/category/buy/", "",
       with(who, {"category_id", "category_id_price"})},
  };
  for (const Case& c : cases) {
    // The rows share the assertions below, so a failure needs the row's name to be traceable.
    SCOPED_TRACE(c.name);
    const Server::Request request = SendOne(c.send);
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, "/" + c.path + Segment());
    EXPECT_EQ(request.query, c.query);
    EXPECT_EQ(FieldNames(request.body), BlockThen(c.pairs));
    // The field carries the full URL without the player segment and without the query, unlike the
    // path actually requested.
    EXPECT_EQ(request.formField("api_endpoint"), m_server.url("/") + c.path);
    EXPECT_EQ(request.header("Content-Type"), "application/x-www-form-urlencoded");
  }
}

TEST_F(CServerAPIRequestsTest, ValuesReachTheServerIntact) {
  record().m_mData["PlayerFacebookName"] = "Siti & Budi = 2+2 100%";
  // Numbers are stored as integers in the record and must arrive as decimal text.
  record().m_mData["PlayerGCMID"] = 31;
  record().m_mData["PlayerCoin"] = 120;
  Server::Request login = SendOne([] { api()->Login(); });
  EXPECT_EQ(login.formField("username"), "ana&b=c");
  EXPECT_EQ(login.formField("name"), "Siti & Budi = 2+2 100%");
  EXPECT_EQ(login.formField("fb_uid"), "fb 1");
  EXPECT_EQ(login.formField("gcm_id"), "31");
  EXPECT_EQ(login.formField("coin"), "120");
  EXPECT_EQ(login.formField("user_id"), Segment());

  // The JSON text is one form value: its quotes, braces, colons and commas must survive encoding.
  // Category 0 must arrive as "0", not be taken for a missing one.
  Server::Request item = SendOne([] { api()->UpdateItemUser(0, 1, "{\"score\":\"40\",\"star\":\"1\"}"); });
  EXPECT_EQ(item.formField("category_id"), "0");
  EXPECT_EQ(item.formField("update_value"), "{\"score\":\"40\",\"star\":\"1\"}");

  // The argument does not change the body.
  const std::string first = SendOne([] { api()->UpdateMessageStatus(1); }).formField("message_i3d");
  EXPECT_EQ(first, "1,2,3,4,5,6");
  EXPECT_EQ(SendOne([] { api()->UpdateMessageStatus(99); }).formField("message_i3d"), first);
}

TEST_F(CServerAPIRequestsTest, FiveTransportFailuresEndTheChainAndTheNextCallSendsAgain) {
  m_server.setDefaultHandler([](const Server::Request&) { return Server::Response::text("down", 503); });
  api()->UpdateItemUser(0, 3, "{\"experience\":\"9\"}");
  // The wait goes on for 300 ms after the fifth answer, so that a sixth attempt would show in the
  // exact count below.
  ASSERT_TRUE(PumpUntil([&] { return m_server.answeredCount() >= 5; }, std::chrono::milliseconds(300)));
  EXPECT_EQ(m_server.requestCount(), 5u);
  EXPECT_EQ(api()->GetAttemptCount(CServerAPI::K_REQUEST_UPDATE_ITEM_USER), 0);

  // The ended chain left the count at 0, so this call gets a full five attempts of its own: 5 + 5
  // = 10 requests in all.
  api()->UpdateItemUser(0, 3, "{\"experience\":\"9\"}");
  ASSERT_TRUE(PumpUntil([&] { return m_server.answeredCount() >= 10; }, std::chrono::milliseconds(300)));
  EXPECT_EQ(m_server.requestCount(), 10u);
  // Retries must repeat the original fields, so all ten requests carry the same update type.
  for (const Server::Request& r : m_server.requests()) EXPECT_EQ(r.formField("update_type"), "3");
}

TEST_F(CServerAPIRequestsTest, AnAnswerClearsTheCountAndAnUnparsableOneIsNotRetried) {
  int calls = 0;
  m_server.setDefaultHandler([&calls](const Server::Request&) {
    // Two failures, then an answer: the count starts again from nothing.
    return ++calls <= 2 ? Server::Response::text("", 500) : Server::Response::json("{\"ok\":true}");
  });
  // One call makes three requests: two answered with 500, the third with JSON, which ends the
  // chain and sets the count back to 0.
  api()->GetConfig();
  ASSERT_TRUE(PumpUntil([&] { return m_server.answeredCount() >= 3; }));
  EXPECT_EQ(m_server.requestCount(), 3u);
  EXPECT_EQ(api()->GetAttemptCount(CServerAPI::K_REQUEST_GET_CONFIG), 0);

  m_server.setDefaultHandler([](const Server::Request&) { return Server::Response::text("<html>oops</html>"); });
  // A copy, to show that an answer which cannot be parsed leaves the player's record untouched.
  const engine::ValueMap before = record().m_mData;
  api()->RegisterUser();
  // The server's totals include the three requests above, so one more makes four.
  ASSERT_TRUE(PumpUntil([&] { return m_server.answeredCount() >= 4; }));
  EXPECT_EQ(m_server.requestCount(), 4u);
  EXPECT_EQ(record().m_mData, before);
  // The single attempt stays counted: no parsed answer cleared it and no chain of failures ran to
  // its end.
  EXPECT_EQ(api()->GetAttemptCount(CServerAPI::K_REQUEST_REGISTER_USER), 1);
}

TEST_F(CServerAPIRequestsTest, IpLookupWalksTheThreeUrlsAndStopsAfterTen) {
  // Answers without a text "ip": every one sends the next lookup to the next URL.
  m_server.setDefaultHandler([](const Server::Request&) { return Server::Response::json("{\"ip\":7}"); });
  api()->GetIPAddress();
  ASSERT_TRUE(PumpUntil([&] { return m_server.answeredCount() >= 10; }, std::chrono::milliseconds(300)));
  const std::vector<Server::Request> seen = m_server.requests();
  ASSERT_EQ(seen.size(), 10u);
  // The game server comes first, then the two echo services, then the game server again. With i %
  // 3, requests 0, 3, 6 and 9 go to the game server, so the tenth lookup is one of its own.
  const char* const order[] = {"/v1/user/get-ip/23", "/echo-a/json", "/echo-b/json"};
  for (size_t i = 0; i < seen.size(); ++i) {
    EXPECT_EQ(seen[i].method, "GET");
    EXPECT_EQ(seen[i].path, order[i % 3]) << i;
    EXPECT_TRUE(seen[i].body.empty());
  }
  // The numeric "ip" was never stored.
  EXPECT_EQ(record().GetPlayerIPAddress(), "0.0.0.0");
  EXPECT_EQ(api()->GetAttemptCount(CServerAPI::K_REQUEST_GET_IP_ADDRESS), 0);
}

TEST_F(CServerAPIRequestsTest, IpLookupStoresTheAddressAndIsNotRepeatedWithinADay) {
  // The first URL fails and the second delivers a text address, so the lookup is over after two
  // requests.
  m_server.handle("/v1/user/get-ip/23", [](const Server::Request&) { return Server::Response::text("", 500); });
  m_server.handle("/echo-a/json",
                  [](const Server::Request&) { return Server::Response::json("{\"ip\":\"203.0.113.9\"}"); });
  api()->TryGetIPAddress();
  ASSERT_TRUE(PumpUntil([&] { return record().GetPlayerIPAddress() == "203.0.113.9"; }));
  EXPECT_EQ(m_server.requestCount(), 2u);
  EXPECT_EQ(engine::UserDefault::getInstance().getIntegerForKey(CServerAPI::IP_ADDRESS_TIME_KEY), m_iNow);
  // Saved with the address in it.
  CCommonUserData reloaded;
  // A fresh object sees only what was written to storage, so this fails if the address was kept in
  // memory alone.
  reloaded.LoadData();
  EXPECT_EQ(reloaded.GetPlayerIPAddress(), "203.0.113.9");

  // Exactly 86400 seconds after the stored time still counts as within the day; the lookup is
  // allowed again from 86401. With no answer to wait for, Settle gives an unwanted request time to
  // appear.
  m_iNow += 86400;
  api()->TryGetIPAddress();
  Settle();
  EXPECT_EQ(m_server.requestCount(), 2u);
  m_iNow += 1;
  api()->TryGetIPAddress();
  // The default "{}" has no "ip", so further lookups may follow this one. That is why the wait
  // asks for at least three answers and the check below picks the request by index.
  ASSERT_TRUE(PumpUntil([&] { return m_server.answeredCount() >= 3; }));
  // The rotation goes on where it was: the third URL is next.
  EXPECT_EQ(m_server.requests()[2].path, "/echo-b/json");
}

}  // namespace
