// The music and effect helpers against the recording audio backend: one track at a time, the
// in-play chain, the settings switches and the retries.
#include <gtest/gtest.h>

#include "../support/HeadlessHarness.h"
#include "game/CTransitionHelper.h"
#include "data/CAppDataAccessHelper.h"
#include "data/CCommonUserData.h"
#include "engine/audio/AudioEngine.h"
#include "engine/backends/headless/RecordingAudioBackend.h"

namespace {

// Calls the transition helper's music and effect methods and checks what reached a recording
// backend: which files were asked for, which voices still run and which id or result the helper
// reports. Each test starts with a new harness, backend and helper, and with both sound settings
// on. The settings live in a record the fixture owns, and the global data pointer is aimed at it
// before the helper is established. Where a track has to run out, Finish ends its voice and steps
// one frame.
class AudioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_harness = std::make_unique<hftest::HeadlessHarness>();
    m_audio = std::make_shared<engine::RecordingAudioBackend>();
    engine::AudioEngine::setBackend(m_audio);
    m_record.m_mData["SettingBGM"] = true;
    m_record.m_mData["SettingSFX"] = true;
    CAppDataAccessHelper::m_pcCommonUserData = &m_record;
    m_helper = CTransitionHelper::getInstance();
    m_helper->Establish();
  }
  void TearDown() override {
    // The helper goes first, while the harness and the record are still there; the record is a
    // member and outlives this method.
    CTransitionHelper::purgeInstance();
    CAppDataAccessHelper::Clear();
    m_harness.reset();
  }
  std::vector<std::string> Plays() {
    std::vector<std::string> files;
    // Failed attempts are in this log too, which is what lets the retry tests count them.
    for (const auto& call : m_audio->plays()) files.push_back(call.file);
    return files;
  }
  // Lets the backend end the running voice of a file and delivers the news on the main thread.
  void Finish(const std::string& file) {
    ASSERT_TRUE(m_audio->finishFile(file)) << file;
    m_harness->step();
  }

  std::unique_ptr<hftest::HeadlessHarness> m_harness;
  std::shared_ptr<engine::RecordingAudioBackend> m_audio;
  CCommonUserData m_record;
  CTransitionHelper* m_helper = nullptr;
};

TEST_F(AudioTest, ChoosingTheSameTrackTwiceStartsItOnceAndANewTrackReplacesIt) {
  m_helper->AudioBGMPlay(K_BGM_TITLE);
  m_helper->AudioBGMPlay(K_BGM_TITLE);
  EXPECT_EQ(Plays(), std::vector<std::string>({"sbgm_title.mp3"}));
  ASSERT_EQ(m_audio->voices().size(), 1u);
  EXPECT_TRUE(m_audio->voices()[0].loop);

  m_helper->AudioBGMPlay(K_BGM_SILENT);
  // Still one voice: the title's was ended, not left sounding under the new track.
  ASSERT_EQ(m_audio->voices().size(), 1u);
  EXPECT_EQ(m_audio->voices()[0].file, "sbgm_silent.mp3");
}

TEST_F(AudioTest, PlayTracksChainWithASwitchStingIntoTheLoopingThird) {
  m_helper->AudioBGMPlay(K_BGM_PLAY1);
  ASSERT_EQ(m_audio->voices().size(), 1u);
  EXPECT_FALSE(m_audio->voices()[0].loop);
  Finish("sbgm_play1.mp3");
  Finish("sbgm_play2.mp3");
  // Two finished tracks make five plays, because each change logs the sting first and then the
  // next track.
  EXPECT_EQ(Plays(), std::vector<std::string>({"sbgm_play1.mp3", "se_bgm_switch.mp3", "sbgm_play2.mp3",
                                               "se_bgm_switch.mp3", "sbgm_play3.mp3"}));
  EXPECT_EQ(m_helper->GetChosenBGM(), K_BGM_PLAY3);
  EXPECT_FALSE(m_audio->finishFile("sbgm_play3.mp3"));  // it loops
}

