// The development game server, run as a process and spoken to over HTTP like the game does.
#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <map>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "server/CServerAPI.h"
#include "server/PackSource.h"
#include "data/CBuildConfig.h"
#include "tests/devserver/DevServerClient.h"
#include "tests/support/DevServerProcess.h"

namespace {

// Reads in binary mode so that database files and text files come back byte for byte; a file that
// cannot be opened gives an empty text.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The packs as the packaging step reads them, the oracle for what the server lists.
std::vector<SPackSource> RepositoryPacks() {
  std::vector<SPackSource> packs;
  // The directory is walked in no particular order, so the tests look packs up by id, and the
  // first or last pack is simply some pack. A file that fails to parse is left out.
  for (const auto& entry : std::filesystem::directory_iterator(std::string(HF_SOURCE_DIR) + "/assets/packs")) {
    if (entry.path().extension() != ".txt") continue;
    SPackSource pack;
    std::vector<std::string> problems;
    if (ParsePackSource(ReadFile(entry.path().string()), entry.path().filename().string(), pack, problems)) {
      packs.push_back(pack);
    }
  }
  return packs;
}

// Starts a separate server process for each test, so accounts, recorded items and the request log
// begin empty and tests can expect exact counts. The helpers build requests as the game does, and
// a test usually registers a player first and then plays as that id.
class DevServerTest : public ::testing::Test {
 protected:
  // Called from SetUp rather than a constructor, so a derived fixture's ExtraArgs is the one used.
  void SetUp() override { ASSERT_TRUE(m_server.start(ExtraArgs())) << m_server.lastError(); }
  virtual std::vector<std::string> ExtraArgs() { return {"--log", logFile()}; }
  std::string logFile() const { return m_server.folder().file("requests.log"); }

  std::string url(const std::string& path) const { return m_server.baseUrl() + path; }

  HttpResult game(const std::string& path, int playerId, const FormPairs& extra = {},
                  const std::string& query = std::string()) {
    return SendGame(MakeGameRequest(m_server.baseUrl(), path, playerId, extra, query));
  }

  // A Facebook user as the Graph stand-in knows it.
  Json::Value facebookUser(const std::string& token) {
    // A token that nobody set up gets a user as well, and the same token gets the same id each
    // time, so tests can make up tokens freely.
    return HttpGet(url("graph/me?access_token=" + token + "&fields=id,name,email,gender,picture,birthday")).json();
  }

  FormPairs registration(const std::string& token, const std::string& fbUid, const std::string& name = "Budi Santoso") {
    return {{"gcm_id", "0"},        {"username", "Budi.Santoso"},
            {"name", name},         {"gender", "m"},
            {"email", "budi@example.invalid"}, {"birthdate", "01/02/1990"},
            {"url_profile_picture", "http://127.0.0.1/pic"}, {"register_ip", "127.0.0.1"},
            {"fb_token", token},    {"fb_uid", fbUid}};
  }

  // Registers a new account for the token; the new player id.
  int registerPlayer(const std::string& token) {
    // The uid has to come from the Graph side, because registration is refused when the token
    // belongs to another uid.
    const std::string fbUid = facebookUser(token)["id"].asString();
    // Player id 0 stands for a client that has no account yet.
    const HttpResult result = game("v1/user/register/", 0, registration(token, fbUid));
    EXPECT_EQ(result.m_iStatus, 200) << result.m_sBody;
    // A new account is answered with a plain number, a known one with an encoded text. The helper
    // therefore works once per token and server.
    EXPECT_TRUE(result.json()["id"].isInt()) << result.m_sBody;
    return result.json()["id"].asInt();
  }

