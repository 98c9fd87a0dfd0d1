// The whole game, unattended: launch, the comic tapped through, one round played by the scripted
// player to the game-over panel, home; the record it leaves is read back by hftool.
#include <gtest/gtest.h>

#include <json/json.h>

#include <filesystem>
#include <fstream>

#include "../support/ProgramRun.h"
#include "AppTestFixture.h"
#include "app/CAutoplayBot.h"
#include "app/GameRun.h"
#include "game/CPuzzleScene.h"

namespace apptest {
namespace {

TEST(AutoplayRun, PlaysARoundToGameOverGoesHomeAndLeavesASavedRecord) {
  ScopedTempDir dir;
  ASSERT_TRUE(dir.valid());
  std::shared_ptr<engine::RecordingAudioBackend> audio;
  PrepareEngine(dir, &audio);
  int result = -1;
  int plays = 0;
  bool sawGameOver = false;
  {
    hftest::HeadlessHarness harness(engine::Size(640, 960), 1.0f);
    engine::AudioEngine::setBackend(audio);
    SGameRunOptions options;
    options.m_bAutoplay = true;
    options.m_dSeconds = 300.0;
    options.m_fnFrame = [&]() {
      if (auto* scene = dynamic_cast<CPuzzleScene*>(CTransitionHelper::GetCurrentSceneChild())) {
        sawGameOver = sawGameOver || scene->IsGameOverShown();
      }
      if (CAppDataAccessHelper::m_pcCommonUserData) {
        plays = CAppDataAccessHelper::m_pcCommonUserData->m_mData["TotalPlayGlobal"].asInt();
      }
      return true;
    };
    result = RunGame(options);
  }
  SetLayoutGlobals(640, 960, 1.0f);
  EXPECT_EQ(result, 0);
  EXPECT_TRUE(sawGameOver);
  EXPECT_EQ(plays, 1);
  const std::string save = dir.path() + "/files/dat1.bin";
  ASSERT_TRUE(std::filesystem::exists(save));

  hftest::ProgramRun shown = hftest::RunProgram({HF_HFTOOL, "save", "show", save}, "", dir);
  EXPECT_EQ(shown.status, 0) << shown.err;
  EXPECT_NE(shown.out.find("TutorialComic"), std::string::npos) << shown.out;
  EXPECT_NE(shown.out.find("TotalPlayGlobal"), std::string::npos) << shown.out;

  // The round's result went into the saved record: read it back as the next launch would.
  engine::FileUtils::getInstance()->setWritablePath(dir.path() + "/files/");
  CCommonUserData reloaded;
  reloaded.LoadData();
  EXPECT_EQ(reloaded.m_mData["TotalPlayGlobal"].asInt(), 1);
  EXPECT_TRUE(reloaded.m_mData["TutorialComic"].asBool());
  EXPECT_GT(reloaded.PaketSoalScoreGet(1), 0);
}

#ifdef HF_HURUFALL
// The same from the command line, as the README tells an operator to run it.
TEST(AutoplayRun, CommandLineRunEndsHomeWithARecordHftoolShows) {
  ScopedTempDir dir;
  ASSERT_TRUE(dir.valid());
  // The packaged settings with every server address on a closed loopback port.
  Json::Value config;
  {
    std::ifstream in(std::string(HF_SOURCE_DIR) + "/assets/config/hurufall.json");
    in >> config;
  }
  config["api_base_url"] = "http://127.0.0.1:1/";
  config["ip_echo_urls"] = Json::Value(Json::arrayValue);
  config["ip_echo_urls"].append("http://127.0.0.1:1/a");
  config["ip_echo_urls"].append("http://127.0.0.1:1/b");
  config["graph_api_url"] = "http://127.0.0.1:1/graph/";
  hftest::WriteFile(dir.file("config.json"), Json::writeString(Json::StreamWriterBuilder(), config));

  const std::string data = dir.file("data");
  hftest::ProgramRun run = hftest::RunProgram(
      {HF_HURUFALL, "--headless", "--autoplay", "--data-dir", data, "--config", dir.file("config.json")}, "", dir);
  ASSERT_EQ(run.status, 0) << run.err;
  hftest::ProgramRun shown = hftest::RunProgram({HF_HFTOOL, "save", "show", data + "/dat1.bin"}, "", dir);
  EXPECT_EQ(shown.status, 0) << shown.err;
  EXPECT_NE(shown.out.find("<key>TotalPlayGlobal</key>"), std::string::npos) << shown.out;

  // An unknown pack cannot be played: the run says so through its status.
  hftest::ProgramRun missing = hftest::RunProgram(
      {HF_HURUFALL, "--headless", "--autoplay", "--pack", "99999", "--data-dir", dir.file("other"), "--config",
       dir.file("config.json")},
      "", dir);
  EXPECT_EQ(missing.status, 1) << missing.err;
}
#endif

}  // namespace
}  // namespace apptest
