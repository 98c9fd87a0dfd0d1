#pragma once
// Canned answers a test queues for a path (POST /_dev/script), served ahead of the normal ones:
// the way to make the server say what a broken or hostile server would say.
#include <json/value.h>

#include <cstddef>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace devserver {

struct ScriptedAnswer {
  int m_iStatus = 200;
  std::string m_sBody;
  std::string m_sContentType = "application/json";
};

class ScriptedAnswers {
 public:
  // What everything queued may hold at once: a script is a test's, not a way to fill the memory.
  static constexpr size_t kMaxQueued = 100000;        // answers, counting each of "times"
  static constexpr size_t kMaxBodyBytes = 16u << 20;  // bodies, each counted once

  // Queues the answer of a JSON script entry {"path", "status", "body", "content_type", "times"};
  // false (with the reason) when it is malformed or would pass the limits above. "path" is
  // either a whole request path or an endpoint ending in "/" (a game endpoint without the player
  // segment). The "times" repeats share one copy of the body.
  bool add(const Json::Value& entry, std::string& error);
  // Whether the entries would all fit beside what is queued now (checked before any is added).
  bool fits(const Json::Value& entries, std::string& error) const;
  // Takes the next answer queued for the request path or its endpoint, the path first.
  bool take(const std::string& path, const std::string& endpoint, ScriptedAnswer& answer);
  void clear();

 private:
  bool takeFrom(const std::string& key, ScriptedAnswer& answer);

  static bool check(const Json::Value& entry, std::string& error, int& times);

  mutable std::mutex m_mutex;
  std::map<std::string, std::deque<std::shared_ptr<const ScriptedAnswer>>> m_mQueued;
  size_t m_uQueued = 0;
  size_t m_uBodyBytes = 0;  // of the bodies still queued, each once
};

}  // namespace devserver
