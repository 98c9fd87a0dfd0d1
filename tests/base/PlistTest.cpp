/*
 * Checks the plist writer and reader in engine/base/Plist.h against each other and against
 * Python's plistlib. Most tests build a ValueMap, turn it into text, parse that text into a second
 * map and compare the two; the rest feed hand-written text straight to the reader. sampleMap
 * supplies the shared content, while writeFile, readFile and runPython carry text to and from a
 * Python process through a temporary folder. Value equality compares kind as well as content, so
 * the kinds chosen in the sample matter. The closing tests cover refused input and entity
 * declarations.
 */
#include "engine/base/Plist.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <sstream>

#include "tests/support/ScopedTempDir.h"

using engine::Value;
using engine::ValueMap;
using engine::ValueVector;

namespace {

// A record-shaped map with every kind the game stores, plus texts that need escaping.
ValueMap sampleMap() {
  ValueMap pack{{"Star", Value(2)}, {"Score", Value(340)}};
  ValueMap map;
  map["PlayerCoin"] = 120;
  map["PlayerID"] = -7;
  map["SettingBGM"] = true;
  map["SettingSFX"] = false;
  // A text that looks like a number has to come back as a text, not as an integer.
  map["PlayerGCMID"] = "-1";
  map["PlayerFacebookName"] = "Budi & <Sari> \"quoted\" 'single'";
  map["Unicode"] = "naïve 日本 🎮";
  // Only blanks: a reader that trims text or drops whitespace-only nodes would lose this one.
  map["Blank"] = "   ";
  // An XML reader turns a raw "\r\n" or a lone "\r" into "\n", so this text survives only if the
  // writer escapes its carriage returns.
  map["Lines"] = "a\r\nb\rc\nd";
  map["Empty"] = "";
  // The f suffix makes this a FLOAT, the one kind that changes on the way through a plist. The
  // number is a multiple of 128, the spacing of floats at this size, so it is held exactly and
  // prints as 1766448000.0.
  map["RewardedVideoTimer"] = 1766448000.0f;
  map["Ratio"] = 0.1;
  map["PaketSoal"] = ValueMap{{"7", Value(pack)}, {"1", Value(ValueMap{{"Star", Value(0)}, {"Score", Value(0)}})}};
  // The empty map and the empty vector must stay distinct from each other and from null.
  map["List"] = ValueVector{Value(1), Value("two"), Value(ValueMap{}), Value(ValueVector{})};
  map["EmptyMap"] = ValueMap{};
  return map;
}

// The temporary stream closes at the end of the statement, so the file is complete before another
// process opens it. Binary mode keeps line ends as given.
void writeFile(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// A file that cannot be opened gives an empty text.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Runs a Python script (kept in a file, so no shell quoting is involved) with one path argument
// and returns what it printed.
std::string runPython(const ScopedTempDir& dir, const std::string& script, const std::string& argument) {
  std::string scriptPath = dir.file("check.py");
  writeFile(scriptPath, script);
  // Error output is merged into the result, so a Python traceback shows up in the failed
  // comparison instead of getting lost.
  std::string command = "python3 " + scriptPath + " " + argument + " 2>&1";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return "popen failed";
  std::string out;
  char buffer[4096];
  // fread returns 0 at the end of the output, which ends the loop; longer output arrives in pieces
  // of up to 4096 bytes.
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  ::pclose(pipe);
  while (!out.empty() && out.back() == '\n') out.pop_back();
  // The newline that print adds is gone by now, so expected texts are written without one.
  return out;
}

TEST(Plist, RoundTripKeepsEveryKeyKindAndValue) {
  ValueMap original = sampleMap();
  std::string text = engine::plistTextFromValueMap(original);
  ValueMap back;
  ASSERT_TRUE(engine::valueMapFromPlistText(text, back)) << text;

  // Reals come back wider; everything else comes back identical.
  EXPECT_EQ(back.at("RewardedVideoTimer").getType(), Value::Type::DOUBLE);
  EXPECT_EQ(back.at("RewardedVideoTimer").asFloat(), 1766448000.0f);
  // Puts the FLOAT kind back, since a DOUBLE of the same number would not compare equal to the
  // original.
  back["RewardedVideoTimer"] = back["RewardedVideoTimer"].asFloat();
  EXPECT_EQ(back, original);
  // Writing what was read must give the same bytes, so repeated saves do not drift.
  EXPECT_EQ(engine::plistTextFromValueMap(back), text);
}

TEST(Plist, TextHasTheStandardHeaderAndIsCanonical) {
  std::string text = engine::plistTextFromValueMap(sampleMap());
  // rfind with position 0 can match only at the start, so a result of 0 means the text begins with
  // this header.
  EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                       "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                       "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                       "<plist version=\"1.0\">",
                       0),
            0u)
      << text;

