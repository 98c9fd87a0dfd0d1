// The server client against the development game server, over real loopback HTTP: accounts,
// configuration, item updates, the pack catalogue, banners, the IP lookup and the retry limits.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "engine/scene/Scene.h"
#include "game/CBannerHolder.h"
#include "tests/server_e2e/DevServerClientFixture.h"
#include "tests/support/HeadlessHarness.h"

using engine::ValueMap;

namespace {

// Five small packs (pack 3 sponsored, with a banner), so that a page size of 2 gives a pack list
// of three pages.
void WritePacks(const std::string& folder) {
  std::filesystem::create_directories(folder);
  for (int id = 1; id <= 5; ++id) {
    std::ofstream out(folder + "/0" + std::to_string(id) + "-paket.txt");
    out << "id: " << id << "\nname: Paket " << id << "\ndescription: Kata nomor " << id << ".\nlevel: " << id
        << "\norder: " << id << "\ntype: " << (id == 3 ? 2 : 1) << "\n";
    if (id == 3) out << "ads_images: sponsor3.png\nads_url: http://example.invalid/sponsor\n";
    out << "\nwords:\n";
    // The last two letters count through the words so that none repeats: w = 0 gives "aa", w = 25
    // "za", and w = 26 starts again as "ab". The letter before them comes from the pack id, so
    // packs share no word either.
    for (int w = 0; w < 30; ++w) {
      out << "kata" << static_cast<char>('a' + id) << static_cast<char>('a' + w % 26)
          << static_cast<char>('a' + w / 26) << "\n";
    }
  }
}

// With two entries a page, the five packs take three list pages and the 30 words of a pack take
// fifteen detail pages. The request counts in these tests follow from those numbers, so a change
// to WritePacks or to the page size changes them too.
class SmallPacksEndToEndTest : public DevServerClientFixture {
 protected:
  std::vector<std::string> ServerArgs() override {
    // The base SetUp asks for the flags just before it starts the server, so the packs are on disk
    // by the time the server runs.
    WritePacks(m_dir.file("packs"));
    return {"--packs", m_dir.file("packs"), "--page-size", "2"};
  }
  void SetUp() override {
    DevServerClientFixture::SetUp();
    api()->SetCategoryListChangedHook([this] { ++m_iListChanges; });
  }
  std::string ListFile() { return WritableDir() + CCommonUserData::CATEGORY_LIST_FILE_NAME; }
  std::string WordFile(int id) { return WritableDir() + CCommonUserData::CategoryDetailFileName(id); }
  // The pack ids in the order their word downloads began. Only page 1 is taken, so a chain of
  // fifteen page requests adds its pack once; a pack downloaded twice would show up twice.
  std::vector<std::string> DetailPacks() {
    std::vector<std::string> packs;
    for (const Json::Value& entry : Requests()) {
      if (Endpoint(entry["path"].asString()) == "/v1/category/show-detail/" && entry["params"]["page"] == "1")
        packs.push_back(entry["params"]["category_id"].asString());
    }
    return packs;
  }
  int m_iListChanges = 0;
};

// Adds no flags, so the server runs with its own default packs and page size.
class RealPacksEndToEndTest : public DevServerClientFixture {};

// A fault rate of 1 fails every answer to the client, so its operations run on to their limits.
// The inspection routes still have to answer, since the tests read the request log through them.
class AllFailingEndToEndTest : public DevServerClientFixture {
 protected:
  std::vector<std::string> ServerArgs() override { return {"--fault-500", "1"}; }
};

TEST_F(RealPacksEndToEndTest, RegistrationIsAnsweredWithAnIntegerIdThenWithATextId) {
  LogInFacebook("fb-1001", "token-1001", "Siti & Budi = teman");
  record().m_mData["PlayerCoin"] = 35;
  const int id = Register();
  ASSERT_GT(id, 0);
  // A new account: the coins go to the server; no pack list follows the integer id.
  EXPECT_EQ(CountOf("/v1/category/show-list/"), 0u);
  const Json::Value items = Dev("_dev/items");
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0]["update_type"].asInt(), 5);
  EXPECT_EQ(items[0]["category_id"].asInt(), 0);
  EXPECT_EQ(items[0]["update_value"].asString(), "{\"coin\":\"35\"}");
  // The name with "&" and "=" arrived whole.
  const Json::Value players = Dev("_dev/players");
  ASSERT_EQ(players.size(), 1u);
  EXPECT_EQ(players[0]["name"].asString(), "Siti & Budi = teman");

  // The same account on a new device: the id comes as a text, with the progress kept there.
  record().ResetData();
  // The record was just emptied, so the Facebook login is all that ties this device to the
  // account. The 35 coins checked below can then only have come from the server.
  LogInFacebook("fb-1001", "token-1001", "Siti & Budi = teman");
  EXPECT_EQ(Register(), id);
  EXPECT_EQ(record().GetPlayerCoin(), 35);
  EXPECT_GE(CountOf("/v1/category/show-list/"), 1u);
  // A second record loaded from storage shows that the id was saved, not just set in memory.
  CCommonUserData saved;
  saved.LoadData();
  EXPECT_EQ(saved.GetPlayerID(), id);

  // Logged in as that player, the login is accepted with the whole record.
  const size_t before = Requests().size();
  api()->Login();
  WaitQuiet();
  const Json::Value seen = Requests();
  ASSERT_GT(seen.size(), before);
  EXPECT_EQ(seen[static_cast<int>(before)]["status"].asInt(), 200);
}

