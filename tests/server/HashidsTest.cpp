#include "server/Hashids.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "data/CBuildConfig.h"

using hashidsxx::Hashids;

namespace {

// No default separator in it, so construction moves the first five characters over to the
// separators and, with an empty salt, nothing is shuffled: the vectors below were worked out
// by hand from the rules.
const char kPlainAlphabet[] = "0123456789ABDEGJ";

const char kGameAlphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ1234567890";

Hashids GameCoder() {
  EXPECT_TRUE(CBuildConfig::Get().EnsureLoaded());
  return Hashids(CBuildConfig::Get().HashidsSalt(), 8, kGameAlphabet);
}

std::string Sorted(std::string s) {
  std::sort(s.begin(), s.end());
  return s;
}

TEST(HashidsTest, HandWorkedVectors) {
  Hashids plain("", 0, kPlainAlphabet);
  EXPECT_EQ(plain.separators(), "01234");
  EXPECT_EQ(plain.guards(), "5");
  EXPECT_EQ(plain.alphabet(), "6789ABDEGJ");

  struct Row {
    uint32_t minLength;
    std::vector<uint64_t> numbers;
    std::string text;
  };
  const std::vector<Row> rows = {
      {0, {0}, "67"},
      {4, {0}, "5675"},  // one guard in front, one behind
      {0, {0, 0}, "6709"},
      {0, {}, ""},
      {8, {}, ""},
  };
  for (const Row& row : rows) {
    Hashids coder("", row.minLength, kPlainAlphabet);
    EXPECT_EQ(coder.encode(row.numbers), row.text) << row.minLength;
    EXPECT_EQ(coder.decode(row.text), row.numbers) << row.text;
  }
}

TEST(HashidsTest, BuildingBlocks) {
  std::string text = "abcd";
  EXPECT_EQ(Hashids::_reorder(text, "xy"), "cdba");
  text = "abcd";
  EXPECT_EQ(Hashids::_reorder(text, ""), "abcd");
  EXPECT_EQ(Hashids::_reorder_norewrite("abcd", "xy"), "cdba");
  std::string empty;
  EXPECT_EQ(Hashids::_reorder(empty, "xy"), "");

  // Only the first length - 1 characters of the key matter: this is why encoding (long buffer)
  // and decoding (buffer cut to the alphabet's length) agree.
  const std::string alphabet = "abcdefghijklmnopqrstuvwxyz";
  const std::string key = "Lb68993149e40827e8bf6c85938c8f885abcdefghijklmnopqrstuvwxyz";
  EXPECT_EQ(Hashids::_reorder_norewrite(alphabet, key),
            Hashids::_reorder_norewrite(alphabet, key.substr(0, alphabet.size() - 1)));

  EXPECT_EQ(Hashids::_hash(0, "abc"), "a");
  EXPECT_EQ(Hashids::_hash(5, "abc"), "bc");
  EXPECT_EQ(Hashids::_unhash("bc", "abc"), 5u);
  EXPECT_EQ(Hashids::_unhash("", "abc"), 0u);
  EXPECT_EQ(Hashids::_unhash(Hashids::_hash(UINT64_MAX, "abc"), "abc"), UINT64_MAX);

  using Parts = std::vector<std::string>;
  EXPECT_EQ(Hashids::_split("a,b,,c", ","), (Parts{"a", "b", "", "c"}));
  EXPECT_EQ(Hashids::_split(",a", ","), (Parts{"", "a"}));
  EXPECT_EQ(Hashids::_split("a,", ","), (Parts{"a"}));
  EXPECT_EQ(Hashids::_split(",,", ",;"), (Parts{"", ""}));
  EXPECT_EQ(Hashids::_split("", ","), Parts{});
}

TEST(HashidsTest, AlphabetCheck) {
  // "cfhi" are separators, the rest carries digits; 15 characters in all is one too few.
  try {
    Hashids coder("salt", 0, "abcdefghijklmno");
    FAIL() << "expected an exception";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "Alphabet must contain at least 16 unique characters");
  }
  EXPECT_THROW(Hashids("", 0, ""), std::runtime_error);
  EXPECT_NO_THROW(Hashids("salt", 0, "abcdefghijklmnop"));
  // Repeated characters are counted, not removed.
  EXPECT_NO_THROW(Hashids("", 0, std::string(16, 'x')));
}

TEST(HashidsTest, GuardsComeFromSeparatorsWhenTheAlphabetIsTiny) {
  Hashids coder("", 0, "cfhistuCFHISTUab");
  EXPECT_EQ(coder.alphabet(), "ab");
  EXPECT_EQ(coder.guards(), "c");
  EXPECT_EQ(coder.separators(), "fhistuCFHISTU");
  for (uint64_t n : {0ull, 1ull, 2ull, 1000ull, 123456789ull}) {
    EXPECT_EQ(coder.decode(coder.encode(std::vector<uint64_t>{n, 7})), (std::vector<uint64_t>{n, 7}));
  }
}

