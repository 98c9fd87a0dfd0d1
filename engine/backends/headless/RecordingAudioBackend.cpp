/*
 * Stands in for a sound device: it logs the calls a player makes and tracks which voices would be
 * playing, without making a sound. A one-shot voice does not end with time but when finish() or
 * finishFile() is called, so the caller chooses the moment. Plays and preloads can be told to
 * fail. One mutex guards the log, the voices, the cache and the failure settings; queries return
 * copies, and completion functions are called only after the mutex is released.
 */
#include "engine/backends/headless/RecordingAudioBackend.h"

#include <algorithm>

namespace engine {

void RecordingAudioBackend::preload(const std::string& file, std::function<void(bool ok)> done) {
  bool ok;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    ok = m_failingPreloads.count(file) == 0;
    Call call{Call::Kind::Preload};
    call.file = file;
    call.ok = ok;
    m_calls.push_back(call);
    if (ok) m_cached.insert(file);
  }
  // Runs outside the block that holds the mutex. A std::mutex must not be locked twice by one
  // thread, so a done function that calls back into this object needs it free.
  if (done) done(ok);
}

void RecordingAudioBackend::uncache(const std::string& file) {
  std::lock_guard<std::mutex> lock(m_mutex);
  Call call{Call::Kind::Uncache};
  call.file = file;
  m_calls.push_back(call);
  m_cached.erase(file);
}

void RecordingAudioBackend::uncacheAll() {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_calls.push_back(Call{Call::Kind::UncacheAll});
  m_cached.clear();
}

bool RecordingAudioBackend::play(const AudioPlayback& playback) {
  std::lock_guard<std::mutex> lock(m_mutex);
  bool ok = true;
  // Each attempt uses up one of the requested failures, even if the file is set to fail anyway.
  // After failNextPlays(2), the third play succeeds unless its file is listed in m_failingPlays.
  if (m_failNextPlays > 0) {
    --m_failNextPlays;
    ok = false;
  }
  if (m_failingPlays.count(playback.file)) ok = false;
  Call call{Call::Kind::Play};
  call.id = playback.id;
  call.file = playback.file;
  call.loop = playback.loop;
  call.volume = playback.volume;
  call.pitch = playback.pitch;
  call.pan = playback.pan;
  call.ok = ok;
  // Refused plays are logged too, with ok false, but they create no voice.
  m_calls.push_back(call);
  if (!ok) return false;
  ActiveVoice active;
  active.voice = Voice{playback.id, playback.file, playback.loop, playback.volume, false};
  active.onFinished = playback.onFinished;
  m_voices[playback.id] = std::move(active);
  // The map is sorted by id, so start order is kept separately. Both must hold the same ids:
  // voices() looks each one up with at(), which throws if it is missing.
  m_order.push_back(playback.id);
  return true;
}

void RecordingAudioBackend::stop(int id) {
  std::lock_guard<std::mutex> lock(m_mutex);
  Call call{Call::Kind::Stop};
  call.id = id;
  // Logged even when the id is unknown, so calls for voices that are already gone show up as well;
  // pause, resume and setVolume do the same.
  m_calls.push_back(call);
  m_voices.erase(id);
  m_order.erase(std::remove(m_order.begin(), m_order.end(), id), m_order.end());
}

void RecordingAudioBackend::pause(int id) {
  std::lock_guard<std::mutex> lock(m_mutex);
  Call call{Call::Kind::Pause};
  call.id = id;
  m_calls.push_back(call);
  auto it = m_voices.find(id);
  if (it != m_voices.end()) it->second.voice.paused = true;
}

void RecordingAudioBackend::resume(int id) {
  std::lock_guard<std::mutex> lock(m_mutex);
  Call call{Call::Kind::Resume};
  call.id = id;
  m_calls.push_back(call);
  auto it = m_voices.find(id);
  if (it != m_voices.end()) it->second.voice.paused = false;
}

void RecordingAudioBackend::setVolume(int id, float volume) {
  std::lock_guard<std::mutex> lock(m_mutex);
  Call call{Call::Kind::SetVolume};
  call.id = id;
  call.volume = volume;
  m_calls.push_back(call);
  auto it = m_voices.find(id);
  if (it != m_voices.end()) it->second.voice.volume = volume;
}

