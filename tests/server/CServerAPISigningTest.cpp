/*
 * Checks the parameter block and the X-Auth digest that the client generates, without sending
 * anything. Each test sets a player id and a clock, asks the CServerAPI singleton for its output
 * and compares it with literals, with the id decoded again, or with an HMAC computed by Python.
 * The client reads the player through a global pointer to the fixture's record and the time
 * through a replaceable source, so TearDown has to undo both before the fixture goes away.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "data/CAppDataAccessHelper.h"
#include "data/CBuildConfig.h"
#include "data/CCommonUserData.h"
#include "data/Utilities.h"
#include "server/CServerAPI.h"

namespace {

// Returns at least one element, since the rest after the last '&' is added even when empty.
// Splitting the encoded text works because an '&' inside a value appears there as %26.
std::vector<std::string> SplitPairs(const std::string& block) {
  std::vector<std::string> pairs;
  size_t start = 0;
  for (size_t at; (at = block.find('&', start)) != std::string::npos; start = at + 1)
    pairs.push_back(block.substr(start, at - start));
  pairs.push_back(block.substr(start));
  return pairs;
}

// HMAC-SHA-256 computed by Python's hmac module, keyed with the configured X-Auth key text.
std::string PythonXAuth(const std::string& data) {
  // Hex lets inputs with NUL or arbitrary bytes pass through a shell argument: "a\0" becomes 6100.
  std::string hex;
  // With a signed char, 0x80 would widen to ffffff80 and be cut to "ff" in the buffer.
  for (unsigned char c : data) {
    char two[3];
    std::snprintf(two, sizeof two, "%02x", c);
    hex += two;
  }
  const std::string command =
      "python3 -c \"import hmac,hashlib,json,sys; "
      "k=json.load(open(sys.argv[1]))['x_auth_key'].encode(); "
      "print(hmac.new(k, bytes.fromhex(sys.argv[2]), hashlib.sha256).hexdigest())\" '" HF_ASSETS_DIR
      "/config/hurufall.json' '" + hex + "'";
  // If Python fails, the result lacks the 64 digits the caller asserts before comparing.
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
    pclose(pipe);
  }
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

class CServerAPISigningTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(CBuildConfig::Get().LoadFromFile(HF_ASSETS_DIR "/config/hurufall.json"));
    CAppDataAccessHelper::m_pcCommonUserData = &m_record;
    SetCurrentDateTimeSource([this] { return m_iNow; });
  }
  void TearDown() override {
    // The clock lambda holds `this` and the helper points at m_record, and both die with the
    // fixture.
    SetCurrentDateTimeSource(nullptr);
    CAppDataAccessHelper::Clear();
    CServerAPI::purgeInstance();
  }
  std::string Block(const std::string& endpoint) {
    // Starts filled, so a generator that appended instead of replacing would fail the exact
    // comparison.
    std::string out = "stale content";
    CServerAPI::getInstance()->GenerateRequiredParam(out, endpoint);
    return out;
  }

  CCommonUserData m_record;
  int m_iNow = 1766448000;
};

TEST_F(CServerAPISigningTest, BlockOrderAndEncoding) {
  m_record.SetPlayerID(4242);
  const std::string base = CBuildConfig::Get().ApiBaseUrl();
  const std::string endpoint = base + "v1/odd path/a&b=c+d/caf\xc3\xa9/";
  const std::string block = Block(endpoint);
  const std::string hid = CServerAPI::getInstance()->GenerateUrlDistraction();
  ASSERT_EQ(hid.size(), 8u);

  // Only ':' and '/' are translated, so the configured base must otherwise consist of characters
  // that encode to themselves.
  std::string encodedBase;
  for (char c : base) {
    if (c == ':') encodedBase += "%3A";
    else if (c == '/') encodedBase += "%2F";
    else encodedBase += c;
  }
  EXPECT_EQ(block, "X-AUTH=" + CBuildConfig::Get().ApiClient() + "&user_id=" + hid +
                       "&client_time=1766448000&user_agent=Zorvak4Meltu+Client+v.1.0"
                       "&nonce=HMAC-SHA512&app_identifier=MD5&api_version=1.0&api_endpoint=" +
                       encodedBase + "v1%2Fodd+path%2Fa%26b%3Dc%2Bd%2Fcaf%C3%A9%2F");
  // The '&' in the endpoint must not add a ninth pair.
  EXPECT_EQ(SplitPairs(block).size(), 8u);
}

TEST_F(CServerAPISigningTest, NewPlayerStillGetsTheWholeBlock) {
  m_record.SetPlayerID(0);
  const std::vector<std::string> pairs = SplitPairs(Block(CBuildConfig::Get().ApiBaseUrl() + "v1/user/login/"));
  ASSERT_EQ(pairs.size(), 8u);
  const std::vector<std::string> names = {"X-AUTH=", "user_id=", "client_time=", "user_agent=",
                                          "nonce=", "app_identifier=", "api_version=", "api_endpoint="};
  for (size_t i = 0; i < names.size(); ++i) EXPECT_EQ(pairs[i].compare(0, names[i].size(), names[i]), 0) << pairs[i];
  // Skips the 8 characters of "user_id=".
  const std::string hid = pairs[1].substr(8);
  EXPECT_EQ(hid.size(), 8u);
  EXPECT_EQ(hid, CServerAPI::getInstance()->GenerateUrlDistraction());
  // Id 0 is encoded as a real number: it decodes to one zero, not to an empty list.
  EXPECT_EQ(CServerAPI::CreatePlayerIdCoder().decode(hid), std::vector<uint64_t>{0});

  // No record at all reads as the new player.
  CAppDataAccessHelper::m_pcCommonUserData = nullptr;
  EXPECT_EQ(CServerAPI::getInstance()->GenerateUrlDistraction(), hid);
}

TEST_F(CServerAPISigningTest, UrlSegmentIsThePlayersEncodedId) {
  // The last id is the largest a 32-bit int holds.
  for (int id : {1, 987654, 2147483647}) {
    m_record.SetPlayerID(id);
    const std::string segment = CServerAPI::getInstance()->GenerateUrlDistraction();
    EXPECT_EQ(SplitPairs(Block("http://h/x/"))[1], "user_id=" + segment);
    EXPECT_EQ(CServerAPI::CreatePlayerIdCoder().decode(segment), std::vector<uint64_t>{uint64_t(id)});
  }
}

TEST_F(CServerAPISigningTest, SameSecondSameBlockNextSecondNewTime) {
  m_record.SetPlayerID(31);
  const std::string endpoint = CBuildConfig::Get().ApiBaseUrl() + "v1/user/config-me/";
  const std::string first = Block(endpoint);
  // Nothing in the block is random: the same player, endpoint and second give the same text.
  EXPECT_EQ(Block(endpoint), first);
  ++m_iNow;
  const std::string later = Block(endpoint);
  EXPECT_NE(later, first);
  EXPECT_EQ(SplitPairs(later)[2], "client_time=1766448001");
}

TEST_F(CServerAPISigningTest, XAuthMatchesPythonHmac) {
  // The explicit length keeps the bytes after the NUL, and 1000 characters exceed SHA-256's
  // 64-byte block, so the hash runs over several blocks.
  const std::vector<std::string> inputs = {
      "", "abc", std::string("a\0b\xff", 4), std::string(1000, 'z'),
      "rk0b3PdV|1766448000|Zorvak4Meltu Client v.1.0|HMAC-SHA512|MD5|1.0|http://127.0.0.1:8710/v1/user/login/"};
  CServerAPI* api = CServerAPI::getInstance();
  for (const std::string& input : inputs) {
    const std::string expected = PythonXAuth(input);
    ASSERT_EQ(expected.size(), 64u) << "python3 did not answer";
    std::string out = "left over from before";
    api->GenerateXAuth(input.data(), static_cast<unsigned>(input.size()), out);
    EXPECT_EQ(out, expected) << input.size();
    // Writing into the already filled string shows that the result is replaced and that no hash
    // state carries over.
    api->GenerateXAuth(input.data(), static_cast<unsigned>(input.size()), out);
    EXPECT_EQ(out, expected) << "second call";
  }
  std::string out = "x";
  // A null pointer with length 0 must hash like the empty message.
  api->GenerateXAuth(nullptr, 0, out);
  EXPECT_EQ(out, PythonXAuth(""));
}

}  // namespace
