/*
 * Drives the SimpleAudioEngine singleton on a recording backend: effects addressed by id under a
 * common effects volume, and a single music track with its own volume. Effect ids are the
 * backend's ids as unsigned numbers, with 0 for a failed start, so the tests cast them back to
 * question the recorder. Volume, pause and stop act on the voices at once, while the natural end
 * of a track shows only after the main thread queue is drained. The last two tests cover end() and
 * the silent backend.
 */
#include "engine/audio/SimpleAudioEngine.h"

#include <gtest/gtest.h>

#include "engine/audio/NullAudioBackend.h"
#include "engine/backends/headless/RecordingAudioBackend.h"
#include "engine/platform/MainThreadQueue.h"

using engine::RecordingAudioBackend;
using engine::SimpleAudioEngine;
using Kind = RecordingAudioBackend::Call::Kind;

namespace {

class SimpleAudioEngineTest : public ::testing::Test {
 protected:
  void SetUp() override { player().setBackend(backend); }
  void TearDown() override {
    // Besides stopping the sounds this puts the effects volume back to 1, so a mute set in one
    // test doesn't carry over into the next.
    SimpleAudioEngine::end();
    engine::MainThreadQueue::instance().drain();
  }
  // Asks for the instance on every call, so a test can go on after end() without holding a
  // reference from before it.
  static SimpleAudioEngine& player() { return SimpleAudioEngine::getInstance(); }

