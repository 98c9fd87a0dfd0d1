// The SDL_mixer backend under the main player, on SDL's silent "dummy" sound driver (which mixes
// in real time without a device): finishing, looping, stopping, pausing, and bad files.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/AudioEngine.h"
#include "engine/backends/sdl/SdlAudioBackend.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/MainThreadQueue.h"
#include "tests/support/HeadlessHarness.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/ScopedTempDir.h"

using namespace engine;

namespace {

// A mono 16-bit WAV of `seconds` of a quiet tone.
std::string toneWav(double seconds) {
  const int rate = 22050;
  const int samples = static_cast<int>(rate * seconds);
  std::string data;
  auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) data.push_back(static_cast<char>((v >> (8 * i)) & 0xff)); };
  auto u16 = [&](uint16_t v) { for (int i = 0; i < 2; ++i) data.push_back(static_cast<char>((v >> (8 * i)) & 0xff)); };
  data += "RIFF";
  u32(36 + samples * 2);
  data += "WAVEfmt ";
  u32(16);
  u16(1);
  u16(1);
  u32(rate);
  u32(rate * 2);
  u16(2);
  u16(16);
  data += "data";
  u32(samples * 2);
  for (int i = 0; i < samples; ++i) u16(static_cast<uint16_t>(static_cast<int16_t>(2000 * std::sin(i * 0.1))));
  return data;
}

class SdlAudioBackendTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_TRUE(dir.valid());
    hftest::WriteFile(dir.file("short.wav"), toneWav(0.05));
    hftest::WriteFile(dir.file("long.wav"), toneWav(5.0));
    hftest::WriteFile(dir.file("long2.wav"), toneWav(5.0));
    hftest::WriteFile(dir.file("pausable.wav"), toneWav(0.3));  // outlasts a busy machine's pause
    hftest::WriteFile(dir.file("music.wav"), toneWav(1.7));  // just over the streaming size
    hftest::WriteFile(dir.file("broken.wav"), "RIFF not really");
    FileUtils::getInstance()->addSearchPath(dir.path() + "/", true);
    backend = std::make_shared<SdlAudioBackend>();
    ASSERT_TRUE(backend->open());
    AudioEngine::setBackend(backend);
  }
  void TearDown() override { AudioEngine::end(); }

  // Pumps the main-thread queue until `done` or the time runs out.
  template <typename F>
  bool waitFor(F done, double seconds = 3.0) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < until) {
      MainThreadQueue::instance().drain();
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }

  hftest::HeadlessHarness harness;  // made before the files are on the search path, and torn down after
  ScopedTempDir dir;
  std::shared_ptr<SdlAudioBackend> backend;
};

TEST_F(SdlAudioBackendTest, ASoundThatEndsReportsOnceOnTheMainThread) {
  std::vector<int> finished;
  const std::thread::id mainThread = std::this_thread::get_id();
  bool onMain = true;
  const int id = AudioEngine::play2d("short.wav");
  ASSERT_NE(id, AudioEngine::INVALID_AUDIO_ID);
  AudioEngine::setFinishCallback(id, [&](int audioId, const std::string& file) {
    onMain = onMain && std::this_thread::get_id() == mainThread;
    finished.push_back(audioId);
    EXPECT_EQ(file, "short.wav");
  });
  ASSERT_TRUE(waitFor([&] { return !finished.empty(); }));
  EXPECT_TRUE(onMain);
  waitFor([] { return false; }, 0.1);
  EXPECT_EQ(finished, std::vector<int>{id});
  EXPECT_EQ(AudioEngine::getPlayingAudioCount(), 0u);
}