  // The same content built in another order gives the same text.
  ValueMap reversed;
  ValueMap sample = sampleMap();
  // Inserts the last key first; the text may depend only on the content, not on the order of
  // insertion.
  for (auto it = sample.rbegin(); it != sample.rend(); ++it) reversed.emplace(it->first, it->second);
  EXPECT_EQ(engine::plistTextFromValueMap(reversed), text);
}

TEST(Plist, RealsAreFixedNotationAndReadBackExactly) {
  // The extremes are the hard ones: 3.4e38f needs 39 digits before the point, and denorm_min,
  // about 1.4e-45, needs dozens of zeros after it.
  const float floats[] = {0.1f, 1766448000.0f, 1e-7f, 3.4e38f, -2.5f, std::numeric_limits<float>::denorm_min(), 0.0f};
  for (float f : floats) {
    std::string text = engine::plistTextFromValueMap({{"r", Value(f)}});
    // Skips the 6 characters of "<real>"; the next line cuts at the "<" of the closing tag,
    // leaving the bare number.
    std::string real = text.substr(text.find("<real>") + 6);
    real = real.substr(0, real.find('<'));
    EXPECT_EQ(real.find_first_of("eE"), std::string::npos) << real;
    ValueMap back;
    ASSERT_TRUE(engine::valueMapFromPlistText(text, back));
    // The reader returns a DOUBLE and asFloat narrows it. The comparison is exact, so the text
    // must carry enough digits to land on the same float again.
    EXPECT_EQ(back["r"].asFloat(), f) << real;
  }
  const double doubles[] = {0.1, 1e300, -1e-300, 123456789.125};
  for (double d : doubles) {
    ValueMap back;
    ASSERT_TRUE(engine::valueMapFromPlistText(engine::plistTextFromValueMap({{"r", Value(d)}}), back));
    EXPECT_EQ(back["r"].asDouble(), d);
  }
}

// A plist has no null. A map can simply lack the key, but dropping an array element would shift
// the ones after it, so {null, 2} is written as an empty text followed by 2 and keeps its size.
TEST(Plist, NullEntriesAreLeftOutOfMapsAndBlankInArrays) {
  ValueMap map{{"gone", Value()}, {"kept", Value(1)}, {"list", Value(ValueVector{Value(), Value(2)})}};
  ValueMap back;
  ASSERT_TRUE(engine::valueMapFromPlistText(engine::plistTextFromValueMap(map), back));
  EXPECT_EQ(back.count("gone"), 0u);
  ASSERT_EQ(back["list"].asValueVector().size(), 2u);
  EXPECT_EQ(back["list"].asValueVector()[0], Value(""));
  EXPECT_EQ(back["list"].asValueVector()[1], Value(2));
}

