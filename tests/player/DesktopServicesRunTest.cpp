// The desktop services in the launched game, where a script alone cannot look: what the game's
// standard error says about a Facebook login (every host call, never the account's token) and
// what the save file keeps of it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "../support/DevServerProcess.h"
#include "../support/ProgramRun.h"
#include "../support/ScopedTempDir.h"

namespace {

TEST(DesktopServicesRun, ALoginIsLoggedCallByCallWithoutItsToken) {
  ScopedTempDir dir;
  ASSERT_TRUE(dir.valid());
  DevServerProcess server;
  ASSERT_TRUE(server.start()) << server.lastError();
  const std::string base = server.baseUrl();
  // The packaged settings, every address pointed at this server.
  const std::string packaged = hftest::ReadFile(std::string(HF_SOURCE_DIR) + "/assets/config/hurufall.json");
  std::string config = packaged;
  auto replace = [&config](const std::string& from, const std::string& to) {
    for (size_t at = config.find(from); at != std::string::npos; at = config.find(from, at + to.size())) {
      config.replace(at, from.size(), to);
    }
  };
  replace("http://127.0.0.1:8710/", base);
  hftest::WriteFile(dir.file("config.json"), config);
  hftest::WriteFile(dir.file("login.hf"),
                    "comic\n"
                    "until ui_paket_soal_button_play.png\n"
                    "tap ui_home_button_setting.png\n"
                    "until ui_setting_button_login_facebook.png 2\n"
                    "tap ui_setting_button_login_facebook.png\n"
                    "host login-ok\n"
                    "until ui_setting_button_logout_facebook.png 300\n");

  const std::string token = "tok-a1b2c3-desktop-run";
  setenv("HURUFALL_FACEBOOK_TOKEN", token.c_str(), 1);
  const std::string data = dir.file("files");
  hftest::ProgramRun run = hftest::RunProgram(
      {HF_HURUFALL, "--headless", "--data-dir", data, "--config", dir.file("config.json"), "--script", dir.file("login.hf")},
      "", dir);
  unsetenv("HURUFALL_FACEBOOK_TOKEN");
  ASSERT_EQ(run.status, 0) << run.err;
  for (const char* line : {"[host] FacebookX.login\n", "[host] FacebookX.getAccessToken\n", "[host] event login-ok\n",
                           "[host] AnalyticsX.reportEvent setting / facebook / login / \n"}) {
    EXPECT_NE(run.err.find(line), std::string::npos) << line << "\n" << run.err;
  }
  EXPECT_EQ(run.err.find(token), std::string::npos) << "the token reached the log:\n" << run.err;
  EXPECT_EQ(run.out.find(token), std::string::npos);

  // The save file keeps the token (the record's own key), so the next login is the same account.
  hftest::ProgramRun shown =
      hftest::RunProgram({HF_HFTOOL, "--config", dir.file("config.json"), "save", "show", data + "/dat1.bin"}, "", dir);
  ASSERT_EQ(shown.status, 0) << shown.err;
  EXPECT_NE(shown.out.find("<string>" + token + "</string>"), std::string::npos) << shown.out;
}

}  // namespace
