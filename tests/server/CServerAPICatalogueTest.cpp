// The pack list and word downloads against a loopback server: paging, the single comparison and
// save, the freshness rule of word files, and what "detail_user" may change.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/base/Plist.h"
#include "tests/server/LoopbackClientFixture.h"

using engine::ValueMap;

namespace {

// Feeds scripted JSON pages to the client and checks which requests follow and what ends up in the
// record and on disk. Tests fill the two page maps, the default handler answers from them, and
// DownloadList() pumps until the chain of list pages and word downloads has stopped. The client
// stages the list pages, compares the whole with the stored list, and on a change saves it, calls
// the hook and queues the packs for their words. Page maps must be filled before the download that
// reads them.
std::string Pack(int id, const std::string& name, const std::string& extra = "") {
  return "{\"id\":" + std::to_string(id) + ",\"name\":\"" + name + "\",\"level\":\"" + std::to_string(id % 4) +
         "\",\"type\":\"1\"" + extra + "}";
}

// Elements and nextPage go in as raw JSON, so a test can send wrong types: 2 becomes a number, a
// quoted "0" becomes text, and an empty nextPage leaves the field out.
std::string Page(const std::vector<std::string>& elements, const std::string& nextPage) {
  std::string data;
  for (const std::string& e : elements) data += (data.empty() ? "" : ",") + e;
  return "{\"data\":[" + data + "]" + (nextPage.empty() ? "" : ",\"next_page\":" + nextPage) + "}";
}

class CServerAPICatalogueTest : public LoopbackClientFixture {
 protected:
  void SetUp() override {
    LoopbackClientFixture::SetUp();
    // A list page that no test has set is answered with an empty object, but an unset word page
    // gets one word and a next_page of 0. List tests therefore get complete word downloads without
    // describing them.
    m_server.setDefaultHandler([this](const Server::Request& request) {
      const std::string page = request.formField("page", true);
      if (request.path.rfind("/v1/category/show-list/", 0) == 0) {
        auto found = m_mListPages.find(page);
        return Server::Response::json(found == m_mListPages.end() ? "{}" : found->second);
      }
      if (request.path.rfind("/v1/category/show-detail/", 0) == 0) {
        auto found = m_mWordPages.find(request.formField("category_id") + "/" + page);
        if (found != m_mWordPages.end()) return Server::Response::json(found->second);
        return Server::Response::json(Page({"{\"id_word\":\"1\",\"word\":\"kata\"}"}, "0"));
      }
      return Server::Response::json("{}");
    });
    api()->SetCategoryListChangedHook([this] { ++m_iListChanges; });
  }

  // Gives "pack id/page" in the order the server received them, so "2/1" is page 1 of pack 2.
  std::vector<std::string> DetailRequests() {
    std::vector<std::string> seen;
    for (const Server::Request& r : m_server.requests()) {
      if (r.path.rfind("/v1/category/show-detail/", 0) == 0)
        seen.push_back(r.formField("category_id") + "/" + r.formField("page", true));
    }
    return seen;
  }

  // Runs a list download and waits until the client has gone quiet.
  void DownloadList() {
    api()->ShowCategoryList(1);
    size_t seen = 0;
    // Quiet: no new request for a while.
    do {
      // Taken before pumping, so a request set off by an answer in this round changes the count
      // and brings another round.
      seen = m_server.requestCount();
      PumpUntil([&] { return m_server.answeredCount() >= seen; }, std::chrono::milliseconds(200));
    } while (m_server.requestCount() != seen);
  }

  std::string ListFile() { return WritableDir() + CCommonUserData::CATEGORY_LIST_FILE_NAME; }
  std::string WordFile(int id) { return WritableDir() + CCommonUserData::CategoryDetailFileName(id); }

