// The launched game driven by scripts of player steps (scripts/*.hf): each script runs
// `hurufall --headless --script` on a fresh data folder, as a player would meet the game.
//
// Lines starting with "#!" tell the harness what a script needs and what to check after it:
//   #! devserver            the development game server runs on loopback and the game uses it
//   #! exit N               the run's expected exit status (default 0)
//   #! stderr TEXT          the game's standard error holds TEXT
//   #! stdout TEXT          its standard output holds TEXT
//   #! server-saw TEXT      the development server's request log holds TEXT
//   #! saved KEY VALUE      hftool save show prints KEY with VALUE
//   #! file NAME            the run wrote NAME (relative to its data folder's parent)
// Without a server, every server address points at a closed loopback port.
#include <gtest/gtest.h>

#include <json/json.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "../support/DevServerProcess.h"
#include "../support/ProgramRun.h"
#include "../support/ScopedTempDir.h"
#include "../support/XvfbServer.h"

namespace {

const std::string kScripts = std::string(HF_SOURCE_DIR) + "/tests/player/scripts";

struct SDirectives {
  bool devserver = false;
  int exitStatus = 0;
  std::vector<std::string> stderrHas, stdoutHas, serverSaw, files;
  std::vector<std::pair<std::string, std::string>> saved;
};

SDirectives ReadDirectives(const std::string& text) {
  SDirectives d;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("#!", 0) != 0) continue;
    std::istringstream words(line.substr(2));
    std::string verb;
    words >> verb;
    std::string rest;
    std::getline(words, rest);
    rest.erase(0, rest.find_first_not_of(' '));
    if (verb == "devserver") d.devserver = true;
    if (verb == "exit") d.exitStatus = std::stoi(rest);
    if (verb == "stderr") d.stderrHas.push_back(rest);
    if (verb == "stdout") d.stdoutHas.push_back(rest);
    if (verb == "server-saw") d.serverSaw.push_back(rest);
    if (verb == "file") d.files.push_back(rest);
    if (verb == "saved") {
      const size_t space = rest.find(' ');
      d.saved.emplace_back(rest.substr(0, space), space == std::string::npos ? "" : rest.substr(space + 1));
    }
  }
  return d;
}

Json::Value PackagedConfig() {
  Json::Value config;
  std::ifstream in(std::string(HF_SOURCE_DIR) + "/assets/config/hurufall.json");
  in >> config;
  return config;
}

void PointAt(Json::Value& config, const std::string& base) {
  config["api_base_url"] = base;
  config["ip_echo_urls"] = Json::Value(Json::arrayValue);
  config["ip_echo_urls"].append(base + "ipecho/1");
  config["ip_echo_urls"].append(base + "ipecho/2");
  config["graph_api_url"] = base + "graph/";
}

// The packaged config pointed at BASE, written as DIR's config.json (what --config is given).
void WriteConfigPointingAt(const ScopedTempDir& dir, const std::string& base) {
  Json::Value config = PackagedConfig();
  PointAt(config, base);
  hftest::WriteFile(dir.file("config.json"), Json::writeString(Json::StreamWriterBuilder(), config));
}

// The record as hftool prints it, with KEY's value as its next line's text.
std::string SavedValue(const std::string& shown, const std::string& key) {
  const size_t at = shown.find("<key>" + key + "</key>");
  if (at == std::string::npos) return "(missing)";
  const size_t open = shown.find('<', at + key.size() + 11);
  const size_t close = shown.find('>', open);
  const std::string tag = shown.substr(open + 1, close - open - 1);
  if (tag == "true /" || tag == "true/") return "true";
  if (tag == "false /" || tag == "false/") return "false";
  const size_t end = shown.find('<', close);
  return shown.substr(close + 1, end - close - 1);
}

class PlayerScript : public ::testing::TestWithParam<std::string> {};

TEST_P(PlayerScript, EveryStepHolds) {
  const std::string path = kScripts + "/" + GetParam();
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  const SDirectives d = ReadDirectives(text.str());

  ScopedTempDir dir;
  ASSERT_TRUE(dir.valid());
  DevServerProcess server;
  if (d.devserver) {
    server.setStderrFile(dir.file("devserver.log"));
    ASSERT_TRUE(server.start()) << server.lastError();
  }
  WriteConfigPointingAt(dir, d.devserver ? server.baseUrl() : "http://127.0.0.1:1/");

  const std::string data = dir.file("files");
  hftest::ProgramRun run = hftest::RunProgram(
      {HF_HURUFALL, "--headless", "--data-dir", data, "--config", dir.file("config.json"), "--script", path}, "", dir);
  EXPECT_EQ(run.status, d.exitStatus) << run.err;
  for (const std::string& wanted : d.stderrHas) EXPECT_NE(run.err.find(wanted), std::string::npos) << wanted << "\n" << run.err;
  for (const std::string& wanted : d.stdoutHas) EXPECT_NE(run.out.find(wanted), std::string::npos) << wanted << "\n" << run.out;
  for (const std::string& name : d.files) EXPECT_TRUE(std::filesystem::exists(dir.file(name))) << name;
  if (!d.saved.empty()) {
    hftest::ProgramRun shown = hftest::RunProgram({HF_HFTOOL, "--config", dir.file("config.json"), "save", "show", data + "/dat1.bin"}, "", dir);
    ASSERT_EQ(shown.status, 0) << shown.err;
    for (const auto& [key, value] : d.saved) EXPECT_EQ(SavedValue(shown.out, key), value) << key;
  }
  if (d.devserver) {
    server.stop();
    const std::string log = hftest::ReadFile(dir.file("devserver.log"));
    for (const std::string& wanted : d.serverSaw) EXPECT_NE(log.find(wanted), std::string::npos) << wanted << "\n" << log;
  }
}