  DevServerProcess m_server;
};

TEST_F(DevServerTest, CommonBlockIsAcceptedAndEachBrokenFieldRefused) {
  const int player = registerPlayer("token-a");
  const std::string path = "v1/user/config-me/";
  const HttpResult good = game(path, player, {{"username", "u"}, {"fb_uid", "f"}});
  ASSERT_EQ(good.m_iStatus, 200) << good.m_sBody;
  EXPECT_TRUE(good.json()["incremental_exp"].isArray());

  // Each case spoils one part of a valid request, and m_pField is the name the server must blame
  // for it.
  struct SCase {
    const char* m_pWhat;
    std::function<void(GameRequestBody&)> m_change;
    const char* m_pField;
  };
  const std::string base = m_server.baseUrl();
  // The pairs are checked in order and the first one that does not fit is named: with the first
  // two swapped that is X-AUTH, and with the fifth removed it is nonce. A player id that decodes
  // well but differs from the one in the address is blamed on "url".
  const std::vector<SCase> cases = {
      {"client word", [](GameRequestBody& r) { r.value("X-AUTH") = "abcdefghijkl"; }, "X-AUTH"},
      {"undecodable id", [](GameRequestBody& r) { r.value("user_id") = "zzzzzzzz"; }, "user_id"},
      {"id of another player than the URL's",
       [](GameRequestBody& r) { r.value("user_id") = EncodePlayerId(777); }, "url"},
      {"URL segment of another player",
       [&](GameRequestBody& r) { r.m_sUrl = base + "v1/user/config-me/" + EncodePlayerId(777); }, "url"},
      {"clock", [](GameRequestBody& r) { r.value("client_time") = "soon"; }, "client_time"},
      {"user agent", [](GameRequestBody& r) { r.value("user_agent") = "curl/8"; }, "user_agent"},
      {"nonce", [](GameRequestBody& r) { r.value("nonce") = "HMAC-SHA256"; }, "nonce"},
      {"app identifier", [](GameRequestBody& r) { r.value("app_identifier") = "SHA1"; }, "app_identifier"},
      {"api version", [](GameRequestBody& r) { r.value("api_version") = "2.0"; }, "api_version"},
      {"endpoint of another path",
       [&](GameRequestBody& r) { r.value("api_endpoint") = base + "v1/user/login/"; }, "api_endpoint"},
      {"endpoint on another host",
       [](GameRequestBody& r) { r.value("api_endpoint") = "http://example.invalid/v1/user/config-me/"; },
       "api_endpoint"},
      {"missing pair", [](GameRequestBody& r) { r.m_vPairs.erase(r.m_vPairs.begin() + 4); }, "nonce"},
      {"pairs out of order", [](GameRequestBody& r) { std::swap(r.m_vPairs[0], r.m_vPairs[1]); }, "X-AUTH"},
      {"block pair again later", [](GameRequestBody& r) { r.m_vPairs.emplace_back("user_id", "x"); }, "user_id"},
  };
  for (const SCase& c : cases) {
    // A new request for each case keeps earlier changes from adding up.
    GameRequestBody request = MakeGameRequest(base, path, player, {{"username", "u"}, {"fb_uid", "f"}});
    c.m_change(request);
    const HttpResult result = SendGame(request);
    EXPECT_EQ(result.m_iStatus, 401) << c.m_pWhat << ": " << result.m_sBody;
    EXPECT_EQ(result.json()["field"].asString(), c.m_pField) << c.m_pWhat;
    EXPECT_TRUE(result.json()["error"].isString()) << c.m_pWhat;
  }
  // "%zz" is no valid percent escape, so the body cannot be split into fields at all and the
  // answer names the body as a whole.
  const HttpResult broken = HttpPost(url(path + EncodePlayerId(player)), "X-AUTH=%zz");
  EXPECT_EQ(broken.m_iStatus, 401);
  EXPECT_EQ(broken.json()["field"].asString(), "body");
}

TEST_F(DevServerTest, RegisterThenLoginChecksWhoTheAccountIs) {
  const Json::Value me = facebookUser("token-budi");
  const std::string fbUid = me["id"].asString();
  ASSERT_FALSE(fbUid.empty());
  EXPECT_TRUE(me["picture"]["data"]["url"].isString());

  // The token must belong to the account being registered.
  HttpResult refused = game("v1/user/register/", 0, registration("token-other", fbUid));
  EXPECT_EQ(refused.m_iStatus, 403) << refused.m_sBody;
  // An empty token is refused the same way as a foreign one.
  EXPECT_EQ(game("v1/user/register/", 0, registration("", fbUid)).m_iStatus, 403);

  const HttpResult first = game("v1/user/register/", 0, registration("token-budi", fbUid));
  ASSERT_EQ(first.m_iStatus, 200) << first.m_sBody;
  ASSERT_TRUE(first.json()["id"].isInt());
  const int id = first.json()["id"].asInt();
  EXPECT_GT(id, 0);

  // Login sends the registration pairs again with the progress behind them. This copy is accepted
  // below and then serves as the base for the spoiled variants.
  FormPairs login = registration("token-budi", fbUid);
  for (auto pair : FormPairs{{"level", "4"}, {"heart", "1700000000"}, {"coin", "250"}, {"diamond", "3"},
                             {"experience", "90"}, {"last_daily_bonus", "0"}}) {
    login.push_back(pair);
  }
  // This login stores the progress that the second registration has to return.
  const HttpResult loggedIn = game("v1/user/login/", id, login);
  ASSERT_EQ(loggedIn.m_iStatus, 200) << loggedIn.m_sBody;

  // A known account comes back encoded, with the progress the server holds, numbers as texts.
  const HttpResult again = game("v1/user/register/", 0, registration("token-budi", fbUid));
  ASSERT_EQ(again.m_iStatus, 200) << again.m_sBody;
  const Json::Value answer = again.json();
  ASSERT_TRUE(answer["id"].isString());
  // The encoded id must decode to exactly one number, the id given out as an integer the first
  // time.
  EXPECT_EQ(CServerAPI::CreatePlayerIdCoder().decode(answer["id"].asString()), std::vector<uint64_t>{uint64_t(id)});
  EXPECT_EQ(answer["level"], Json::Value("4"));
  EXPECT_EQ(answer["experience"], Json::Value("90"));
  EXPECT_EQ(answer["coin"], Json::Value("250"));
  EXPECT_EQ(answer["heart"], Json::Value("1700000000"));
  EXPECT_EQ(answer["diamond"], Json::Value("3"));

  // Someone else's token, someone else's id, a player that does not exist, a bad number.
  FormPairs otherToken = login;
  // Each variant changes one field of a login that was just accepted, so every refusal has a
  // single cause: 403 for a wrong token or uid, 404 for an unknown player, 400 for a value that is
  // no number.
  for (auto& pair : otherToken) {
    if (pair.first == "fb_token") pair.second = "token-other";
  }
  EXPECT_EQ(game("v1/user/login/", id, otherToken).m_iStatus, 403);
  FormPairs otherUid = login;
  for (auto& pair : otherUid) {
    if (pair.first == "fb_uid") pair.second = "1";
  }
  EXPECT_EQ(game("v1/user/login/", id, otherUid).m_iStatus, 403);
  // Only one account was made on this server, so an id 50 higher belongs to nobody.
  EXPECT_EQ(game("v1/user/login/", id + 50, login).m_iStatus, 404);
  FormPairs badLevel = login;
  for (auto& pair : badLevel) {
    if (pair.first == "level") pair.second = "four";
  }
  const HttpResult bad = game("v1/user/login/", id, badLevel);
  EXPECT_EQ(bad.m_iStatus, 400);
  EXPECT_EQ(bad.json()["field"].asString(), "level");

  // Tokens are neither kept nor shown.
  const std::string players = HttpGet(url("_dev/players")).m_sBody;
  const std::string requests = HttpGet(url("_dev/requests")).m_sBody;
  // Finding the uid and the endpoint first shows that the texts were really filled; otherwise the
  // searches for the token would succeed on empty answers.
  EXPECT_NE(players.find(fbUid), std::string::npos);
  const std::string log = ReadFile(logFile());
  EXPECT_NE(log.find("\"endpoint\""), std::string::npos);
  EXPECT_NE(log.find("v1/user/login/"), std::string::npos);
  // The database file is searched as raw bytes, which also finds text that no query would return.
  // The client word from the build configuration must be as absent as the token.
  for (const std::string& seen : {players, requests, log, ReadFile(m_server.folder().file("devserver.sqlite"))}) {
    EXPECT_EQ(seen.find("token-budi"), std::string::npos);
    EXPECT_EQ(seen.find(CBuildConfig::Get().ApiClient()), std::string::npos);
  }
}

// The override replaces the base arguments instead of adding to them, so these servers run without
// a log file.
class DevServerPagingTest : public DevServerTest {
  std::vector<std::string> ExtraArgs() override { return {"--page-size", "7"}; }
};

TEST_F(DevServerPagingTest, PackListAndWordsComeInPagesFromTheRepositoryLists) {
  std::vector<SPackSource> packs = RepositoryPacks();
  // With seven packs or fewer there would be a single page and nothing to test.
  ASSERT_GT(packs.size(), 7u);
  const int player = registerPlayer("token-pages");

  // A result recorded for the first pack shows up in the list as this player's "detail_user",
  // and only ever rises.
  const int firstPack = packs.front().m_iId;
  // Score and star each keep their own highest value: 120 with 1 star, then 80 with 3 stars, must
  // end as 120 with 3 stars.
  for (const char* value : {"{\"score\":\"120\",\"star\":\"1\"}", "{\"score\":\"80\",\"star\":\"3\"}"}) {
    ASSERT_EQ(game("v1/user/update-item/", player,
                   {{"username", "u"}, {"fb_uid", facebookUser("token-pages")["id"].asString()},
                    {"category_id", std::to_string(firstPack)}, {"update_type", "1"}, {"update_value", value}})
                  .m_iStatus,
              200);
  }

  std::map<int, Json::Value> listed;
  int page = 1, pages = 0;
  // Pages count from 1, and a next_page of 0 ends the list.
  while (page != 0) {
    const HttpResult result = game("v1/category/show-list/", player, {{"username", ""}, {"fb_uid", ""}},
                                   "?page=" + std::to_string(page));
    ASSERT_EQ(result.m_iStatus, 200) << result.m_sBody;
    const Json::Value answer = result.json();
    ASSERT_TRUE(answer["next_page"].isInt());
    ASSERT_LE(answer["data"].size(), 7u);
    for (const Json::Value& entry : answer["data"]) {
      ASSERT_TRUE(entry["id"].isInt());
      for (const char* text : {"name", "description", "level", "order_number", "hashtag", "promote_name",
                               "promote_url", "ads_images", "ads_url", "type"}) {
        EXPECT_TRUE(entry[text].isString()) << text;
      }
      // emplace refuses an id that is already in the map, which exposes a pack repeated on two
      // pages.
      EXPECT_TRUE(listed.emplace(entry["id"].asInt(), entry).second) << "pack listed twice";
    }
    page = answer["next_page"].asInt();
    // Stops the loop if next_page should fail to reach 0.
    ASSERT_LT(++pages, 100);
  }
  // Adding 6 before dividing by 7 rounds up: 14 packs make 2 pages, 15 make 3.
  EXPECT_EQ(pages, static_cast<int>((packs.size() + 6) / 7));
  ASSERT_EQ(listed.size(), packs.size());
  for (const SPackSource& pack : packs) {
    // Field for field the packaged catalogue's entry, so a fresh install sees an unchanged list.
    const Json::Value& entry = listed[pack.m_iId];
    // Both sides are compared as texts, because the list sends even its numbers as texts.
    for (const auto& field : PackCatalogueEntry(pack)) {
      EXPECT_EQ(entry[field.first].asString(), field.second.asString()) << pack.m_iId << " " << field.first;
    }
    // Only the pack with a recorded result may carry the player's own details.
    EXPECT_EQ(entry.isMember("detail_user"), pack.m_iId == firstPack);
  }
  EXPECT_EQ(listed[firstPack]["detail_user"]["score"], Json::Value("120"));
  EXPECT_EQ(listed[firstPack]["detail_user"]["star"], Json::Value("3"));

  // The words of one pack, every page, against the word file the packaging step makes.
  const SPackSource& pack = packs.back();
  const engine::ValueMap expected = PackWordMap(pack);
  std::map<std::string, std::string> words;
  page = 1;
  while (page != 0) {
    // The words are asked for as player 0, so this call needs no account.
    const HttpResult result = game("v1/category/show-detail/", 0, {{"category_id", std::to_string(pack.m_iId)}},
                                   "?page=" + std::to_string(page));
    ASSERT_EQ(result.m_iStatus, 200) << result.m_sBody;
    const Json::Value answer = result.json();
    for (const Json::Value& entry : answer["data"]) {
      ASSERT_TRUE(entry["id_word"].isString()) << result.m_sBody;
      EXPECT_TRUE(entry["alphabet"].isString());
      words[entry["id_word"].asString()] = entry["word"].asString();
    }
    page = answer["next_page"].asInt();
  }
  ASSERT_EQ(words.size(), expected.size());
  // PackWordMap uses the same word ids as its keys, so the two sides can be matched entry by
  // entry.
  for (const auto& entry : expected) EXPECT_EQ(words[entry.first], entry.second.asValueMap().at("word").asString());

  // Past the end: nothing, and no next page. Bad pages and unknown packs are errors.
  const HttpResult past = game("v1/category/show-list/", 0, {}, "?page=99");
  EXPECT_EQ(past.json()["data"].size(), 0u);
  EXPECT_EQ(past.json()["next_page"], Json::Value(0));
  EXPECT_EQ(game("v1/category/show-list/", 0, {}, "?page=0").m_iStatus, 400);
  EXPECT_EQ(game("v1/category/show-list/", 0, {}, "?page=x").m_iStatus, 400);
  EXPECT_EQ(game("v1/category/show-detail/", 0, {{"category_id", "9999"}}, "?page=1").m_iStatus, 404);
  EXPECT_EQ(game("v1/category/show-detail/", 0, {}, "?page=1").m_iStatus, 400);
}

TEST_F(DevServerTest, ItemUpdatesAreRecordedAsSentAndApplied) {
  const int player = registerPlayer("token-items");
  const std::string fbUid = facebookUser("token-items")["id"].asString();
  // Puts the account's own uid in front of the pairs, as an update without it is refused. Calls
  // that test this refusal use game directly.
  auto update = [&](const FormPairs& pairs) {
    FormPairs all = {{"username", "u"}, {"fb_uid", fbUid}};
    all.insert(all.end(), pairs.begin(), pairs.end());
    return game("v1/user/update-item/", player, all);
  };
  EXPECT_EQ(update({{"category_id", "0"}, {"update_type", "5"}, {"update_value", "{\"coin\":\"345\"}"}}).m_iStatus, 200);
  // The category may be left out, and the update still takes effect.
  const HttpResult noCategory = update({{"update_type", "2"}, {"update_value", "{\"level\":\"6\"}"}});
  EXPECT_EQ(noCategory.json()["applied"], Json::Value(true));
  // A value that is no JSON is still accepted and recorded; only "applied" tells that it changed
  // nothing.
  const HttpResult garbled = update({{"category_id", "0"}, {"update_type", "4"}, {"update_value", "{heart"}});
  EXPECT_EQ(garbled.m_iStatus, 200);
  EXPECT_EQ(garbled.json()["applied"], Json::Value(false));

  // Type and value are both required, and lacking either gives 400.
  EXPECT_EQ(update({{"update_value", "{}"}}).m_iStatus, 400);
  EXPECT_EQ(update({{"update_type", "5"}}).m_iStatus, 400);
  EXPECT_EQ(game("v1/user/update-item/", player, {{"fb_uid", "someone-else"}, {"update_type", "5"},
                                                  {"update_value", "{\"coin\":\"1\"}"}}).m_iStatus,
            403);
  // Player 0 has no account, so the answer is 404. The next call names a real player but no uid,
  // which gives 403.
  EXPECT_EQ(game("v1/user/update-item/", 0, {{"update_type", "5"}, {"update_value", "{}"}}).m_iStatus, 404);
  EXPECT_EQ(game("v1/user/update-item/", player, {{"update_type", "5"}, {"update_value", "{}"}}).m_iStatus, 403);

  const Json::Value items = HttpGet(url("_dev/items")).json();
  // Three of the eight updates were accepted, and the refused ones must leave no trace here.
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0]["update_type"], Json::Value(5));
  EXPECT_EQ(items[0]["category_id"], Json::Value(0));
  EXPECT_EQ(items[0]["update_value"], Json::Value("{\"coin\":\"345\"}"));
  // A category that was not sent is kept as null, distinct from a 0 that was sent.
  EXPECT_TRUE(items[1]["category_id"].isNull());
  EXPECT_EQ(items[2]["update_value"], Json::Value("{heart"));
  const Json::Value players = HttpGet(url("_dev/players")).json();
  // The coin arrived as the text "345" and is held as a number; the level comes from the update
  // without a category.
  EXPECT_EQ(players[0]["coin"], Json::Value(345));
  EXPECT_EQ(players[0]["level"], Json::Value(6));
}