TEST_F(RealPacksEndToEndTest, ConfigurationReplacesTheTuningAndTheShareTexts) {
  // The server's tuning equals the new-player values, so an untouched record would pass even if
  // the answer were ignored. 77 and 250 make each value below prove that it was replaced.
  for (const char* key : {"ExpGain0", "ExpGain1", "ExpGain2", "ExpGain3"}) record().m_mData[key] = 77;
  record().m_mData["ExpValueN"] = 250;
  record().m_vShareTextsComplete = {"lama"};
  record().m_vShareTextsBrag = {"lama juga"};
  api()->GetConfig();
  WaitQuiet();
  EXPECT_EQ(record().m_mData["ExpGain0"].asInt(), 1);
  EXPECT_EQ(record().m_mData["ExpGain1"].asInt(), 2);
  EXPECT_EQ(record().m_mData["ExpGain2"].asInt(), 5);
  EXPECT_EQ(record().m_mData["ExpGain3"].asInt(), 10);
  EXPECT_EQ(record().m_mData["ExpValueN"].asInt(), 100);
  EXPECT_EQ(record().m_vShareTextsComplete.size(), 2u);
  EXPECT_EQ(record().m_vShareTextsBrag.size(), 2u);
  // Together with the sizes above, this shows that the old texts were replaced and not added to.
  EXPECT_EQ(std::count(record().m_vShareTextsBrag.begin(), record().m_vShareTextsBrag.end(), "lama juga"), 0);
  CCommonUserData fresh;
  EXPECT_EQ(record().m_vExpTotal, fresh.m_vExpTotal);  // rebuilt for n = 100
}

TEST_F(RealPacksEndToEndTest, ItemUpdatesArriveWithTheirTypeCategoryAndValueText) {
  LogInFacebook("fb-2002", "token-2002", "Rina");
  ASSERT_GT(Register(), 0);
  // The category comes first and the type second in the call, but the keys built below start with
  // the type: this call becomes "1|4|" and its value text. The five calls go out without waiting
  // for each other.
  api()->UpdateItemUser(4, 1, "{\"score\":\"120\",\"star\":\"1\"}");
  api()->UpdateItemUser(0, 2, "{\"level\":\"3\"}");
  api()->UpdateItemUser(0, 3, "{\"experience\":\"45\"}");
  api()->UpdateItemUser(0, 4, "{\"heart\":\"1766400000\"}");
  api()->UpdateItemUser(0, 5, "{\"coin\":\"80\"}");
  WaitQuiet();
  const Json::Value items = Dev("_dev/items");
  // A set makes the check independent of arrival order and lets other items, such as those sent by
  // the registration, be present. It also folds duplicates, so a count of 1 means "arrived", not
  // "arrived once".
  std::set<std::string> seen;
  for (const Json::Value& item : items) {
    seen.insert(std::to_string(item["update_type"].asInt()) + "|" + item["category_id"].asString() + "|" +
                item["update_value"].asString());
  }
  for (const char* expected : {"1|4|{\"score\":\"120\",\"star\":\"1\"}", "2|0|{\"level\":\"3\"}",
                               "3|0|{\"experience\":\"45\"}", "4|0|{\"heart\":\"1766400000\"}",
                               "5|0|{\"coin\":\"80\"}"}) {
    EXPECT_EQ(seen.count(expected), 1u) << expected;
  }
}