std::vector<std::string> Scripts() {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(kScripts)) {
    if (entry.path().extension() == ".hf") names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string TestName(const ::testing::TestParamInfo<std::string>& info) {
  std::string name = info.param.substr(0, info.param.size() - 3);
  for (char& c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(Scripts, PlayerScript, ::testing::ValuesIn(Scripts()), TestName);

}  // namespace

namespace {

// What the command line says about scripts that cannot be run, before anything launches.
TEST(PlayerScriptCommandLine, AnUnreadableScriptOrABadLineExitsTwoNamingTheLine) {
  ScopedTempDir dir;
  ASSERT_TRUE(dir.valid());
  hftest::WriteFile(dir.file("bad.hf"), "# fine\nwait 1\n\ntap\n");
  struct {
    std::string script, says;
  } cases[] = {
      {dir.file("bad.hf"), "line 4: \"tap\" takes 1 to 2 arguments"},
      {dir.file("missing.hf"), "cannot read the script"},
      {dir.path(), "not a regular file"},
  };
  for (const auto& c : cases) {
    hftest::ProgramRun run =
        hftest::RunProgram({HF_HURUFALL, "--headless", "--data-dir", dir.file("files"), "--script", c.script}, "", dir);
    EXPECT_EQ(run.status, 2) << c.script << "\n" << run.err;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    EXPECT_FALSE(std::filesystem::exists(dir.file("files/dat1.bin")));
  }
}

}  // namespace

namespace {

// The same kind of script in a real window, under a private X server: the title's settings
// button opens its dialog, the screenshot shows what the window shows, the close button closes it.
TEST(PlayerScriptInAWindow, TheTitlesSettingsOpenAndCloseAndTheScreenshotShowsThem) {
  hftest::XvfbServer server(1280, 1024);
  if (!server.running()) GTEST_SKIP() << server.error();
  ScopedTempDir dir;
  ASSERT_TRUE(dir.valid());
  WriteConfigPointingAt(dir, "http://127.0.0.1:1/");
  hftest::WriteFile(dir.file("window.hf"),
                    "comic\n"
                    "until ui_paket_soal_button_play.png\n"
                    "tap ui_home_button_setting.png\n"
                    "until ui_setting_button_close.png 5\n"
                    "wait 0.5\n"
                    "screenshot " + dir.file("settings.png") + "\n"
                    "tap ui_setting_button_close.png\n"
                    "until ui_paket_soal_button_play.png 5\n"
                    "expect hidden ui_setting_button_close.png\n");
  // The window remembers its place in the config folder: a private one, so nothing of the
  // machine's is touched. The display's bus keeps a buffer a sanitizer build would report.
  hftest::WriteFile(dir.file("lsan.supp"), "leak:libdbus-1.so\n");
  hftest::ProgramRun run = hftest::RunProgram(
      {"/usr/bin/env", "DISPLAY=" + server.display(), "XDG_CONFIG_HOME=" + dir.file("xdg"),
       "LSAN_OPTIONS=suppressions=" + dir.file("lsan.supp"), HF_HURUFALL, "--mute", "--size", "540x960", "--data-dir",
       dir.file("files"), "--config", dir.file("config.json"), "--script", dir.file("window.hf")},
      "", dir);
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string png = hftest::ReadFile(dir.file("settings.png"));
  ASSERT_GT(png.size(), 10000u) << "the screenshot of the settings dialog is missing or blank";
  EXPECT_EQ(png.compare(1, 3, "PNG"), 0);
}

}  // namespace

namespace {

// Headless, a script with a screenshot draws every frame off screen, so the round's art is
// decoded for real at the fade's dark middle while frames run far faster than real time: the
// round still comes up within seconds of game time and plays to the end, and the pictures are there.
TEST(PlayerScriptHeadless, ARoundWithScreenshotsComesUpAndPlaysToTheEnd) {
  ScopedTempDir dir;
  ASSERT_TRUE(dir.valid());
  WriteConfigPointingAt(dir, "http://127.0.0.1:1/");
  hftest::WriteFile(dir.file("round.hf"),
                    "comic\n"
                    "until ui_paket_soal_button_play.png\n"
                    "tap ui_paket_soal_button_play.png\n"
                    "until ui_tutorial_button_lanjut.png 10\n"
                    "play 4\n"
                    "screenshot " + dir.file("round.png") + "\n"
                    "miss\n"
                    "until ui_play_extend_button_close.png 5\n"
                    "tap ui_play_extend_button_close.png\n"
                    "until ui_play_complete_button_home.png 10\n"
                    "screenshot " + dir.file("result.png") + "\n"
                    "tap ui_play_complete_button_home.png\n"
                    "until ui_paket_soal_button_play.png 10\n");
  hftest::ProgramRun run = hftest::RunProgram({HF_HURUFALL, "--headless", "--data-dir", dir.file("files"), "--config",
                                               dir.file("config.json"), "--script", dir.file("round.hf")},
                                              "", dir);
  ASSERT_EQ(run.status, 0) << run.err;
  for (const char* name : {"round.png", "result.png"}) {
    const std::string png = hftest::ReadFile(dir.file(name));
    ASSERT_GT(png.size(), 10000u) << name << " is missing or blank";
    EXPECT_EQ(png.compare(1, 3, "PNG"), 0) << name;
  }
}

}  // namespace
