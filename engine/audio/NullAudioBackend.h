#pragma once
// The silent backend: every voice "starts" and none is ever heard or ends by itself. It is what a
// player uses until the platform installs a real backend, and what keeps the secondary player
// silent on this platform.
#include "engine/audio/AudioBackend.h"

namespace engine {

class NullAudioBackend : public AudioBackend {
 public:
  void preload(const std::string&, std::function<void(bool)> done) override {
    if (done) done(true);
  }
  void uncache(const std::string&) override {}
  void uncacheAll() override {}
  bool play(const AudioPlayback&) override { return true; }
  void stop(int) override {}
  void pause(int) override {}
  void resume(int) override {}
  void setVolume(int, float) override {}
  void shutdown() override {}
};

}  // namespace engine
