// The client against a development server with every fault on that, besides, now and then says
// what a hostile server would: banners at file:, ftp: and other addresses, pack ids, banner keys,
// word ids and player ids that try to leave their folder. The record must stay intact, no
// operation may go past its attempt limit, nothing but http may be fetched, nothing may be
// written outside the data folders, and no log of the run may hold a configured secret.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <json/writer.h>

#include "engine/base/Log.h"
#include "server/BannerFiles.h"
#include "tests/reliability/SecretScan.h"
#include "tests/server_e2e/DevServerClientFixture.h"
#include "tests/support/ProgramRun.h"

namespace {

namespace fs = std::filesystem;

// Every file under root, with its size and time, except those inside the allowed folders.
std::map<std::string, std::string> Snapshot(const std::string& root, const std::vector<std::string>& allowed) {
  std::map<std::string, std::string> files;
  std::error_code error;
  for (auto it = fs::recursive_directory_iterator(root, error); it != fs::recursive_directory_iterator(); ++it) {
    const std::string path = it->path().string();
    bool inside = false;
    for (const std::string& folder : allowed) {
      const std::string prefix = fs::path(folder).lexically_normal().string();
      inside |= path.rfind(prefix.back() == '/' ? prefix.substr(0, prefix.size() - 1) : prefix, 0) == 0;
    }
    if (inside) continue;
    std::ostringstream state;
    if (it->is_regular_file()) state << it->file_size() << "@" << it->last_write_time().time_since_epoch().count();
    files[path] = it->is_directory() ? "dir" : state.str();
  }
  return files;
}

// A loopback port that listens but never answers: stands in for an ftp or other server the
// client must never contact. Whether anyone connected shows in its backlog.
class SilentListener {
 public:
  SilentListener() {
    m_iSocket = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (m_iSocket < 0 || bind(m_iSocket, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        listen(m_iSocket, 16) != 0 || getsockname(m_iSocket, reinterpret_cast<sockaddr*>(&address), &length) != 0)
      return;
    m_iPort = ntohs(address.sin_port);
    fcntl(m_iSocket, F_SETFL, O_NONBLOCK);
  }
  ~SilentListener() {
    if (m_iSocket >= 0) close(m_iSocket);
  }
  int port() const { return m_iPort; }
  bool contacted() {
    const int peer = accept(m_iSocket, nullptr, nullptr);
    if (peer < 0) return false;
    close(peer);
    return true;
  }

 private:
  int m_iSocket = -1;
  int m_iPort = 0;
};

class HostileServerRunTest : public DevServerClientFixture {
 protected:
  void SetUp() override {
    m_server.setStderrFile(m_server.folder().file("stderr.txt"));
    engine::setLogSink([this](const std::string& line) { m_sClientLog += line + "\n"; });
    DevServerClientFixture::SetUp();
  }
  void TearDown() override {
    DevServerClientFixture::TearDown();
    engine::setLogSink(nullptr);
  }

  std::vector<std::string> ServerArgs() override {
    // Packs without banners, so every banner address the client sees is one scripted below.
    const std::string packs = m_server.folder().file("packs");
    fs::create_directories(packs);
    for (int id = 1; id <= 3; ++id) {
      std::ofstream out(packs + "/0" + std::to_string(id) + "-paket.txt");
      out << "id: " << id << "\nname: Paket " << id << "\ndescription: -\nlevel: 1\norder: " << id
          << "\ntype: 1\n\nwords:\n";
      for (int w = 0; w < 30; ++w) out << "kata" << static_cast<char>('a' + w % 26) << static_cast<char>('a' + w / 26) << "\n";
    }
    return {"--packs", packs, "--seed", "1223", "--log", m_server.folder().file("requests.log"),
            "--fault-drop", "0.1", "--fault-500", "0.1", "--fault-notjson", "0.1", "--fault-wrongtype", "0.15",
            "--fault-delay", "0.1", "--fault-delay-ms", "20"};
  }

