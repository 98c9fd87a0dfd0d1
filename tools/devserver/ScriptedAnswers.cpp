#include "tools/devserver/ScriptedAnswers.h"

namespace devserver {

bool ScriptedAnswers::add(const Json::Value& entry, std::string& error) {
  if (!entry.isObject() || !entry["path"].isString() || entry["path"].asString().empty() ||
      entry["path"].asString()[0] != '/') {
    error = "a script entry needs a \"path\" starting with \"/\"";
    return false;
  }
  if (!entry["body"].isString()) {
    error = "a script entry needs a text \"body\"";
    return false;
  }
  ScriptedAnswer answer;
  if (entry.isMember("status")) {
    if (!entry["status"].isInt() || entry["status"].asInt() < 100 || entry["status"].asInt() > 599) {
      error = "\"status\" must be an HTTP status";
      return false;
    }
    answer.m_iStatus = entry["status"].asInt();
  }
  if (entry.isMember("content_type")) {
    if (!entry["content_type"].isString()) {
      error = "\"content_type\" must be a text";
      return false;
    }
    answer.m_sContentType = entry["content_type"].asString();
  }
  int times = 1;
  if (entry.isMember("times")) {
    if (!entry["times"].isInt() || entry["times"].asInt() < 1 || entry["times"].asInt() > 10000) {
      error = "\"times\" must be a count from 1 to 10000";
      return false;
    }
    times = entry["times"].asInt();
  }
  answer.m_sBody = entry["body"].asString();
  std::lock_guard<std::mutex> lock(m_mutex);
  std::deque<ScriptedAnswer>& queue = m_mQueued[entry["path"].asString()];
  for (int i = 0; i < times; ++i) queue.push_back(answer);
  return true;
}

bool ScriptedAnswers::take(const std::string& path, const std::string& endpoint, ScriptedAnswer& answer) {
  std::lock_guard<std::mutex> lock(m_mutex);
  return takeFrom(path, answer) || (endpoint != path && takeFrom(endpoint, answer));
}

bool ScriptedAnswers::takeFrom(const std::string& key, ScriptedAnswer& answer) {
  auto queued = m_mQueued.find(key);
  if (queued == m_mQueued.end()) return false;
  answer = queued->second.front();
  queued->second.pop_front();
  if (queued->second.empty()) m_mQueued.erase(queued);
  return true;
}

void ScriptedAnswers::clear() {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_mQueued.clear();
}

}  // namespace devserver