TEST_F(SmallPacksEndToEndTest, AThreePageListIsMergedSavedOnceAndAnUnchangedListWritesNothing) {
  api()->ShowCategoryList(1);
  WaitQuiet();
  EXPECT_EQ(CountOf("/v1/category/show-list/"), 3u);
  // Three pages arrived but the hook ran once: the change is announced for the merged list, not
  // for each page.
  EXPECT_EQ(m_iListChanges, 1);
  ValueMap stored;
  ASSERT_TRUE(ReadPackFile(ListFile(), stored));
  EXPECT_EQ(stored.size(), 5u);
  EXPECT_EQ(record().m_mCategoryList, stored);
  EXPECT_EQ(stored["3"].asValueMap()["type"].asInt(), 2);
  EXPECT_EQ(stored["3"].asValueMap()["ads_images"].asString(), m_server.baseUrl() + "banners/sponsor3.png");
  // Then the words of every pack, one pack at a time, each in its pages (30 words, 2 a page).
  EXPECT_EQ(DetailPacks(), (std::vector<std::string>{"1", "2", "3", "4", "5"}));
  EXPECT_EQ(CountOf("/v1/category/show-detail/"), 5u * 15u);
  std::vector<std::string> words;
  ASSERT_TRUE(record().LoadWords(words, CCommonUserData::CategoryDetailFileName(4)));
  EXPECT_EQ(words.size(), 30u);

  // The same list again, with every word file a week old: nothing is written or downloaded.
  for (int id = 1; id <= 5; ++id) AgeFile(WordFile(id), 7 * 86400);
  AgeFile(ListFile(), 7 * 86400);
  // Taken after the ageing, which itself moves the file time. Since the stored time is a week
  // back, even an immediate rewrite would show as a clear difference.
  const auto listTime = std::filesystem::last_write_time(ListFile());
  const size_t detailsBefore = CountOf("/v1/category/show-detail/");
  api()->ShowCategoryList(1);
  WaitQuiet();
  // The list itself is still asked for in full, three more pages; only what would follow from a
  // change is left out.
  EXPECT_EQ(CountOf("/v1/category/show-list/"), 6u);
  EXPECT_EQ(m_iListChanges, 1);
  EXPECT_EQ(std::filesystem::last_write_time(ListFile()), listTime);
  EXPECT_EQ(CountOf("/v1/category/show-detail/"), detailsBefore);
}

TEST_F(SmallPacksEndToEndTest, WordFilesFresherThanThreeDaysAreSkippedWithoutARequest) {
  for (int id : {1, 2, 4}) {
    // An empty map holds no words, so only the age of the file can make the client skip it. The
    // age is 49 hours, under the limit of 72; packs 3 and 5 have no file at all.
    ASSERT_TRUE(WritePackFile(WordFile(id), ValueMap{}));
    AgeFile(WordFile(id), 2 * 86400 + 3600);
  }
  api()->ShowCategoryList(1);
  WaitQuiet();
  EXPECT_EQ(DetailPacks(), (std::vector<std::string>{"3", "5"}));
}

TEST_F(SmallPacksEndToEndTest, DetailUserOnlyEverRaisesStarsAndScores) {
  LogInFacebook("fb-3003", "token-3003", "Dewi");
  ASSERT_GT(Register(), 0);
  api()->UpdateItemUser(1, 1, "{\"score\":\"500\",\"star\":\"2\"}");
  api()->UpdateItemUser(2, 1, "{\"score\":\"90\",\"star\":\"1\"}");
  WaitQuiet();
  // Each pack is ahead on one side in one field only. Pack 1 has 3 stars and 200 points here
  // against 2 and 500 on the server, and ends with 3 and 500. Pack 2 has 0 and 400 against 1 and
  // 90, and ends with 1 and 400. Taking either side whole would fail.
  record().PaketSoalStarSet(1, 3);
  record().PaketSoalScoreSet(1, 200);
  record().PaketSoalStarSet(2, 0);
  record().PaketSoalScoreSet(2, 400);
  api()->ShowCategoryList(1);
  WaitQuiet();
  EXPECT_EQ(record().PaketSoalStarGet(1), 3);
  EXPECT_EQ(record().PaketSoalScoreGet(1), 500);
  EXPECT_EQ(record().PaketSoalStarGet(2), 1);
  EXPECT_EQ(record().PaketSoalScoreGet(2), 400);
}