  // Queues canned answers; they go ahead of the normal ones and are never faulted.
  void Script(const Json::Value& entries) {
    auto request = engine::HttpRequest::create();
    request->setUrl(m_server.baseUrl() + "_dev/script");
    request->setRequestType(engine::HttpRequest::Type::POST);
    request->setHeaders({"Content-Type: application/json"});
    request->setRequestData(CompactText(entries));
    bool done = false;
    int status = 0;
    request->setResponseCallback([&](engine::HttpClient*, engine::HttpResponse* response) {
      done = true;
      status = static_cast<int>(response->getResponseCode());
    });
    engine::HttpClient::getInstance().send(request);
    ASSERT_TRUE(pumpMainThreadUntil([&] { return done; }));
    ASSERT_EQ(status, 200);
  }
  static std::string CompactText(const Json::Value& value) {
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    return Json::writeString(builder, value);
  }
  static Json::Value Answer(const std::string& path, const Json::Value& body) {
    Json::Value entry;
    entry["path"] = path;
    entry["body"] = CompactText(body);
    return entry;
  }

  // A pack list whose banners point at everything but the server's own http, and whose ids try
  // to be paths; `round` keeps it different from the stored one so it is taken every time.
  Json::Value HostileList(int round) {
    const std::string escape = "../../../escape-" + m_sMarker;
    const std::vector<std::string> images = {
        "file://" + m_sCanaryPath,
        "FILE://" + m_sCanaryPath,
        "ftp://127.0.0.1:" + std::to_string(m_cOther.port()) + "/iklan.png",
        "gopher://127.0.0.1:" + std::to_string(m_cOther.port()) + "/",
        "//127.0.0.1:" + std::to_string(m_cOther.port()) + "/iklan.png",
        m_sCanaryPath,
        m_server.baseUrl() + "banners/iklan1.png",
    };
    Json::Value data(Json::arrayValue);
    for (size_t i = 0; i < images.size(); ++i) {
      Json::Value pack;
      pack["id"] = static_cast<int>(i + 1);
      pack["name"] = "Paket " + std::to_string(i + 1) + " r" + std::to_string(round);
      pack["level"] = "1";
      pack["order_number"] = std::to_string(i + 1);
      pack["type"] = "2";
      pack["ads_images"] = images[i];
      data.append(pack);
    }
    for (const char* id : {"../escape", "/tmp/escape", "1/../../escape", "-1", "9999999999999"}) {
      Json::Value pack;
      pack["id"] = std::string(id) == "-1" ? Json::Value(-1) : Json::Value(std::string(id) + m_sMarker);
      pack["name"] = "x";
      pack["ads_images"] = m_server.baseUrl() + "banners/" + escape;
      data.append(pack);
    }
    Json::Value body;
    body["data"] = data;
    body["next_page"] = 0;
    return body;
  }
  Json::Value HostileWords() {
    Json::Value word;
    word["id_word"] = "../../../escape-" + m_sMarker;
    word["alphabet"] = "../..";
    word["word"] = "/etc/passwd";
    Json::Value body;
    body["data"].append(word);
    body["next_page"] = 0;
    return body;
  }

