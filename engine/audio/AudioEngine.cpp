/*
 * Keeps a table of live voices by id and mirrors each change of it to the backend; queries are
 * answered from the table, not from the backend. A voice enters the table once the backend has
 * accepted it, and leaves it when it is stopped or when its end is handled. Backend completions
 * may arrive on any thread, so they only post a generation number with an id or file name to
 * MainThreadQueue. The posted step compares them with the current state before a caller's function
 * runs, which lets the table do without a lock.
 */
#include "engine/audio/AudioEngine.h"

#include <algorithm>
#include <map>
#include <set>
#include <vector>

#include "engine/audio/NullAudioBackend.h"
#include "engine/base/Log.h"
#include "engine/platform/MainThreadQueue.h"

namespace engine {

namespace {

struct Voice {
  std::string file;
  bool loop = false;
  float volume = 1.0f;
  bool paused = false;
  bool pausedByAll = false;
  AudioEngine::FinishCallback onFinish;
};

struct PlayerState {
  std::shared_ptr<AudioBackend> backend;
  std::map<int, Voice> voices;
  // Files whose load succeeded and that have not been uncached since; preload() answers for these
  // without asking the backend.
  std::set<std::string> cached;
  // A key means that a load is under way, even when its list is empty because nobody asked for the
  // outcome.
  std::map<std::string, std::vector<AudioEngine::PreloadCallback>> preloading;
  // Bumped whenever the backend changes or the player ends: events posted before carry the old
  // value and are dropped.
  unsigned generation = 0;
};

// Ids keep counting across end() so that an id from before can never name a newer sound.
int g_nextId = 0;

PlayerState& state() {
  static PlayerState s;
  return s;
}

AudioBackend& backend() {
  PlayerState& s = state();
  if (!s.backend) s.backend = std::make_shared<NullAudioBackend>();
  return *s.backend;
}

float clampVolume(float volume) { return std::clamp(volume, 0.0f, 1.0f); }

Voice* findVoice(int audioId) {
  auto it = state().voices.find(audioId);
  return it == state().voices.end() ? nullptr : &it->second;
}

// A load the caller gave up on by uncaching still gets its answer: not loaded.
void failPreloads(std::vector<AudioEngine::PreloadCallback> callbacks) {
  unsigned generation = state().generation;
  for (auto& callback : callbacks) {
    // Posted rather than called, so no caller code runs while uncache() or uncacheAll() is still
    // changing the maps.
    MainThreadQueue::instance().post([generation, callback] {
      if (generation == state().generation) callback(false);
    });
  }
}

// Clears the player; the caller decides what happens to the backend.
void resetPlayer() {
  PlayerState& s = state();
  // Tests the pointer instead of calling backend(), which would create a silent backend just to
  // stop nothing.
  if (s.backend) {
    for (const auto& entry : s.voices) s.backend->stop(entry.first);
  }
  s.voices.clear();
  s.cached.clear();
  s.preloading.clear();
  // An event posted under generation 3 now finds 4 and is dropped, so the voices and loads cleared
  // above get no call-backs.
  ++s.generation;
}

}  // namespace

void AudioEngine::setBackend(std::shared_ptr<AudioBackend> newBackend) {
  // Must come before the swap, so that the stop calls reach the backend that started the voices. A
  // null newBackend is fine: backend() creates the silent one on next use.
  resetPlayer();
  state().backend = std::move(newBackend);
}

int AudioEngine::play2d(const std::string& file, bool loop, float volume) {
  if (file.empty()) {
    log("AudioEngine: play2d without a file name");
    return INVALID_AUDIO_ID;
  }
  PlayerState& s = state();
  // The id is used up even if the backend refuses the sound: after a refused 5 the next sound gets
  // 6.
  int id = g_nextId++;
  unsigned generation = s.generation;
  AudioPlayback playback;
  playback.id = id;
  playback.file = file;
  playback.loop = loop;
  playback.volume = clampVolume(volume);
  playback.onFinished = [generation, id] {
    MainThreadQueue::instance().post([generation, id] { onFinished(generation, id); });
  };
  if (!backend().play(playback)) {
    log("AudioEngine: cannot play %s", file.c_str());
    return INVALID_AUDIO_ID;
  }
  Voice voice;
  voice.file = file;
  voice.loop = loop;
  voice.volume = playback.volume;
  // The silent backend reports a one-shot's end from inside play(), before this entry exists. That
  // works because the report is only posted, so the entry is here when it is handled.
  s.voices[id] = std::move(voice);
  return id;
}

void AudioEngine::stop(int audioId) {
  if (!findVoice(audioId)) return;
  state().voices.erase(audioId);
  backend().stop(audioId);
}

void AudioEngine::stopAll() {
  std::map<int, Voice> voices;
  voices.swap(state().voices);
  for (const auto& entry : voices) backend().stop(entry.first);
}

void AudioEngine::pause(int audioId) {
  Voice* voice = findVoice(audioId);
  // A sound already paused by pauseAll() keeps its pausedByAll mark here, so resumeAll() will
  // still resume it.
  if (!voice || voice->paused) return;
  voice->paused = true;
  voice->pausedByAll = false;
  backend().pause(audioId);
}

void AudioEngine::resume(int audioId) {
  Voice* voice = findVoice(audioId);
  if (!voice || !voice->paused) return;
  voice->paused = false;
  voice->pausedByAll = false;
  backend().resume(audioId);
}

void AudioEngine::pauseAll() {
  for (auto& entry : state().voices) {
    // With music 1 paused on its own and effect 2 playing, only 2 gets the mark, so resumeAll()
    // leaves 1 paused.
    if (entry.second.paused) continue;
    entry.second.paused = true;
    entry.second.pausedByAll = true;
    backend().pause(entry.first);
  }
}

void AudioEngine::resumeAll() {
  for (auto& entry : state().voices) {
    if (!entry.second.pausedByAll) continue;
    entry.second.paused = false;
    entry.second.pausedByAll = false;
    backend().resume(entry.first);
  }
}

void AudioEngine::setVolume(int audioId, float volume) {
  Voice* voice = findVoice(audioId);
  if (!voice) return;
  voice->volume = clampVolume(volume);
  backend().setVolume(audioId, voice->volume);
}

float AudioEngine::getVolume(int audioId) {
  Voice* voice = findVoice(audioId);
  return voice ? voice->volume : 0.0f;
}

bool AudioEngine::isLoop(int audioId) {
  Voice* voice = findVoice(audioId);
  return voice && voice->loop;
}

AudioEngine::AudioState AudioEngine::getState(int audioId) {
  Voice* voice = findVoice(audioId);
  if (!voice) return AudioState::ERROR;
  return voice->paused ? AudioState::PAUSED : AudioState::PLAYING;
}

// A voice whose end is posted but not yet handled still counts here, and getState() still reports
// it as playing or paused.
size_t AudioEngine::getPlayingAudioCount() { return state().voices.size(); }

void AudioEngine::setFinishCallback(int audioId, FinishCallback callback) {
  if (Voice* voice = findVoice(audioId)) voice->onFinish = std::move(callback);
}

void AudioEngine::preload(const std::string& file, PreloadCallback callback) {
  PlayerState& s = state();
  unsigned generation = s.generation;
  if (file.empty() || s.cached.count(file)) {
    bool ok = !file.empty();
    if (callback) {
      MainThreadQueue::instance().post([generation, callback, ok] {
        if (generation == state().generation) callback(ok);
      });
    }
    return;
  }
  auto pending = s.preloading.find(file);
  if (pending != s.preloading.end()) {
    if (callback) pending->second.push_back(std::move(callback));
    return;
  }
  // Creates the entry even without a call-back: onPreloaded() takes a missing entry for an
  // uncached file and would not record the load.
  std::vector<PreloadCallback>& waiting = s.preloading[file];
  if (callback) waiting.push_back(std::move(callback));
  backend().preload(file, [generation, file](bool ok) {
    MainThreadQueue::instance().post([generation, file, ok] { onPreloaded(generation, file, ok); });
  });
}

void AudioEngine::onPreloaded(unsigned generation, const std::string& file, bool ok) {
  PlayerState& s = state();
  if (generation != s.generation) return;
  auto pending = s.preloading.find(file);
  if (pending == s.preloading.end()) return;  // uncached while loading
  // The list is taken out and the entry erased before the call-backs run, because one of them may
  // call preload() or uncache() and change the map.
  std::vector<PreloadCallback> callbacks = std::move(pending->second);
  s.preloading.erase(pending);
  if (ok) {
    s.cached.insert(file);
  } else {
    log("AudioEngine: cannot preload %s", file.c_str());
  }
  for (auto& callback : callbacks) callback(ok);
}

void AudioEngine::uncache(const std::string& file) {
  PlayerState& s = state();
  // Ids are collected first because stop() erases from the map being walked. The voices must be
  // stopped before the backend is told to forget the file.
  std::vector<int> playing;
  for (const auto& entry : s.voices) {
    if (entry.second.file == file) playing.push_back(entry.first);
  }
  for (int id : playing) stop(id);
  s.cached.erase(file);
  auto pending = s.preloading.find(file);
  if (pending != s.preloading.end()) {
    failPreloads(std::move(pending->second));
    s.preloading.erase(pending);
  }
  backend().uncache(file);
}

void AudioEngine::uncacheAll() {
  PlayerState& s = state();
  stopAll();
  s.cached.clear();
  for (auto& pending : s.preloading) failPreloads(std::move(pending.second));
  s.preloading.clear();
  backend().uncacheAll();
}

void AudioEngine::end() {
  resetPlayer();
  PlayerState& s = state();
  // The backend interface expects all voices to be stopped before shutdown(), hence resetPlayer()
  // first.
  if (s.backend) s.backend->shutdown();
  s.backend.reset();
}

void AudioEngine::onFinished(unsigned generation, int audioId) {
  PlayerState& s = state();
  if (generation != s.generation) return;
  auto it = s.voices.find(audioId);
  if (it == s.voices.end()) return;  // stopped before the news arrived
  // Removed before the call-back runs, so the call-back can start or stop sounds freely and
  // already sees this id as unknown.
  Voice voice = std::move(it->second);
  s.voices.erase(it);
  if (voice.onFinish) voice.onFinish(audioId, voice.file);
}

}  // namespace engine
