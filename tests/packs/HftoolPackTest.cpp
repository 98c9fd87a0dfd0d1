// "hftool pack" run as the build and the operator run it: the files it builds are the ones the
// game reads, "show" prints them back, and bad input is named without writing anything. Also the
// packs the build made from the repository's word lists, read by the game's own loaders.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "PackTestSupport.h"
#include "engine/base/Plist.h"
#include "server/PackSource.h"
#include "tests/support/ProgramRun.h"

using engine::Value;
using engine::ValueMap;
using hftest::ProgramRun;

namespace {

// Runs hftool as a separate process to build and show pack files, then loads the results through
// the game's own record and compares. This helper puts the repository's config ahead of the
// command words, so a test gives only the subcommand and looks at the exit status, the output and
// the error text. HftoolPack works on pack texts written to the test's temporary folder.
// BuiltPacks points the packaged folder at packs that were already built and holds them against
// the sources in assets/packs.
ProgramRun Hftool(const std::vector<std::string>& words, const ScopedTempDir& dir) {
  std::vector<std::string> argv = {HF_HFTOOL, "--config", HF_SOURCE_DIR "/assets/config/hurufall.json"};
  argv.insert(argv.end(), words.begin(), words.end());
  return hftest::RunProgram(argv, "", dir);
}

// A final newline adds no empty line: "a\nb\n" gives two lines and an empty text gives none. The
// line counts in the tests rest on this.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string PackText(int id, int level, int order, const std::string& name, const std::vector<std::string>& extra) {
  std::string text = "id: " + std::to_string(id) + "\nname: " + name + "\ndescription: Uji " + name +
                     "\nlevel: " + std::to_string(level) + "\norder: " + std::to_string(order) + "\ntype: 1\nwords:\n";
  for (const std::string& word : extra) text += word + "\n";
  // The two letters count in base 26: 0 gives "kataaa", 25 gives "kataaz", 26 gives "kataba" and
  // the last, 29, gives "katabd".
  for (int i = 0; i < 30; ++i) text += std::string("kata") + char('a' + i / 26) + char('a' + i % 26) + "\n";
  return text;
}

// The answers as the round gets them from LoadWords.
std::vector<std::string> AsAnswers(std::vector<std::string> words) {
  for (std::string& word : words) std::replace(word.begin(), word.end(), '-', ' ');
  // The caller sorts what LoadWords returned as well, so the comparison ignores order but still
  // notices a missing or repeated word.
  std::sort(words.begin(), words.end());
  return words;
}

// A file that does not parse is left out and its errors are dropped, so callers have to check that
// they got enough packs. The order is that of the directory listing, which is not fixed.
std::vector<SPackSource> RepositoryPacks() {
  std::vector<SPackSource> packs;
  for (const auto& entry : std::filesystem::directory_iterator(HF_SOURCE_DIR "/assets/packs")) {
    if (entry.path().extension() != ".txt") continue;
    SPackSource pack;
    std::vector<std::string> errors;
    if (ParsePackSource(hftest::ReadFile(entry.path().string()), entry.path().string(), pack, errors)) {
      packs.push_back(std::move(pack));
    }
  }
  return packs;
}

using HftoolPack = hftest::PackFolders;

