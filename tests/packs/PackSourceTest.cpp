// The pack text files: what the checker accepts and refuses (with the line it names), and the
// repository's own packs, every one of which must pass.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "data/CCommonUserData.h"
#include "server/PackSource.h"
#include "tests/support/ProgramRun.h"

namespace {

// A sound pack: six header lines, a blank, "words:" on line 8 and 30 answers from line 9.
std::string SoundPack(int words = 30) {
  // The error table below names lines by this layout, so adding or removing a header line here
  // shifts the expected numbers.
  std::string text = "id: 5\nname: Isi Rumah\ndescription: Barang di rumah.\nlevel: 2\norder: 2\ntype: 1\n\nwords:\n";
  // The two last letters count up from "aa", with "kataaz" followed by "kataba", so the answers
  // are all different and six letters long.
  for (int i = 0; i < words; ++i) text += std::string("kata") + char('a' + i / 26) + char('a' + i % 26) + "\n";
  return text;
}

// Changes only the first match. When there is none, the test is marked as failed but goes on with
// the text unchanged.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

TEST(PackSource, ASoundPackReadsWithEveryField) {
  // The appended part puts a blank line, spaces around an answer and a carriage return among the
  // answers. None of these may end up in a word or count as one.
  const std::string text = "# komentar\n" + Replace(SoundPack(), "type: 1\n",
      "type: 2\nhashtag: #rumah\npromote_name: Toko Kita\npromote_url: https://example.com/x\n"
      "ads_images: https://example.com/b.png\nads_url: https://example.com/y\n") + "\n  buah naga  \nkupu-kupu\r\n";
  SPackSource pack;
  std::vector<std::string> errors;
  ASSERT_TRUE(ParsePackSource(text, "05-isi-rumah.txt", pack, errors)) << errors.front();
  EXPECT_EQ(pack.m_iId, 5);
  EXPECT_EQ(pack.m_sName, "Isi Rumah");
  EXPECT_EQ(pack.m_iLevel, 2);
  EXPECT_EQ(pack.m_iOrderNumber, 2);
  EXPECT_EQ(pack.m_iType, 2);
  // The value keeps its "#", although a line that begins with one is a comment.
  EXPECT_EQ(pack.m_sHashtag, "#rumah");
  EXPECT_EQ(pack.m_sAdsImages, "https://example.com/b.png");
  // The 30 answers of the sound pack and the two appended ones.
  ASSERT_EQ(pack.m_vWords.size(), 32u);
  EXPECT_EQ(pack.m_vWords[30], "buah naga");
  // The parser keeps the hyphen; it becomes a space only when the game loads the words.
  EXPECT_EQ(pack.m_vWords[31], "kupu-kupu");
  EXPECT_EQ(pack.m_vWordLines[0], 15);
}

TEST(PackSource, EachFaultIsNamedWithItsLine) {
  // Each case swaps one piece of a sound pack for a faulty one. The error is the start of the
  // expected message, so some rows stop before its end.
  struct Case {
    std::string from, to;
    std::string error;
  };
  const Case cases[] = {
      // Answers (line 9 is the first).
      {"kataaa\n", "Apel\n", "f.txt:9: capital letter 'A'"},
      {"kataaa\n", "buah  naga\n", "f.txt:9: two spaces or hyphens in a row"},
      {"kataaa\n", "kupu--kupu\n", "f.txt:9: two spaces or hyphens in a row"},
      {"kataaa\n", "-apel\n", "f.txt:9: an answer begins and ends with a letter"},
      {"kataaa\n", "apel-\n", "f.txt:9: an answer begins and ends with a letter"},
      {"kataaa\n", "a pel\n", "f.txt:9: \"a\" is shorter than 2 letters"},
      {"kataaa\n", "abcdefghijklm\n", "f.txt:9: \"abcdefghijklm\" is longer than 12 letters"},
      {"kataaa\n", "satu dua tiga empat\n", "f.txt:9: more than 3 words in one answer"},
      {"kataaa\n", "ap\xc3\xa9l\n", "f.txt:9: only the letters a to z"},
      {"kataaa\n", "apel1\n", "f.txt:9: only the letters a to z"},
      {"kataaa\n", "kata\tab\n", "f.txt:9: only the letters a to z"},
      {"kataab\n", "kataaa\n", "f.txt:10: \"kataaa\" repeats the answer of line 9"},
      {"kataaa\nkataab\n", "kupu-kupu\nkupu kupu\n", "f.txt:10: \"kupu kupu\" repeats the answer of line 9"},
      // Header.
      {"id: 5", "id: 40", "f.txt:1: \"id\" must be a whole number from 1 to 39"},
      {"id: 5", "id: 0", "f.txt:1: \"id\" must be a whole number from 1 to 39"},
      {"level: 2", "level: 0", "f.txt:4: \"level\" must be a whole number from 1 to 99"},
      {"level: 2", "level: +2", "f.txt:4: \"level\" must be a whole number"},
      {"level: 2", "level: 2x", "f.txt:4: \"level\" must be a whole number"},
      {"level: 2", "level: 99999999999", "f.txt:4: \"level\" must be a whole number"},
      {"order: 2", "order: 1000", "f.txt:5: \"order\" must be a whole number from 0 to 999"},
      {"type: 1", "type: ", "f.txt:6: \"type\" must be a whole number from 0 to 99"},
      {"name: Isi Rumah", "name: ", "f.txt:2: \"name\" is empty"},
      {"name: Isi Rumah", "name: Isi\x01Rumah", "f.txt:2: \"name\" must be UTF-8 text without control characters"},
      {"name: Isi Rumah", "name: Isi \xc3(", "f.txt:2: \"name\" must be UTF-8 text"},
      {"type: 1\n", "type: 1\nlevel: 3\n", "f.txt:7: \"level\" is given twice"},
      {"type: 1\n", "type: 1\ncolour: merah\n", "f.txt:7: unknown key \"colour\""},
      {"type: 1\n", "type: 1\napel\n", "f.txt:7: expected \"key: value\" or \"words:\" before the answers"},
      {"words:\n", "words: apel\n", "f.txt:8: the answers start on the line after \"words:\""},
      // Missing parts.
      {"description: Barang di rumah.\n", "", "f.txt: missing \"description:\""},
      {"kataaa\nkataab\n", "", "f.txt: 29 answers; a pack needs at least 30"},
  };
  for (const Case& c : cases) {
    SPackSource pack;
    std::vector<std::string> errors;
    // One answer more than the minimum, so a row that spoils a single answer still leaves 30 good
    // ones and does not add the error about too few. The row that removes two leaves 29 and gets
    // just that error.
    EXPECT_FALSE(ParsePackSource(Replace(SoundPack(31), c.from, c.to), "f.txt", pack, errors)) << c.error;
    // One fault must give one message, with no others following from it. The check also makes
    // errors[0] valid below.
    ASSERT_EQ(errors.size(), 1u) << c.error << (errors.empty() ? "" : " / " + errors.front());
    EXPECT_EQ(errors[0].rfind(c.error, 0), 0u) << errors[0];
  }
  // Only a header.
  const std::string header = SoundPack(0).substr(0, SoundPack(0).find("words:"));
  SPackSource pack;
  std::vector<std::string> errors;
  EXPECT_FALSE(ParsePackSource(header, "f.txt", pack, errors));
  // The whole list is compared, so a pack without the "words:" line must not be reported for too
  // few answers as well.
  EXPECT_EQ(errors, std::vector<std::string>{"f.txt: missing the line \"words:\" and the answers after it"});
}

TEST(PackSource, LongestAnswersTheStripHandles) {
  // "om" has the least letters a word may have and "kalajengking" the most, 12. "kereta api cepat"
  // has the most words, three, and is 16 characters long, which shows that the limit of 12 holds
  // for each word and not for the whole answer. Only "a1" is to be refused.
  for (const char* word : {"om", "kalajengking", "kereta api cepat", "kupu-kupu", "a1"}) {
    std::string problem;
    EXPECT_EQ(CheckPackWord(word, problem), std::string(word) != "a1") << word << ": " << problem;
  }
}

// The packs that ship with the game.
TEST(PackSource, TheRepositoryPacksAllPass) {
  std::map<int, std::string> fileOfId;
  std::set<int> levels;
  // A place is the pair of level and order. Packs may share either number, but not both.
  std::set<std::pair<int, int>> places;
  for (const auto& entry : std::filesystem::directory_iterator(HF_SOURCE_DIR "/assets/packs")) {
    if (entry.path().extension() != ".txt") continue;
    const std::string name = entry.path().filename().string();
    SPackSource pack;
    std::vector<std::string> errors;
    EXPECT_TRUE(ParsePackSource(hftest::ReadFile(entry.path().string()), name, pack, errors))
        << (errors.empty() ? name : errors.front());
    // NN-<slug>.txt, NN being the id.
    ASSERT_GE(name.size(), 4u) << name;
    // The prefix is always compared as three characters: id 5 needs "05-" and id 12 needs "12-".
    EXPECT_EQ(name.substr(0, 3), (pack.m_iId < 10 ? "0" : "") + std::to_string(pack.m_iId) + "-") << name;
    // emplace keeps the name that came first, so on a repeated id the message can print the file
    // that already holds it.
    EXPECT_TRUE(fileOfId.emplace(pack.m_iId, name).second) << name << " repeats the id of " << fileOfId[pack.m_iId];
    EXPECT_TRUE(places.emplace(pack.m_iLevel, pack.m_iOrderNumber).second) << name << " shares its place";
    // The parser itself accepts levels up to 99; the packs that ship are held to 1 to 10.
    EXPECT_GE(pack.m_iLevel, 1) << name;
    EXPECT_LE(pack.m_iLevel, 10) << name;
    EXPECT_GE(pack.m_vWords.size(), 30u) << name;
    EXPECT_LE(pack.m_iId, PAKET_SOAL_DEFAULT_COUNT) << name;
    levels.insert(pack.m_iLevel);
  }
  // The map has one entry for each id, so this counts different ids and not files.
  EXPECT_GE(fileOfId.size(), 24u);
  EXPECT_EQ(levels, (std::set<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10})) << "every level has packs";
}

}  // namespace
