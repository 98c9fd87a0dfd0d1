/*
 * Plays each voice either on SDL_mixer's single music stream or on one of its mixing channels, and
 * turns the mixer's end-of-sound callbacks into each voice's onFinished. A request goes through
 * play, which picks the route by file size and by whether the stream is idle, then records who
 * owns the channel or stream. The finished hooks run on the mixer's thread and look that owner up
 * under m_mutex. stop and uncache therefore clear the owner and raise a halting mark before they
 * halt, and lower the mark afterwards. Nothing plays until open succeeds, and shutdown undoes it.
 */
#include "engine/backends/sdl/SdlAudioBackend.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <sys/stat.h>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"

namespace engine {
namespace {
// SDL_mixer's finished hook is a plain function: it reaches the open backend through this.
std::atomic<SdlAudioBackend*> g_open{nullptr};

// Clamps to 0..1 before scaling to SDL_mixer's 0..128: 0.5 gives 64, and 1.7 gives 128.
int mixVolume(float volume) { return static_cast<int>(std::lround(std::min(1.0f, std::max(0.0f, volume)) * MIX_MAX_VOLUME)); }
}  // namespace

SdlAudioBackend::~SdlAudioBackend() { shutdown(); }

bool SdlAudioBackend::open() {
  if (m_open) return true;
  SdlAudioBackend* expected = nullptr;
  // Claims the process-wide slot atomically, before any SDL call; each failure below gives it back
  // so that a later open can succeed.
  if (!g_open.compare_exchange_strong(expected, this)) {
    engine::log("SdlAudioBackend: the mixer is held by another backend");
    return false;
  }
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    engine::log("SdlAudioBackend: no audio: %s", SDL_GetError());
    g_open = nullptr;
    return false;
  }
  Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG);
  // Stereo at 44100 Hz in buffers of 1024 sample frames, about 23 ms each.
  if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
    engine::log("SdlAudioBackend: cannot open the sound device: %s", Mix_GetError());
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    g_open = nullptr;
    return false;
  }
  // SDL_mixer marks a paused channel with the tick count of the pause, so a pause in SDL's very
  // first millisecond (tick 0) would not hold: let that millisecond pass.
  while (SDL_GetTicks() == 0) SDL_Delay(1);
  // Caps the voices sounding at once from decoded chunks; the music stream is not counted among
  // these channels.
  Mix_AllocateChannels(kChannels);
  Mix_ChannelFinished(&SdlAudioBackend::channelFinished);
  Mix_HookMusicFinished(&SdlAudioBackend::musicFinished);
  m_open = true;
  return true;
}

void SdlAudioBackend::channelFinished(int channel) {
  SdlAudioBackend* self = g_open.load();
  if (self == nullptr) return;
  // Moved out under the lock and called after it is released: the callback may call back into play
  // or stop, which take the same non-recursive mutex.
  std::function<void()> notice;
  {
    std::lock_guard<std::mutex> lock(self->m_mutex);
    if (channel == self->m_halting) return;  // stopped, not finished
    auto it = self->m_voices.find(channel);
    if (it == self->m_voices.end()) {
      // Ended before play() could note whose it is (a very short sound).
      self->m_endedEarly[channel] = true;
      return;
    }
    notice = std::move(it->second.onFinished);
    self->m_voices.erase(it);
  }
  if (notice) notice();
}

void SdlAudioBackend::musicFinished() {
  SdlAudioBackend* self = g_open.load();
  if (self == nullptr) return;
  std::function<void()> notice;
  {
    std::lock_guard<std::mutex> lock(self->m_mutex);
    if (self->m_haltingStream || self->m_stream.id < 0) return;  // stopped, not finished
    notice = std::move(self->m_stream.onFinished);
    self->m_stream = Voice();
  }
  if (notice) notice();
}

// A null result has two meanings. With failed false the file is short, missing or already decoded
// whole, and the caller goes on to load; with failed true it was long enough to stream but could
// not be opened, and the caller gives up.
_Mix_Music* SdlAudioBackend::loadStream(const std::string& file, bool& failed) {
  failed = false;
  auto it = m_music.find(file);
  if (it != m_music.end()) return it->second;
  if (m_chunks.count(file)) return nullptr;
  const std::string path = FileUtils::getInstance()->fullPathForFilename(file);
  struct stat info {};
  // The limit is inclusive: 65536 bytes on disk are streamed, 65535 are not. An unresolved path is
  // left for load to log.
  if (path.empty() || ::stat(path.c_str(), &info) != 0 || info.st_size < kStreamFromBytes) return nullptr;
  Mix_Music* music = Mix_LoadMUS(path.c_str());
  if (music == nullptr) {
    engine::log("SdlAudioBackend: cannot decode \"%s\": %s", file.c_str(), Mix_GetError());
    failed = true;
    return nullptr;
  }
  m_music[file] = music;
  return music;
}

