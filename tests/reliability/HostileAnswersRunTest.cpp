// The launched game against a development server scripted to answer as a hostile one would:
// answers nested a hundred thousand deep (which once threw past the parser and aborted the game)
// and values far past their ranges (stars and best scores of 2147483647). The game must play its
// round to the end and keep every value of its record in range.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include <json/json.h>

#include "data/CBuildConfig.h"
#include "data/CheckedFile.h"
#include "tests/support/DevServerProcess.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/ScopedTempDir.h"

#ifdef HF_HURUFALL
namespace {

// One request to the server on a connection of its own; the whole answer as text.
std::string Ask(int port, const std::string& method, const std::string& path, const std::string& json = "") {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  std::string answer;
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
    const std::string request = method + " " + path + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                                "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(json.size()) +
                                "\r\nConnection: close\r\n\r\n" + json;
    send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    char buffer[4096];
    for (ssize_t n; (n = recv(fd, buffer, sizeof buffer, 0)) > 0;) answer.append(buffer, static_cast<size_t>(n));
  }
  close(fd);
  return answer;
}

TEST(HostileAnswersRunTest, DeepNestingAndHugeValuesNeitherEndTheGameNorEnterTheRecord) {
  ScopedTempDir dir;
  DevServerProcess server;
  ASSERT_TRUE(server.start()) << server.lastError();
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  Json::Value script(Json::arrayValue);
  auto add = [&script](const std::string& path, const std::string& body, int times) {
    Json::Value entry;
    entry["path"] = path;
    entry["body"] = body;
    entry["times"] = times;
    script.append(entry);
  };
  add("/v1/category/show-list/",
      R"({"data":[{"id":1,"name":"Buah","level":"0","type":"1","detail_user":{"star":"2147483647","score":"2147483647"}}],"next_page":0})",
      5);
  add("/v1/user/config-me/", "{\"n_value\":" + deep + "}", 5);
  add("/v1/user/get-ip/23", deep, 10);
  add("/ipecho/1/json", deep, 10);
  add("/ipecho/2/json", deep, 10);
  const std::string accepted = Ask(server.port(), "POST", "/_dev/script", Json::writeString(Json::StreamWriterBuilder(), script));
  ASSERT_EQ(accepted.compare(0, 12, "HTTP/1.1 200"), 0) << accepted.substr(0, 200);

  Json::Value config;
  std::ifstream(HF_ASSETS_DIR "/config/hurufall.json") >> config;
  config["api_base_url"] = server.baseUrl();
  config["ip_echo_urls"] = Json::Value(Json::arrayValue);
  config["ip_echo_urls"].append(server.baseUrl() + "ipecho/1");
  config["ip_echo_urls"].append(server.baseUrl() + "ipecho/2");
  config["graph_api_url"] = server.baseUrl() + "graph/";
  hftest::WriteFile(dir.file("config.json"), Json::writeString(Json::StreamWriterBuilder(), config));

  const std::string data = dir.file("files");
  const hftest::ProgramRun run = hftest::RunProgram(
      {HF_HURUFALL, "--headless", "--mute", "--autoplay", "--data-dir", data, "--config", dir.file("config.json")}, "", dir);
  ASSERT_EQ(run.status, 0) << run.err.substr(run.err.size() > 4000 ? run.err.size() - 4000 : 0);

  // The hostile answers were the ones given.
  const std::string log = Ask(server.port(), "GET", "/_dev/requests");
  EXPECT_NE(log.find("\"scripted\":true"), std::string::npos);
  ASSERT_TRUE(CBuildConfig::Get().LoadFromFile(dir.file("config.json")));
  engine::ValueMap record;
  ASSERT_TRUE(ReadCheckedValueMapFile(data + "/dat1.bin", CBuildConfig::Get().SaveKey(), record));
  const engine::ValueMap& pack = record["PaketSoal"].asValueMap().at("1").asValueMap();
  EXPECT_LE(pack.at("Star").asInt(), 3);
  EXPECT_LE(pack.at("Score").asInt(), 9999999);
  EXPECT_EQ(record["ExpValueN"].asInt(), 100) << "the nested configuration changed nothing";
}

}  // namespace
#endif
