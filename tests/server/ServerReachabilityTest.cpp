// Without a game server the player's terminal gets one line saying so, not one per attempt; the
// attempts stay detail for --verbose (and for log sinks, such as this test's).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "tests/server/LoopbackClientFixture.h"

namespace {

class ServerReachabilityTest : public LoopbackClientFixture {
 protected:
  void SetUp() override {
    LoopbackClientFixture::SetUp();
    engine::setLogSink([this](const std::string& line) { m_vLines.push_back(line); });
    // A port where nothing listens any more.
    Server gone;
    ASSERT_TRUE(gone.start());
    m_sClosed = gone.url("/");
    gone.stop();
  }
  void TearDown() override {
    LoopbackClientFixture::TearDown();
    engine::setLogSink(nullptr);
  }

  // Registers against `base` and waits until every attempt (retries included) has come back.
  void RegisterAt(const std::string& base) {
    PointAt(base, {});
    api()->RegisterUser();
    ASSERT_TRUE(PumpUntil([] {
      return engine::HttpClient::getInstance().getInFlightCount() == 0 &&
             engine::MainThreadQueue::instance().pending() == 0;
    }));
  }

  size_t Count(const std::string& part) const {
    size_t count = 0;
    for (const std::string& line : m_vLines) count += line.find(part) != std::string::npos;
    return count;
  }

  std::vector<std::string> m_vLines;
  std::string m_sClosed;
};

TEST_F(ServerReachabilityTest, OneLineAnOutageWhateverTheAttemptsAndAgainAfterTheServerAnswered) {
  const std::string notice = "the game server " + m_sClosed + " cannot be reached; playing from the packaged question packs";
  RegisterAt(m_sClosed);
  RegisterAt(m_sClosed);
  EXPECT_EQ(Count(notice), 1u);
  EXPECT_GE(Count("HttpClient: POST " + m_sClosed), 2u);  // the detail is still there for a sink

  // An HTTP answer, even an error status, shows the server is there: no line for it...
  m_server.setDefaultHandler([](const Server::Request&) { return Server::Response::text("busy", 503); });
  RegisterAt(m_server.url("/"));
  EXPECT_EQ(Count("cannot be reached"), 1u);
  // ...and the next outage is told once more.
  RegisterAt(m_sClosed);
  EXPECT_EQ(Count(notice), 2u);
}

}  // namespace