TEST_F(SmallPacksEndToEndTest, ASponsorBannerIsDownloadedOnceAndShown) {
  api()->ShowCategoryList(1);
  WaitQuiet();
  hftest::HeadlessHarness harness;
  engine::Scene* scene = harness.runEmptyScene();
  CBannerHolder* first = CBannerHolder::createBannerHolder("3", 0.0f);
  scene->addChild(first);
  // The download needs real time and the scene needs frames, so each round gives both: 0.1 s of
  // scene time and a 10 ms sleep. The loop ends early once the sprite is there and gives up after
  // 100 rounds.
  for (int i = 0; i < 100 && first->GetSprite() == nullptr; ++i) {
    harness.advance(0.1f);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_NE(first->GetSprite(), nullptr);
  CBannerHolder* second = CBannerHolder::createBannerHolder("3", 0.0f);
  scene->addChild(second);
  // No frame runs between creating the second holder and this check, so its sprite must come from
  // the banner already downloaded.
  EXPECT_NE(second->GetSprite(), nullptr);
  // Gives a mistaken second download the time to start before the requests are counted.
  harness.advance(0.5f);
  EXPECT_EQ(CountOf("/banners/sponsor3.png"), 1u);
}

TEST_F(RealPacksEndToEndTest, ADamagedWritableWordFileFallsBackToThePackagedCopy) {
  engine::FileUtils::getInstance()->setDefaultResourceRootPath(HF_BINARY_DIR "/assets");
  const std::string name = CCommonUserData::CategoryDetailFileName(2);
  ASSERT_TRUE(std::filesystem::exists(HF_BINARY_DIR "/assets/" + name)) << "packaged packs not built";
  api()->ShowCategoryDetail(2, 1);
  WaitQuiet();
  const std::string path = WritableDir() + name;
  ASSERT_TRUE(std::filesystem::exists(path));
  std::vector<std::string> downloaded;
  ASSERT_TRUE(record().LoadWords(downloaded, name));

  // One byte changed in the middle of the writable copy: its check fails.
  std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
  file.seekp(static_cast<std::streamoff>(std::filesystem::file_size(path) / 2));
  // XOR with a nonzero value can never give back the same byte, whatever the file holds there.
  file.put('\x5a' ^ static_cast<char>(file.peek()));
  // Closing flushes the changed byte; LoadWords opens the file by itself and could otherwise still
  // read the old content.
  file.close();
  std::vector<std::string> loaded;
  ASSERT_TRUE(record().LoadWords(loaded, name));
  // The packaged pack is built from the same word list the server serves.
  std::sort(downloaded.begin(), downloaded.end());
  std::sort(loaded.begin(), loaded.end());
  EXPECT_EQ(loaded, downloaded);
  // Two empty lists would also compare equal above.
  EXPECT_FALSE(loaded.empty());
}

TEST_F(RealPacksEndToEndTest, TheIpLookupStoresTheAddressTheServerSaw) {
  api()->GetIPAddress();
  WaitQuiet();
  EXPECT_EQ(record().GetPlayerIPAddress(), "127.0.0.1");
  // The first URL answered, so the two fallback URLs were never asked.
  EXPECT_EQ(RequestPaths(), (std::vector<std::string>{"/v1/user/get-ip/23"}));
}

TEST_F(AllFailingEndToEndTest, TheIpLookupWalksTheThreeUrlsAndEveryChainEndsAtItsLimit) {
  api()->GetIPAddress();
  WaitQuiet();
  const std::vector<std::string> paths = RequestPaths();
  ASSERT_EQ(paths.size(), 10u);
  const char* const order[] = {"/v1/user/get-ip/23", "/ipecho/1/json", "/ipecho/2/json"};
  // The ten sends are one count shared by the three URLs, taken in turn: the first URL gets
  // entries 0, 3, 6 and 9, the other two get three each.
  for (size_t i = 0; i < paths.size(); ++i) EXPECT_EQ(paths[i], order[i % 3]) << i;
  EXPECT_EQ(record().GetPlayerIPAddress(), "0.0.0.0");

  api()->UpdateItemUser(0, 5, "{\"coin\":\"1\"}");
  WaitQuiet();
  EXPECT_EQ(CountOf("/v1/user/update-item/"), 5u);
  // The next call from elsewhere sends again.
  api()->UpdateItemUser(0, 5, "{\"coin\":\"1\"}");
  WaitQuiet();
  // Five sends for each of the two calls: reaching the limit ends one chain but does not block the
  // operation for later calls.
  EXPECT_EQ(CountOf("/v1/user/update-item/"), 10u);
}

}  // namespace
