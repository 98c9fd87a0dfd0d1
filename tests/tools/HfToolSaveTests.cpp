// "hftool save" run as the operator runs it: what it shows of a file the game saved reads with
// Python's plistlib as the same record, what it writes from plistlib's text loads in the game,
// and bad input gets one error line and status 2.
#include <gtest/gtest.h>
#include <json/json.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/CAppData.h"
#include "data/CAppDataAccessHelper.h"
#include "data/CBuildConfig.h"
#include "data/CCommonUserData.h"
#include "engine/base/Log.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/ScopedTempDir.h"

using engine::Value;
using engine::ValueMap;

namespace {

using hftest::ProgramRun;
using hftest::ReadFile;
using hftest::RunProgram;
using hftest::WriteFile;

// Passes the same configuration file the fixture loads, so the tool and the record in this process
// work from the same settings. The config option goes before the subcommand's words, and input
// becomes the program's standard input.
ProgramRun Hftool(const std::vector<std::string>& words, const ScopedTempDir& dir, const std::string& input = "") {
  std::vector<std::string> argv = {HF_HFTOOL, "--config", HF_SOURCE_DIR "/assets/config/hurufall.json"};
  argv.insert(argv.end(), words.begin(), words.end());
  return RunProgram(argv, input, dir);
}

// plistlib's view of a property list, as JSON: every value becomes [kind, value].
const char* const kDescribe = R"(
import json, plistlib, sys
def describe(v):
    if isinstance(v, bool): return ["boolean", v]
    if isinstance(v, int): return ["integer", v]
    if isinstance(v, float): return ["real", v]
    if isinstance(v, str): return ["text", v]
    if isinstance(v, dict): return ["map", {k: describe(x) for k, x in v.items()}]
    return ["other", repr(v)]
print(json.dumps(describe(plistlib.loads(sys.stdin.buffer.read()))))
)";

// And the other way: a record made by plistlib's own writer.
const char* const kWrite = R"(
import plistlib, sys
record = {"PlayerCoin": 987, "PlayerLevel": 12, "SettingSFX": False, "HeartTile": True,
          "PlayerFacebookName": "Dewi \u00d1 <&> \"x\"", "RewardedVideoTimer": 1766448128.0,
          "PaketSoal": {"7": {"Star": 3, "Score": 1234}, "8": {"Star": 0, "Score": 0}}}
sys.stdout.buffer.write(plistlib.dumps(record))
)";

// Walks the JSON and the record together, calling itself for maps. The path in where grows with
// each key, for example "/PaketSoal/7/", so a failure names its entry. A failed ASSERT ends only
// the current call, and the caller still compares the remaining keys.
void ExpectMatches(const Json::Value& described, const Value& value, const std::string& where) {
  ASSERT_TRUE(described.isArray() && described.size() == 2) << where;
  const std::string kind = described[0].asString();
  const Json::Value& content = described[1];
  switch (value.getType()) {
    // Python's bool is a kind of int, so kDescribe has to test for it first; otherwise a saved
    // true would arrive here as "integer".
    case Value::Type::BOOLEAN:
      EXPECT_EQ(kind, "boolean") << where;
      EXPECT_EQ(content.asBool(), value.asBool()) << where;
      break;
    case Value::Type::INTEGER:
      EXPECT_EQ(kind, "integer") << where;
      EXPECT_EQ(content.asInt64(), value.asInt()) << where;
      break;
    // A property list has a single real kind, so both widths land here. The comparison is exact:
    // the text must carry enough digits to give back the same number.
    case Value::Type::FLOAT:
    case Value::Type::DOUBLE:
      EXPECT_EQ(kind, "real") << where;
      EXPECT_EQ(content.asDouble(), value.asDouble()) << where;
      break;
    case Value::Type::STRING:
      EXPECT_EQ(kind, "text") << where;
      EXPECT_EQ(content.asString(), value.asString()) << where;
      break;
    case Value::Type::MAP: {
      ASSERT_EQ(kind, "map") << where;
      const ValueMap& map = value.asValueMap();
      // The loop below looks only for the record's keys, so the equal size is what catches an
      // extra key in the text.
      EXPECT_EQ(content.size(), map.size()) << where;
      for (const auto& [key, item] : map) {
        ASSERT_TRUE(content.isMember(key)) << where << key;
        ExpectMatches(content[key], item, where + key + "/");
      }
      break;
    }
    // A kind without a case above fails the test instead of passing unchecked.
    default:
      ADD_FAILURE() << where << ": unexpected kind";
  }
}

