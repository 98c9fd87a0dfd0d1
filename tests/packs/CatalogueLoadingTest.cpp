// Reading the pack catalogue and the word files: the downloaded copy in the writable directory
// first, the packaged copy when that one is missing or damaged, and the change check the list
// download relies on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PackTestSupport.h"
#include "engine/base/Plist.h"
#include "tests/support/ProgramRun.h"

using engine::Value;
using engine::ValueMap;

namespace {

// Stores small maps through the fixture as a download, as a packaged file or as both, and checks
// which copy the record ends up with. The helpers give each copy its own name, such as Bawaan or
// Unduhan, so comparing the whole map shows where it came from. In these tests a load that worked
// returns nonzero, and one that found nothing usable returns 0 and leaves its target as it was.
// Damage changes a file in place, so the file has to be written first.
ValueMap Entry(const std::string& name, int level) {
  ValueMap entry;
  entry["name"] = name;
  entry["level"] = level;
  return entry;
}

// Both entries take their text from the argument: List("Bawaan") holds "Bawaan" at level 1 and
// "Bawaan dua" at level 2. Lists made from different names therefore differ in every entry.
ValueMap List(const std::string& name) {
  ValueMap list;
  list["1"] = Entry(name, 1);
  list["2"] = Entry(name + " dua", 2);
  return list;
}

ValueMap Word(const std::string& word) {
  ValueMap entry;
  entry["alphabet"] = "?";
  entry["word"] = word;
  return entry;
}

// One flipped bit in the middle: the file no longer passes its check.
void Damage(const std::string& path) {
  std::string bytes = hftest::ReadFile(path);
  // The length is checked before the middle byte is touched. A failed ASSERT leaves only this
  // helper, so the calling test would run on, already marked as failed, with the file unchanged.
  ASSERT_GT(bytes.size(), 40u);
  // XOR with a single set bit changes the byte whatever its value, and the file keeps its length.
  bytes[bytes.size() / 2] ^= 0x10;
  hftest::WriteFile(path, bytes);
}

using CatalogueLoading = hftest::PackFolders;

TEST_F(CatalogueLoading, ListComesFromThePackagedCopyUntilADownloadIsStored) {
  WritePackaged(CCommonUserData::CATEGORY_LIST_FILE_NAME, List("Bawaan"));
  // At start the data load reads the catalogue before the record.
  m_app->m_cUserData.LoadAllData();
  EXPECT_EQ(Record().m_mCategoryList, List("Bawaan"));

  // The packaged copy stays in place, so the next load shows that the download is preferred, not
  // merely found.
  WriteDownloaded(CCommonUserData::CATEGORY_LIST_FILE_NAME, List("Unduhan"));
  EXPECT_NE(Record().LoadCategoryList(), 0);
  EXPECT_EQ(Record().m_mCategoryList, List("Unduhan"));
}

TEST_F(CatalogueLoading, AnUnusableDownloadedListFallsBackToThePackagedOne) {
  WritePackaged(CCommonUserData::CATEGORY_LIST_FILE_NAME, List("Bawaan"));
  const std::string downloaded = m_sWritable + CCommonUserData::CATEGORY_LIST_FILE_NAME;

  WriteDownloaded(CCommonUserData::CATEGORY_LIST_FILE_NAME, List("Unduhan"));
  Damage(downloaded);
  EXPECT_NE(Record().LoadCategoryList(), 0);
  EXPECT_EQ(Record().m_mCategoryList, List("Bawaan")) << "damaged";

  // Sealed and framed correctly, but not a property list.
  ASSERT_TRUE(WriteCheckedTextFile(downloaded, Key(), "bukan plist"));
  // The first half already left "Bawaan" in the map. Without clearing it, the comparison below
  // would hold even if this load stored nothing.
  Record().m_mCategoryList.clear();
  EXPECT_NE(Record().LoadCategoryList(), 0);
  EXPECT_EQ(Record().m_mCategoryList, List("Bawaan")) << "not a property list";
}

TEST_F(CatalogueLoading, WithoutAnyUsableListTheCatalogueStaysAsItWas) {
  // "Lama" is in neither folder, so finding it afterwards means that the failed loads did not
  // touch the map.
  Record().m_mCategoryList = List("Lama");
  EXPECT_EQ(Record().LoadCategoryList(), 0) << "no files at all";

  WriteDownloaded(CCommonUserData::CATEGORY_LIST_FILE_NAME, List("Unduhan"));
  Damage(m_sWritable + CCommonUserData::CATEGORY_LIST_FILE_NAME);
  WritePackaged(CCommonUserData::CATEGORY_LIST_FILE_NAME, List("Bawaan"));
  Damage(m_sPackaged + CCommonUserData::CATEGORY_LIST_FILE_NAME);
  EXPECT_EQ(Record().LoadCategoryList(), 0) << "both damaged";
  EXPECT_EQ(Record().m_mCategoryList, List("Lama"));

  // A file sealed with the save key is as good as damaged.
  ASSERT_TRUE(WriteCheckedValueMapFile(m_sPackaged + CCommonUserData::CATEGORY_LIST_FILE_NAME,
                                       CBuildConfig::Get().SaveKey(), List("Bawaan")));
  // The download is still the damaged one from above, so both copies are refused here, each for a
  // different reason.
  EXPECT_EQ(Record().LoadCategoryList(), 0) << "other key";
  EXPECT_EQ(Record().m_mCategoryList, List("Lama"));
}

TEST_F(CatalogueLoading, WordsAreReadAsTheRoundAsksForThem) {
  ValueMap stored;
  // Loading lowers the case, turns the hyphen into a space and trims the ends: "Kupu-Kupu " is
  // expected back as "kupu kupu".
  stored["1"] = Word("Kupu-Kupu ");
  stored["2"] = Word("  BUAH naga\t");
  stored["3"] = Word("apel");
  stored["4"] = Word(" - ");           // nothing left to spell: dropped
  stored["5"] = Value("bukan kata");   // not a word entry: skipped
  ValueMap withoutWord;
  withoutWord["alphabet"] = "abc";
  stored["6"] = withoutWord;           // no "word": dropped
  WritePackaged(CCommonUserData::CategoryDetailFileName(7), stored);

  // The vector starts with an entry so that a loader clearing it first would fail the comparison.
  std::vector<std::string> words = {"sudah ada"};
  EXPECT_NE(Record().LoadWords(words, CCommonUserData::CategoryDetailFileName(7)), 0);
  // Appended, in the map's own order.
  EXPECT_EQ(words, (std::vector<std::string>{"sudah ada", "kupu kupu", "buah naga", "apel"}));
}

TEST_F(CatalogueLoading, WordsComeFromTheDownloadAndFallBackToThePackagedCopy) {
  const std::string name = CCommonUserData::CategoryDetailFileName(3);
  ValueMap packaged, downloaded;
  // Both files use the id 3001 with different words, so the word alone tells which file was read.
  // Reading both would leave two words.
  packaged["3001"] = Word("apel");
  downloaded["3001"] = Word("jeruk");
  WritePackaged(name, packaged);
  WriteDownloaded(name, downloaded);

  std::vector<std::string> words;
  EXPECT_NE(Record().LoadWords(words, name), 0);
  EXPECT_EQ(words, std::vector<std::string>{"jeruk"});

  Damage(m_sWritable + name);
  // LoadWords appends, so the word from the load before has to go first.
  words.clear();
  EXPECT_NE(Record().LoadWords(words, name), 0);
  EXPECT_EQ(words, std::vector<std::string>{"apel"}) << "damaged download";

  Damage(m_sPackaged + name);
  words.clear();
  EXPECT_EQ(Record().LoadWords(words, name), 0);
  EXPECT_TRUE(words.empty());
  EXPECT_EQ(Record().LoadWords(words, CCommonUserData::CategoryDetailFileName(99)), 0) << "no file";
  EXPECT_TRUE(words.empty());
}

TEST_F(CatalogueLoading, ChangeCheckComparesWithTheStoredListText) {
  const std::string listName = CCommonUserData::CATEGORY_LIST_FILE_NAME;
  const std::string same = engine::plistTextFromValueMap(List("Sama"));
  std::string other = engine::plistTextFromValueMap(List("Lain"));
  // DAMAGED files are written from "Sama" before the bit is flipped. If the damage went unnoticed,
  // the row with two damaged copies would give 0 instead of 1.
  enum class Copy { NONE, SAME, OTHER, DAMAGED };
  struct Case {
    Copy downloaded, packaged;
    int expected;
    const char* why;
  };
  const Case cases[] = {
      {Copy::SAME, Copy::OTHER, 0, "the download decides when it reads"},
      {Copy::OTHER, Copy::SAME, 1, "the download decides when it reads"},
      {Copy::NONE, Copy::SAME, 0, "fresh install: a list equal to the packaged one is unchanged"},
      {Copy::NONE, Copy::OTHER, 1, "fresh install, new list"},
      {Copy::DAMAGED, Copy::SAME, 0, "damaged download: the packaged copy decides"},
      {Copy::DAMAGED, Copy::DAMAGED, 1, "nothing readable"},
      {Copy::NONE, Copy::NONE, 1, "nothing stored"},
  };
  for (const Case& c : cases) {
    // Each case starts with neither copy. Removing a file that does not exist is no error, so the
    // first round passes here too.
    std::filesystem::remove(m_sWritable + listName);
    std::filesystem::remove(m_sPackaged + listName);
    if (c.downloaded != Copy::NONE) {
      WriteDownloaded(listName, List(c.downloaded == Copy::OTHER ? "Lain" : "Sama"));
      if (c.downloaded == Copy::DAMAGED) Damage(m_sWritable + listName);
    }
    if (c.packaged != Copy::NONE) {
      WritePackaged(listName, List(c.packaged == Copy::OTHER ? "Lain" : "Sama"));
      if (c.packaged == Copy::DAMAGED) Damage(m_sPackaged + listName);
    }
    std::string text = same;
    EXPECT_EQ(Record().IsCategoryListChanged(text), c.expected) << c.why;
  }
  // The text itself is compared, not the map it stands for.
  WriteDownloaded(listName, List("Sama"));
  // The added newline leaves the list's content alone but still has to count as a change. The last
  // case removed both copies, so the download just written is the only one to compare with.
  std::string reformatted = same + "\n";
  EXPECT_EQ(Record().IsCategoryListChanged(reformatted), 1);
  EXPECT_EQ(Record().IsCategoryListChanged(other), 1);
}

}  // namespace
