/*
 * Checks that CBuildConfig accepts the packaged JSON file, decodes its hex keys, and turns down
 * broken files without losing earlier values or logging secrets. Most tests parse the packaged
 * file, change one thing, write the result to a temporary directory and load that copy. The
 * fixture collects log lines through a sink, so a test can check both what was reported and what
 * was left out.
 */
#include "data/CBuildConfig.h"

#include <gtest/gtest.h>
#include <json/json.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/base/Log.h"

namespace {

const std::string kPackaged = std::string(HF_ASSETS_DIR) + "/config/hurufall.json";

// Parses the file afresh on each call, so a test may edit the returned tree without affecting
// another test or table row.
Json::Value ReadPackaged() {
  std::ifstream in(kPackaged);
  Json::Value root;
  Json::CharReaderBuilder builder;
  std::string errors;
  EXPECT_TRUE(Json::parseFromStream(builder, in, &root, &errors)) << errors;
  return root;
}

class CBuildConfigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X characters in place, so this has to be a writable array and not a
    // pointer to a literal.
    char dir[] = "/tmp/hf_config_XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    m_sDir = dir;
    // The sink holds `this`, so TearDown must remove it before the fixture is destroyed. A later
    // log line would otherwise write into a dead object.
    engine::setLogSink([this](const std::string& line) { m_vLog.push_back(line); });
  }
  void TearDown() override {
    engine::setLogSink(nullptr);
    // rmdir removes only an empty directory, so the config file has to go first. Removing a file
    // that a test did not write does no harm.
    std::remove(FilePath().c_str());
    rmdir(m_sDir.c_str());
  }
  std::string FilePath() const { return m_sDir + "/config.json"; }
  std::string WriteText(const std::string& text) {
    // Opening the stream truncates the file, so each call replaces the previous text. The
    // temporary stream closes at the end of the statement, before the path is returned for
    // loading.
    std::ofstream(FilePath(), std::ios::binary) << text;
    return FilePath();
  }
  std::string WriteJson(const Json::Value& root) {
    Json::StreamWriterBuilder writer;
    return WriteText(Json::writeString(writer, root));
  }
  std::string Log() const {
    std::string all;
    for (const auto& line : m_vLog) all += line + "\n";
    return all;
  }

  std::string m_sDir;
  std::vector<std::string> m_vLog;
};