  std::map<std::string, std::string> m_mListPages;  // page -> answer
  std::map<std::string, std::string> m_mWordPages;  // "id/page" -> answer
  // Counts hook calls over the whole test and is not reset between downloads; an unchanged list
  // leaves it at its earlier value.
  int m_iListChanges = 0;
};

TEST_F(CServerAPICatalogueTest, ThreePagesAreMergedBeforeOneComparisonAndSave) {
  m_mListPages["1"] = Page({Pack(1, "Buah"), Pack(2, "Hewan")}, "2");
  // Of the two odd elements, the object without an id is kept and the plain text is dropped, so
  // six elements on three pages make five entries.
  m_mListPages["2"] = Page({Pack(3, "Warna"), "{\"name\":\"tanpa id\"}", "\"not an object\""}, "3");
  m_mListPages["3"] = Page({Pack(4, "Kota", ",\"ads_images\":\"http://x/b.png\",\"order_number\":\"7\"")}, "0");
  DownloadList();

  EXPECT_EQ(m_iListChanges, 1);
  ValueMap stored;
  ASSERT_TRUE(ReadPackFile(ListFile(), stored));
  std::vector<std::string> keys;
  for (const auto& [key, value] : stored) keys.push_back(key);
  // The entry without an integer id is kept under "0".
  EXPECT_EQ(keys, (std::vector<std::string>{"0", "1", "2", "3", "4"}));
  EXPECT_EQ(record().m_mCategoryList, stored);
  // Staging is emptied once a changed list has been taken over; after an unchanged one it keeps
  // its entries.
  EXPECT_TRUE(record().m_mCategoryListStaging.empty());

  const ValueMap& kota = stored["4"].asValueMap();
  EXPECT_EQ(kota.at("name").asString(), "Kota");
  EXPECT_EQ(kota.at("ads_images").asString(), "http://x/b.png");
  // The server sent the text "7"; it is stored as an integer.
  EXPECT_EQ(kota.at("order_number").getType(), engine::Value::Type::INTEGER);
  EXPECT_EQ(kota.at("order_number").asInt(), 7);
  // Pack() sends the level as id % 4, so pack 4 has level 0.
  EXPECT_EQ(kota.at("level").asInt(), 0);
  // The answer had no hashtag; the stored entry still has the field, as empty text.
  EXPECT_EQ(kota.at("hashtag").asString(), "");
  EXPECT_EQ(stored["0"].asValueMap().at("name").asString(), "tanpa id");

  // Word files of the queued packs, one after the other, in list order; "0" is not queued.
  EXPECT_EQ(DetailRequests(), (std::vector<std::string>{"1/1", "2/1", "3/1", "4/1"}));
  for (int id : {1, 2, 3, 4}) EXPECT_TRUE(std::filesystem::exists(WordFile(id))) << id;
  EXPECT_TRUE(api()->GetPendingPackQueue().empty());
}

TEST_F(CServerAPICatalogueTest, AnUnchangedListWritesNothingAndDownloadsNoWords) {
  m_mListPages["1"] = Page({Pack(1, "Buah"), Pack(2, "Hewan")}, "0");
  DownloadList();
  ASSERT_EQ(m_iListChanges, 1);
  // Everything old: the list a week, the word files four days.
  AgeFile(ListFile(), 7 * 86400);
  // At four days these files would be due again, so the missing word requests must come from the
  // list being unchanged and not from fresh files.
  for (int id : {1, 2}) AgeFile(WordFile(id), 4 * 86400);
  // Read after the ageing: even a rewrite with the same contents would move this time by a week.
  const auto listTime = std::filesystem::last_write_time(ListFile());
  const size_t before = DetailRequests().size();

  DownloadList();
  EXPECT_EQ(m_iListChanges, 1);
  EXPECT_EQ(std::filesystem::last_write_time(ListFile()), listTime);
  EXPECT_EQ(DetailRequests().size(), before);
  // The staged list stays as it was downloaded.
  EXPECT_EQ(record().m_mCategoryListStaging.size(), 2u);
}

TEST_F(CServerAPICatalogueTest, OnAFreshInstallAListEqualToThePackagedCopyIsUnchanged) {
  // A next_page of 1 ends the list in the normal way, as 0 does: the list is compared and saved.
  m_mListPages["1"] = Page({Pack(5, "Sayuran")}, "1");
  DownloadList();
  ASSERT_EQ(m_iListChanges, 1);
  // Move what was stored to the packaged resources: the writable copy is gone.
  std::filesystem::rename(ListFile(), PackagedDir() + CCommonUserData::CATEGORY_LIST_FILE_NAME);
  // Lookups remembered from before the move are dropped, so the next comparison can find the
  // packaged copy.
  engine::FileUtils::getInstance()->purgeCachedEntries();

  DownloadList();
  EXPECT_EQ(m_iListChanges, 1);
  // A save would have created the writable copy again.
  EXPECT_FALSE(std::filesystem::exists(ListFile()));
}

TEST_F(CServerAPICatalogueTest, FreshWordFilesAreSkippedWithoutARequest) {
  m_mListPages["1"] = Page({Pack(1, "a"), Pack(2, "b"), Pack(3, "c"), Pack(4, "d")}, "0");
  for (int id : {1, 2, 4}) {
    // An empty map is enough, since the file's age decides and not what it holds. Packs 1 and 4
    // stay at two days, pack 2 is aged to four, and pack 3 has no file, which leaves 2 and 3 to
    // fetch.
    ASSERT_TRUE(WritePackFile(WordFile(id), ValueMap{}));
    AgeFile(WordFile(id), 2 * 86400);
  }
  // Four days old: due again.
  AgeFile(WordFile(2), 4 * 86400);
  DownloadList();
  EXPECT_EQ(DetailRequests(), (std::vector<std::string>{"2/1", "3/1"}));

  // A queue of fresh packs only drains without any request.
  const size_t before = m_server.requestCount();
  record().m_mCategoryListStaging.clear();
  api()->QueuingCategoryDetail();
  // Asking for pack 1 directly passes the same age check, and its file is only two days old.
  api()->ShowCategoryDetail(1, 1);
  Settle();
  EXPECT_EQ(m_server.requestCount(), before);
}

TEST_F(CServerAPICatalogueTest, WordPagesAreMergedAndStoredAsTheGameReadsThem) {
  m_mWordPages["9/1"] = Page({"{\"id_word\":\"11\",\"word\":\"Nasi-Goreng \",\"alphabet\":\"NASIGORENG\"}",
                              "{\"id_word\":12,\"word\":5}"},
                             "2");
  // A negative next_page ends the chain just as 0 does, and the words are then written.
  m_mWordPages["9/2"] = Page({"{\"id_word\":\"13\",\"word\":\"Sate\"}"}, "-1");
  api()->ShowCategoryDetail(9, 1);
  ASSERT_TRUE(PumpUntil([&] { return std::filesystem::exists(WordFile(9)); }));

  ValueMap words;
  ASSERT_TRUE(ReadPackFile(WordFile(9), words));
  ASSERT_EQ(words.size(), 3u);
  EXPECT_EQ(words["11"].asValueMap().at("alphabet").asString(), "NASIGORENG");
  // A word id that is no text is "0"; a word that is no text is "?".
  EXPECT_EQ(words["0"].asValueMap().at("word").asString(), "?");
  // The element had no alphabet at all, which gives "?" as well.
  EXPECT_EQ(words["0"].asValueMap().at("alphabet").asString(), "?");
  EXPECT_EQ(words["13"].asValueMap().at("word").asString(), "Sate");

  std::vector<std::string> loaded;
  ASSERT_TRUE(record().LoadWords(loaded, CCommonUserData::CategoryDetailFileName(9)));
  // Loading lowers the case, turns the hyphen into a space and drops the one at the end:
  // "Nasi-Goreng " becomes "nasi goreng". The words come in the order of their keys 0, 11 and 13.
  EXPECT_EQ(loaded, (std::vector<std::string>{"?", "nasi goreng", "sate"}));
}

TEST_F(CServerAPICatalogueTest, WithoutAnIntegerNextPageTheWordChainStops) {
  m_mListPages["1"] = Page({Pack(1, "a"), Pack(2, "b")}, "0");
  // The quoted 0 is text and so does not count as an end. The words of pack 1 are not saved, and
  // pack 2 stays in the queue without being asked for.
  m_mWordPages["1/1"] = Page({"{\"id_word\":\"1\",\"word\":\"x\"}"}, "\"0\"");
  DownloadList();
  EXPECT_EQ(DetailRequests(), (std::vector<std::string>{"1/1"}));
  EXPECT_FALSE(std::filesystem::exists(WordFile(1)));
  EXPECT_EQ(api()->GetPendingPackQueue(), (std::vector<int>{2}));
}

TEST_F(CServerAPICatalogueTest, DetailUserOnlyEverRaisesStarsAndScores) {
  record().PaketSoalStarSet(1, 2);
  record().PaketSoalScoreSet(1, 300);
  record().PaketSoalStarSet(2, 1);
  record().PaketSoalScoreSet(2, 40);
  // Star and score are judged apart. Pack 1 goes from 2 and 300 to 2 and 500, and pack 2 from 1
  // and 40 to 3 and 40. Pack 3 sends a number for the star and no number for the score, so neither
  // is taken.
  m_mListPages["1"] = Page({Pack(1, "a", ",\"detail_user\":{\"star\":\"1\",\"score\":\"500\"}"),
                            Pack(2, "b", ",\"detail_user\":{\"star\":\"3\",\"score\":\"10\"}"),
                            Pack(3, "c", ",\"detail_user\":{\"star\":2,\"score\":\"x\"}"),
                            Pack(45, "d", ",\"detail_user\":{\"star\":\"1\",\"score\":\"20\"}"),
                            "{\"name\":\"no id\",\"detail_user\":{\"star\":\"3\",\"score\":\"999\"}}"},
                           "0");
  DownloadList();
  EXPECT_EQ(record().PaketSoalStarGet(1), 2);
  EXPECT_EQ(record().PaketSoalScoreGet(1), 500);
  EXPECT_EQ(record().PaketSoalStarGet(2), 3);
  EXPECT_EQ(record().PaketSoalScoreGet(2), 40);
  EXPECT_EQ(record().PaketSoalStarGet(3), 0);
  EXPECT_EQ(record().PaketSoalScoreGet(3), 0);
  // A pack the record did not know gets its entry.
  EXPECT_EQ(record().PaketSoalStarGet(45), 1);
  EXPECT_EQ(record().PaketSoalScoreGet(45), 20);
  // The entry without an id is listed under "0", but its stars are not credited to a pack 0.
  EXPECT_EQ(record().PaketSoalStarGet(0), 0);
}

}  // namespace