// An independent, conforming reader must see exactly what we meant to write.
TEST(Plist, PythonPlistlibReadsOurText) {
  ScopedTempDir dir;
  ASSERT_TRUE(dir.valid());
  std::string path = dir.file("out.plist");
  writeFile(path, engine::plistTextFromValueMap(sampleMap()));
  // Dumping to JSON with sorted keys gives one fixed line to compare, and ensure_ascii keeps it
  // free of any console encoding.
  const char* script =
      "import json, plistlib, sys\n"
      "d = plistlib.load(open(sys.argv[1], \"rb\"))\n"
      "print(json.dumps(d, sort_keys=True, ensure_ascii=True))\n";
  std::string expected =
      "{\"Blank\": \"   \", \"Empty\": \"\", \"EmptyMap\": {}, "
      "\"Lines\": \"a\\r\\nb\\rc\\nd\", \"List\": [1, \"two\", {}, []], "
      "\"PaketSoal\": {\"1\": {\"Score\": 0, \"Star\": 0}, \"7\": {\"Score\": 340, \"Star\": 2}}, "
      "\"PlayerCoin\": 120, "
      "\"PlayerFacebookName\": \"Budi & <Sari> \\\"quoted\\\" 'single'\", "
      "\"PlayerGCMID\": \"-1\", \"PlayerID\": -7, \"Ratio\": 0.1, "
      "\"RewardedVideoTimer\": 1766448000.0, \"SettingBGM\": true, \"SettingSFX\": false, "
      "\"Unicode\": \"na\\u00efve \\u65e5\\u672c \\ud83c\\udfae\"}";
  EXPECT_EQ(runPython(dir, script, path), expected);
}

TEST(Plist, ReadsTextWrittenByPythonPlistlib) {
  ScopedTempDir dir;
  ASSERT_TRUE(dir.valid());
  std::string path = dir.file("in.plist");
  const char* script =
      "import plistlib, sys\n"
      "d = {\"Coin\": 120, \"Big\": 2**40, \"Neg\": -5, \"Real\": 2.5, \"On\": True, \"Off\": False,\n"
      "     \"Name\": \"a < b & c\", \"Pack\": {\"7\": {\"Star\": 2, \"Score\": 340}}, \"List\": [1, \"x\", [True]]}\n"
      "open(sys.argv[1], \"wb\").write(plistlib.dumps(d, fmt=plistlib.FMT_XML))\n"
      "print(\"written\")\n";
  // Any Python error would appear here in place of "written" and stop the test before the file is
  // read.
  ASSERT_EQ(runPython(dir, script, path), "written");
  ValueMap map;
  ASSERT_TRUE(engine::valueMapFromPlistText(readFile(path), map));
  EXPECT_EQ(map["Coin"], Value(120));
  EXPECT_EQ(map["Big"], Value(1099511627776.0));  // beyond int32: kept as a real, not wrapped
  EXPECT_EQ(map["Neg"], Value(-5));
  EXPECT_EQ(map["Real"], Value(2.5));
  EXPECT_EQ(map["On"], Value(true));
  EXPECT_EQ(map["Off"], Value(false));
  EXPECT_EQ(map["Name"], Value("a < b & c"));
  EXPECT_EQ(map["Pack"].asValueMap()["7"].asValueMap()["Score"], Value(340));
  // The inner true must stay a boolean, since Value(1) and Value(true) are not equal.
  EXPECT_EQ(map["List"], Value(ValueVector{Value(1), Value("x"), Value(ValueVector{Value(true)})}));
}

TEST(Plist, AcceptsArraysCommentsCdataAndRepeatedKeys) {
  // Blanks around the digits are allowed here, while "12x" and an empty integer are refused
  // further down.
  const std::string array =
      "<?xml version=\"1.0\"?><plist version=\"1.0\"><array><integer> 3 </integer><string>a</string></array></plist>";
  ValueVector vector;
  ASSERT_TRUE(engine::valueVectorFromPlistText(array, vector));
  EXPECT_EQ(vector, (ValueVector{Value(3), Value("a")}));
  ValueMap map{{"keep", Value(1)}};
  // The root is an array, so the map reader refuses it and leaves the entry in the map alone.
  EXPECT_FALSE(engine::valueMapFromPlistText(array, map));
  EXPECT_EQ(map.size(), 1u);

  // Covers a comment before the first key, CDATA whose angle brackets are plain text, and a
  // repeated key, where the later value 2 wins.
  const std::string dict =
      "<plist><dict><!-- note --><key>k</key><string><![CDATA[<raw>]]></string>"
      "<key>k2</key><integer>1</integer><key>k2</key><integer>2</integer></dict></plist>";
  ASSERT_TRUE(engine::valueMapFromPlistText(dict, map));
  // "keep" is gone: a successful read replaces the whole map rather than merging into it.
  EXPECT_EQ(map, (ValueMap{{"k", Value("<raw>")}, {"k2", Value(2)}}));
}

