/*
 * Checks form encoding in both directions: single values, joined pairs, and parsing back into an
 * ordered list. Expected texts are written out by hand, and a round trip ties encoder and decoder
 * together.
 */
#include "server/FormEncoding.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(FormEncodingTest, EncodesEverythingButTheSafeSet) {
  const std::vector<std::pair<std::string, std::string>> rows = {
      {"", ""},
      {"AZaz09-_.", "AZaz09-_."},
      {"a b", "a+b"},
      {"a&b=c", "a%26b%3Dc"},
      {"1+1", "1%2B1"},
      {"100%", "100%25"},
      {"~*'!()/?#:", "%7E%2A%27%21%28%29%2F%3F%23%3A"},
      {"caf\xc3\xa9", "caf%C3%A9"},
      {std::string("a\0b", 3), "a%00b"},
      {"\r\n\x7f\xff", "%0D%0A%7F%FF"},
  };
  for (const auto& row : rows) EXPECT_EQ(FormEncode(row.first), row.second) << row.first;
}

TEST(FormEncodingTest, PairsJoinWithAmpersands) {
  std::string out;
  AppendFormPair(out, "name", "a=b&c");
  // Zero must be written as "0", not left empty.
  AppendFormPair(out, "count", 0);
  AppendFormPair(out, "delta", -12);
  AppendFormPair(out, "odd name", "");
  EXPECT_EQ(out, "name=a%3Db%26c&count=0&delta=-12&odd+name=");
}

TEST(FormEncodingTest, DecodeUndoesEncodeAndRefusesBrokenEscapes) {
  for (const std::string& text : {std::string(), std::string("a b&c=d+e%"), std::string("caf\xc3\xa9\r\n"),
                                  std::string("\x00\xff", 2)}) {
    std::string back;
    ASSERT_TRUE(FormDecode(FormEncode(text), back));
    EXPECT_EQ(back, text);
  }
  std::string out;
  // Hex digits are accepted in either case, although the encoder writes capitals.
  EXPECT_TRUE(FormDecode("%7e%7E", out));
  EXPECT_EQ(out, "~~");
  for (const char* broken : {"%", "%4", "a%zz", "%G0"}) EXPECT_FALSE(FormDecode(broken, out)) << broken;
}

TEST(FormEncodingTest, PairsComeBackInTheOrderSent) {
  FormPairs pairs;
  // The empty piece between "&&" is dropped, "flag" without '=' gets an empty value, and the
  // repeated "b" is kept in its place.
  ASSERT_TRUE(ParseFormPairs("b=2&a=x%26y=z&&flag&empty=&b=3", pairs));
  const FormPairs expected = {{"b", "2"}, {"a", "x&y=z"}, {"flag", ""}, {"empty", ""}, {"b", "3"}};
  EXPECT_EQ(pairs, expected);
  // The list still holds five pairs here, so parsing must clear it first.
  EXPECT_TRUE(ParseFormPairs("", pairs));
  EXPECT_TRUE(pairs.empty());
  EXPECT_FALSE(ParseFormPairs("a=1&b=%2", pairs));
}

}  // namespace
