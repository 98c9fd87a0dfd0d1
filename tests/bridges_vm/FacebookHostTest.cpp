// The Facebook bridge with the Java test host for login state and token, and a loopback server
// standing in for the Graph API: the whole login of the game's Facebook button, the picture,
// friends and app-request operations, and the handles the host hands back.
#include <gtest/gtest.h>
#include <json/json.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/CRecordWiring.h"
#include "bridges/FacebookX.h"
#include "data/CAppDataAccessHelper.h"
#include "data/CBuildConfig.h"
#include "data/CCommonUserData.h"
#include "engine/base/Log.h"
#include "engine/network/HttpClient.h"
#include "engine/platform/FileUtils.h"
#include "tests/bridges_vm/TestHost.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/MainThreadPump.h"
#include "tests/support/ScopedTempDir.h"

namespace {

using testhost::Call;
using testhost::Calls;
using Response = LoopbackHttpServer::Response;

// Tests the bridge from both of its ends. A test starts an operation through the C++ API or the
// record's login button, then plays the Java host by calling the bridge's native methods with
// Call, while m_graph answers the HTTP requests. Results land in an Answer through the callback
// that Into builds. Network results arrive only while pumpMainThreadUntil runs, so a check made
// without pumping proves that the callback ran inside the call itself. The fixture gives each test
// its own folder, record and server, and puts the shared singletons back afterwards.
constexpr const char* kFacebook = "com/korvu/FacebookX/FacebookXBridge";

// What a callback delivered. The code starts at 0, so calls is the field that tells whether the
// callback ran at all, and whether it ran more than once.
struct Answer {
  ERRORQX::CODE code = ERRORQX::CODE(0);
  std::optional<Json::Value> value;
  int calls = 0;
};

// The callback keeps a reference to the Answer, so the Answer must outlive the operation,
// including one that is still pending. The JSON is copied out, which lets the test read it after
// the callback has returned.
FacebookX::Callback Into(Answer& answer) {
  return [&answer](ERRORQX::CODE code, const Json::Value* value, void* userData) {
    EXPECT_EQ(userData, nullptr);
    answer.code = code;
    // A null value leaves the optional empty, so a test can tell "no value" from a JSON null.
    if (value) answer.value = *value;
    ++answer.calls;
  };
}

// Owns everything an operation touches. Members are destroyed in reverse order of declaration, so
// the folder goes last, after the record and the server.
class FacebookHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(engine::JniHelper::getEnv(), nullptr);
    CRecordWiring::Install();  // the record reaches the bridges as in the game
    testhost::Reset();
    // Drains the host's log and drops the result, so that the first Calls() in a test shows only
    // what that test caused.
    Calls();
    ASSERT_TRUE(m_dir.valid());
    // A fresh instance takes the temporary folder as its writable path; the record file and the
    // picture cache then land there and not in a real folder.
    engine::FileUtils::destroyInstance();
    engine::FileUtils::getInstance()->setWritablePath(m_dir.file("app/files/"));
    std::filesystem::create_directories(m_dir.file("app/files"));
    ASSERT_TRUE(CBuildConfig::Get().EnsureLoaded());
    // The configuration is a singleton, so its URL is kept here for TearDown to restore. It must
    // be loaded before it is read.
    m_previousGraph = CBuildConfig::Get().GraphApiUrl();
    ASSERT_TRUE(m_graph.start());
    CBuildConfig::Get().SetGraphApiUrl(m_graph.url("/graph/"));
    m_record = std::make_unique<CCommonUserData>();
    // A plain pointer to a record that the fixture owns; TearDown clears it before the record is
    // freed.
    CAppDataAccessHelper::m_pcCommonUserData = m_record.get();
    // The sink captures this, so it has to be removed before the fixture is destroyed.
    engine::setLogSink([this](const std::string& line) { m_log.push_back(line); });
  }

  // Takes things down from user to used: the log sink and the HTTP client first, then the bridge,
  // then the shared record pointer before the record itself, and the server after them.
  void TearDown() override {
    engine::setLogSink(nullptr);
    engine::HttpClient::destroyInstance();
    FacebookX::purgeFacebookX();
    CAppDataAccessHelper::m_pcCommonUserData = nullptr;
    m_record.reset();
    m_graph.stop();
    CBuildConfig::Get().SetGraphApiUrl(m_previousGraph);
    engine::FileUtils::destroyInstance();
    // Each token the tests hand out begins with "tok-", so this one search covers them all, in
    // every line logged between SetUp and TearDown.
    for (const std::string& line : m_log) EXPECT_EQ(line.find("tok-"), std::string::npos) << line;
  }

  // The host's login succeeds at once with this token.
  void HostLogsInWith(const std::string& token) {
    testhost::SetBoolean("FacebookXBridge.login.succeeds", true);
    testhost::SetText("FacebookXBridge.getAccessToken", token);
  }
  // Sets what the host reports from now on, without sending the bridge any answer.
  void HostIsLoggedIn(bool in) { testhost::SetBoolean("FacebookXBridge.isLoggedIn", in); }

  // Graph's "/me" for the tokens the tests hand out.
  void ServeProfiles() {
    // The account is picked by token prefix, so "tok-A1" and "tok-A2" are two logins of the same
    // account 1001, while "tok-B1" is account 2002.
    m_graph.handle("/graph/me", [](const LoopbackHttpServer::Request& r) {
      // The field list must match exactly, order included. Any other list gets a 400, which makes
      // the login fail and the test with it.
      if (r.formField("fields", true) != "id,name,email,gender,picture,birthday") return Response::json("{}", 400);
      const std::string token = r.formField("access_token", true);
      if (token.rfind("tok-A", 0) == 0) {
        return Response::json(R"({"id":"1001","name":"Budi Santoso Putra","email":"budi@example.org",)"
                              R"("gender":"male","birthday":"01/02/1990",)"
                              R"("picture":{"data":{"url":"http://127.0.0.1/pic/1001.jpg"}}})");
      }
      // Leaves out picture, e-mail and birthday on purpose, and gives the gender in its short
      // form.
      if (token.rfind("tok-B", 0) == 0) return Response::json(R"({"id":"2002","name":"Sari","gender":"f"})");
      return Response::json(R"({"error":"bad token"})", 400);
    });
  }

  ScopedTempDir m_dir;
  LoopbackHttpServer m_graph;
  // The URL that was configured before the test.
  std::string m_previousGraph;
  std::unique_ptr<CCommonUserData> m_record;
  // Filled by the log sink and searched for tokens in TearDown.
  std::vector<std::string> m_log;
};