TEST(Plist, RejectsMalformedTextWithoutTouchingTheOutput) {
  std::string deep;
  for (int i = 0; i < 100000; ++i) deep += "<array>";
  // Each case breaks one rule, such as a key without a value, a number out of range (1e999
  // overflows a double), an unsupported element or a second root. In the last, the padding is as
  // long as 100000 closing tags of 8 characters would be, but nothing is closed.
  const std::string cases[] = {
      "",
      "not xml at all",
      "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>a</key>",  // truncated
      "<plist><dict><key>a</key></dict></plist>",                          // key without value
      "<plist><dict><string>x</string><integer>1</integer></dict></plist>",
      "<plist><dict><key>a</key><integer>12x</integer></dict></plist>",
      "<plist><dict><key>a</key><integer></integer></dict></plist>",
      "<plist><dict><key>a</key><integer>99999999999999999999999</integer></dict></plist>",
      "<plist><dict><key>a</key><real>abc</real></dict></plist>",
      "<plist><dict><key>a</key><real>1e999</real></dict></plist>",
      "<plist><dict><key>a</key><date>2026-01-01T00:00:00Z</date></dict></plist>",
      "<plist><dict><key>a</key><string><b/></string></dict></plist>",
      "<plist><dict>stray text</dict></plist>",
      "<plist><dict/><dict/></plist>",
      "<plist></plist>",
      "<dict><key>a</key><integer>1</integer></dict>",
      "<plist><dict/></plist><plist><dict/></plist>",
      "<plist>" + deep,
      "<plist>" + deep + std::string(100000 * 8, ' '),
  };
  for (const std::string& text : cases) {
    ValueMap map{{"keep", Value(1)}};
    // Prints only the start, because the deep cases run to 700,000 characters and more.
    EXPECT_FALSE(engine::valueMapFromPlistText(text, map)) << text.substr(0, 120);
    EXPECT_EQ(map, (ValueMap{{"keep", Value(1)}}));
  }

  // Closed properly but too deep to walk safely.
  std::string closedDeep = "<plist>";
  for (int i = 0; i < 10000; ++i) closedDeep += "<array>";
  for (int i = 0; i < 10000; ++i) closedDeep += "</array>";
  closedDeep += "</plist>";
  Value value;
  // valueFromPlistText takes any root, so the refusal comes from the depth and not from the root
  // being an array.
  EXPECT_FALSE(engine::valueFromPlistText(closedDeep, value));
}

TEST(Plist, EntitiesInTheDoctypeAreNeitherExpandedNorFetched) {
  ScopedTempDir dir;
  ASSERT_TRUE(dir.valid());
  std::string secret = dir.file("secret.txt");
  writeFile(secret, "do not read");
  std::string text =
      "<?xml version=\"1.0\"?>\n"
      "<!DOCTYPE plist [\n"
      "  <!ENTITY lol \"lollollollollollollollollollol\">\n"
      "  <!ENTITY lol2 \"&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;\">\n"
      "  <!ENTITY lol3 \"&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;\">\n"
      "  <!ENTITY ext SYSTEM \"file://" +
      secret +
      "\">\n"
      "]>\n"
      "<plist><dict><key>a</key><string>&lol3;</string><key>b</key><string>&ext;</string></dict></plist>";
  ValueMap map;
  // Refusing the text and accepting it unexpanded are both fine. If it is accepted, lol3 must not
  // have grown into its 100 copies of lol, and the file's content must not appear in "b".
  if (engine::valueMapFromPlistText(text, map)) {
    EXPECT_LT(map["a"].asString().size(), 16u);
    EXPECT_EQ(map["b"].asString().find("do not read"), std::string::npos);
  }
}

}  // namespace