TEST_F(SdlAudioBackendTest, LoopsStopsAndPausesNeverReportFinishing) {
  int finishedCount = 0;
  auto count = [&](int, const std::string&) { ++finishedCount; };
  const int loop = AudioEngine::play2d("short.wav", true);
  const int stopped = AudioEngine::play2d("long.wav");
  const int paused = AudioEngine::play2d("pausable.wav");
  ASSERT_NE(loop, AudioEngine::INVALID_AUDIO_ID);
  ASSERT_NE(stopped, AudioEngine::INVALID_AUDIO_ID);
  ASSERT_NE(paused, AudioEngine::INVALID_AUDIO_ID);
  for (int id : {loop, stopped, paused}) AudioEngine::setFinishCallback(id, count);
  AudioEngine::pause(paused);
  AudioEngine::stop(stopped);
  waitFor([] { return false; }, 0.4);  // several lengths of the short sound
  EXPECT_EQ(finishedCount, 0);
  EXPECT_EQ(AudioEngine::getState(loop), AudioEngine::AudioState::PLAYING);
  EXPECT_EQ(AudioEngine::getState(paused), AudioEngine::AudioState::PAUSED);

  // Resumed, the paused sound plays to its end and reports it.
  AudioEngine::resume(paused);
  ASSERT_TRUE(waitFor([&] { return finishedCount == 1; }));
  AudioEngine::stop(loop);
  waitFor([] { return false; }, 0.1);
  EXPECT_EQ(finishedCount, 1);
}

TEST_F(SdlAudioBackendTest, MissingOrBrokenFilesDoNotPlayAndTheMixerIsOnePerProcess) {
  EXPECT_EQ(AudioEngine::play2d("no_such.wav"), AudioEngine::INVALID_AUDIO_ID);
  EXPECT_EQ(AudioEngine::play2d("broken.wav"), AudioEngine::INVALID_AUDIO_ID);
  bool ok = true;
  AudioEngine::preload("broken.wav", [&](bool success) { ok = success; });
  ASSERT_TRUE(waitFor([&] { return !ok; }));
  SdlAudioBackend second;
  EXPECT_FALSE(second.open());
}

// Music-length files stream on the one music stream and are never held decoded; a second one
// started while the stream is busy still plays (decoded whole), and each reports its own end once.
TEST_F(SdlAudioBackendTest, LongFilesStreamAndASecondOneStillPlays) {
  bool loaded = false;
  AudioEngine::preload("music.wav", [&](bool ok) { loaded = ok; });
  ASSERT_TRUE(waitFor([&] { return loaded; }));
  EXPECT_EQ(backend->getStreamedCount(), 1u);
  EXPECT_EQ(backend->getCachedCount(), 0u);

  std::vector<int> finished;
  auto note = [&](int id, const std::string&) { finished.push_back(id); };
  const int music = AudioEngine::play2d("music.wav");
  const int other = AudioEngine::play2d("long2.wav", true);
  ASSERT_NE(music, AudioEngine::INVALID_AUDIO_ID);
  ASSERT_NE(other, AudioEngine::INVALID_AUDIO_ID);
  AudioEngine::setFinishCallback(music, note);
  AudioEngine::setFinishCallback(other, note);
  EXPECT_TRUE(backend->isStreaming(music));
  EXPECT_FALSE(backend->isStreaming(other));
  EXPECT_EQ(backend->getCachedCount(), 1u);  // long2.wav, decoded because the stream was busy

  // Paused, the stream does not run out; resumed, it ends and says so once.
  AudioEngine::pause(music);
  waitFor([] { return false; }, 2.0);
  EXPECT_TRUE(finished.empty());
  AudioEngine::resume(music);
  ASSERT_TRUE(waitFor([&] { return !finished.empty(); }));
  waitFor([] { return false; }, 0.1);
  EXPECT_EQ(finished, std::vector<int>{music});
  EXPECT_FALSE(backend->isStreaming(music));

  // The stream is free again: the next long file streams, and stopping it reports nothing.
  const int next = AudioEngine::play2d("long.wav", true);
  ASSERT_NE(next, AudioEngine::INVALID_AUDIO_ID);
  EXPECT_TRUE(backend->isStreaming(next));
  AudioEngine::setFinishCallback(next, note);
  AudioEngine::stop(next);
  AudioEngine::stop(other);
  waitFor([] { return false; }, 0.1);
  EXPECT_EQ(finished.size(), 1u);
  AudioEngine::uncacheAll();
  EXPECT_EQ(backend->getStreamedCount(), 0u);
}

}  // namespace
