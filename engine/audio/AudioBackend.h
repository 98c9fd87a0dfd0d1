#pragma once
// What the sound players need from a platform: load, play, pause and stop voices. The players hand
// out the voice ids; a backend only keys its voices by them. Backends may work on threads of their
// own and call the completion functions there: the players post everything to the main thread.
//
// Each player owns its backend; one backend instance must not serve two players, whose voice ids
// are counted separately.
#include <functional>
#include <string>

namespace engine {

struct AudioPlayback {
  int id = -1;
  std::string file;
  bool loop = false;
  float volume = 1.0f;  // 0..1
  float pitch = 1.0f;
  float pan = 0.0f;     // -1 (left) .. 1 (right)
  // Called at most once, from any thread, when the voice ends by itself. Never after stop() of
  // the voice or uncache of its file, and never for a looping voice.
  std::function<void()> onFinished;
};

class AudioBackend {
 public:
  virtual ~AudioBackend() = default;

  // Loads the file into the backend's cache; done(ok), when given, is called exactly once, from
  // any thread.
  virtual void preload(const std::string& file, std::function<void(bool ok)> done) = 0;
  // Forgets a cached file; voices still playing it have been stopped by the player first.
  virtual void uncache(const std::string& file) = 0;
  virtual void uncacheAll() = 0;

  // Starts a voice; false when it cannot start (missing or unreadable file, no free channel).
  virtual bool play(const AudioPlayback& playback) = 0;
  virtual void stop(int id) = 0;
  virtual void pause(int id) = 0;
  virtual void resume(int id) = 0;
  virtual void setVolume(int id, float volume) = 0;

  // Releases the device; the player stopped every voice first.
  virtual void shutdown() = 0;
};

}  // namespace engine
