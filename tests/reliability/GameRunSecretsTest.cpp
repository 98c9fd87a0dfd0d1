// A whole game run, the binary against the development server with its faults on: nothing the
// game, the server or their logs print may hold a configured key or secret.
#include <gtest/gtest.h>

#include <json/reader.h>
#include <json/value.h>
#include <json/writer.h>

#include <fstream>
#include <string>
#include <vector>

#include "data/CBuildConfig.h"
#include "tests/reliability/SecretScan.h"
#include "tests/support/DevServerProcess.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/ScopedTempDir.h"

#ifdef HF_HURUFALL
namespace {

TEST(GameRunSecretsTest, AWholeRunAgainstAFaultyServerLogsNoSecret) {
  ScopedTempDir dir;
  ASSERT_TRUE(dir.valid());
  ASSERT_TRUE(CBuildConfig::Get().LoadFromFile(HF_ASSETS_DIR "/config/hurufall.json"));

  DevServerProcess server;
  server.setStderrFile(dir.file("server.err"));
  ASSERT_TRUE(server.start({"--log", dir.file("server.log"), "--seed", "7", "--fault-drop", "0.1", "--fault-500",
                            "0.1", "--fault-notjson", "0.1", "--fault-wrongtype", "0.1", "--fault-delay", "0.1",
                            "--fault-delay-ms", "20"}))
      << server.lastError();

  // The packaged settings (and so the packaged keys) with every address at this server.
  Json::Value config;
  {
    std::ifstream in(HF_ASSETS_DIR "/config/hurufall.json");
    in >> config;
  }
  const std::string base = server.baseUrl();
  config["api_base_url"] = base;
  config["ip_echo_urls"] = Json::Value(Json::arrayValue);
  config["ip_echo_urls"].append(base + "ipecho/1");
  config["ip_echo_urls"].append(base + "ipecho/2");
  config["graph_api_url"] = base + "graph/";
  hftest::WriteFile(dir.file("config.json"), Json::writeString(Json::StreamWriterBuilder(), config));

  // Two launches, so the second one starts from a saved record and a stored catalogue.
  std::string printed;
  for (int launch = 0; launch < 2; ++launch) {
    const hftest::ProgramRun run = hftest::RunProgram(
        {HF_HURUFALL, "--headless", "--autoplay", "--mute", "--verbose", "--data-dir", dir.file("data"), "--config",
         dir.file("config.json")},
        "", dir);
    EXPECT_EQ(run.status, 0) << run.err;
    printed += run.out + run.err;
  }
  server.stop();

  const std::string requests = hftest::ReadFile(dir.file("server.log"));
  // The run did talk to the server, and the server wrote what it saw.
  EXPECT_NE(requests.find("/v1/"), std::string::npos);
  EXPECT_FALSE(printed.empty());

  const hfreliability::SecretScan scan;
  std::vector<std::string> findings = scan.Findings(printed, "the game's output");
  for (const auto& found : {scan.Findings(requests, "the server's request log"),
                            scan.Findings(hftest::ReadFile(dir.file("server.err")), "the server's stderr")}) {
    findings.insert(findings.end(), found.begin(), found.end());
  }
  EXPECT_TRUE(findings.empty()) << findings.front();
}

}  // namespace
#endif
