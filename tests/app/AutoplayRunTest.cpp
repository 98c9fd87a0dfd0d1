// The whole game, unattended: launch, the comic tapped through, one round played by the scripted
// player to the game-over panel, home; the record it leaves is read back by hftool.
#include <gtest/gtest.h>

#include <filesystem>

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
}

}  // namespace
}  // namespace apptest