TEST_F(DevServerTest, QuotesAndSqlInEveryTextFieldAreStoredVerbatim) {
  const std::string token = "token-sql";
  const std::string fbUid = facebookUser(token)["id"].asString();
  const std::vector<std::string> nasty = {
      "Robert'); DROP TABLE players;--", "\" OR \"1\"=\"1", "x' OR 1=1 --", "'; DELETE FROM item_updates; --",
      "a\\'b%_*?", "'); INSERT INTO players (fb_uid, created_at) VALUES ('evil', 0);--", "emoji \xF0\x9F\x98\x80",
      "semi;colon", "new\nline"};
  // The first text goes in as the name and the next six into the other text fields, so seven of
  // the nine pass through registration. All nine are sent again below as update values.
  FormPairs form = registration(token, fbUid, nasty[0]);
  const char* textFields[] = {"username", "gender", "email", "birthdate", "url_profile_picture", "register_ip"};
  for (size_t i = 0; i < 6; ++i) {
    for (auto& pair : form) {
      if (pair.first == textFields[i]) pair.second = nasty[i + 1];
    }
  }
  const HttpResult registered = game("v1/user/register/", 0, form);
  ASSERT_EQ(registered.m_iStatus, 200) << registered.m_sBody;
  const int player = registered.json()["id"].asInt();
  // None of these texts is a progress object, but updates are recorded as sent, so each one is
  // answered with 200.
  for (const std::string& value : nasty) {
    ASSERT_EQ(game("v1/user/update-item/", player,
                   {{"username", nasty[1]}, {"fb_uid", fbUid}, {"update_type", "5"}, {"update_value", value}})
                  .m_iStatus,
              200);
  }

  const Json::Value players = HttpGet(url("_dev/players")).json();
  // One row means that neither the DROP nor the INSERT hidden in the texts was carried out.
  ASSERT_EQ(players.size(), 1u);
  EXPECT_EQ(players[0]["name"].asString(), nasty[0]);
  for (size_t i = 0; i < 6; ++i) EXPECT_EQ(players[0][textFields[i]].asString(), nasty[i + 1]) << textFields[i];
  const Json::Value items = HttpGet(url("_dev/items")).json();
  ASSERT_EQ(items.size(), nasty.size());
  // The items come back in the order they were sent, so the indexes line up.
  for (size_t i = 0; i < nasty.size(); ++i) EXPECT_EQ(items[Json::ArrayIndex(i)]["update_value"].asString(), nasty[i]);
}