namespace {

TEST_F(CServerAPICatalogueTest, StarsAndScoresFromTheListAreBroughtIntoRange) {
  // 2147483647 is the largest 32-bit int; stars are cut to 3 and scores to 9999999, while negative
  // values become 0.
  m_mListPages["1"] = Page({Pack(1, "a", ",\"detail_user\":{\"star\":\"2147483647\",\"score\":\"2147483647\"}"),
                            Pack(2, "b", ",\"detail_user\":{\"star\":\"-3\",\"score\":\"-9\"}")},
                           "0");
  DownloadList();
  EXPECT_EQ(record().PaketSoalStarGet(1), 3);
  EXPECT_EQ(record().PaketSoalScoreGet(1), 9999999);
  EXPECT_EQ(record().PaketSoalStarGet(2), 0);
  EXPECT_EQ(record().PaketSoalScoreGet(2), 0);
  // Every pack at the largest score still sums within range.
  for (int pack = 1; pack <= 39; ++pack) record().PaketSoalScoreSet(pack, 9999999);
  // 39 times 9999999 is 389999961, well below the 32-bit limit of 2147483647.
  EXPECT_EQ(record().PaketSoalTotalScoreGet(), 39 * 9999999);
}

// A server that answers with the same page again, or with a page past any list, ends the listing
// there instead of keeping the client asking for ever.
TEST_F(CServerAPICatalogueTest, APageThatGoesBackOrTooFarEndsTheListing) {
  // Page 2 names itself as the next page, so the listing stops after two requests. The count
  // covers all endpoints, so it also shows that no words were asked for.
  m_mListPages["1"] = Page({Pack(1, "a")}, "2");
  m_mListPages["2"] = Page({Pack(2, "b")}, "2");
  DownloadList();
  EXPECT_EQ(m_server.requestCount(), 2u);
  // Only page 1 is requested this time, which brings the count from 2 to 3.
  m_mListPages["1"] = Page({Pack(1, "a")}, "2147483647");
  DownloadList();
  EXPECT_EQ(m_server.requestCount(), 3u);
  // A listing cut off like this is not saved, unlike one that ends with 0 or 1.
  EXPECT_FALSE(std::filesystem::exists(ListFile()));
}

}  // namespace