TEST_F(FacebookHostTest, TheLoginButtonStoresTheProfileAndPaysOncePerNewAccount) {
  ServeProfiles();
  CCommonUserData& record = *m_record;
  // Rewards are checked relative to this balance, so the test does not depend on what a new record
  // starts with.
  const int coins = record.GetPlayerCoin();
  // Logs in through the button and waits until the record holds the token. Each login needs a
  // token of its own: with a repeated one the condition would already be true and the wait would
  // end before the login had finished.
  auto loginAndWait = [&](const std::string& token) {
    HostLogsInWith(token);
    record.PokeLoginFacebook();
    return pumpMainThreadUntil([&] { return record.GetPlayerFacebookToken() == token; });
  };

  // First login on this device with account A.
  ASSERT_TRUE(loginAndWait("tok-A1"));
  EXPECT_EQ(record.GetPlayerCoin(), coins + 300);
  EXPECT_EQ(record.GetPlayerFacebookID(), "1001");
  EXPECT_EQ(record.GetPlayerFacebookName(), "Budi Santoso Putra");
  // The user name is derived from the name by putting dots in place of the spaces.
  EXPECT_EQ(record.GetPlayerFacebookUsername(), "Budi.Santoso.Putra");
  // Graph said "male"; the record keeps the one-letter form.
  EXPECT_EQ(record.GetPlayerFacebookGender(), "m");
  EXPECT_EQ(record.GetPlayerFacebookEmail(), "budi@example.org");
  EXPECT_EQ(record.GetPlayerFacebookBirthdate(), "01/02/1990");
  EXPECT_EQ(record.GetPlayerFacebookAvatarUrl(), "http://127.0.0.1/pic/1001.jpg");
  {
    // It was saved: a record loaded from the file has it, coins included.
    CCommonUserData loaded;
    loaded.LoadData();
    EXPECT_EQ(loaded.GetPlayerFacebookID(), "1001");
    EXPECT_EQ(loaded.GetPlayerCoin(), coins + 300);
  }

  // The button again, logged in: a logout that keeps every Facebook key.
  record.PokeLoginFacebook();
  EXPECT_FALSE(FacebookX::sharedFacebookX()->isLoggedIn());
  EXPECT_EQ(record.GetPlayerFacebookID(), "1001");
  EXPECT_EQ(record.GetPlayerFacebookToken(), "tok-A1");
  EXPECT_EQ(record.GetPlayerFacebookUsername(), "Budi.Santoso.Putra");

  // Account A again: nothing paid. Then account B: paid again.
  ASSERT_TRUE(loginAndWait("tok-A2"));
  // The second token belongs to the stored id 1001, so the balance stays at one reward of 300.
  EXPECT_EQ(record.GetPlayerCoin(), coins + 300);
  // The button toggles, so this press logs A out and the next one can log B in.
  record.PokeLoginFacebook();
  ASSERT_TRUE(loginAndWait("tok-B1"));
  EXPECT_EQ(record.GetPlayerFacebookID(), "2002");
  // Two accounts at 300 each: 300 for A plus 300 for B.
  EXPECT_EQ(record.GetPlayerCoin(), coins + 600);
  // B's profile has no picture, e-mail or birthday: those keep A's values.
  EXPECT_EQ(record.GetPlayerFacebookAvatarUrl(), "http://127.0.0.1/pic/1001.jpg");
  EXPECT_EQ(record.GetPlayerFacebookUsername(), "Sari");
}

