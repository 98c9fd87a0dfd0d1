#pragma once
// The headless audio backend: nothing is heard, every call is written down in order, and tests
// decide what the platform would do: refuse to start a sound, fail a preload, or end a sound.
// Thread-safe, so a test can end a sound from another thread the way a mixer thread would.
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "engine/audio/AudioBackend.h"

namespace engine {

class RecordingAudioBackend : public AudioBackend {
 public:
  struct Call {
    enum class Kind { Preload, Uncache, UncacheAll, Play, Stop, Pause, Resume, SetVolume, Shutdown };
    explicit Call(Kind what) : kind(what) {}
    Kind kind;
    int id = -1;
    std::string file;
    bool loop = false;
    float volume = 0.0f;
    float pitch = 1.0f;
    float pan = 0.0f;
    bool ok = true;  // Play and Preload: whether it was allowed to succeed
  };

  struct Voice {
    int id = -1;
    std::string file;
    bool loop = false;
    float volume = 0.0f;
    bool paused = false;
  };

  // AudioBackend
  void preload(const std::string& file, std::function<void(bool ok)> done) override;
  void uncache(const std::string& file) override;
  void uncacheAll() override;
  bool play(const AudioPlayback& playback) override;
  void stop(int id) override;
  void pause(int id) override;
  void resume(int id) override;
  void setVolume(int id, float volume) override;
  void shutdown() override;

  // What was asked, in order.
  std::vector<Call> calls() const;
  std::vector<Call> plays() const;          // every Play call, failed ones included
  std::vector<std::string> playedFiles() const;  // files of the plays that started
  void clearCalls();

  // Voices started and not yet stopped or finished, in start order.
  std::vector<Voice> voices() const;
  bool isActive(int id) const;
  bool isPaused(int id) const;
  std::set<std::string> cachedFiles() const;

  // The next count plays fail, whatever the file.
  void failNextPlays(int count);
  // Every play of the file fails until allowed again.
  void failPlaysOf(const std::string& file, bool fail = true);
  void failPreloadsOf(const std::string& file, bool fail = true);

  // Ends a voice as if it had played to its end; its player hears of it on the main thread. False
  // (and nothing happens) for an unknown or stopped voice, and for a looping or paused one, which
  // never ends by itself.
  bool finish(int id);
  // Ends the oldest active voice of the file; false as for finish().
  bool finishFile(const std::string& file);

 private:
  struct ActiveVoice {
    Voice voice;
    std::function<void()> onFinished;
  };

  bool finishLocked(std::unique_lock<std::mutex>& lock, std::map<int, ActiveVoice>::iterator it);

  mutable std::mutex m_mutex;
  std::vector<Call> m_calls;
  std::map<int, ActiveVoice> m_voices;
  std::vector<int> m_order;  // start order of the ids in m_voices
  std::set<std::string> m_cached;
  int m_failNextPlays = 0;
  std::set<std::string> m_failingPlays;
  std::set<std::string> m_failingPreloads;
};

}  // namespace engine