TEST_F(DevServerTest, DailyBonusStoreAndMessages) {
  const int player = registerPlayer("token-shop");
  const std::string fbUid = facebookUser("token-shop")["id"].asString();
  const FormPairs who = {{"username", "u"}, {"fb_uid", fbUid}};
  // Returns the identifying pairs followed by the ones for this call, leaving the shared list
  // unchanged.
  auto with = [&](FormPairs more) {
    FormPairs all = who;
    all.insert(all.end(), more.begin(), more.end());
    return all;
  };

  // The day is part of the path, and so of the endpoint in the block.
  const HttpResult created = game("v1/user/create-daily-bonus/7/", player, who);
  ASSERT_EQ(created.m_iStatus, 200) << created.m_sBody;
  // The entry id arrives as a number but is sent back as form text.
  const std::string entry = std::to_string(created.json()["trdailybonususer_id"].asInt());
  // Day 7 exists and day 8 does not.
  EXPECT_EQ(game("v1/user/create-daily-bonus/8/", player, who).m_iStatus, 404);
  const FormPairs take = with({{"trdailybonususer_id", entry}, {"daily_bonus_id", "7"}});
  EXPECT_EQ(game("v1/user/take-daily-bonus/", player, take).m_iStatus, 200);
  // Taking the same entry a second time is a conflict, so a bonus cannot be collected twice.
  EXPECT_EQ(game("v1/user/take-daily-bonus/", player, take).m_iStatus, 409);
  const Json::Value bonus = game("v1/user/show-daily-bonus/", player, who).json();
  EXPECT_EQ(bonus["taken"][0]["taken"], Json::Value(true));
  EXPECT_EQ(game("v1/user/show-daily-bonus/", 0, who).m_iStatus, 404);

  // The store is asked without username or fb_uid.
  const HttpResult offers =
      game("v1/store/grab/", player, {{"purchase_item", "1"}, {"purchase_by", "0"}, {"purchase_exclusive", "0"}});
  ASSERT_EQ(offers.m_iStatus, 200) << offers.m_sBody;
  ASSERT_GT(offers.json()["data"].size(), 0u);
  // The purchase below repeats the offer's own id, item and payment values as the server listed
  // them.
  const Json::Value offer = offers.json()["data"][0];
  EXPECT_EQ(game("v1/store/buy/", player,
                 with({{"purchase_id", std::to_string(offer["purchase_id"].asInt())},
                       {"purchase_item", offer["purchase_item"].asString()},
                       {"purchase_by", offer["purchase_by"].asString()}}))
                .m_iStatus,
            200);
  EXPECT_EQ(game("v1/store/buy/", player, with({{"purchase_id", "1"}, {"purchase_item", "2"}, {"purchase_by", "1"}}))
                .m_iStatus,
            400);
  EXPECT_EQ(game("v1/category/buy/", player, with({{"category_id", "1"}, {"category_id_price", "50"}})).m_iStatus, 200);
  EXPECT_EQ(game("v1/category/buy/", player, with({{"category_id", "9999"}, {"category_id_price", "50"}})).m_iStatus,
            404);

  // A new account finds a welcome message; both forms of the read call mark it.
  const Json::Value messages = game("v1/message/grab/", player, who).json()["data"];
  ASSERT_EQ(messages.size(), 1u);
  const std::string id = std::to_string(messages[0]["id_message"].asInt());
  EXPECT_EQ(game("v1/message/read/", player, with({{"id_message", id}, {"status_message", "2"}})).m_iStatus, 200);
  EXPECT_EQ(game("v1/message/grab/", player, who).json()["data"][0]["status_message"], Json::Value("2"));
  // The account has a single message, so only one of the six ids is updated. Unknown ids in a list
  // are passed over, while a single unknown id gives 404 below.
  const HttpResult many = game("v1/message/read/", player, with({{"message_i3d", "1,2,3,4,5,6"}}));
  EXPECT_EQ(many.m_iStatus, 200);
  EXPECT_EQ(many.json()["updated"], Json::Value(1));
  EXPECT_EQ(game("v1/message/read/", player, with({{"id_message", "999"}, {"status_message", "1"}})).m_iStatus, 404);

  // A push token gets an id, the same one again for the same token; it is not kept in the clear.
  const FormPairs push = {{"gcm_token", "push-token-123"}, {"os_type", "android"}};
  const HttpResult gcm = game("v1/gcm/register/", player, push);
  ASSERT_TRUE(gcm.json()["id_gcm"].isInt()) << gcm.m_sBody;
  // The second call comes from player 0, so the id depends on the push token and not on who sends
  // it.
  EXPECT_EQ(game("v1/gcm/register/", 0, push).json()["id_gcm"], gcm.json()["id_gcm"]);
  EXPECT_EQ(ReadFile(m_server.folder().file("devserver.sqlite")).find("push-token-123"), std::string::npos);
}