class HftoolSave : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_dir.valid());
    ASSERT_TRUE(CBuildConfig::Get().LoadFromFile(HF_SOURCE_DIR "/assets/config/hurufall.json"));
    m_app = std::make_unique<CAppData>();
    m_app->m_sWritablePath = m_dir.path() + "/";
    // The write test makes a CCommonUserData of its own and gives it no path, so it depends on
    // this registration to find the temporary folder.
    CAppDataAccessHelper::Establish(nullptr, m_app.get());
  }
  // Runs while m_app still exists, so the helper does not keep a pointer to a destroyed object.
  void TearDown() override { CAppDataAccessHelper::Clear(); }

  void ExpectOneLineError(const ProgramRun& run, const std::string& what) {
    EXPECT_EQ(run.status, 2) << what;
    EXPECT_EQ(run.out, "") << what;
    EXPECT_EQ(run.err.rfind("hftool: ", 0), 0u) << what << ": " << run.err;
    // Needed before the next check: on empty text size() - 1 wraps round to npos, which is also
    // what find returns, and the comparison would pass.
    ASSERT_FALSE(run.err.empty()) << what;
    // The first newline must be the last character, which demands a newline and rules out a second
    // line. "hftool: x\n" has 10 characters and its newline at index 9.
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << what << ": " << run.err;
  }

  CCommonUserData& Record() { return m_app->m_cUserData.m_cCommonUserData; }
  std::string SavePath() const { return m_dir.file("dat1.bin"); }

  ScopedTempDir m_dir;
  // Declared after m_dir, so it is destroyed first and the folder outlives the app that writes to
  // it.
  std::unique_ptr<CAppData> m_app;
};

TEST_F(HftoolSave, ShowPrintsTheSavedRecordForAConformingReader) {
  Record().ModifyPlayerCoin(120);
  Record().PaketSoalStarSet(7, 2);
  Record().PaketSoalScoreSet(7, 340);
  // The name mixes a two-byte UTF-8 letter with characters that XML treats specially, so wrong
  // encoding or escaping shows up as a different string.
  Record().m_mData["PlayerFacebookName"] = "Budi \xC3\x91 <&> \"Santoso\"";
  Record().m_mData["PlayerGCMID"] = 77;
  Record().SaveData();

  ProgramRun show = Hftool({"save", "show", SavePath()}, m_dir);
  ASSERT_EQ(show.status, 0) << show.err;
  EXPECT_EQ(show.err, "");
  ProgramRun parsed = RunProgram({HF_PYTHON, "-c", kDescribe}, show.out, m_dir);
  ASSERT_EQ(parsed.status, 0) << parsed.err;
  Json::Value described;
  std::istringstream json(parsed.out);
  ASSERT_TRUE(Json::parseFromStream(Json::CharReaderBuilder(), json, &described, nullptr)) << parsed.out;
  // Compares with the map as it stands after SaveData, so the whole way through file, tool and
  // plistlib has to keep each key, kind and value.
  ExpectMatches(described, Value(Record().m_mData), "/");
}