TEST_F(FacebookHostTest, ALoginThatDoesNotEndWithAProfileLogsOutAndFails) {
  // "tok-broken" gets a body that is not JSON; any other token gets a 500. The two ways for the
  // profile to fail are thus chosen by token alone.
  m_graph.handle("/graph/me", [](const LoopbackHttpServer::Request& r) {
    const std::string token = r.formField("access_token", true);
    if (token == "tok-broken") return Response::text("<html>not json</html>");
    return Response::json("{}", 500);
  });
  // graphRequests is how many requests the case adds. The cancelled login adds none, because
  // without a logged-in host no profile is asked for.
  struct Case {
    const char* name;
    const char* token;
    bool hostLogsIn;
    size_t graphRequests;
  } cases[] = {
      {"Graph error", "tok-500", true, 1},
      {"answer is not JSON", "tok-broken", true, 1},
      {"the player cancelled on the host", "tok-none", false, 0},
  };
  FacebookX* facebook = FacebookX::sharedFacebookX();
  size_t requests = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testhost::SetText("FacebookXBridge.getAccessToken", c.token);
    // Each case starts logged out, whatever the one before it left on the host.
    HostIsLoggedIn(false);
    Answer answer;
    facebook->login(Into(answer));
    EXPECT_EQ(answer.calls, 0);  // until the host answers
    // The state changes between login() and the host's answer, because the bridge goes by the
    // login state it finds when the answer comes. All cases send 200, yet the cancelled one still
    // fails.
    if (c.hostLogsIn) HostIsLoggedIn(true);
    Call('V', kFacebook, "answerLogin", "(I)V", 200);  // the code the host sends is not what decides
    ASSERT_TRUE(pumpMainThreadUntil([&] { return answer.calls == 1; }));
    EXPECT_EQ(answer.code, ERRORQX::LOGIN_FAILED);
    // In the first two cases the host had been logged in, so false here means that the bridge
    // logged it out again.
    EXPECT_FALSE(facebook->isLoggedIn());
    requests += c.graphRequests;
    // The server counts over the whole test, so the expected totals run 1, 2, 2.
    EXPECT_EQ(m_graph.requestCount(), requests);
  }
  EXPECT_EQ(m_record->GetPlayerFacebookID(), "");
  // A failed login never logs the token (checked for every line in TearDown).
}