TEST_F(DevServerTest, StandInsForIpEchoGraphAndBanners) {
  // The test connects over loopback, and every form of the address gives that as the caller's IP.
  for (const char* path : {"v1/user/get-ip/23", "ipecho/1/json", "ipecho/2/json", "ipecho/1"}) {
    const HttpResult result = HttpGet(url(path));
    EXPECT_EQ(result.json()["ip"], Json::Value("127.0.0.1")) << path;
  }

  EXPECT_EQ(HttpGet(url("graph/me?access_token=&fields=id")).m_iStatus, 400);
  // A doubled slash leads to the same route, and the same token to the same user.
  EXPECT_EQ(HttpGet(url("graph//me?access_token=t1&fields=id")).json()["id"], facebookUser("t1")["id"]);
  const HttpResult picture = HttpGet(url("graph/12345/picture?width=40&height=30"));
  ASSERT_EQ(picture.m_iStatus, 200);
  EXPECT_EQ(picture.m_sContentType, "image/png");
  // These eight bytes open every PNG file.
  EXPECT_EQ(picture.m_sBody.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
  EXPECT_EQ(HttpGet(url("graph/12345/picture?width=0&height=30")).m_iStatus, 400);

  // A set-up user, a friend who registered, and app requests deleted through one batch call in
  // exactly the multipart form the game sends.
  ASSERT_EQ(HttpPost(url("_dev/graph/users"), R"({"access_token":"tok-sari","id":"5001","name":"Sari Dewi"})",
                     "application/json").m_iStatus, 200);
  EXPECT_EQ(facebookUser("tok-sari")["name"], Json::Value("Sari Dewi"));
  // Registering is what makes this user show up in the friends list of the other token; the asking
  // user is not listed.
  registerPlayer("tok-friend");
  const Json::Value friends = HttpGet(url("graph/me/friends?access_token=tok-sari")).json()["data"];
  ASSERT_EQ(friends.size(), 1u);
  EXPECT_EQ(friends[0]["id"], facebookUser("tok-friend")["id"]);

  std::vector<std::string> ids;
  for (int i = 0; i < 3; ++i) {
    // The requests are addressed to 5001, the id just set up for tok-sari, and the ids returned
    // are used for the batch.
    ids.push_back(HttpPost(url("_dev/graph/apprequests"), R"({"to":"5001","from_id":"42","from_name":"Agus"})", "application/json").json()["id"].asString());
  }
  Json::Value firstPage = HttpGet(url("graph/me/apprequests?access_token=tok-sari")).json();
  EXPECT_EQ(firstPage["data"].size(), 3u);
  EXPECT_EQ(firstPage["data"][0]["from"]["name"], Json::Value("Agus"));

  const std::string boundary = "------------------------7ead7e1901d1b13b";
  // One call names a real request and the other an unknown one. The answers must come in the same
  // order, 200 and then 404, so one failing call does not stop the rest.
  const std::string batch = "[{\"method\":\"DELETE\",\"relative_url\":\"" + ids[0] +
                            "\"},{\"method\":\"DELETE\",\"relative_url\":\"nope\"}]\n";
  // The body opens with an empty line before the first boundary, and the batch text ends in a bare
  // newline instead of a carriage return and newline; the server has to read both.
  const std::string body = "\r\n--" + boundary + "\r\nContent-Disposition: form-data; name=\"access_token\"\r\n\r\n" +
                           "tok-sari\r\n--" + boundary + "\r\nContent-Disposition: form-data; name=\"batch\"\r\n\r\n" +
                           batch + "--" + boundary + "--\r\n";
  const HttpResult deleted = HttpPost(url("graph/"), body, "multipart/form-data; boundary=" + boundary);
  ASSERT_EQ(deleted.m_iStatus, 200) << deleted.m_sBody;
  ASSERT_EQ(deleted.json().size(), 2u);
  EXPECT_EQ(deleted.json()[0]["code"], Json::Value(200));
  EXPECT_EQ(deleted.json()[1]["code"], Json::Value(404));
  // One of the three requests was deleted.
  EXPECT_EQ(HttpGet(url("graph/me/apprequests?access_token=tok-sari")).json()["data"].size(), 2u);

  // Banners: a file from the banner folder as it is, a placeholder for a missing PNG, nothing
  // outside the folder.
  const std::string folder = m_server.folder().path();
  // The stream is a temporary, so the file is written and closed by the end of this statement. The
  // second server then uses the first one's folder as its banner folder.
  std::ofstream(m_server.folder().file("b.jpg"), std::ios::binary) << "JPEGDATA";
  DevServerProcess withBanners;
  ASSERT_TRUE(withBanners.start({"--banners", folder}));
  const HttpResult file = HttpGet(withBanners.baseUrl() + "banners/b.jpg");
  EXPECT_EQ(file.m_sBody, "JPEGDATA");
  EXPECT_EQ(file.m_sContentType, "image/jpeg");
  // No such file was written, so this is the placeholder.
  EXPECT_EQ(HttpGet(withBanners.baseUrl() + "banners/sponsor-9.png").m_sContentType, "image/png");
  EXPECT_EQ(HttpGet(withBanners.baseUrl() + "banners/missing.jpg").m_iStatus, 404);
  // The path climbs out of the folder and comes back to a file that does exist, so a 404 can only
  // mean that the climb was refused.
  const std::string outside = std::filesystem::path(folder).filename().string() + "%2Fb.jpg";
  EXPECT_EQ(HttpGet(withBanners.baseUrl() + "banners/..%2F" + outside).m_iStatus, 404);
  // A missing PNG would normally get the placeholder, so this shows that names starting with a dot
  // are turned away first.
  EXPECT_EQ(HttpGet(withBanners.baseUrl() + "banners/.hidden.png").m_iStatus, 404);
}

// How one answer of the IP echo went: what the client's handlers would make of it.
std::string Classify(const HttpResult& result) {
  // The order matters: a dropped connection has no status, and a 500 must be told apart before its
  // body is looked at. A good answer gives an empty text, which is also how the log writes "no
  // fault".
  if (result.m_iCurlCode != 0) return "drop";
  if (result.m_iStatus == 500) return "500";
  const Json::Value answer = result.json();
  if (!answer.isObject()) return "notjson";
  if (!answer["ip"].isString()) return "wrongtype";
  return "";
}

TEST(DevServerFaultTest, FaultsComeAtTheirShareAndRepeatWithTheSeed) {
  const std::vector<std::string> args = {"--fault-drop", "0.15", "--fault-500", "0.15", "--fault-notjson", "0.15",
                                         "--fault-wrongtype", "0.15", "--seed", "7"};
  std::vector<std::string> runs[2];
  // Each run gets a new process, so the random sequence starts from the seed again.
  for (auto& run : runs) {
    DevServerProcess server;
    ASSERT_TRUE(server.start(args)) << server.lastError();
    for (int i = 0; i < 200; ++i) run.push_back(Classify(HttpGet(server.baseUrl() + "ipecho/1/json")));

    // The log names each fault as the client saw it; inspection requests are never faulted.
    const Json::Value log = HttpGet(server.baseUrl() + "_dev/requests").json();
    // Requests to the inspection routes are not logged, so the log holds just the 200 calls.
    ASSERT_EQ(log.size(), 200u);
    for (int i = 0; i < 200; ++i) EXPECT_EQ(log[i]["fault"].asString(), run[i]) << i;
  }
  EXPECT_EQ(runs[0], runs[1]);
  std::map<std::string, int> counts;
  for (const std::string& kind : runs[0]) ++counts[kind];
  // 30 expected of each (sd about 5), 80 good ones.
  for (const char* kind : {"drop", "500", "notjson", "wrongtype"}) {
    // The bounds lie about four standard deviations from 30, and the one for good answers about as
    // far from 80. The seed is fixed, so a run that passes does so again.
    EXPECT_GE(counts[kind], 12) << kind;
    EXPECT_LE(counts[kind], 50) << kind;
  }
  EXPECT_GE(counts[""], 55);

  DevServerProcess other;
  ASSERT_TRUE(other.start({"--fault-drop", "0.15", "--fault-500", "0.15", "--fault-notjson", "0.15",
                           "--fault-wrongtype", "0.15", "--seed", "8"}));
  std::vector<std::string> reseeded;
  for (int i = 0; i < 200; ++i) reseeded.push_back(Classify(HttpGet(other.baseUrl() + "ipecho/1/json")));
  // Another seed has to move the faults to other requests.
  EXPECT_NE(reseeded, runs[0]);
}

TEST(DevServerFaultTest, DelayedRequestsWaitAndWrongTypesKeepTheirNames) {
  DevServerProcess server;
  // A share of 1 hits every request, so a single call is enough to see both the delay and the
  // changed types.
  ASSERT_TRUE(server.start({"--fault-delay", "1", "--fault-delay-ms", "150", "--fault-wrongtype", "1"}));
  const auto before = std::chrono::steady_clock::now();
  const HttpResult result = SendGame(MakeGameRequest(server.baseUrl(), "v1/user/config-me/", 0));
  EXPECT_GE(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(150));
  const Json::Value answer = result.json();
  ASSERT_TRUE(answer.isObject()) << result.m_sBody;
  EXPECT_TRUE(answer["n_value"].isString());
  // Normally this is an array. The fault swaps the type but keeps the name, so a client finds the
  // field and has to cope with its content.
  EXPECT_TRUE(answer["incremental_exp"].isObject());
  EXPECT_EQ(HttpGet(server.baseUrl() + "_dev/requests").json()[0]["delay_ms"], Json::Value(150));
}

TEST(DevServerOptionsTest, BadCommandLinesDoNotStart) {
  // In order: shares that add up to 1.2, a single share above 1, a delay share without its length,
  // an empty page, a missing folder, a missing configuration file and an unknown option.
  const std::vector<std::vector<std::string>> lines = {
      {"--fault-drop", "0.6", "--fault-500", "0.6"},
      {"--fault-500", "1.5"},
      {"--fault-delay", "0.5"},
      {"--page-size", "0"},
      {"--packs", "/nonexistent/folder"},
      {"--config", "/nonexistent/hurufall.json"},
      {"--what"},
  };
  for (const auto& line : lines) {
    DevServerProcess server;
    EXPECT_FALSE(server.start(line)) << line[0];
  }
}

}  // namespace

