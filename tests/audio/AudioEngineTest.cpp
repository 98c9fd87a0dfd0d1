/*
 * Drives the static AudioEngine on a recording backend and checks both what the engine reports and
 * which calls reach the platform. The end of a sound and the answer to a preload travel through
 * the main thread queue, so the tests trigger them, check that nothing has happened yet, then
 * drain the queue and look again. Engine and queue outlive a single test, so the fixture installs
 * a fresh backend and ends the engine each time. The last two tests also run on the silent
 * backend.
 */
#include "engine/audio/AudioEngine.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>

#include "engine/audio/NullAudioBackend.h"
#include "engine/backends/headless/RecordingAudioBackend.h"
#include "engine/platform/MainThreadQueue.h"

using engine::AudioEngine;
using engine::RecordingAudioBackend;
using Kind = RecordingAudioBackend::Call::Kind;
using State = AudioEngine::AudioState;

namespace {

class AudioEngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Tasks left over from earlier code would otherwise run at this test's first drain and spoil
    // its counts.
    engine::MainThreadQueue::instance().drain();
    AudioEngine::setBackend(backend);
  }
  void TearDown() override {
    // Ending comes before draining: it drops callbacks still pending, so the drain cannot call
    // lambdas that captured locals of a test body that has already returned.
    AudioEngine::end();
    engine::MainThreadQueue::instance().drain();
  }
  static void drain() { engine::MainThreadQueue::instance().drain(); }

  // Ownership is shared with the engine, so the recorded calls can still be read after end() has
  // let go of the backend.
  std::shared_ptr<RecordingAudioBackend> backend = std::make_shared<RecordingAudioBackend>();
};

TEST_F(AudioEngineTest, PlayHandsTheBackendDistinctIdsAndClampedVolumes) {
  // The last two volumes lie outside 0 to 1, so 1.5 must arrive as 1 and -0.5 as 0.
  struct Case {
    const char* file;
    bool loop;
    float volume, expected;
  } cases[] = {{"sbgm_title.mp3", true, 1.0f, 1.0f},
               {"se_tile_tap.mp3", false, 0.25f, 0.25f},
               {"se_coin.mp3", false, 1.5f, 1.0f},
               {"se_heart.mp3", false, -0.5f, 0.0f}};
  std::vector<int> ids;
  for (const Case& c : cases) ids.push_back(AudioEngine::play2d(c.file, c.loop, c.volume));

  auto plays = backend->plays();
  ASSERT_EQ(plays.size(), 4u);
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(cases[i].file);
    EXPECT_NE(ids[i], AudioEngine::INVALID_AUDIO_ID);
    EXPECT_EQ(plays[i].id, ids[i]);
    EXPECT_EQ(plays[i].file, cases[i].file);
    EXPECT_EQ(plays[i].loop, cases[i].loop);
    EXPECT_FLOAT_EQ(plays[i].volume, cases[i].expected);
    EXPECT_EQ(AudioEngine::getState(ids[i]), State::PLAYING);
    EXPECT_EQ(AudioEngine::isLoop(ids[i]), cases[i].loop);
  }
  // A set drops duplicates, so four entries left from four ids proves that no two are equal.
  EXPECT_EQ(std::set<int>(ids.begin(), ids.end()).size(), 4u);
  EXPECT_EQ(AudioEngine::getPlayingAudioCount(), 4u);
}

TEST_F(AudioEngineTest, AFailedStartGivesTheInvalidIdAndLeavesNothingPlaying) {
  backend->failNextPlays(1);
  EXPECT_EQ(AudioEngine::play2d("sbgm_play1.mp3"), AudioEngine::INVALID_AUDIO_ID);
  // An empty name never reaches the platform.
  EXPECT_EQ(AudioEngine::play2d(""), AudioEngine::INVALID_AUDIO_ID);
  // The recorder counts refused starts too: its one entry is the failed sbgm_play1.mp3, and the
  // empty name added none.
  EXPECT_EQ(backend->plays().size(), 1u);
  EXPECT_EQ(AudioEngine::getPlayingAudioCount(), 0u);
  EXPECT_EQ(AudioEngine::getState(AudioEngine::INVALID_AUDIO_ID), State::ERROR);
  // There is no sound to attach this to, so the callback must be ignored; it fails the test if it
  // is ever run.
  AudioEngine::setFinishCallback(AudioEngine::INVALID_AUDIO_ID, [](int, const std::string&) { FAIL(); });
  // The next start works again.
  EXPECT_NE(AudioEngine::play2d("sbgm_play1.mp3"), AudioEngine::INVALID_AUDIO_ID);
}