// With no record to fill, no profile is fetched. The callback has run by the time answerLogin
// returns, so no pump is needed, and the code 307 does not turn the success into a failure.
TEST_F(FacebookHostTest, WithoutARecordTheLoginSucceedsAtOnce) {
  CAppDataAccessHelper::m_pcCommonUserData = nullptr;
  Answer answer;
  FacebookX::sharedFacebookX()->login(Into(answer));
  Call('V', kFacebook, "answerLogin", "(I)V", 307);
  EXPECT_EQ(answer.calls, 1);
  EXPECT_EQ(answer.code, ERRORQX::SUCCESS);
  EXPECT_EQ(m_graph.requestCount(), 0u);
}

TEST_F(FacebookHostTest, EachHandleTheHostGetsIsAnsweredExactlyOnce) {
  FacebookX* facebook = FacebookX::sharedFacebookX();
  Answer answer;
  facebook->sendRequests(FacebookX::EREQUEST_GIFT, "Kirim hati \xE2\x9D\xA4", "1001,2002", Into(answer));
  // The log line holds the request type as a number, then the text and the ids unchanged. The
  // heart is three UTF-8 bytes and must survive the trip through Java strings.
  EXPECT_EQ(Calls(), std::vector<std::string>{"FacebookXBridge.sendRequest|1|Kirim hati \xE2\x9D\xA4|1001,2002"});
  // The host's 303 reaches the caller as BAD_RESPONSE, and this answer uses up the handle.
  Call('V', kFacebook, "answerRequest", "(I)V", 303);
  EXPECT_EQ(answer.calls, 1);
  EXPECT_EQ(answer.code, ERRORQX::BAD_RESPONSE);
  // The same handle again, and one the game never gave out: ignored, nothing freed twice.
  Call('V', kFacebook, "answerRequest", "(I)V", 200);
  // The casts make the handles 64 bits wide, as the J in the signature requires.
  Call('V', kFacebook, "answerRequestWithHandle", "(JI)V", static_cast<jlong>(0x1234), 200);
  Call('V', kFacebook, "LoginCallback", "(JI)V", static_cast<jlong>(0), 200);
  EXPECT_EQ(answer.calls, 1);

  // A login the host never answers is let go with the bridge (the leak checker watches).
  Answer never;
  facebook->login(Into(never));
  // Purging drops the pending callback without calling it. TearDown purges again, so a purge with
  // no bridge left has to work too.
  FacebookX::purgeFacebookX();
  EXPECT_EQ(never.calls, 0);
}

