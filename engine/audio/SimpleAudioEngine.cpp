/*
 * Plays one music track and a set of effects as voices of a single backend, with ids drawn from
 * one counter, so an id names either the track or an effect. The track's state sits in a few
 * members; effects sit in a map with their own gain, which is multiplied by the shared effects
 * volume. When a voice ends by itself, the news is posted to the main thread and acted on only if
 * an instance exists and the generation still matches. The id counter and generation live outside
 * the instance, so they carry on when end() destroys it.
 */
#include "engine/audio/SimpleAudioEngine.h"

#include <algorithm>
#include <vector>

#include "engine/audio/NullAudioBackend.h"
#include "engine/base/Log.h"
#include "engine/platform/MainThreadQueue.h"

namespace engine {

namespace {

SimpleAudioEngine* g_instance = nullptr;
// Bumped when the instance goes or changes backend; finish news from before is dropped.
unsigned g_generation = 0;
// 0 means "no sound"; ids keep counting across end().
unsigned int g_nextId = 1;

float clamp01(float value) { return std::clamp(value, 0.0f, 1.0f); }

}  // namespace

SimpleAudioEngine& SimpleAudioEngine::getInstance() {
  if (!g_instance) g_instance = new SimpleAudioEngine();
  return *g_instance;
}

void SimpleAudioEngine::end() {
  if (!g_instance) return;
  delete g_instance;
  g_instance = nullptr;
}

SimpleAudioEngine::SimpleAudioEngine() = default;

SimpleAudioEngine::~SimpleAudioEngine() {
  // Voices are stopped while the backend is still running; the generation changes afterwards, so
  // news posted by this instance cannot reach a later one.
  stopEverything();
  if (m_backend) m_backend->shutdown();
  ++g_generation;
}

AudioBackend& SimpleAudioEngine::backend() {
  if (!m_backend) m_backend = std::make_shared<NullAudioBackend>();
  return *m_backend;
}

void SimpleAudioEngine::setBackend(std::shared_ptr<AudioBackend> newBackend) {
  stopEverything();
  ++g_generation;
  m_backend = std::move(newBackend);
}

void SimpleAudioEngine::stopEverything() {
  stopAllEffects();
  stopBackgroundMusic(false);
}

std::function<void()> SimpleAudioEngine::finishedNotice(unsigned int id) {
  unsigned generation = g_generation;
  return [generation, id] {
    MainThreadQueue::instance().post([generation, id] {
      // After end() there may be no instance, or a new one with a newer generation; both cases are
      // caught here.
      if (g_instance && generation == g_generation) g_instance->onFinished(id);
    });
  };
}

void SimpleAudioEngine::onFinished(unsigned int id) {
  // If track 4 was replaced by track 5, late news about 4 matches neither the music id nor an
  // effect and changes nothing. Ids start at 1, so the 0 of a missing track does not match either.
  if (id == m_musicId) {
    m_musicId = 0;
    m_musicFile.clear();
    m_musicPaused = false;
  }
  m_effects.erase(id);
}

void SimpleAudioEngine::preloadBackgroundMusic(const std::string& file) {
  if (!file.empty()) backend().preload(file, nullptr);
}

void SimpleAudioEngine::playBackgroundMusic(const std::string& file, bool loop) {
  // The old track stops before the new one is tried, so an empty name or a refused file leaves no
  // music playing.
  stopBackgroundMusic(false);
  if (file.empty()) return;
  AudioPlayback playback;
  playback.id = static_cast<int>(g_nextId++);
  playback.file = file;
  playback.loop = loop;
  playback.volume = m_musicVolume;
  playback.onFinished = finishedNotice(static_cast<unsigned int>(playback.id));
  if (!backend().play(playback)) {
    log("SimpleAudioEngine: cannot play music %s", file.c_str());
    return;
  }
  m_musicId = static_cast<unsigned int>(playback.id);
  m_musicFile = file;
  m_musicPaused = false;
}

void SimpleAudioEngine::stopBackgroundMusic(bool releaseData) {
  // Copied because the member is cleared below, before the name is needed for uncache(). Once a
  // track has ended by itself the name is empty and nothing is released.
  std::string file = m_musicFile;
  if (m_musicId != 0) backend().stop(static_cast<int>(m_musicId));
  m_musicId = 0;
  m_musicFile.clear();
  m_musicPaused = false;
  if (releaseData && !file.empty()) backend().uncache(file);
}

void SimpleAudioEngine::pauseBackgroundMusic() {
  if (m_musicId == 0 || m_musicPaused) return;
  m_musicPaused = true;
  backend().pause(static_cast<int>(m_musicId));
}

void SimpleAudioEngine::resumeBackgroundMusic() {
  if (m_musicId == 0 || !m_musicPaused) return;
  m_musicPaused = false;
  backend().resume(static_cast<int>(m_musicId));
}

bool SimpleAudioEngine::isBackgroundMusicPlaying() const { return m_musicId != 0 && !m_musicPaused; }

void SimpleAudioEngine::setBackgroundMusicVolume(float volume) {
  // Kept even when no track runs, so the next one starts at this volume.
  m_musicVolume = clamp01(volume);
  if (m_musicId != 0) backend().setVolume(static_cast<int>(m_musicId), m_musicVolume);
}

void SimpleAudioEngine::setEffectsVolume(float volume) {
  m_effectsVolume = clamp01(volume);
  for (const auto& entry : m_effects) {
    // Each effect's own gain is kept apart so the product can be redone: gain 0.5 at effects
    // volume 0.8 plays at 0.4, and lowering the volume to 0.5 gives 0.25.
    backend().setVolume(static_cast<int>(entry.first), m_effectsVolume * entry.second.gain);
  }
}

unsigned int SimpleAudioEngine::playEffect(const std::string& file, bool loop, float pitch, float pan, float gain) {
  if (file.empty()) return 0;
  unsigned int id = g_nextId++;
  AudioPlayback playback;
  playback.id = static_cast<int>(id);
  playback.file = file;
  playback.loop = loop;
  // A pitch of zero or below falls back to normal speed instead of reaching the backend.
  playback.pitch = pitch > 0.0f ? pitch : 1.0f;
  playback.pan = std::clamp(pan, -1.0f, 1.0f);
  float clampedGain = clamp01(gain);
  playback.volume = m_effectsVolume * clampedGain;
  playback.onFinished = finishedNotice(id);
  if (!backend().play(playback)) {
    log("SimpleAudioEngine: cannot play effect %s", file.c_str());
    return 0;
  }
  // Recorded only after the backend accepted the voice. An end reported during play() is handled
  // later from the queue, when this entry can be found.
  m_effects[id] = Effect{file, clampedGain, false};
  return id;
}

void SimpleAudioEngine::pauseEffect(unsigned int soundId) {
  auto it = m_effects.find(soundId);
  if (it == m_effects.end() || it->second.paused) return;
  it->second.paused = true;
  backend().pause(static_cast<int>(soundId));
}

void SimpleAudioEngine::pauseAllEffects() {
  // Walking the map is fine here because pauseEffect() only flips a flag and neither adds nor
  // removes entries.
  for (const auto& entry : m_effects) pauseEffect(entry.first);
}

void SimpleAudioEngine::resumeEffect(unsigned int soundId) {
  auto it = m_effects.find(soundId);
  if (it == m_effects.end() || !it->second.paused) return;
  it->second.paused = false;
  backend().resume(static_cast<int>(soundId));
}

void SimpleAudioEngine::resumeAllEffects() {
  // Resumes every paused effect, including those paused one by one with pauseEffect();
  // AudioEngine::resumeAll() is narrower.
  for (const auto& entry : m_effects) resumeEffect(entry.first);
}

void SimpleAudioEngine::stopEffect(unsigned int soundId) {
  // Ignores unknown and ended ids. The music id is not in this map either, so the track cannot be
  // stopped this way.
  if (m_effects.erase(soundId) == 0) return;
  backend().stop(static_cast<int>(soundId));
}

void SimpleAudioEngine::stopAllEffects() {
  std::map<unsigned int, Effect> effects;
  effects.swap(m_effects);
  for (const auto& entry : effects) backend().stop(static_cast<int>(entry.first));
}

void SimpleAudioEngine::preloadEffect(const std::string& file) {
  if (!file.empty()) backend().preload(file, nullptr);
}

void SimpleAudioEngine::unloadEffect(const std::string& file) {
  // Collected first, since stopEffect() erases from the map being walked.
  std::vector<unsigned int> playing;
  for (const auto& entry : m_effects) {
    if (entry.second.file == file) playing.push_back(entry.first);
  }
  for (unsigned int id : playing) stopEffect(id);
  backend().uncache(file);
}

}  // namespace engine