TEST_F(CBuildConfigTest, PackagedFileLoadsAndKeysDecodeFromHex) {
  Json::Value root = ReadPackaged();
  CBuildConfig config;
  ASSERT_TRUE(config.LoadFromFile(kPackaged)) << Log();
  EXPECT_TRUE(config.IsLoaded());
  EXPECT_EQ(config.ApiBaseUrl(), root["api_base_url"].asString());
  EXPECT_EQ(config.ApiClient(), root["api_client"].asString());
  EXPECT_EQ(config.XAuthKey(), root["x_auth_key"].asString());
  EXPECT_EQ(config.HashidsSalt(), root["hashids_salt"].asString());
  // The file keys are 64 hex digits, two per byte, giving 32 bytes. The texture key has 32 digits
  // and gives 16 bytes.
  ASSERT_EQ(config.SaveKey().size(), 32u);
  ASSERT_EQ(config.CatalogueKey().size(), 32u);
  EXPECT_EQ(config.TextureArchiveKey().size(), 16u);

  // Decode the hex here independently and compare byte for byte.
  auto decode = [](const std::string& hex) {
    std::vector<unsigned char> bytes;
    // Steps through the digits in pairs, so "1f" becomes 1 * 16 + 15 = 31.
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
      bytes.push_back(static_cast<unsigned char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
  };
  EXPECT_EQ(config.SaveKey(), decode(root["save_key_hex"].asString()));
  EXPECT_EQ(config.CatalogueKey(), decode(root["catalogue_key_hex"].asString()));
  EXPECT_EQ(config.IpEchoUrls().size(), root["ip_echo_urls"].size());
  EXPECT_EQ(config.RecordingClientSecret(), root["recording_client_secret"].asString());
  // A good load must be silent, so a log line from it would count as a failure.
  EXPECT_TRUE(m_vLog.empty()) << Log();
}

TEST_F(CBuildConfigTest, UppercaseHexIsAcceptedForFileKeys) {
  Json::Value root = ReadPackaged();
  std::string hex = root["save_key_hex"].asString();
  // Only the letters a to f change and the digits stay as they are, so the decoded bytes must
  // equal those of the packaged file.
  for (char& c : hex) c = static_cast<char>(toupper(c));
  root["save_key_hex"] = hex;
  CBuildConfig config;
  ASSERT_TRUE(config.LoadFromFile(WriteJson(root))) << Log();
  CBuildConfig reference;
  ASSERT_TRUE(reference.LoadFromFile(kPackaged));
  EXPECT_EQ(config.SaveKey(), reference.SaveKey());
}

// Each row breaks one field. The load must fail, name the file and the field, never repeat the
// value, and keep what was loaded before.
TEST_F(CBuildConfigTest, BadFieldIsRejectedByNameWithoutItsValue) {
  struct Row {
    const char* field;
    Json::Value value;  // null: remove the field
  };
  // A marker that occurs nowhere else in the data, so finding it in the log means that a value
  // leaked, even if only part of the value was quoted.
  const std::string secretish = "zq9secretvaluezq9";
  // Lengths sit right beside the accepted one: 65 and 67 surround the 66 characters of x_auth_key.
  // Other rows keep the right length and break only the characters, so the two checks are tested
  // apart.
  const std::vector<Row> rows = {
      {"api_base_url", Json::Value()},
      {"api_base_url", Json::Value("ftp://" + secretish + "/")},
      {"api_base_url", Json::Value("http://" + secretish)},  // no trailing "/"
      {"api_base_url", Json::Value("http:///" + secretish + "/")},
      {"api_base_url", Json::Value("http://" + secretish + "/?a=1/")},
      {"api_base_url", Json::Value(42)},
      {"api_client", Json::Value("opcakgdpapl")},  // 11 letters
      {"api_client", Json::Value("opcakgdpaplyx")},
      {"api_client", Json::Value("OPCAKGDPAPLY")},
      {"api_client", Json::Value("opcakgdpapl1")},
      {"x_auth_key", Json::Value(std::string(65, 'a'))},
      {"x_auth_key", Json::Value(std::string(67, 'a'))},
      {"x_auth_key", Json::Value(std::string(66, 'A'))},
      {"x_auth_key", Json::Value(std::string(65, 'a') + "g")},
      {"hashids_salt", Json::Value(std::string(31, '0'))},
      {"hashids_salt", Json::Value(std::string(31, '0') + "G")},
      {"hashids_salt", Json::Value()},
      {"save_key_hex", Json::Value(std::string(62, 'a'))},
      {"save_key_hex", Json::Value(std::string(63, 'a') + "x")},
      {"catalogue_key_hex", Json::Value(std::string(66, 'b'))},
      {"catalogue_key_hex", Json::Value()},
      {"texture_archive_key_hex", Json::Value(std::string(30, 'c'))},
      {"ip_echo_urls", Json::Value(Json::arrayValue)},
      {"ip_echo_urls", Json::Value("http://" + secretish + "/")},
      {"graph_api_url", Json::Value("file:///" + secretish)},
      {"recording_client_secret", Json::Value(7)},
      {"recording_client_secret", Json::Value()},
      {"gpgs_achievement_ids", Json::Value(secretish)},
      {"social_page_url", Json::Value(true)},
  };

  // One object serves all rows. It starts from a good load, so the checks at the end of each pass
  // show that a rejected file changed nothing.
  CBuildConfig config;
  ASSERT_TRUE(config.LoadFromFile(kPackaged));
  const std::string apiClient = config.ApiClient();
  const std::vector<unsigned char> saveKey = config.SaveKey();
  for (const Row& row : rows) {
    Json::Value root = ReadPackaged();
    if (row.value.isNull())
      root.removeMember(row.field);
    else
      root[row.field] = row.value;
    // Without this, a message left from an earlier row could satisfy the search for the path or
    // the field.
    m_vLog.clear();
    std::string path = WriteJson(root);
    EXPECT_FALSE(config.LoadFromFile(path)) << row.field;
    std::string log = Log();
    EXPECT_NE(log.find(path), std::string::npos) << log;
    EXPECT_NE(log.find(std::string("\"") + row.field + "\""), std::string::npos) << log;
    // Only text values are searched for. The array row cannot be converted by asString, and a bare
    // number such as 7 could turn up in the random directory name.
    if (row.value.isString()) {
      EXPECT_EQ(log.find(row.value.asString()), std::string::npos) << log;
      EXPECT_EQ(log.find(secretish), std::string::npos) << log;
    }
    EXPECT_TRUE(config.IsLoaded());
    EXPECT_EQ(config.ApiClient(), apiClient);
    EXPECT_EQ(config.SaveKey(), saveKey);
  }
}

TEST_F(CBuildConfigTest, UnreadableOrMalformedFileFailsNamingTheFile) {
  const std::string key = ReadPackaged()["x_auth_key"].asString();
  // nullptr: no file at all. The last text carries the key where the parser stops, so a parser
  // message that quotes its input would show it.
  const std::string brokenValue = "{\"x_auth_key\": \"" + key + "\" \"" + key + "\"}";
  // nullptr and "" are separate cases: the first has no file to open, the second opens an empty
  // one. The pointer into brokenValue stays valid because that string lives until the test ends.
  const std::vector<const char*> texts = {nullptr, "", "[1, 2]", "{\"a\": 1,}", brokenValue.c_str()};
  for (const char* text : texts) {
    m_vLog.clear();
    std::string path = text ? WriteText(text) : m_sDir + "/absent.json";
    CBuildConfig config;
    EXPECT_FALSE(config.LoadFromFile(path)) << (text ? text : "(missing)");
    EXPECT_FALSE(config.IsLoaded());
    std::string log = Log();
    EXPECT_NE(log.find(path), std::string::npos) << log;
    EXPECT_EQ(log.find(key), std::string::npos) << log;
  }
}

TEST_F(CBuildConfigTest, EnsureLoadedFindsThePackagedFileOnce) {
  CBuildConfig config;
  ASSERT_TRUE(config.EnsureLoaded());
  EXPECT_EQ(config.HashidsSalt().size(), 32u);
  // Changing a value in memory makes a second read visible, since loading again would put the
  // packaged address back.
  config.SetApiBaseUrl("http://127.0.0.1:1/");
  ASSERT_TRUE(config.EnsureLoaded());  // already loaded: the override stays
  EXPECT_EQ(config.ApiBaseUrl(), "http://127.0.0.1:1/");
}

}  // namespace