TEST_F(AudioEngineTest, FinishCallbackRunsOnTheMainThreadOnlyWhenTheQueueIsDrained) {
  int id = AudioEngine::play2d("sbgm_play1.mp3");
  std::vector<std::pair<int, std::string>> finished;
  // A default-constructed id stands for no thread, so the comparison below cannot pass unless the
  // callback ran and set it.
  std::thread::id where;
  AudioEngine::setFinishCallback(id, [&](int finishedId, const std::string& file) {
    finished.emplace_back(finishedId, file);
    where = std::this_thread::get_id();
  });

  // The mixer's own thread reports the end.
  std::thread mixer([&] { EXPECT_TRUE(backend->finish(id)); });
  // Joining makes sure the end has been reported before the checks; without it the list could be
  // empty just because the mixer had not run yet.
  mixer.join();
  EXPECT_TRUE(finished.empty());
  // Until the drain the engine still counts the track as playing, although the backend has already
  // finished it.
  EXPECT_EQ(AudioEngine::getState(id), State::PLAYING);

  drain();
  ASSERT_EQ(finished.size(), 1u);
  EXPECT_EQ(finished[0].first, id);
  EXPECT_EQ(finished[0].second, "sbgm_play1.mp3");
  EXPECT_EQ(where, std::this_thread::get_id());
  // The id is forgotten once its end is delivered, and ERROR is the answer for an id the engine
  // doesn't know; it doesn't mean that playback failed.
  EXPECT_EQ(AudioEngine::getState(id), State::ERROR);
}

TEST_F(AudioEngineTest, StoppingIsNotFinishingEvenWhenTheEndIsAlreadyOnItsWay) {
  int calls = 0;
  auto count = [&](int, const std::string&) { ++calls; };

  int stoppedFirst = AudioEngine::play2d("sbgm_play1.mp3");
  AudioEngine::setFinishCallback(stoppedFirst, count);
  AudioEngine::stop(stoppedFirst);
  // The backend has no such voice after the stop, so finish returns false and no end is reported.
  EXPECT_FALSE(backend->finish(stoppedFirst));

  // The end was posted by the mixer, then the game stopped the track before the next frame.
  int racing = AudioEngine::play2d("sbgm_play2.mp3");
  AudioEngine::setFinishCallback(racing, count);
  // Here finish succeeds, so the end is already queued when stop runs. The drain must find the id
  // gone and skip its callback.
  ASSERT_TRUE(backend->finish(racing));
  AudioEngine::stop(racing);

  // Same race as above, but the track is removed by stopAll instead of by its own id.
  int inStopAll = AudioEngine::play2d("se_popup.mp3");
  AudioEngine::setFinishCallback(inStopAll, count);
  ASSERT_TRUE(backend->finish(inStopAll));
  AudioEngine::stopAll();

  drain();
  EXPECT_EQ(calls, 0);
  // A looping track never ends by itself.
  int loop = AudioEngine::play2d("sbgm_play3.mp3", true);
  EXPECT_FALSE(backend->finish(loop));
}