namespace {

// Canned answers: taken in order for their path (or endpoint), never faulted, then the normal
// answers again; a malformed script is refused whole.
TEST(DevServerScriptTest, QueuedAnswersComeFirstUnfaultedAndMalformedScriptsAreRefused) {
  DevServerProcess server;
  // Every ordinary answer becomes a 500, so any other status on these routes must come from the
  // script.
  ASSERT_TRUE(server.start({"--fault-500", "1"})) << server.lastError();
  const std::string base = server.baseUrl();
  // Apart from the text that is no JSON, each script breaks one rule: no path, a path without its
  // leading slash, a body that is no text, an impossible status, zero repeats. In the last one the
  // first entry is fine and the second lacks a body, so the whole list has to be turned down.
  const char* refused[] = {
      "not json",
      R"({"body":"x"})",
      R"({"path":"no-slash","body":"x"})",
      R"({"path":"/ipecho/1","body":7})",
      R"({"path":"/ipecho/1","body":"x","status":42})",
      R"({"path":"/ipecho/1","body":"x","times":0})",
      R"([{"path":"/ipecho/1","body":"x"},{"path":"/ipecho/2"}])",
  };
  for (const char* script : refused) {
    EXPECT_EQ(HttpPost(base + "_dev/script", script, "application/json").m_iStatus, 400) << script;
  }
  // The refused list queued nothing: every fault flag is on, so the echo answers 500.
  EXPECT_EQ(HttpGet(base + "ipecho/1").m_iStatus, 500);

  // An entry without "times" is used once and one without "status" answers 200. The two entries
  // for the same path are served in the order given.
  ASSERT_EQ(HttpPost(base + "_dev/script",
                     R"([{"path":"/ipecho/1","body":"first","status":201,"content_type":"text/plain"},
                         {"path":"/ipecho/1","body":"{\"ip\":\"file:///etc\"}","times":2},
                         {"path":"/v1/user/register/","body":"{\"id\":\"../x\"}"}])",
                     "application/json")
                .m_iStatus,
            200);
  const HttpResult first = HttpGet(base + "ipecho/1");
  EXPECT_EQ(first.m_iStatus, 201);
  EXPECT_EQ(first.m_sBody, "first");
  // The entry with two repeats is used up here, so the call after the loop gets the faulted normal
  // answer again.
  for (int i = 0; i < 2; ++i) EXPECT_EQ(HttpGet(base + "ipecho/1").json()["ip"], "file:///etc");
  EXPECT_EQ(HttpGet(base + "ipecho/1").m_iStatus, 500);
  // A game endpoint's answer is given whatever the player segment, and without a common block.
  EXPECT_EQ(HttpPost(base + "v1/user/register/abc", "").json()["id"], "../x");
  EXPECT_EQ(HttpPost(base + "v1/user/register/abc", "").m_iStatus, 500);

  ASSERT_EQ(HttpPost(base + "_dev/script", R"({"path":"/ipecho/2","body":"x"})", "application/json").m_iStatus, 200);
  ASSERT_EQ(HttpDelete(base + "_dev/script").m_iStatus, 200);
  // Without the DELETE this would return the queued "x" with 200.
  EXPECT_EQ(HttpGet(base + "ipecho/2").m_iStatus, 500);
  const Json::Value log = HttpGet(base + "_dev/requests").json();
  // The first request was the faulted one; the next is the first canned answer.
  ASSERT_GE(log.size(), 3u);
  EXPECT_FALSE(log[0]["scripted"].asBool());
  EXPECT_TRUE(log[1]["scripted"].asBool());
  EXPECT_EQ(log[1]["fault"], "");
}

}  // namespace