Mix_Chunk* SdlAudioBackend::load(const std::string& file) {
  auto it = m_chunks.find(file);
  if (it != m_chunks.end()) return it->second;
  const std::string path = FileUtils::getInstance()->fullPathForFilename(file);
  if (path.empty()) {
    engine::log("SdlAudioBackend: no sound file \"%s\"", file.c_str());
    return nullptr;
  }
  Mix_Chunk* chunk = Mix_LoadWAV(path.c_str());
  if (chunk == nullptr) {
    engine::log("SdlAudioBackend: cannot decode \"%s\": %s", file.c_str(), Mix_GetError());
    return nullptr;
  }
  m_chunks[file] = chunk;
  return chunk;
}

void SdlAudioBackend::preload(const std::string& file, std::function<void(bool ok)> done) {
  bool ok = false;
  if (m_open) {
    bool failed = false;
    // done is called before preload returns, and gets false when the backend is not open.
    ok = loadStream(file, failed) != nullptr || (!failed && load(file) != nullptr);
  }
  if (done) done(ok);
}

void SdlAudioBackend::uncache(const std::string& file) {
  auto music = m_music.find(file);
  if (music != m_music.end()) {
    // The player stopped its voices first; a stream still open on it is closed all the same.
    if (m_streamFile == file) {
      {
        // The lock covers only the marks. Mix_HaltMusic calls musicFinished, which takes m_mutex
        // itself, so holding it across the halt would deadlock.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stream = Voice();
        m_haltingStream = true;
      }
      Mix_HaltMusic();
      std::lock_guard<std::mutex> lock(m_mutex);
      m_haltingStream = false;
      m_streamFile.clear();
    }
    Mix_FreeMusic(music->second);
    m_music.erase(music);
  }
  // Not an else branch: a long file that was started while the stream was busy is in both maps,
  // and both copies must go.
  auto it = m_chunks.find(file);
  if (it == m_chunks.end()) return;
  Mix_FreeChunk(it->second);
  m_chunks.erase(it);
}

void SdlAudioBackend::uncacheAll() {
  while (!m_music.empty()) {
    const std::string file = m_music.begin()->first;  // uncache erases the entry it names
    uncache(file);
  }
  for (auto& entry : m_chunks) Mix_FreeChunk(entry.second);
  m_chunks.clear();
}

bool SdlAudioBackend::isStreaming(int id) {
  std::lock_guard<std::mutex> lock(m_mutex);
  // An idle stream has id -1, so without the first test an id of -1 would match it.
  return id >= 0 && m_stream.id == id;
}

bool SdlAudioBackend::playStream(Mix_Music* music, const AudioPlayback& playback) {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Registered before the music starts, so an immediate end already finds its owner. A looping
    // voice gets an empty callback.
    m_stream = Voice{playback.id, playback.loop ? std::function<void()>() : playback.onFinished};
  }
  Mix_VolumeMusic(mixVolume(playback.volume));
  // The count here is total plays, so 1 plays once; Mix_PlayChannel counts extra repeats, so there
  // 0 plays once. In both, -1 loops endlessly.
  if (Mix_PlayMusic(music, playback.loop ? -1 : 1) != 0) {
    engine::log("SdlAudioBackend: cannot stream \"%s\": %s", playback.file.c_str(), Mix_GetError());
    std::lock_guard<std::mutex> lock(m_mutex);
    m_stream = Voice();
    return false;
  }
  m_streamFile = playback.file;
  return true;
}

int SdlAudioBackend::channelOf(int id) {
  std::lock_guard<std::mutex> lock(m_mutex);
  for (const auto& entry : m_voices) {
    if (entry.second.id == id) return entry.first;
  }
  return -1;
}

