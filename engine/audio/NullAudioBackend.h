#pragma once
// The silent backend: every voice "starts" and none is ever heard. It is what a player uses until
// the platform installs a real backend (and for good when running headless, muted or without a
// sound device), and what keeps the secondary player silent on this platform.
//
// With nothing to play, a one-shot voice is over as soon as it starts: it reports its end at once
// (the player hears of it on the next frame, like any other end). Were it kept running, the player
// would hold on to every effect the game ever played. A looping voice runs until it is stopped.
#include "engine/audio/AudioBackend.h"

namespace engine {

class NullAudioBackend : public AudioBackend {
 public:
  void preload(const std::string&, std::function<void(bool)> done) override {
    if (done) done(true);
  }
  void uncache(const std::string&) override {}
  void uncacheAll() override {}
  bool play(const AudioPlayback& playback) override {
    if (!playback.loop && playback.onFinished) playback.onFinished();
    return true;
  }
  void stop(int) override {}
  void pause(int) override {}
  void resume(int) override {}
  void setVolume(int, float) override {}
  void shutdown() override {}
};

}  // namespace engine