TEST_F(AudioEngineTest, ResumeAllLeavesASoundPausedOnItsOwnPaused) {
  int music = AudioEngine::play2d("sbgm_play1.mp3");
  int effect = AudioEngine::play2d("se_tile_tap.mp3");
  AudioEngine::pause(music);  // a mistake pauses the music
  AudioEngine::pauseAll();    // the app goes to the background
  EXPECT_TRUE(backend->isPaused(music));
  EXPECT_TRUE(backend->isPaused(effect));

  // Only what pauseAll itself paused may start again. The music was paused before it, so just the
  // effect resumes.
  AudioEngine::resumeAll();  // and comes back
  EXPECT_TRUE(backend->isPaused(music));
  EXPECT_EQ(AudioEngine::getState(music), State::PAUSED);
  EXPECT_FALSE(backend->isPaused(effect));
  EXPECT_EQ(AudioEngine::getState(effect), State::PLAYING);

  AudioEngine::resume(music);
  EXPECT_FALSE(backend->isPaused(music));

  // Repeated or unknown pauses and resumes reach the platform once or not at all.
  backend->clearCalls();
  // The music is playing again and 4242 belongs to no sound, so none of these four calls may add
  // to the cleared list.
  AudioEngine::resume(music);
  AudioEngine::pause(4242);
  AudioEngine::resume(4242);
  AudioEngine::stop(4242);
  EXPECT_TRUE(backend->calls().empty());
}

TEST_F(AudioEngineTest, VolumeChangesReachThePlatformClamped) {
  int id = AudioEngine::play2d("sbgm_title.mp3", true, 1.0f);
  AudioEngine::setVolume(id, 0.0f);
  EXPECT_FLOAT_EQ(AudioEngine::getVolume(id), 0.0f);
  AudioEngine::setVolume(id, 3.0f);
  EXPECT_FLOAT_EQ(AudioEngine::getVolume(id), 1.0f);
  // The voice is still there after its volume was 0: muting a sound doesn't stop it.
  ASSERT_EQ(backend->voices().size(), 1u);
  EXPECT_FLOAT_EQ(backend->voices()[0].volume, 1.0f);
  EXPECT_FLOAT_EQ(AudioEngine::getVolume(9999), 0.0f);
}

TEST_F(AudioEngineTest, PreloadAnswersOnTheMainThreadAndLoadsEachFileOnce) {
  backend->failPreloadsOf("missing.mp3");
  std::vector<std::pair<std::string, bool>> answers;
  // Builds one callback per file. The name is copied into the inner lambda because it runs in a
  // later drain, when the outer parameter is gone; answers is held by reference and must outlive
  // the drain.
  auto answer = [&](const std::string& file) { return [&answers, file](bool ok) { answers.emplace_back(file, ok); }; };

  AudioEngine::preload("se_coin.mp3", answer("se_coin.mp3"));
  AudioEngine::preload("missing.mp3", answer("missing.mp3"));
  AudioEngine::preload("se_heart.mp3");  // no call-back at all
  EXPECT_TRUE(answers.empty());
  drain();
  // Answers come in the order of the requests, and se_heart.mp3, preloaded without a callback,
  // leaves no entry.
  EXPECT_EQ(answers, (std::vector<std::pair<std::string, bool>>{{"se_coin.mp3", true}, {"missing.mp3", false}}));

  answers.clear();
  // The file is already loaded, yet the caller still gets its answer through the queue. The count
  // below shows that the backend was not asked a second time.
  AudioEngine::preload("se_coin.mp3", answer("se_coin.mp3"));
  drain();
  EXPECT_EQ(answers, (std::vector<std::pair<std::string, bool>>{{"se_coin.mp3", true}}));
  int loads = 0;
  // The comparison adds 1 for each recorded preload of this file and 0 for any other call.
  for (const auto& call : backend->calls()) loads += call.kind == Kind::Preload && call.file == "se_coin.mp3";
  EXPECT_EQ(loads, 1);

  // Uncaching before the answer arrives turns it into "not loaded".
  answers.clear();
  AudioEngine::preload("se_popup.mp3", answer("se_popup.mp3"));
  AudioEngine::uncache("se_popup.mp3");
  drain();
  EXPECT_EQ(answers, (std::vector<std::pair<std::string, bool>>{{"se_popup.mp3", false}}));
}