TEST_F(FacebookHostTest, ProfilePicturesStayInTheirFolder) {
  HostIsLoggedIn(true);
  m_graph.setDefaultHandler([](const LoopbackHttpServer::Request& r) {
    // The body names the requested path, so the saved file shows which request it came from.
    return Response::text("\x89PNG picture of " + r.path, 200, "image/png");
  });
  FacebookX* facebook = FacebookX::sharedFacebookX();
  const std::string folder = m_dir.file("app/cache/fb_profiles/");
  // The cache folder sits beside the writable "app/files/", not inside it.
  EXPECT_EQ(FacebookX::ProfilePictureFolder(), folder);

  // Ids become file names. From the picture folder, "../../files/dat1.bin" would lead to
  // app/files/dat1.bin, among the game's own files. Separators, dot names and the empty id are
  // refused within the call, before any request goes out.
  for (const char* id : {"../../files/dat1.bin", "../escape", "a/b", "..", ".", "", "x\\y"}) {
    SCOPED_TRACE(id);
    Answer answer;
    facebook->fetchProfilePicture(id, 50, 50, Into(answer));
    EXPECT_EQ(answer.code, ERRORQX::INVALID_REQUEST);
  }
  EXPECT_EQ(m_graph.requestCount(), 0u);

  Answer answer;
  facebook->fetchProfilePicture("1001", 50, 60, Into(answer));
  ASSERT_TRUE(pumpMainThreadUntil([&] { return answer.calls == 1; }));
  EXPECT_EQ(answer.code, ERRORQX::SUCCESS);
  ASSERT_TRUE(answer.value);
  EXPECT_EQ((*answer.value)["path"].asString(), folder + "1001");
  ASSERT_EQ(m_graph.requestCount(), 1u);
  EXPECT_EQ(m_graph.requests()[0].target, "/graph/1001/picture?width=50&height=60");
  std::ifstream file(folder + "1001", std::ios::binary);
  // The path the server echoes has no query, unlike the target checked above.
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), "\x89PNG picture of /graph/1001/picture");
  EXPECT_EQ(std::filesystem::directory_iterator(folder)->path().filename(), "1001");  // no part file left

  // Fresh on disk: answered at once, nothing fetched. Bad sizes or no callback: nothing at all.
  Answer again;
  facebook->fetchProfilePicture("1001", 50, 60, Into(again));
  // No pump here: the callback ran inside the call.
  EXPECT_EQ(again.calls, 1);
  EXPECT_EQ(again.code, ERRORQX::SUCCESS);
  Answer none;
  facebook->fetchProfilePicture("2002", 0, 60, Into(none));
  facebook->fetchProfilePicture("2002", 60, -1, Into(none));
  facebook->fetchProfilePicture("2002", 60, 60, nullptr);
  EXPECT_EQ(none.calls, 0);
  EXPECT_EQ(m_graph.requestCount(), 1u);

  // No answer from the Graph API.
  m_graph.setDefaultHandler([](const LoopbackHttpServer::Request&) { return Response::text("gone", 503); });
  Answer failed;
  facebook->fetchProfilePicture("3003", 10, 10, Into(failed));
  ASSERT_TRUE(pumpMainThreadUntil([&] { return failed.calls == 1; }));
  EXPECT_EQ(failed.code, ERRORQX::NETWORK_FAILED);
  EXPECT_FALSE(std::filesystem::exists(folder + "3003"));
}