TEST_F(HftoolPack, BuildThenShowThenTheGameReadsTheWords) {
  const std::string out = m_dir.file("built");
  hftest::WriteFile(m_dir.file("b.txt"), PackText(12, 2, 1, "Kedua", {}));
  hftest::WriteFile(m_dir.file("a.txt"), PackText(3, 1, 5, "Pertama", {"kupu-kupu", "buah naga"}));
  ProgramRun build = Hftool({"pack", "build", "--out", out, m_dir.file("a.txt"), m_dir.file("b.txt")}, m_dir);
  ASSERT_EQ(build.status, 0) << build.err;
  EXPECT_EQ(build.err, "");

  // The word file: one answer per line with its id, in the order the game reads them.
  ProgramRun words = Hftool({"pack", "show", out + "/" + CCommonUserData::CategoryDetailFileName(3)}, m_dir);
  ASSERT_EQ(words.status, 0) << words.err;
  std::vector<std::string> lines = Lines(words.out);
  // Two extra words and 30 generated ones.
  ASSERT_EQ(lines.size(), 32u);
  EXPECT_EQ(lines[0], "3001\tkupu-kupu");
  EXPECT_EQ(lines[1], "3002\tbuah naga");
  // A word's id is the pack id times 1000 plus its position counted from 1, so the 32nd word of
  // pack 3 is 3032.
  EXPECT_EQ(lines[31], "3032\tkatabd");

  // The list: one pack per line, in the pack list's order.
  ProgramRun list = Hftool({"pack", "show", out + "/" + CCommonUserData::CATEGORY_LIST_FILE_NAME}, m_dir);
  ASSERT_EQ(list.status, 0) << list.err;
  // Level comes before order, so pack 3 at level 1 order 5 precedes pack 12 at level 2 order 1.
  // Sorting the ids as text would put "12" before "3".
  EXPECT_EQ(Lines(list.out), (std::vector<std::string>{"3\tlevel 1\torder 5\ttype 1\tPertama\tUji Pertama",
                                                       "12\tlevel 2\torder 1\ttype 1\tKedua\tUji Kedua"}));

  // And the game, with the built folder as its packaged resources.
  engine::FileUtils::getInstance()->setDefaultResourceRootPath(out);
  // The writable folder holds no download in this test, so both loads below read the built files.
  // m_sPackaged still names the fixture's own folder, not this one.
  std::vector<std::string> answers;
  ASSERT_NE(Record().LoadWords(answers, CCommonUserData::CategoryDetailFileName(3)), 0);
  ASSERT_EQ(answers.size(), 32u);
  EXPECT_EQ(answers[0], "kupu kupu");
  EXPECT_EQ(answers[1], "buah naga");
  ASSERT_NE(Record().LoadCategoryList(), 0);
  const ValueMap& entry = Record().m_mCategoryList["3"].asValueMap();
  // PackText writes no hashtag, promotion or ads lines, yet their keys are expected as strings: a
  // field left out of the source still gets its entry.
  for (const char* key : {"name", "description", "hashtag", "promote_name", "promote_url", "ads_images", "ads_url"}) {
    EXPECT_EQ(entry.at(key).getType(), Value::Type::STRING) << key;
  }
  for (const char* key : {"level", "order_number", "type"}) {
    EXPECT_EQ(entry.at(key).getType(), Value::Type::INTEGER) << key;
  }
  // The seven text keys and three number keys above are all there is.
  EXPECT_EQ(entry.size(), 10u);
  EXPECT_EQ(entry.at("order_number").asInt(), 5);
}

TEST_F(HftoolPack, BadPacksAreNamedAndNothingIsWritten) {
  const std::string out = m_dir.file("built");
  hftest::WriteFile(m_dir.file("good.txt"), PackText(3, 1, 5, "Baik", {}));
  // This pack shares only the id with good.txt, and the next one only the level and order, so each
  // breaks a single rule.
  hftest::WriteFile(m_dir.file("same-id.txt"), PackText(3, 2, 1, "Kembar", {}));
  hftest::WriteFile(m_dir.file("same-place.txt"), PackText(4, 1, 5, "Sempit", {}));
  hftest::WriteFile(m_dir.file("bad-word.txt"), PackText(5, 3, 1, "Salah", {"Apel"}));
  ProgramRun build = Hftool({"pack", "build", "--out", out, m_dir.file("good.txt"), m_dir.file("same-id.txt"),
                             m_dir.file("same-place.txt"), m_dir.file("bad-word.txt"), m_dir.file("missing.txt")},
                            m_dir);
  EXPECT_EQ(build.status, 2);
  EXPECT_EQ(build.out, "");
  // The errors are not expected in the order of the arguments: bad-word.txt was given fourth and
  // comes first here.
  const std::vector<std::string> expected = {
      "hftool: " + m_dir.file("bad-word.txt") + ":8: capital letter 'A'",
      "hftool: " + m_dir.file("missing.txt") + ": cannot read",
      "hftool: " + m_dir.file("same-id.txt") + ": id 3 is also the id of " + m_dir.file("good.txt"),
      "hftool: " + m_dir.file("same-place.txt") + ": level 1 order 5 is also the place of " + m_dir.file("good.txt"),
  };
  std::vector<std::string> lines = Lines(build.err);
  ASSERT_EQ(lines.size(), expected.size()) << build.err;
  // rfind from position 0 matches only at the start of the line, so each expected text is a prefix
  // and the message may go on after it.
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(lines[i].rfind(expected[i], 0), 0u) << lines[i];
  EXPECT_FALSE(std::filesystem::exists(out)) << "nothing written when a pack is bad";
}

