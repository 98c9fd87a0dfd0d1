#pragma once
// The main sound player. Every call comes from the main thread; finished and preload call-backs
// are delivered there too, through MainThreadQueue (so they run when the next frame starts, never
// inside the call that caused them).
//
// Ids are handed out in increasing order and never reused while the process runs, so a late
// event can never land on a newer sound.
#include <functional>
#include <memory>
#include <string>

#include "engine/audio/AudioBackend.h"

namespace engine {

class AudioEngine {
 public:
  static constexpr int INVALID_AUDIO_ID = -1;

  enum class AudioState { ERROR = -1, PLAYING, PAUSED };

  using FinishCallback = std::function<void(int audioId, const std::string& file)>;
  using PreloadCallback = std::function<void(bool isSuccess)>;

  // Installs the platform's backend (the silent one is used until then). Whatever plays on the
  // previous backend is stopped first, and its pending call-backs are dropped.
  static void setBackend(std::shared_ptr<AudioBackend> backend);

  // Starts a sound; INVALID_AUDIO_ID when the file name is empty or the backend cannot start it.
  // The volume is clamped to 0..1.
  static int play2d(const std::string& file, bool loop = false, float volume = 1.0f);

  // Stopping is not finishing: a stopped sound's finish call-back never runs.
  static void stop(int audioId);
  static void stopAll();
  static void pause(int audioId);
  static void resume(int audioId);
  // pauseAll pauses every playing sound; resumeAll resumes exactly those, so a sound paused on
  // its own (the music during a mistake) stays paused across going to the background and back.
  static void pauseAll();
  static void resumeAll();

  static void setVolume(int audioId, float volume);
  static float getVolume(int audioId);  // 0 for an unknown id
  static bool isLoop(int audioId);
  static AudioState getState(int audioId);
  static size_t getPlayingAudioCount();  // playing or paused

  // Runs once on the main thread when a non-looping sound ends by itself. Unknown ids are
  // ignored (a finish call-back for INVALID_AUDIO_ID is simply never called).
  static void setFinishCallback(int audioId, FinishCallback callback);

  // Loads a file ahead of use; the call-back (if any) runs on the main thread with the outcome,
  // also when the file was loaded already.
  static void preload(const std::string& file, PreloadCallback callback = nullptr);
  // Stops the sounds playing the file and drops it from the cache.
  static void uncache(const std::string& file);
  static void uncacheAll();

  // Stops everything, shuts the backend down and forgets it; pending call-backs are dropped. The
  // player is usable again afterwards (on the silent backend until another one is installed).
  static void end();

 private:
  static void onFinished(unsigned generation, int audioId);
  static void onPreloaded(unsigned generation, const std::string& file, bool ok);
};

}  // namespace engine