  std::string m_sClientLog;
  std::string m_sMarker = std::to_string(std::random_device()());
  std::string m_sCanaryPath;
  SilentListener m_cOther;
};

TEST_F(HostileServerRunTest, StaysInsideItsFoldersFetchesOnlyHttpAndLogsNoSecret) {
  ASSERT_GT(m_cOther.port(), 0);
  const std::string token = "EAAtoken" + m_sMarker + "x9";
  LogInFacebook("fb-4242", token, "Sari");
  record().m_mData["PlayerGCMToken"] = "push-" + m_sMarker;

  // A file a file: address would fetch; it lies beside the data, so a copy would show.
  const std::string canaryText = "canary " + m_sMarker;
  m_sCanaryPath = m_dir.file("canary.png");
  std::ofstream(m_sCanaryPath) << canaryText;
  const std::string dataRoot = UpOneDirectory(WritableDir());  // the folder holding files/ and cache/
  const std::vector<std::string> allowed = {WritableDir(), m_pcAppData->GetCachePath()};
  const auto before = Snapshot(m_dir.path(), allowed);

  struct Operation {
    const char* name;
    std::function<void()> call;
  };
  const std::vector<Operation> operations = {
      {"RegisterUser", [] { api()->RegisterUser(); }},
      {"Login", [] { api()->Login(); }},
      {"GetConfig", [] { api()->GetConfig(); }},
      {"GetIPAddress", [] { api()->GetIPAddress(); }},
      {"ShowCategoryList", [] { api()->ShowCategoryList(1); }},
      {"UpdateItemUser", [] { api()->UpdateItemUser(1, 2, "{\"score\":\"50\",\"star\":\"2\"}"); }},
      {"DownloadAdsBanner", [] {
         for (const char* key : {"1", "2", "3", "4", "5", "6", "7"}) api()->DownloadAdsBanner(key);
       }},
      {"HostileBannerKeys", [this] {
         const std::string escape = "../../escape-" + m_sMarker;
         for (const std::string& key : {escape, std::string(".."), std::string("/tmp/escape-") + m_sMarker,
                                        std::string("a/b"), std::string(""), std::string(".hidden")})
           api()->DownloadAdsBanner(key.c_str());
       }},
      {"GrabMessage", [] { api()->GrabMessage(); }},
  };
  int knownId = 0;
  for (int round = 0; round < 4; ++round) {
    Json::Value script(Json::arrayValue);
    script.append(Answer("/v1/category/show-list/", HostileList(round)));
    script.append(Answer("/v1/category/show-detail/", HostileWords()));
    if (round == 0) {
      // A player id made to be a path, and one that is no id at all.
      Json::Value id;
      id["id"] = "../../../escape-" + m_sMarker;
      script.append(Answer("/v1/user/register/", id));
      script.append(Answer("/v1/user/login/", id));
    }
    Script(script);
    for (const Operation& operation : operations) {
      const std::string what = std::string(operation.name) + " in round " + std::to_string(round);
      SCOPED_TRACE(what);
      const Json::ArrayIndex from = Requests().size();
      operation.call();
      WaitQuiet(std::chrono::milliseconds(150));
      const Json::Value log = Requests();
      CheckAttemptLimits(log, from, what.c_str());
      for (Json::ArrayIndex i = from; i < log.size(); ++i) {
        const std::string path = log[i]["path"].asString();
        EXPECT_EQ(path.find(".."), std::string::npos) << path;
        EXPECT_EQ(path.find(m_sMarker), std::string::npos) << path;
      }
      // The record: the player is the server's or none yet, and never changes once known.
      const Json::Value players = Dev("_dev/players");
      const int id = record().GetPlayerID();
      EXPECT_TRUE(id == 0 || (players.size() == 1 && id == players[0]["id"].asInt())) << id;
      if (knownId != 0) EXPECT_EQ(id, knownId);
      if (id != 0) knownId = id;
      for (int pack = 1; pack <= 7; ++pack) EXPECT_LE(record().PaketSoalStarGet(pack), 3);
      for (int pack = 1; pack <= 7; ++pack) {
        const std::string words = WritableDir() + CCommonUserData::CategoryDetailFileName(pack);
        if (fs::exists(words)) AgeFile(words, 4 * 86400);
      }
    }
  }
  EXPECT_NE(knownId, 0) << "the run never registered";

  // Only http reached anything: nothing connected elsewhere, no copy of the local file exists.
  EXPECT_FALSE(m_cOther.contacted()) << "a banner address other than http was fetched";
  for (const auto& entry : fs::recursive_directory_iterator(dataRoot)) {
    if (entry.is_regular_file()) {
      EXPECT_EQ(hftest::ReadFile(entry.path().string()).find(canaryText), std::string::npos) << entry.path();
    }
  }
  // The server's own packs have no banner: the only one that could come is the hostile list's http one.
  std::string banner;
  for (const char* key : {"1", "2", "3", "4", "5", "6"}) EXPECT_FALSE(BannerFilePath(key, banner) && fs::exists(banner)) << key;

  // The hostile lists were taken: the one http banner among them was asked for.
  size_t httpBanners = 0;
  for (const Json::Value& entry : Requests()) httpBanners += entry["path"].asString() == "/banners/iklan1.png";
  EXPECT_GT(httpBanners, 0u);

  // Nothing was written outside the data folders, and no name the server made up exists anywhere.
  EXPECT_EQ(Snapshot(m_dir.path(), allowed), before);
  // /tmp is shared with every other program on the machine: an entry that vanishes while it is
  // walked stops the walk there (the error form of increment) instead of throwing out of the test.
  for (const std::string& root : {m_dir.path(), std::string("/tmp")}) {
    std::error_code walkError;
    for (auto it = fs::recursive_directory_iterator(root, fs::directory_options::skip_permission_denied, walkError);
         it != fs::recursive_directory_iterator(); it.increment(walkError)) {
      if (it.depth() > 4) it.disable_recursion_pending();
      EXPECT_EQ(it->path().filename().string().find(m_sMarker), std::string::npos) << it->path();
    }
  }

  // The record as saved still loads.
  record().SaveData();
  engine::ValueMap saved;
  EXPECT_TRUE(ReadCheckedValueMapFile(WritableDir() + "dat1.bin", CBuildConfig::Get().SaveKey(), saved));

  // No log of the run holds a secret.
  m_server.stop();
  const hfreliability::SecretScan scan({token});
  std::vector<std::string> findings = scan.Findings(m_sClientLog, "the client's log");
  for (const auto& file : {std::make_pair("requests.log", "the server's request log"),
                           std::make_pair("stderr.txt", "the server's stderr")}) {
    const auto more = scan.FileFindings(m_server.folder().file(file.first), file.second);
    findings.insert(findings.end(), more.begin(), more.end());
  }
  EXPECT_TRUE(findings.empty()) << findings.front();
  EXPECT_FALSE(m_sClientLog.empty());
  EXPECT_FALSE(hftest::ReadFile(m_server.folder().file("requests.log")).empty());
}

}  // namespace

namespace {

// The scan itself: a key leaked in another spelling is found and named, not shown.
TEST(SecretScanTest, FindsAKeyInAnySpellingAndNamesItWithoutItsValue) {
  ASSERT_TRUE(CBuildConfig::Get().LoadFromFile(HF_ASSETS_DIR "/config/hurufall.json"));
  const std::vector<unsigned char>& key = CBuildConfig::Get().SaveKey();
  ASSERT_FALSE(key.empty());
  static const char digits[] = "0123456789ABCDEF";
  std::string upperHex;
  for (unsigned char byte : key) upperHex += std::string{digits[byte >> 4], digits[byte & 15]};
  const hfreliability::SecretScan scan({"tok-123456789"});
  const std::string raw(key.begin(), key.end());
  struct Case {
    std::string text, expected;
  } cases[] = {
      {"key=" + upperHex + "\n", "save key (HEX) in log"},
      {"bytes:" + raw.substr(0, 20), "save key (bytes) (first half) in log"},
      {"GET /me?access_token=tok-123456789", "access token in log"},
      {"nothing to see", ""},
  };
  for (const Case& c : cases) {
    const std::vector<std::string> found = scan.Findings(c.text, "log");
    if (c.expected.empty()) {
      EXPECT_TRUE(found.empty());
    } else {
      EXPECT_NE(std::find(found.begin(), found.end(), c.expected), found.end()) << c.expected;
      for (const std::string& line : found) EXPECT_EQ(line.find(upperHex), std::string::npos);
    }
  }
}

}  // namespace