TEST_F(HftoolPack, BadFilesAndCommandsGetOneErrorLine) {
  const std::string list = m_sWritable + CCommonUserData::CATEGORY_LIST_FILE_NAME;
  ValueMap map;
  map["1"] = ValueMap{{"name", Value("x")}};
  // The file is intact and a valid map, so only the key it was sealed with can make "show" refuse
  // it.
  ASSERT_TRUE(WriteCheckedValueMapFile(list, CBuildConfig::Get().SaveKey(), map));
  hftest::WriteFile(m_dir.file("garbage.bin"), std::string(100, 'x'));
  const std::vector<std::vector<std::string>> commands = {
      {"pack", "show", list},  // sealed with the save key
      {"pack", "show", m_dir.file("garbage.bin")},
      {"pack", "show", m_dir.file("missing.bin")},
      {"pack", "show"},
      {"pack", "show", list, "extra"},
      {"pack"},
      {"pack", "frob"},
      {"pack", "build", m_dir.file("good.txt")},
      {"pack", "build", "--out"},
      {"pack", "build", "--out", m_dir.file("built")},
      {"pack", "build", "--force", "--out", m_dir.file("built"), m_dir.file("good.txt")},
  };
  for (const auto& command : commands) {
    ProgramRun run = Hftool(command, m_dir);
    // The command "pack" alone has no second word, so the size is checked before command[1] is
    // read.
    const std::string what = command.size() > 1 ? command[1] + " " + std::to_string(command.size()) : "pack";
    EXPECT_EQ(run.status, 2) << what;
    EXPECT_EQ(run.out, "") << what;
    ASSERT_EQ(Lines(run.err).size(), 1u) << what << ": " << run.err;
    EXPECT_EQ(run.err.rfind("hftool: ", 0), 0u) << run.err;
  }
}

// What the build put among the packaged resources is what the word lists say, and what a fresh
// install plays with.
class BuiltPacks : public hftest::PackFolders {
 protected:
  // The trailing slash is needed because the fixture joins folder and file name directly. This
  // folder is the build's own output and outlives the test, so tests here must only read from it;
  // downloads still go to the temporary folder.
  void SetUp() override { SetUpFolders(HF_BUILT_ASSETS_DIR "/"); }
};

TEST_F(BuiltPacks, TheGameReadsEveryPackOfTheWordLists) {
  const std::vector<SPackSource> packs = RepositoryPacks();
  // Without a lower limit, a folder with no readable packs would let the loop below pass without
  // checking anything.
  ASSERT_GE(packs.size(), 24u);
  ASSERT_NE(Record().LoadCategoryList(), 0);
  EXPECT_EQ(Record().m_mCategoryList.size(), packs.size());
  ValueMap expectedList;
  for (const SPackSource& pack : packs) {
    // The catalogue is keyed by the id as text, so the order in which the packs were read does not
    // matter.
    expectedList[std::to_string(pack.m_iId)] = PackCatalogueEntry(pack);
    std::vector<std::string> words;
    ASSERT_NE(Record().LoadWords(words, CCommonUserData::CategoryDetailFileName(pack.m_iId)), 0) << pack.m_iId;
    std::sort(words.begin(), words.end());
    EXPECT_EQ(words, AsAnswers(pack.m_vWords)) << pack.m_sFileName;
  }
  EXPECT_EQ(Record().m_mCategoryList, expectedList);
  // A server list equal to the packaged one is no change on a fresh install.
  std::string text = engine::plistTextFromValueMap(expectedList);
  EXPECT_EQ(Record().IsCategoryListChanged(text), 0);
}

TEST_F(BuiltPacks, ShowListsTheWordsOfTheFirstPack) {
  SPackSource first;
  // The packs come in no fixed order, so the first one is found by its id.
  for (SPackSource& pack : RepositoryPacks()) {
    if (pack.m_iId == 1) first = pack;
  }
  ASSERT_EQ(first.m_iId, 1);
  ProgramRun show = Hftool({"pack", "show", m_sPackaged + CCommonUserData::CategoryDetailFileName(1)}, m_dir);
  ASSERT_EQ(show.status, 0) << show.err;
  std::vector<std::string> expected;
  // For pack 1 the ids start at 1 * 1000 + 1. The words keep the source's order and hyphens, since
  // "show" prints what is stored and not the answers a round gets.
  for (size_t i = 0; i < first.m_vWords.size(); ++i) expected.push_back(std::to_string(1001 + i) + "\t" + first.m_vWords[i]);
  EXPECT_EQ(Lines(show.out), expected);
}

}  // namespace