namespace {

// One raw request on a fresh connection, as a hostile client writes it; the status line's code,
// or 0 when the connection ended without one.
int RawStatus(int port, const std::string& request) {
  // The request is written by hand because a test may need a Host line other than the one libcurl
  // would send.
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int status = 0;
  // MSG_NOSIGNAL turns a write to a closed connection into an error instead of a signal that would
  // end the test program.
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size())) {
    char reply[256] = {};
    // In "HTTP/1.1 200" the code starts at offset 9 and ends at 12, so a shorter reply has no
    // complete code. The buffer is zeroed and one byte is held back, so atoi finds an end.
    if (recv(fd, reply, sizeof reply - 1, 0) > 12) status = std::atoi(reply + 9);
  }
  close(fd);
  return status;
}

int PortOf(const std::string& baseUrl) { return std::atoi(baseUrl.c_str() + baseUrl.rfind(':') + 1); }

// The inspection routes change what the server tells the game: only JSON bodies (no web page can
// send those elsewhere unasked) and only under a loopback Host name.
TEST_F(DevServerTest, InspectionRoutesTakeJsonFromLoopbackNamesOnly) {
  const std::string script = R"({"path":"/ipecho/1","body":"{}"})";
  // The same script is accepted as application/json below, so only the content type causes the
  // 415. The following calls use the default form type.
  EXPECT_EQ(HttpPost(url("_dev/script"), script, "text/plain").m_iStatus, 415);
  EXPECT_EQ(HttpPost(url("_dev/script"), "path=/ipecho/1&body=x").m_iStatus, 415);
  EXPECT_EQ(HttpPost(url("_dev/graph/users"), "access_token=t&id=1").m_iStatus, 415);
  EXPECT_EQ(HttpPost(url("_dev/script"), script, "application/json").m_iStatus, 200);
  const int port = PortOf(m_server.baseUrl());
  // Both raw requests travel over loopback; only the name in the Host line differs and decides
  // between 403 and 200.
  EXPECT_EQ(RawStatus(port, "GET /_dev/players HTTP/1.1\r\nHost: rebound.example:" + std::to_string(port) +
                                "\r\nConnection: close\r\n\r\n"),
            403);
  EXPECT_EQ(RawStatus(port, "GET /_dev/players HTTP/1.1\r\nHost: localhost:" + std::to_string(port) +
                                "\r\nConnection: close\r\n\r\n"),
            200);
}

