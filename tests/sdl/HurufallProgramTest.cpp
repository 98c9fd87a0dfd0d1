// The desktop binary as a player or CI runs it, without a display: headless runs, the
// screenshot, and the command line.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/scene/Image.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/ScopedTempDir.h"

namespace {

class HurufallProgramTest : public ::testing::Test {
 protected:
  hftest::ProgramRun run(std::vector<std::string> args) {
    args.insert(args.begin(), HF_HURUFALL);
    return hftest::RunProgram(args, "", dir);
  }
  ScopedTempDir dir;
};

TEST_F(HurufallProgramTest, HeadlessRunEndsCleanlyAndWritesTheScreenshot) {
  hftest::ProgramRun plain = run({"--headless", "--seconds", "2", "--data-dir", dir.file("data")});
  EXPECT_EQ(plain.status, 0) << plain.err;

  const std::string shot = dir.file("shots/screen.png");
  hftest::ProgramRun r = run({"--headless", "--seconds", "0.5", "--size", "360x640", "--screenshot", shot});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string png = hftest::ReadFile(shot);
  engine::Image image;
  ASSERT_TRUE(image.initWithImageData(reinterpret_cast<const uint8_t*>(png.data()), png.size()));
  EXPECT_EQ(image.getWidth(), 360);
  EXPECT_EQ(image.getHeight(), 640);
  // Half a second in, the boot screen's first logo stands on its turquoise ground.
  const std::vector<uint8_t>& px = image.getData();
  auto at = [&](int x, int y) { return &px[(static_cast<size_t>(y) * 360 + x) * 4]; };
  EXPECT_EQ(std::vector<uint8_t>(at(1, 638), at(1, 638) + 4), (std::vector<uint8_t>{51, 222, 231, 255}));
  EXPECT_NE(std::vector<uint8_t>(at(180, 320), at(180, 320) + 4), (std::vector<uint8_t>{51, 222, 231, 255}))
      << "the logo is drawn in the middle";
}

TEST_F(HurufallProgramTest, CommandLineMistakesAreExplained) {
  struct Case {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{"--size", "300"}, "--size wants WxH"},
      {{"--size", "0x100"}, "--size wants WxH"},
      {{"--seconds", "soon"}, "--seconds wants"},
      {{"--seconds", "-1"}, "--seconds wants"},
      {{"--screenshot", "a.png"}, "--screenshot needs --seconds"},
      {{"--config"}, "--config needs a value"},
      {{"--fullscreen"}, "unknown option"},
      {{"--host", "android"}, "--host wants desktop, jvm or none"},
  };
  for (const Case& c : cases) {
    hftest::ProgramRun r = run(c.args);
    EXPECT_EQ(r.status, 2) << c.message;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
  // A settings file that is missing, no JSON or no regular file is a usage mistake too: one line,
  // status 2, and the data folder is not even made.
  hftest::WriteFile(dir.file("bad.json"), "{\"api_base_url\": [[[[");
  ASSERT_EQ(mkfifo(dir.file("fifo.json").c_str(), 0600), 0);
  for (const char* name : {"none.json", "bad.json", "fifo.json"}) {
    hftest::ProgramRun bad = run({"--headless", "--seconds", "0", "--config", dir.file(name), "--data-dir", dir.file("never")});
    EXPECT_EQ(bad.status, 2) << name;
    EXPECT_NE(bad.err.find("settings file"), std::string::npos) << bad.err;
    EXPECT_EQ(std::count(bad.err.begin(), bad.err.end(), '\n'), 1) << bad.err;
    EXPECT_FALSE(std::filesystem::exists(dir.file("never"))) << name;
  }
}

TEST_F(HurufallProgramTest, TheDesktopHostAnswersTheBridgesOfAnUnattendedRound) {
  // In sanitizer builds the JVM keeps its allocations to the end and its threads' local areas
  // cannot be scanned; the leak checker is told so the way the JVM test binaries tell it.
  hftest::WriteFile(dir.file("lsan.supp"), "leak:libjvm.so\nleak:libglib-2.0.so\n");
  setenv("LSAN_OPTIONS", ("use_tls=0:suppressions=" + dir.file("lsan.supp")).c_str(), 1);
  hftest::ProgramRun r = run({"--headless", "--autoplay", "--host", "jvm", "--data-dir", dir.file("data")});
  unsetenv("LSAN_OPTIONS");
  ASSERT_EQ(r.status, 0) << r.err;
  // The host came up before the bridges were set up, the game asked it for a rewarded video (which
  // got ready on the host's clock), and the round's score reached Play Games through it.
  for (const char* line : {"desktop host started", "video: requested", "video: ready", "games: score"}) {
    EXPECT_NE(r.err.find(line), std::string::npos) << line << "\n" << r.err;
  }
}

// Without options the built-in desktop services answer: no JVM, every call written as a line.
TEST_F(HurufallProgramTest, TheDesktopServicesAnswerTheBridgesByDefault) {
  hftest::ProgramRun r = run({"--headless", "--autoplay", "--data-dir", dir.file("data")});
  ASSERT_EQ(r.status, 0) << r.err;
  for (const char* line : {"[host] desktop services installed", "[host] AdMobX.requestRewardedVideo",
                           "[host] AnalyticsX.reportEvent screen / boot /  / ", "[host] GameCenterX.submitScore",
                           "[host] AdMobX.destroyAdMobXBridge"}) {
    EXPECT_NE(r.err.find(line), std::string::npos) << line << "\n" << r.err;
  }
  EXPECT_EQ(r.err.find("desktop host started"), std::string::npos) << "no JVM is started";
  // And none at all when asked for none.
  hftest::ProgramRun none = run({"--headless", "--seconds", "1", "--host", "none", "--data-dir", dir.file("data2")});
  ASSERT_EQ(none.status, 0) << none.err;
  EXPECT_EQ(none.err.find("[host]"), std::string::npos) << none.err;
}

// A loopback port nobody listens on: bound, read back and closed again.
int ClosedLoopbackPort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof(address);
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    if (fd >= 0) ::close(fd);
    return 0;
  }
  ::close(fd);
  return ntohs(address.sin_port);
}