  std::shared_ptr<RecordingAudioBackend> backend = std::make_shared<RecordingAudioBackend>();
};

TEST_F(SimpleAudioEngineTest, EffectsPlayAtEffectsVolumeTimesGainWithPitchAndPan) {
  player().setEffectsVolume(0.5f);
  unsigned int a = player().playEffect("se_score_up.wav", false, 1.5f, -0.25f, 0.5f);
  unsigned int b = player().playEffect("se_score_up.wav", true, 1.0f, 4.0f, 2.0f);
  EXPECT_NE(a, 0u);
  EXPECT_NE(b, 0u);
  EXPECT_NE(a, b);

  auto plays = backend->plays();
  ASSERT_EQ(plays.size(), 2u);
  EXPECT_EQ(plays[0].file, "se_score_up.wav");
  // Effects volume 0.5 times gain 0.5 gives 0.25.
  EXPECT_FLOAT_EQ(plays[0].volume, 0.25f);
  EXPECT_FLOAT_EQ(plays[0].pitch, 1.5f);
  EXPECT_FLOAT_EQ(plays[0].pan, -0.25f);
  EXPECT_TRUE(plays[1].loop);
  EXPECT_FLOAT_EQ(plays[1].volume, 0.5f);  // gain clamped to 1
  // Pan is limited as well: 4 arrives as 1, the end of its range.
  EXPECT_FLOAT_EQ(plays[1].pan, 1.0f);

  // Turning effects off in the settings silences what already plays.
  player().setEffectsVolume(0.0f);
  // Both effects are still voices of the backend, so a volume change has to reach sounds already
  // started and not just later ones.
  for (const auto& voice : backend->voices()) EXPECT_FLOAT_EQ(voice.volume, 0.0f);

  backend->failNextPlays(1);
  // A refused start and an empty name both answer 0, so 0 can never be used as the id of a real
  // effect.
  EXPECT_EQ(player().playEffect("se_score_up.wav"), 0u);
  EXPECT_EQ(player().playEffect(""), 0u);
}

TEST_F(SimpleAudioEngineTest, EffectsStopPauseAndUnloadByIdAndFile) {
  unsigned int a = player().playEffect("se_score_up.wav", true);
  unsigned int b = player().playEffect("se_coin.mp3", true);
  player().pauseAllEffects();
  EXPECT_TRUE(backend->isPaused(static_cast<int>(a)));
  EXPECT_TRUE(backend->isPaused(static_cast<int>(b)));
  // Resuming by id lifts the pause of a single effect even though pauseAllEffects set it; b waits
  // for resumeAllEffects.
  player().resumeEffect(a);
  EXPECT_FALSE(backend->isPaused(static_cast<int>(a)));
  player().resumeAllEffects();
  EXPECT_FALSE(backend->isPaused(static_cast<int>(b)));

  player().unloadEffect("se_score_up.wav");
  EXPECT_FALSE(backend->isActive(static_cast<int>(a)));
  EXPECT_TRUE(backend->isActive(static_cast<int>(b)));
  // The uncache is the last call, so nothing for the file's stopped effect follows it.
  EXPECT_EQ(backend->calls().back().kind, Kind::Uncache);
  player().stopEffect(b);
  EXPECT_TRUE(backend->voices().empty());

  // Stopping an id that is gone reaches nobody.
  backend->clearCalls();
  // By now b was stopped by its id and a went with its unloaded file, so both ids are stale.
  player().stopEffect(b);
  player().pauseEffect(a);
  EXPECT_TRUE(backend->calls().empty());
}

TEST_F(SimpleAudioEngineTest, OneMusicTrackWithItsOwnVolume) {
  // Set before any track exists: the volume must be remembered and applied when the music starts.
  player().setBackgroundMusicVolume(0.0f);
  player().playBackgroundMusic("sbgm_title.mp3", true);
  EXPECT_TRUE(player().isBackgroundMusicPlaying());
  ASSERT_EQ(backend->voices().size(), 1u);
  EXPECT_FLOAT_EQ(backend->voices()[0].volume, 0.0f);
  player().setBackgroundMusicVolume(1.0f);
  EXPECT_FLOAT_EQ(backend->voices()[0].volume, 1.0f);

  player().pauseBackgroundMusic();
  EXPECT_FALSE(player().isBackgroundMusicPlaying());
  player().resumeBackgroundMusic();
  EXPECT_TRUE(player().isBackgroundMusicPlaying());

  // A new track replaces the old one.
  player().playBackgroundMusic("sbgm_play1.mp3", false);
  // A single voice left shows that the title track was stopped, not just covered by the new one.
  ASSERT_EQ(backend->voices().size(), 1u);
  EXPECT_EQ(backend->voices()[0].file, "sbgm_play1.mp3");

  // A track that ends by itself is no longer playing once the news arrives.
  ASSERT_TRUE(backend->finishFile("sbgm_play1.mp3"));
  // The backend has finished the track, but its end is still queued, so the player goes on
  // reporting it as playing until the drain.
  EXPECT_TRUE(player().isBackgroundMusicPlaying());
  engine::MainThreadQueue::instance().drain();
  EXPECT_FALSE(player().isBackgroundMusicPlaying());

  player().playBackgroundMusic("sbgm_play3.mp3", true);
  // Passing true also releases the file, which is why the last recorded call is an uncache of this
  // track.
  player().stopBackgroundMusic(true);
  EXPECT_FALSE(player().isBackgroundMusicPlaying());
  EXPECT_TRUE(backend->voices().empty());
  EXPECT_EQ(backend->calls().back().kind, Kind::Uncache);
  EXPECT_EQ(backend->calls().back().file, "sbgm_play3.mp3");
}

TEST_F(SimpleAudioEngineTest, EndStopsEverythingAndStartsAfreshSilent) {
  player().setEffectsVolume(0.0f);
  player().preloadEffect("se_score_up.wav");
  player().playEffect("se_score_up.wav", true);
  player().playBackgroundMusic("sbgm_title.mp3", true);
  // Only the preloaded effect is listed; playing the title track does not put its file in this
  // set.
  EXPECT_EQ(backend->cachedFiles(), (std::set<std::string>{"se_score_up.wav"}));

  SimpleAudioEngine::end();
  EXPECT_TRUE(backend->voices().empty());
  EXPECT_EQ(backend->calls().back().kind, Kind::Shutdown);

  backend->clearCalls();
  // The effects volume was 0 before end(), so reading 1 shows that the setting was reset.
  EXPECT_FLOAT_EQ(player().getEffectsVolume(), 1.0f);
  EXPECT_NE(player().playEffect("se_score_up.wav"), 0u);
  // The effect got a valid id, yet the old recorder saw nothing: after end() the player no longer
  // uses that backend.
  EXPECT_TRUE(backend->calls().empty());
}

TEST_F(SimpleAudioEngineTest, OnTheSilentBackendATrackThatDoesNotLoopEnds) {
  player().setBackend(std::make_shared<engine::NullAudioBackend>());
  player().playBackgroundMusic("sbgm_play1.mp3", false);
  // Delivers the end of the one-shot track. The looping track below goes through the same drain
  // and keeps playing.
  engine::MainThreadQueue::instance().drain();
  EXPECT_FALSE(player().isBackgroundMusicPlaying());

  player().playBackgroundMusic("sbgm_title.mp3", true);
  engine::MainThreadQueue::instance().drain();
  EXPECT_TRUE(player().isBackgroundMusicPlaying());
}

}  // namespace