// Numbers past 32 bits and fields of the wrong JSON type are the client's mistake: 400 with the
// field, in the log, never a 500 and never stored.
TEST_F(DevServerTest, OutOfRangeNumbersAndWrongTypesAreRefusedWithAReason) {
  const int player = registerPlayer("token-range");
  const std::string fbUid = facebookUser("token-range")["id"].asString();
  // The cases are 2^64 - 1 as a number, a text beyond 2147483647, an array where a number belongs,
  // and a category id that is itself too large.
  struct Case {
    FormPairs pairs;
    const char* field;
  } cases[] = {
      {{{"category_id", "0"}, {"update_type", "5"}, {"update_value", R"({"coin":18446744073709551615})"}}, "coin"},
      {{{"category_id", "0"}, {"update_type", "5"}, {"update_value", R"({"coin":"99999999999"})"}}, "coin"},
      {{{"category_id", "0"}, {"update_type", "2"}, {"update_value", R"({"level":[6]})"}}, "level"},
      {{{"category_id", "99999999999"}, {"update_type", "1"}, {"update_value", "{}"}}, "category_id"},
  };
  for (const Case& c : cases) {
    FormPairs all = {{"username", "u"}, {"fb_uid", fbUid}};
    all.insert(all.end(), c.pairs.begin(), c.pairs.end());
    const HttpResult result = game("v1/user/update-item/", player, all);
    EXPECT_EQ(result.m_iStatus, 400) << result.m_sBody;
    // Here the name is looked for inside the error text, which must tell the sender what to
    // correct.
    EXPECT_NE(result.json()["error"].asString().find(c.field), std::string::npos) << result.m_sBody;
  }
  // A batch call whose method is an object, not a text: 400 with the reason, not a 500.
  const std::string boundary = "------------------------7ead7e1901d1b13b";
  // The batch is valid JSON, so it passes the parser and only the type of "method" can cause the
  // refusal.
  const std::string body = "\r\n--" + boundary + "\r\nContent-Disposition: form-data; name=\"access_token\"\r\n\r\n" +
                           "token-range\r\n--" + boundary + "\r\nContent-Disposition: form-data; name=\"batch\"\r\n\r\n" +
                           "[{\"method\":{},\"relative_url\":\"1\"}]\r\n--" + boundary + "--\r\n";
  const HttpResult batch = HttpPost(url("graph/"), body, "multipart/form-data; boundary=" + boundary);
  EXPECT_EQ(batch.m_iStatus, 400) << batch.m_sBody;
  const Json::Value players = HttpGet(url("_dev/players")).json();
  ASSERT_EQ(players.size(), 1u);
  // Both coin cases would have changed this value from the 0 of a new account.
  EXPECT_EQ(players[0]["coin"], Json::Value(0)) << "nothing out of range was stored";
  int refusedInLog = 0;
  // The comparison adds 1 for each refused request: four updates and the batch call make 5.
  for (const Json::Value& entry : HttpGet(url("_dev/requests")).json()) refusedInLog += entry["status"] == 400;
  EXPECT_EQ(refusedInLog, 5);
}

// A script may not queue without bound (the repeats share one copy of their body).
TEST_F(DevServerTest, ScriptsHaveABudget) {
  std::string many = "[";
  // Eleven entries of 10000 repeats ask for 110000 answers with tiny bodies, so it is the number
  // of answers that goes over the limit, not their size.
  for (int i = 0; i < 11; ++i) many += std::string(i ? "," : "") + R"({"path":"/ipecho/1","body":"x","times":10000})";
  many += "]";
  EXPECT_EQ(HttpPost(url("_dev/script"), many, "application/json").m_iStatus, 400);
  // Each body is 3 MiB. Five make 15 MiB and a sixth would make 18, so two of the seven posts are
  // refused. The 10000 repeats do not multiply the size.
  const std::string big(3u << 20, 'b');
  const std::string entry = R"({"path":"/ipecho/2","times":10000,"body":")" + big + R"("})";
  int accepted = 0;
  for (int i = 0; i < 7; ++i) accepted += HttpPost(url("_dev/script"), entry, "application/json").m_iStatus == 200;
  EXPECT_EQ(accepted, 5) << "16 MiB of bodies at most";
  // The large body must also come back complete.
  EXPECT_EQ(HttpGet(url("ipecho/2")).m_sBody.size(), big.size());
}

// Twenty clients that open a request and stop sending hold a worker each until they are cut off;
// everyone else is answered meanwhile.
TEST(DevServerSlowClientTest, SlowClientsNeitherStallOthersNorStayForever) {
  DevServerProcess server;
  ASSERT_TRUE(server.start({"--client-timeout", "1"})) << server.lastError();
  const int port = PortOf(server.baseUrl());
  // The sockets are kept open here while the normal requests run, so each connection is made by
  // hand and closed only at the end.
  std::vector<int> slow;
  for (int i = 0; i < 20; ++i) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // These 26 bytes stop in the middle of the Host header's name, so the server has to wait for
    // more.
    send(fd, "GET /ipecho/1 HTTP/1.1\r\nHo", 26, MSG_NOSIGNAL);
    slow.push_back(fd);
  }
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 5; ++i) EXPECT_EQ(HttpGet(server.baseUrl() + "ipecho/1").m_iStatus, 200);
  // Five answers within two seconds show that the twenty waiting connections do not hold up the
  // others.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  // Cut off once they have kept the server waiting past the timeout.
  for (int fd : slow) {
    // If the server kept the connection open, recv would give up after five seconds with -1 and
    // the check below would fail instead of hanging.
    timeval limit{5, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    // Whatever the server says on its way out, the connection then ends.
    char reply[512];
    ssize_t n;
    while ((n = recv(fd, reply, sizeof reply, 0)) > 0) {
    }
    // Zero means that the server ended the connection in an orderly way.
    EXPECT_EQ(n, 0) << "still connected";
    close(fd);
  }
}

}  // namespace