size_t CountLines(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

TEST_F(HurufallProgramTest, WithoutAGameServerOneLineSaysSoAndVerboseShowsEveryAttempt) {
  // The packaged settings with every address on a port where nothing answers.
  const int port = ClosedLoopbackPort();
  ASSERT_NE(port, 0);
  std::string config = hftest::ReadFile(std::string(HF_ASSETS_DIR) + "/config/hurufall.json");
  const std::string packaged = "http://127.0.0.1:8710/", closed = "http://127.0.0.1:" + std::to_string(port) + "/";
  ASSERT_NE(config.find(packaged), std::string::npos);
  for (size_t at = config.find(packaged); at != std::string::npos; at = config.find(packaged, at + closed.size())) {
    config.replace(at, packaged.size(), closed);
  }
  hftest::WriteFile(dir.file("offline.json"), config);
  const std::string notice = "hurufall: the game server " + closed +
                             " cannot be reached; playing from the packaged question packs (--verbose shows every request)";

  // A whole round offline: it plays, and the terminal gets the one line and no request detail.
  const hftest::ProgramRun quiet =
      run({"--headless", "--mute", "--autoplay", "--config", dir.file("offline.json"), "--data-dir", dir.file("q")});
  ASSERT_EQ(quiet.status, 0) << quiet.err;
  EXPECT_EQ(CountLines(quiet.err, notice + "\n"), 1u) << quiet.err;
  EXPECT_EQ(CountLines(quiet.err, "HttpClient:"), 0u) << quiet.err;
  EXPECT_EQ(CountLines(quiet.err, "cannot be reached"), 1u) << quiet.err;

  // --verbose: every failed attempt has its line (the retries included), the notice still once.
  const hftest::ProgramRun verbose = run({"--headless", "--mute", "--autoplay", "--verbose", "--config",
                                          dir.file("offline.json"), "--data-dir", dir.file("v")});
  ASSERT_EQ(verbose.status, 0) << verbose.err;
  EXPECT_EQ(CountLines(verbose.err, notice + "\n"), 1u) << verbose.err;
  EXPECT_GT(CountLines(verbose.err, "HttpClient: POST " + closed), 3u) << verbose.err;
}

TEST_F(HurufallProgramTest, HelpNamesEveryOption) {
  hftest::ProgramRun r = run({"--help"});
  ASSERT_EQ(r.status, 0);
  for (const char* option : {"--size WxH", "--data-dir DIR", "--resources DIR", "--config FILE", "--headless",
                             "--seconds S", "--screenshot FILE", "--mute", "--verbose", "--host HOST"}) {
    EXPECT_NE(r.out.find(option), std::string::npos) << option;
  }
}

}  // namespace