bool SdlAudioBackend::play(const AudioPlayback& playback) {
  if (!m_open) return false;
  bool failed = false;
  Mix_Music* music = loadStream(playback.file, failed);
  if (failed) return false;
  bool streamFree;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    streamFree = m_stream.id < 0;
  }
  if (music != nullptr && streamFree) return playStream(music, playback);
  Mix_Chunk* chunk = load(playback.file);
  if (chunk == nullptr) return false;
  {
    // A channel that ended while nobody owned it says nothing about the voice about to start.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_endedEarly.clear();
  }
  // -1 asks for the first free channel; when all are busy the call fails and no voice is recorded.
  const int channel = Mix_PlayChannel(-1, chunk, playback.loop ? -1 : 0);
  if (channel < 0) {
    engine::log("SdlAudioBackend: no free channel for \"%s\"", playback.file.c_str());
    return false;
  }
  Mix_Volume(channel, mixVolume(playback.volume));
  const float pan = std::min(1.0f, std::max(-1.0f, playback.pan));
  // Left and right levels: pan 0 gives 127 and 127, pan 1 gives 0 and 254, pan 0.5 gives 64 and
  // 191.
  Mix_SetPanning(channel, static_cast<Uint8>(std::lround(127 * (1 - pan))), static_cast<Uint8>(std::lround(127 * (1 + pan))));
  bool endedAlready = false;
  {
    // The channel number is known only once the sound has started, so channelFinished may have run
    // already. Under the lock, either its early note is found here or the voice is registered in
    // time for it.
    std::lock_guard<std::mutex> lock(m_mutex);
    auto early = m_endedEarly.find(channel);
    if (early != m_endedEarly.end()) {
      endedAlready = true;
      m_endedEarly.erase(early);
    } else {
      m_voices[channel] = Voice{playback.id, playback.loop ? std::function<void()>() : playback.onFinished};
    }
  }
  // The hook had no voice to notify, so play reports the finish itself, outside the lock and
  // before returning.
  if (endedAlready && !playback.loop && playback.onFinished) playback.onFinished();
  return true;
}

void SdlAudioBackend::stop(int id) {
  int channel = -1;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (id >= 0 && m_stream.id == id) {
      m_stream = Voice();
      m_haltingStream = true;
    }
  }
  if (m_haltingStream) {
    Mix_HaltMusic();
    std::lock_guard<std::mutex> lock(m_mutex);
    m_haltingStream = false;
    m_streamFile.clear();
    return;
  }
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto it = m_voices.begin(); it != m_voices.end(); ++it) {
      if (it->second.id == id) {
        channel = it->first;
        m_voices.erase(it);
        // Set under the same lock that removes the voice; otherwise channelFinished would find no
        // owner and note an early end.
        m_halting = channel;
        break;
      }
    }
  }
  if (channel < 0) return;
  Mix_HaltChannel(channel);
  std::lock_guard<std::mutex> lock(m_mutex);
  // Lowered once the halt has returned, or the next natural end on this channel would be ignored.
  m_halting = -1;
}

void SdlAudioBackend::pause(int id) {
  if (isStreaming(id)) {
    Mix_PauseMusic();
    return;
  }
  // A paused voice keeps its entry, so resume, setVolume and stop still find it; an unknown id
  // gives -1 and does nothing.
  const int channel = channelOf(id);
  if (channel >= 0) Mix_Pause(channel);
}

void SdlAudioBackend::resume(int id) {
  if (isStreaming(id)) {
    Mix_ResumeMusic();
    return;
  }
  const int channel = channelOf(id);
  if (channel >= 0) Mix_Resume(channel);
}

void SdlAudioBackend::setVolume(int id, float volume) {
  if (isStreaming(id)) {
    Mix_VolumeMusic(mixVolume(volume));
    return;
  }
  const int channel = channelOf(id);
  if (channel >= 0) Mix_Volume(channel, mixVolume(volume));
}

void SdlAudioBackend::shutdown() {
  if (!m_open) return;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_voices.clear();
    m_stream = Voice();
  }
  // With no voices known, halting everything reports nothing.
  Mix_ChannelFinished(nullptr);
  Mix_HookMusicFinished(nullptr);
  Mix_HaltChannel(-1);
  Mix_HaltMusic();
  // Chunks and music are freed after everything is halted and while the mixer is still open.
  uncacheAll();
  Mix_CloseAudio();
  Mix_Quit();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  m_open = false;
  // Released last, so another backend can claim the mixer only after this one has closed it.
  g_open = nullptr;
}

}  // namespace engine