TEST_F(AudioEngineTest, UncacheStopsTheSoundsOfTheFileWithoutFinishingThem) {
  int calls = 0;
  // Three situations for one uncache: a has ended but its news is still queued, b is still playing
  // the same file, and other plays a different file that must be left alone.
  int a = AudioEngine::play2d("se_wrong.mp3");
  int b = AudioEngine::play2d("se_wrong.mp3");
  int other = AudioEngine::play2d("se_coin.mp3");
  AudioEngine::setFinishCallback(a, [&](int, const std::string&) { ++calls; });
  ASSERT_TRUE(backend->finish(a));  // its end is already queued
  AudioEngine::uncache("se_wrong.mp3");
  drain();
  EXPECT_EQ(calls, 0);
  EXPECT_FALSE(backend->isActive(b));
  EXPECT_TRUE(backend->isActive(other));
  // Being the last call recorded, the uncache cannot be followed by a late stop for a sound of
  // that file.
  EXPECT_EQ(backend->calls().back().kind, Kind::Uncache);

  AudioEngine::uncacheAll();
  EXPECT_FALSE(backend->isActive(other));
  EXPECT_EQ(AudioEngine::getPlayingAudioCount(), 0u);
  EXPECT_EQ(backend->calls().back().kind, Kind::UncacheAll);
}

TEST_F(AudioEngineTest, EndStopsEverythingShutsDownAndDropsPendingNews) {
  int finishedCalls = 0, preloadCalls = 0;
  int id = AudioEngine::play2d("sbgm_play1.mp3");
  int looping = AudioEngine::play2d("sbgm_title.mp3", true);
  AudioEngine::setFinishCallback(id, [&](int, const std::string&) { ++finishedCalls; });
  ASSERT_TRUE(backend->finish(id));
  AudioEngine::preload("se_coin.mp3", [&](bool) { ++preloadCalls; });

  // Both kinds of news are pending here, the end of a sound and the answer to a preload, and
  // neither may be delivered after the engine has ended.
  AudioEngine::end();
  drain();
  EXPECT_EQ(finishedCalls, 0);
  EXPECT_EQ(preloadCalls, 0);
  EXPECT_FALSE(backend->isActive(looping));
  EXPECT_EQ(backend->calls().back().kind, Kind::Shutdown);

  // Afterwards the player runs on the silent backend, and ids are never handed out twice.
  backend->clearCalls();
  int later = AudioEngine::play2d("se_ui_tap.mp3");
  EXPECT_NE(later, AudioEngine::INVALID_AUDIO_ID);
  // The id counter survives end(), so an id kept from before cannot match a sound started
  // afterwards.
  EXPECT_GT(later, looping);
  EXPECT_TRUE(backend->calls().empty());
}

// Headless, muted or without a sound device the game plays on the silent backend for hours: a
// one-shot sound there must end like a heard one, or the player keeps every effect ever played.
TEST_F(AudioEngineTest, OnTheSilentBackendOneShotSoundsEndAndOnlyLoopsKeepPlaying) {
  AudioEngine::setBackend(std::make_shared<engine::NullAudioBackend>());
  int looping = AudioEngine::play2d("sbgm_title.mp3", true);
  int finishedCalls = 0;
  for (int i = 0; i < 200; ++i) {
    int id = AudioEngine::play2d("se_tile_tap.mp3");
    ASSERT_NE(id, AudioEngine::INVALID_AUDIO_ID);
    AudioEngine::setFinishCallback(id, [&](int, const std::string&) { ++finishedCalls; });
  }
  int stopped = AudioEngine::play2d("se_coin.mp3");
  AudioEngine::setFinishCallback(stopped, [&](int, const std::string&) { ++finishedCalls; });
  // This sound's end is pending like the others, but the stop cancels it, so the total below is
  // 200 and not 201.
  AudioEngine::stop(stopped);
  EXPECT_EQ(finishedCalls, 0);  // the end is news for the next frame, as on any backend

  drain();
  EXPECT_EQ(finishedCalls, 200);
  // The one left is the loop: the 200 effects were released with their ends and the stopped sound
  // before that.
  EXPECT_EQ(AudioEngine::getPlayingAudioCount(), 1u);
  EXPECT_EQ(AudioEngine::getState(looping), State::PLAYING);
}

}  // namespace
