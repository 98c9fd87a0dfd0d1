#include "engine/backends/sdl/SdlAudioBackend.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <algorithm>
#include <atomic>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"

namespace engine {
namespace {
// SDL_mixer's finished hook is a plain function: it reaches the open backend through this.
std::atomic<SdlAudioBackend*> g_open{nullptr};

int mixVolume(float volume) { return static_cast<int>(std::lround(std::min(1.0f, std::max(0.0f, volume)) * MIX_MAX_VOLUME)); }
}  // namespace

SdlAudioBackend::~SdlAudioBackend() { shutdown(); }

bool SdlAudioBackend::open() {
  if (m_open) return true;
  SdlAudioBackend* expected = nullptr;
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
  if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
    engine::log("SdlAudioBackend: cannot open the sound device: %s", Mix_GetError());
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    g_open = nullptr;
    return false;
  }
  Mix_AllocateChannels(kChannels);
  Mix_ChannelFinished(&SdlAudioBackend::channelFinished);
  m_open = true;
  return true;
}

void SdlAudioBackend::channelFinished(int channel) {
  SdlAudioBackend* self = g_open.load();
  if (self == nullptr) return;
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
  const bool ok = m_open && load(file) != nullptr;
  if (done) done(ok);
}

void SdlAudioBackend::uncache(const std::string& file) {
  auto it = m_chunks.find(file);
  if (it == m_chunks.end()) return;
  Mix_FreeChunk(it->second);
  m_chunks.erase(it);
}

void SdlAudioBackend::uncacheAll() {
  for (auto& entry : m_chunks) Mix_FreeChunk(entry.second);
  m_chunks.clear();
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
  Mix_Chunk* chunk = load(playback.file);
  if (chunk == nullptr) return false;
  {
    // A channel that ended while nobody owned it says nothing about the voice about to start.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_endedEarly.clear();
  }
  const int channel = Mix_PlayChannel(-1, chunk, playback.loop ? -1 : 0);
  if (channel < 0) {
    engine::log("SdlAudioBackend: no free channel for \"%s\"", playback.file.c_str());
    return false;
  }
  Mix_Volume(channel, mixVolume(playback.volume));
  const float pan = std::min(1.0f, std::max(-1.0f, playback.pan));
  Mix_SetPanning(channel, static_cast<Uint8>(std::lround(127 * (1 - pan))), static_cast<Uint8>(std::lround(127 * (1 + pan))));
  bool endedAlready = false;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto early = m_endedEarly.find(channel);
    if (early != m_endedEarly.end()) {
      endedAlready = true;
      m_endedEarly.erase(early);
    } else {
      m_voices[channel] = Voice{playback.id, playback.loop ? std::function<void()>() : playback.onFinished};
    }
  }
  if (endedAlready && !playback.loop && playback.onFinished) playback.onFinished();
  return true;
}

void SdlAudioBackend::stop(int id) {
  int channel = -1;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto it = m_voices.begin(); it != m_voices.end(); ++it) {
      if (it->second.id == id) {
        channel = it->first;
        m_voices.erase(it);
        m_halting = channel;
        break;
      }
    }
  }
  if (channel < 0) return;
  Mix_HaltChannel(channel);
  std::lock_guard<std::mutex> lock(m_mutex);
  m_halting = -1;
}

void SdlAudioBackend::pause(int id) {
  const int channel = channelOf(id);
  if (channel >= 0) Mix_Pause(channel);
}

void SdlAudioBackend::resume(int id) {
  const int channel = channelOf(id);
  if (channel >= 0) Mix_Resume(channel);
}

void SdlAudioBackend::setVolume(int id, float volume) {
  const int channel = channelOf(id);
  if (channel >= 0) Mix_Volume(channel, mixVolume(volume));
}

void SdlAudioBackend::shutdown() {
  if (!m_open) return;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_voices.clear();
  }
  // With no voices known, halting everything reports nothing.
  Mix_ChannelFinished(nullptr);
  Mix_HaltChannel(-1);
  uncacheAll();
  Mix_CloseAudio();
  Mix_Quit();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  m_open = false;
  g_open = nullptr;
}

}  // namespace engine
