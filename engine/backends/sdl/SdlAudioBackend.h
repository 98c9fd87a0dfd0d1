#pragma once
// The main sound player's desktop backend: SDL_mixer chunks on mixing channels. Files are
// decoded whole (WAV, MP3, OGG) and cached by name; each voice plays on a free channel.
//
// SDL_mixer reports a channel ending on its own thread (or inside the call that halts it); the
// backend passes on only natural ends of voices it still knows, so a stopped voice never reports
// finishing, and the player posts the rest to the main thread. SDL_mixer is one per process, so
// only one backend can be open at a time.
#include <map>
#include <mutex>
#include <string>

#include "engine/audio/AudioBackend.h"

struct Mix_Chunk;

namespace engine {

class SdlAudioBackend : public AudioBackend {
 public:
  static constexpr int kChannels = 32;

  SdlAudioBackend() = default;
  ~SdlAudioBackend() override;

  // Opens the sound device (SDL's audio subsystem and the mixer). False when there is none or
  // another backend holds the mixer.
  bool open();
  bool isOpen() const { return m_open; }

  void preload(const std::string& file, std::function<void(bool ok)> done) override;
  void uncache(const std::string& file) override;
  void uncacheAll() override;
  bool play(const AudioPlayback& playback) override;
  void stop(int id) override;
  void pause(int id) override;
  void resume(int id) override;
  void setVolume(int id, float volume) override;
  void shutdown() override;

  size_t getCachedCount() const { return m_chunks.size(); }

 private:
  struct Voice {
    int id = -1;
    std::function<void()> onFinished;
  };

  static void channelFinished(int channel);
  Mix_Chunk* load(const std::string& file);
  int channelOf(int id);

  bool m_open = false;
  std::map<std::string, Mix_Chunk*> m_chunks;  // main thread only

  // Shared with the mixer's thread. The lock is never held while calling into SDL_mixer, whose
  // own lock is held while it calls channelFinished.
  std::mutex m_mutex;
  std::map<int, Voice> m_voices;     // channel -> voice
  std::map<int, bool> m_endedEarly;  // channels that ended before their voice was registered
  int m_halting = -1;                // the channel being halted by stop(), whose end is no finish
};

}  // namespace engine