void RecordingAudioBackend::shutdown() {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_calls.push_back(Call{Call::Kind::Shutdown});
  // Voices are dropped without calling their onFinished. The log and the failure settings stay, so
  // they can still be read after the player has ended.
  m_voices.clear();
  m_order.clear();
  m_cached.clear();
}

std::vector<RecordingAudioBackend::Call> RecordingAudioBackend::calls() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_calls;
}

std::vector<RecordingAudioBackend::Call> RecordingAudioBackend::plays() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  std::vector<Call> out;
  for (const Call& call : m_calls) {
    // Includes refused attempts, unlike playedFiles(), which lists only the plays that were
    // accepted.
    if (call.kind == Call::Kind::Play) out.push_back(call);
  }
  return out;
}

std::vector<std::string> RecordingAudioBackend::playedFiles() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  std::vector<std::string> out;
  for (const Call& call : m_calls) {
    if (call.kind == Call::Kind::Play && call.ok) out.push_back(call.file);
  }
  return out;
}

void RecordingAudioBackend::clearCalls() {
  std::lock_guard<std::mutex> lock(m_mutex);
  // Empties the log only; running voices, cached files and failure settings are untouched.
  m_calls.clear();
}

std::vector<RecordingAudioBackend::Voice> RecordingAudioBackend::voices() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  std::vector<Voice> out;
  for (int id : m_order) out.push_back(m_voices.at(id).voice);
  return out;
}

bool RecordingAudioBackend::isActive(int id) const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_voices.count(id) != 0;
}

bool RecordingAudioBackend::isPaused(int id) const {
  std::lock_guard<std::mutex> lock(m_mutex);
  auto it = m_voices.find(id);
  return it != m_voices.end() && it->second.voice.paused;
}

std::set<std::string> RecordingAudioBackend::cachedFiles() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_cached;
}

void RecordingAudioBackend::failNextPlays(int count) {
  std::lock_guard<std::mutex> lock(m_mutex);
  // Replaces what is left of an earlier count instead of adding to it; a negative count means
  // none.
  m_failNextPlays = std::max(0, count);
}

void RecordingAudioBackend::failPlaysOf(const std::string& file, bool fail) {
  std::lock_guard<std::mutex> lock(m_mutex);
  if (fail) {
    m_failingPlays.insert(file);
  } else {
    m_failingPlays.erase(file);
  }
}

void RecordingAudioBackend::failPreloadsOf(const std::string& file, bool fail) {
  std::lock_guard<std::mutex> lock(m_mutex);
  if (fail) {
    m_failingPreloads.insert(file);
  } else {
    m_failingPreloads.erase(file);
  }
}

bool RecordingAudioBackend::finishLocked(std::unique_lock<std::mutex>& lock,
                                         std::map<int, ActiveVoice>::iterator it) {
  // The caller must hold the lock. Looping and paused voices do not end by themselves, so they are
  // refused, and the lock is then still held for the caller to release.
  if (it == m_voices.end() || it->second.voice.loop || it->second.voice.paused) return false;
  std::function<void()> onFinished = std::move(it->second.onFinished);
  // The id and the call-back are taken out before the erase, which makes the iterator invalid.
  int id = it->first;
  m_voices.erase(it);
  m_order.erase(std::remove(m_order.begin(), m_order.end(), id), m_order.end());
  // Released before the call-back, which may come back into this object or reach code that does.
  lock.unlock();
  if (onFinished) onFinished();
  return true;
}

bool RecordingAudioBackend::finish(int id) {
  std::unique_lock<std::mutex> lock(m_mutex);
  return finishLocked(lock, m_voices.find(id));
}

bool RecordingAudioBackend::finishFile(const std::string& file) {
  std::unique_lock<std::mutex> lock(m_mutex);
  for (int id : m_order) {
    // Takes the voice of this file that started first. If that one is paused or looping the answer
    // is false, even if a later voice could finish. Returning at once matters, because
    // finishLocked() changes m_order while this loop walks it.
    if (m_voices.at(id).voice.file == file) return finishLocked(lock, m_voices.find(id));
  }
  return false;
}

}  // namespace engine
