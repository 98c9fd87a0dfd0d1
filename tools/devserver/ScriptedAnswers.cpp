/*
 * Validates script entries, queues their answers under a path and hands them out first in, first
 * out. Two totals under the mutex, queued answers and body bytes, are compared with the limits
 * before anything is queued.
 */
#include "tools/devserver/ScriptedAnswers.h"

namespace devserver {

// The order matters: the object test comes before any key lookup, and the empty test before the
// first character is read. On success times is at least 1, being 1 when the entry names none.
bool ScriptedAnswers::check(const Json::Value& entry, std::string& error, int& times) {
  if (!entry.isObject() || !entry["path"].isString() || entry["path"].asString().empty() ||
      entry["path"].asString()[0] != '/') {
    error = "a script entry needs a \"path\" starting with \"/\"";
    return false;
  }
  if (!entry["body"].isString()) {
    error = "a script entry needs a text \"body\"";
    return false;
  }
  if (entry.isMember("status") &&
      (!entry["status"].isInt() || entry["status"].asInt() < 100 || entry["status"].asInt() > 599)) {
    error = "\"status\" must be an HTTP status";
    return false;
  }
  if (entry.isMember("content_type") && !entry["content_type"].isString()) {
    error = "\"content_type\" must be a text";
    return false;
  }
  times = 1;
  if (entry.isMember("times")) {
    if (!entry["times"].isInt() || entry["times"].asInt() < 1 || entry["times"].asInt() > 10000) {
      error = "\"times\" must be a count from 1 to 10000";
      return false;
    }
    times = entry["times"].asInt();
  }
  return true;
}

bool ScriptedAnswers::fits(const Json::Value& entries, std::string& error) const {
  size_t answers = 0, bytes = 0;
  for (const Json::Value& entry : entries) {
    int times = 1;
    if (!check(entry, error, times)) return false;
    // An entry with "times" 3 and a 10-byte body adds 3 answers but only 10 bytes, since the
    // repeats share the body.
    answers += static_cast<size_t>(times);
    bytes += entry["body"].asString().size();
  }
  // The lock ends with this call and nothing is reserved, so add tests the limits again.
  std::lock_guard<std::mutex> lock(m_mutex);
  if (m_uQueued + answers > kMaxQueued || m_uBodyBytes + bytes > kMaxBodyBytes) {
    error = "the script would queue more than " + std::to_string(kMaxQueued) + " answers or " +
            std::to_string(kMaxBodyBytes >> 20) + " MiB of bodies";
    return false;
  }
  return true;
}

bool ScriptedAnswers::add(const Json::Value& entry, std::string& error) {
  int times = 1;
  if (!check(entry, error, times)) return false;
  auto answer = std::make_shared<ScriptedAnswer>();
  if (entry.isMember("status")) answer->m_iStatus = entry["status"].asInt();
  if (entry.isMember("content_type")) answer->m_sContentType = entry["content_type"].asString();
  answer->m_sBody = entry["body"].asString();
  std::lock_guard<std::mutex> lock(m_mutex);
  if (m_uQueued + static_cast<size_t>(times) > kMaxQueued || m_uBodyBytes + answer->m_sBody.size() > kMaxBodyBytes) {
    error = "the script would queue too much";
    return false;
  }
  // The queue is created only after the limits pass, and times is at least 1, so no empty queue is
  // left in the map.
  auto& queue = m_mQueued[entry["path"].asString()];
  for (int i = 0; i < times; ++i) queue.push_back(answer);
  m_uQueued += static_cast<size_t>(times);
  m_uBodyBytes += answer->m_sBody.size();
  return true;
}

bool ScriptedAnswers::take(const std::string& path, const std::string& endpoint, ScriptedAnswer& answer) {
  std::lock_guard<std::mutex> lock(m_mutex);
  // One lock covers both lookups; takeFrom does not lock and relies on it. The endpoint is tried
  // only when it differs from the path.
  return takeFrom(path, answer) || (endpoint != path && takeFrom(endpoint, answer));
}

bool ScriptedAnswers::takeFrom(const std::string& key, ScriptedAnswer& answer) {
  auto queued = m_mQueued.find(key);
  if (queued == m_mQueued.end()) return false;
  // Holds its own reference, so the answer outlives its removal from the queue.
  const std::shared_ptr<const ScriptedAnswer> next = queued->second.front();
  queued->second.pop_front();
  answer = *next;
  --m_uQueued;
  if (next.use_count() == 1) m_uBodyBytes -= next->m_sBody.size();  // its last repeat
  // Removing an emptied queue keeps the rule that a key in the map has an answer, which the
  // front() above depends on.
  if (queued->second.empty()) m_mQueued.erase(queued);
  return true;
}

void ScriptedAnswers::clear() {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_mQueued.clear();
  m_uQueued = 0;
  m_uBodyBytes = 0;
}

}  // namespace devserver