TEST_F(FacebookHostTest, FriendsAreFetchedOnceAndBadAnswersAreTold) {
  FacebookX* facebook = FacebookX::sharedFacebookX();
  Answer out;
  // The host is still logged out, so the error comes at once and no token is needed.
  facebook->fetchFriends(Into(out));
  EXPECT_EQ(out.code, ERRORQX::NOT_LOGGED_IN);

  HostIsLoggedIn(true);
  testhost::SetText("FacebookXBridge.getAccessToken", "tok-F");
  // The handler reads this variable by reference, so each case changes the reply by assigning to
  // it before it sends the request.
  std::string answer = "not json";
  m_graph.handle("/graph/me/friends", [&answer](const LoopbackHttpServer::Request& r) {
    return r.formField("access_token", true) == "tok-F" ? Response::json(answer) : Response::json("{}", 401);
  });
  // The successful case must stay last: once a list is stored, later fetches are answered from it
  // and would not reach the server.
  struct Case {
    std::string body;
    ERRORQX::CODE code;
    size_t friends;
  } cases[] = {
      {"not json", ERRORQX::FRIENDS_PARSE_FAILED, 0},
      {R"({"data":"none"})", ERRORQX::BAD_RESPONSE, 0},
      {R"({"data":[{"id":"1","name":"Ani","gender":"female"},{"id":"2","name":"Joko"}]})", ERRORQX::SUCCESS, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    answer = c.body;
    Answer got;
    facebook->fetchFriends(Into(got));
    ASSERT_TRUE(pumpMainThreadUntil([&] { return got.calls == 1; }));
    EXPECT_EQ(got.code, c.code);
    // A failed fetch leaves the list empty.
    EXPECT_EQ(facebook->m_vFriends.size(), c.friends);
  }
  EXPECT_EQ(facebook->m_vFriends[0].gender, "f");
  EXPECT_EQ(facebook->m_vFriends[1].name, "Joko");
  // The count before the repeated fetch; an equal count afterwards shows that the stored list was
  // used.
  const size_t requests = m_graph.requestCount();
  Answer cached;
  facebook->fetchFriends(Into(cached));
  EXPECT_EQ(cached.code, ERRORQX::SUCCESS);
  EXPECT_EQ(m_graph.requestCount(), requests);
}

TEST_F(FacebookHostTest, AppRequestsArePagedThenDeletedInOneBatch) {
  HostIsLoggedIn(true);
  testhost::SetText("FacebookXBridge.getAccessToken", "tok-R");
  // The first page carries a "next" URL and the second has none, which ends the paging. The URL
  // contains ?, & and = itself, so it comes back whole only if the bridge escapes it.
  m_graph.handle("/graph/me/apprequests", [](const LoopbackHttpServer::Request& r) {
    if (r.formField("access_token", true) != "tok-R") return Response::json("{}", 401);
    if (r.formField("next", true).empty()) {
      return Response::json(R"({"data":[{"id":"r1","from":{"id":"7"},"message":"hi"}],)"
                            R"("paging":{"next":"https://graph.example/page?2&x=y"}})");
    }
    EXPECT_EQ(r.formField("next", true), "https://graph.example/page?2&x=y");
    return Response::json(R"({"data":[{"id":"r2","from":{"id":"8"}}]})");
  });
  // Answers match the batch by position: 200 belongs to r1 and 400 to r2.
  std::string batchAnswer = R"([{"code":200},{"code":400}])";
  m_graph.handle("/graph/", [&batchAnswer](const LoopbackHttpServer::Request&) { return Response::json(batchAnswer); });

  Answer got;
  FacebookX::sharedFacebookX()->getRequests(Into(got));
  ASSERT_TRUE(pumpMainThreadUntil([&] { return got.calls == 1; }));
  EXPECT_EQ(got.code, ERRORQX::SUCCESS);
  ASSERT_TRUE(got.value && got.value->isArray());
  // A request whose delete failed keeps its place as a null entry, so the size stays 2 and the
  // positions still match the batch.
  ASSERT_EQ(got.value->size(), 2u);
  EXPECT_EQ((*got.value)[0]["id"].asString(), "r1");
  EXPECT_EQ((*got.value)[0]["from"]["id"].asString(), "7");
  EXPECT_FALSE((*got.value)[0].isMember("message"));
  EXPECT_TRUE((*got.value)[1].isNull());  // its delete did not answer 200

  const auto requests = m_graph.requests();
  // Two pages and then a single POST that deletes both requests.
  ASSERT_EQ(requests.size(), 3u);
  const auto& post = requests[2];
  EXPECT_EQ(post.method, "POST");
  EXPECT_EQ(post.path, "/graph/");
  const std::string boundary = "------------------------7ead7e1901d1b13b";
  EXPECT_EQ(post.header("content-type"), "multipart/form-data; boundary=" + boundary);
  // The whole body is compared byte for byte, so any change to the boundary, the part order or the
  // JSON spacing shows up here.
  EXPECT_EQ(post.body, "\r\n--" + boundary + "\r\nContent-Disposition: form-data; name=\"access_token\"\r\n\r\ntok-R\r\n--" +
                           boundary + "\r\nContent-Disposition: form-data; name=\"batch\"\r\n\r\n" +
                           R"([{"method":"DELETE","relative_url":"r1"},{"method":"DELETE","relative_url":"r2"}])" +
                           "\n--" + boundary + "--\r\n");

  // The batch answer must be an array of the batch's size.
  for (const char* bad : {R"({"code":200})", R"([{"code":200}])"}) {
    SCOPED_TRACE(bad);
    batchAnswer = bad;
    auto list = std::make_shared<Json::Value>(Json::arrayValue);
    Json::Value one;
    one["id"] = "r9";
    // The same entry twice is enough, since only the size of the batch matters here.
    list->append(one);
    list->append(one);
    Answer result;
    FacebookX::sharedFacebookX()->acceptRequests(list, Into(result));
    ASSERT_TRUE(pumpMainThreadUntil([&] { return result.calls == 1; }));
    EXPECT_EQ(result.code, ERRORQX::BAD_RESPONSE);
  }
}

}  // namespace