TEST_F(AudioTest, StoppingAPlayTrackIsNotFinishingIt) {
  m_helper->AudioBGMPlay(K_BGM_PLAY1);
  m_helper->AudioBGMStop();
  // A frame has to pass here: if the stop were mistaken for an end, the next track would only
  // start once that news was delivered.
  m_harness->step();
  EXPECT_EQ(Plays(), std::vector<std::string>({"sbgm_play1.mp3"}));
  EXPECT_EQ(m_helper->GetChosenBGM(), K_BGM_NONE);
  EXPECT_EQ(m_helper->GetBGMId(), -1);
}

TEST_F(AudioTest, MusicOffRemembersTheChoiceAndPlaysNothing) {
  // The helper was established with music on, so this shows that the switch is read when a track
  // is asked for.
  m_record.m_mData["SettingBGM"] = false;
  m_helper->AudioBGMPlay(K_BGM_PLAY1);
  EXPECT_TRUE(Plays().empty());
  EXPECT_EQ(m_helper->GetChosenBGM(), K_BGM_PLAY1);
  m_helper->AudioBGMPause();  // nothing runs: nothing to pause
  EXPECT_TRUE(m_audio->calls().empty());

  // Switching music on in the settings asks for the title track, which now starts.
  m_record.m_mData["SettingBGM"] = true;
  m_helper->AudioBGMPlay(K_BGM_TITLE);
  EXPECT_EQ(Plays(), std::vector<std::string>({"sbgm_title.mp3"}));
}

TEST_F(AudioTest, AMusicTrackIsRetriedFiveTimesThenGivenUp) {
  m_audio->failNextPlays(3);
  m_helper->AudioBGMPlay(K_BGM_TITLE);
  // Three failures and the success make four attempts.
  EXPECT_EQ(m_audio->plays().size(), 4u);
  EXPECT_NE(m_helper->GetBGMId(), -1);

  m_audio->clearCalls();
  m_audio->failPlaysOf("sbgm_play1.mp3");
  m_helper->AudioBGMPlay(K_BGM_PLAY1);
  // This file fails on every attempt: the first try plus five retries make six, and no id is left,
  // not even the title's.
  EXPECT_EQ(m_audio->plays().size(), 6u);
  EXPECT_EQ(m_helper->GetBGMId(), -1);
}

TEST_F(AudioTest, EffectsAreRetriedUpToSixAttemptsAndSilencedBySettings) {
  m_audio->failNextPlays(2);
  EXPECT_GT(m_helper->AudioSFXPlay("se_coin.mp3"), 0);
  EXPECT_EQ(m_audio->plays().size(), 3u);

  m_audio->clearCalls();
  m_audio->failPlaysOf("se_wrong.mp3");
  EXPECT_EQ(m_helper->AudioSFXPlay("se_wrong.mp3"), -1);
  EXPECT_EQ(m_audio->plays().size(), 6u);

  m_audio->clearCalls();
  m_record.m_mData["SettingSFX"] = false;
  // A silenced effect returns 0, while one that failed all its attempts returns -1.
  EXPECT_EQ(m_helper->AudioSFXPlay("se_coin.mp3"), 0);
  m_helper->AudioSFXPreload("se_coin.mp3");
  EXPECT_EQ(m_helper->AudioSFXPlayOld("se_score_up.wav"), 0);
  m_harness->step();
  // The whole call log is checked, not just the plays, so a preload that ignored the setting would
  // show up too.
  EXPECT_TRUE(m_audio->calls().empty());
  EXPECT_TRUE(m_audio->cachedFiles().empty());
}

TEST_F(AudioTest, PauseAndResumeActOnTheRunningTrack) {
  m_helper->AudioBGMPlay(K_BGM_TITLE);
  const int id = m_helper->GetBGMId();
  m_helper->AudioBGMPause();
  EXPECT_TRUE(m_audio->isPaused(id));
  m_helper->AudioBGMResume();
  EXPECT_FALSE(m_audio->isPaused(id));
}

}  // namespace