TEST_F(HftoolSave, WriteMakesASaveFileTheGameLoads) {
  ProgramRun text = RunProgram({HF_PYTHON, "-c", kWrite}, "", m_dir);
  ASSERT_EQ(text.status, 0) << text.err;
  ProgramRun write = Hftool({"save", "write", SavePath()}, m_dir, text.out);
  ASSERT_EQ(write.status, 0) << write.err;
  EXPECT_EQ(write.out + write.err, "");

  // A separate object from Record(), so the values checked below can't be left over from the
  // fixture's record.
  CCommonUserData loaded;
  loaded.LoadData();
  EXPECT_EQ(loaded.GetPlayerCoin(), 987);
  EXPECT_EQ(loaded.GetPlayerLevel(), 12);
  EXPECT_EQ(loaded.m_mData["SettingSFX"], Value(false));
  EXPECT_EQ(loaded.m_mData["HeartTile"], Value(true));
  EXPECT_EQ(loaded.GetPlayerFacebookName(), "Dewi \xC3\x91 <&> \"x\"");
  // Exact even if the value passes through single precision: floats of this size are 128 apart,
  // and 1766448128 is 128 * 13800376.
  EXPECT_EQ(loaded.m_mData["RewardedVideoTimer"].asDouble(), 1766448128.0);
  EXPECT_EQ(loaded.PaketSoalStarGet(7), 3);
  EXPECT_EQ(loaded.PaketSoalScoreGet(7), 1234);
  // Exactly what was written, plus the repairs loading adds to any old record.
  EXPECT_EQ(loaded.m_mData.size(), 7u + 4u);
  // Not among the seven top-level keys of kWrite, so it is one of the four that loading adds.
  // Another repair in LoadData would change the count above.
  EXPECT_EQ(loaded.m_mData["GameCenterAutoSign"], Value(true));

  // And show gives back the same text the game itself would write.
  ProgramRun show = Hftool({"save", "show", SavePath()}, m_dir);
  ASSERT_EQ(show.status, 0);
  ProgramRun again = Hftool({"save", "write", m_dir.file("copy.bin")}, m_dir, show.out);
  ASSERT_EQ(again.status, 0) << again.err;
  // Compares the two shown texts, not the files' bytes: what show prints must survive another
  // write unchanged.
  EXPECT_EQ(Hftool({"save", "show", m_dir.file("copy.bin")}, m_dir).out, show.out);
}

TEST_F(HftoolSave, BadFilesAndCommandsGetOneErrorLineAndStatus2) {
  Record().SaveData();
  const std::string good = ReadFile(SavePath());
  // Just the last byte is missing, the smallest cut a reader has to notice.
  WriteFile(m_dir.file("truncated.bin"), good.substr(0, good.size() - 1));
  WriteFile(m_dir.file("garbage.bin"), std::string(100, 'x'));
  // Holds the record's own map, but written through SaveValueMap under another name; show must
  // refuse it although the game produced it.
  Record().SaveValueMap(Record().m_mData, "catalogue.bin");

  for (const char* name : {"missing.bin", "truncated.bin", "garbage.bin", "catalogue.bin"}) {
    ExpectOneLineError(Hftool({"save", "show", m_dir.file(name)}, m_dir), name);
  }
  ExpectOneLineError(Hftool({"save", "write", m_dir.file("new.bin")}, m_dir, "not a plist"), "bad input");
  // Well-formed XML and a valid property list, so the refusal has to come from the kind of its top
  // value.
  ExpectOneLineError(Hftool({"save", "write", m_dir.file("new.bin")}, m_dir,
                            "<?xml version=\"1.0\"?><plist version=\"1.0\"><array/></plist>"),
                     "an array is not a record");
  // Both bad writes above name this file, so the tool has to reject its input without leaving even
  // an empty file behind.
  EXPECT_FALSE(std::ifstream(m_dir.file("new.bin")).good()) << "nothing written for bad input";
  // An empty dict is a map, unlike the array above, and the folder does not exist, so this case is
  // about the path.
  ExpectOneLineError(Hftool({"save", "write", m_dir.file("no/such/folder/dat1.bin")}, m_dir,
                            "<plist version=\"1.0\"><dict/></plist>"),
                     "unwritable path");
  // SavePath() holds a good save here, so the unknown word alone must cause the error.
  ExpectOneLineError(Hftool({"save", "frob", SavePath()}, m_dir), "unknown subcommand");
  ExpectOneLineError(Hftool({"save"}, m_dir), "no subcommand");
  ExpectOneLineError(Hftool({"save", "show"}, m_dir), "no file");
  ExpectOneLineError(Hftool({"save", "show", SavePath(), "extra"}, m_dir), "extra word");
}

}  // namespace
