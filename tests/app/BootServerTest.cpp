// The boot screen against the development game server: while the logos show, the pack list and
// the configuration are asked for, and a registered player logs in.
#include <gtest/gtest.h>
#include <json/reader.h>
#include <json/value.h>

#include <chrono>
#include <thread>

#include "../support/DevServerProcess.h"
#include "../support/MainThreadPump.h"
#include "AppTestFixture.h"
#include "engine/network/HttpClient.h"

namespace apptest {
namespace {

class BootServerTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    ASSERT_TRUE(m_server.start()) << m_server.lastError();
    CBuildConfig::Get().SetApiBaseUrl(m_server.baseUrl());
    CBuildConfig::Get().SetIpEchoUrls({m_server.baseUrl() + "ipecho/1", m_server.baseUrl() + "ipecho/2"});
  }
  void TearDown() override {
    AppTest::TearDown();
    m_server.stop();
  }
  // The paths the server has seen so far, in arrival order.
  std::vector<std::string> Endpoints() {
    auto request = engine::HttpRequest::create();
    request->setUrl(m_server.baseUrl() + "_dev/requests");
    std::string body;
    bool done = false;
    request->setResponseCallback([&](engine::HttpClient*, engine::HttpResponse* response) {
      body = response->getResponseDataString();
      done = true;
    });
    engine::HttpClient::getInstance().send(request);
    EXPECT_TRUE(pumpMainThreadUntil([&] { return done; }));
    Json::Value parsed;
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    reader->parse(body.data(), body.data() + body.size(), &parsed, nullptr);
    std::vector<std::string> endpoints;
    for (const Json::Value& entry : parsed) endpoints.push_back(entry["path"].asString());
    return endpoints;
  }
  bool Saw(const std::vector<std::string>& endpoints, const std::string& fragment) {
    for (const std::string& e : endpoints) {
      if (e.find(fragment) != std::string::npos) return true;
    }
    return false;
  }
  // Frames with a little real time between them, so answers from the server come in.
  void RunFor(float seconds) {
    for (float t = 0; t < seconds; t += hftest::HeadlessHarness::kFrame) {
      m_harness->step();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }

  DevServerProcess m_server;
};

TEST_F(BootServerTest, BootAsksForThePackListAndTheConfigurationAndLogsARegisteredPlayerIn) {
  Launch();
  Record().m_mData["PlayerID"] = 7;
  RunFor(1.0f);
  const std::vector<std::string> endpoints = Endpoints();
  EXPECT_TRUE(Saw(endpoints, "category/show-list")) << ::testing::PrintToString(endpoints);
  EXPECT_TRUE(Saw(endpoints, "user/config-me"));
  EXPECT_TRUE(Saw(endpoints, "user/login"));
  EXPECT_TRUE(Saw(endpoints, "get-ip"));
}

TEST_F(BootServerTest, ANewPlayerIsNotLoggedIn) {
  Launch();
  RunFor(1.0f);
  const std::vector<std::string> endpoints = Endpoints();
  EXPECT_TRUE(Saw(endpoints, "category/show-list")) << ::testing::PrintToString(endpoints);
  EXPECT_FALSE(Saw(endpoints, "user/login"));
}

}  // namespace
}  // namespace apptest