TEST(HashidsTest, GameCoderShape) {
  Hashids coder = GameCoder();
  EXPECT_EQ(Sorted(coder.separators()), Sorted("cfhistuCFHISTU"));
  EXPECT_EQ(coder.guards().size(), 4u);
  EXPECT_EQ(coder.alphabet().size(), 44u);
  EXPECT_EQ(Sorted(coder.separators() + coder.guards() + coder.alphabet()), Sorted(kGameAlphabet));
  EXPECT_EQ(coder.min_length(), 8u);
}

TEST(HashidsTest, PlayerIdsEncodeToEightCharactersAndBack) {
  Hashids coder = GameCoder();
  const std::vector<int> ids = {0, 1, 43, 44, 99, 100, 101, 1935, 1936, 85184, 164916223, 164916224,
                                1000000000, INT_MAX};
  for (int id : ids) {
    std::string asInt = coder.encode(&id, &id + 1);
    uint64_t wide = static_cast<uint64_t>(id);
    std::string asWide = coder.encode(&wide, &wide + 1);
    EXPECT_EQ(asInt, asWide) << id;
    EXPECT_EQ(asInt.size(), 8u) << id;
    EXPECT_EQ(asInt.find_first_not_of(kGameAlphabet), std::string::npos) << asInt;
    EXPECT_EQ(coder.decode(asInt), std::vector<uint64_t>{wide}) << id;
  }

  // Past six digits the text grows beyond the minimum on its own.
  const uint64_t sixDigitsMax = 7256313855ull;  // 44^6 - 1
  const std::vector<std::pair<uint64_t, size_t>> wide = {
      {sixDigitsMax, 8}, {sixDigitsMax + 1, 8}, {319277809664ull, 9}, {UINT64_MAX, 13}};
  for (const auto& row : wide) {
    std::string text = coder.encode(&row.first, &row.first + 1);
    EXPECT_EQ(text.size(), row.second) << row.first;
    EXPECT_EQ(coder.decode(text), std::vector<uint64_t>{row.first}) << row.first;
  }
}

TEST(HashidsTest, PaddingReachesExactlyTheMinimumLength) {
  const std::vector<std::vector<uint64_t>> inputs = {{0}, {5}, {1, 2, 3}, {0, 0, 0, 0}, {999999999, 7}};
  for (uint32_t minLength = 0; minLength <= 40; ++minLength) {
    Hashids coder("b68993149e40827e8bf6c85938c8f885", minLength, kGameAlphabet);
    Hashids unpadded("b68993149e40827e8bf6c85938c8f885", 0, kGameAlphabet);
    for (const auto& numbers : inputs) {
      std::string text = coder.encode(numbers);
      size_t natural = unpadded.encode(numbers).size();
      EXPECT_EQ(text.size(), std::max<size_t>(natural, minLength)) << minLength;
      EXPECT_EQ(coder.decode(text), numbers) << text;
    }
  }
}

TEST(HashidsTest, DecodingNeverFails) {
  Hashids coder = GameCoder();
  EXPECT_TRUE(coder.decode("").empty());
  const std::string& g = coder.guards();
  EXPECT_TRUE(coder.decode(g.substr(0, 1)).empty());
  EXPECT_TRUE(coder.decode(g).empty());
  // Foreign characters and separator runs decode to something, without a crash.
  for (const char* text : {"!", "~~~~~~~~", "a", "cccc", "\xff\x80zz", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"}) {
    coder.decode(text);
  }
}

TEST(HashidsTest, OutOfRangeInputsStaySafe) {
  // Negative ids are not issued by the server; they take their 64-bit two's-complement value.
  Hashids coder = GameCoder();
  int negative = -1;
  uint64_t wide = UINT64_MAX;
  EXPECT_EQ(coder.encode(&negative, &negative + 1), coder.encode(&wide, &wide + 1));
  EXPECT_EQ(coder.decode(coder.encode(&negative, &negative + 1)), std::vector<uint64_t>{UINT64_MAX});

  // Bytes above 127 in the salt or alphabet must not index outside a string.
  Hashids odd("\xff\xfe\x80salt", 8, std::string(kGameAlphabet) + "\xc3\xa9\xe2\x82\xac");
  for (uint64_t n : {0ull, 17ull, 4294967295ull}) {
    EXPECT_EQ(odd.decode(odd.encode(std::vector<uint64_t>{n, n + 1})), (std::vector<uint64_t>{n, n + 1}));
  }
}

TEST(HashidsTest, CopiesAndMovesCodeTheSame) {
  Hashids original = GameCoder();
  const std::string expected = original.encode(std::vector<uint64_t>{12345});
  Hashids copy(original);
  Hashids assigned;
  assigned = copy;
  Hashids moved(std::move(copy));
  EXPECT_EQ(assigned.encode(std::vector<uint64_t>{12345}), expected);
  EXPECT_EQ(moved.encode(std::vector<uint64_t>{12345}), expected);
}

}  // namespace
