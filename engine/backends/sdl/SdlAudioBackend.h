#pragma once
// The main sound player's desktop backend: SDL_mixer chunks on mixing channels. Effects are
// decoded whole once (WAV, MP3, OGG) and cached by name; each voice plays on a free channel.
// Long files (the music tracks, kStreamFromBytes and more on disk) are streamed instead: decoded a
// little at a time as they play, on SDL_mixer's one music stream, since decoded whole a minute of
// music is ten megabytes. The game plays one track at a time; should a second long file start
// while the stream is busy, that voice is decoded whole, as an effect is.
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
struct _Mix_Music;

namespace engine {

class SdlAudioBackend : public AudioBackend {
 public:
  static constexpr int kChannels = 32;
  static constexpr long kStreamFromBytes = 64 * 1024;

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

  // Files held decoded whole, and files opened for streaming.
  size_t getCachedCount() const { return m_chunks.size(); }
  size_t getStreamedCount() const { return m_music.size(); }
  // Whether the voice plays on the music stream (false for an unknown id).
  bool isStreaming(int id);

 private:
  struct Voice {
    int id = -1;
    std::function<void()> onFinished;
  };

  static void channelFinished(int channel);
  static void musicFinished();
  Mix_Chunk* load(const std::string& file);
  // The file opened for streaming when it is long enough to be streamed, else null.
  _Mix_Music* loadStream(const std::string& file, bool& failed);
  bool playStream(_Mix_Music* music, const AudioPlayback& playback);
  int channelOf(int id);

  bool m_open = false;
  std::map<std::string, Mix_Chunk*> m_chunks;    // main thread only
  std::map<std::string, _Mix_Music*> m_music;    // main thread only
  std::string m_streamFile;                      // the file on the stream now ("" when none)

  // Shared with the mixer's thread. The lock is never held while calling into SDL_mixer, whose
  // own lock is held while it calls channelFinished.
  std::mutex m_mutex;
  std::map<int, Voice> m_voices;     // channel -> voice
  std::map<int, bool> m_endedEarly;  // channels that ended before their voice was registered
  int m_halting = -1;                // the channel being halted by stop(), whose end is no finish
  Voice m_stream;                    // the voice on the music stream (id -1 when none)
  bool m_haltingStream = false;      // the stream is being halted: its end is no finish
};

}  // namespace engine
