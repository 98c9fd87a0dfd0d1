#pragma once
// Canned answers a test queues for a path (POST /_dev/script), served ahead of the normal ones:
// the way to make the server say what a broken or hostile server would say.
#include <json/value.h>

#include <deque>
#include <map>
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
  // Queues the answer of a JSON script entry {"path", "status", "body", "content_type", "times"};
  // false (with the reason) when it is malformed. "path" is either a whole request path or an
  // endpoint ending in "/" (a game endpoint without the player segment).
  bool add(const Json::Value& entry, std::string& error);
  // Takes the next answer queued for the request path or its endpoint, the path first.
  bool take(const std::string& path, const std::string& endpoint, ScriptedAnswer& answer);
  void clear();

 private:
  bool takeFrom(const std::string& key, ScriptedAnswer& answer);

  std::mutex m_mutex;
  std::map<std::string, std::deque<ScriptedAnswer>> m_mQueued;
};

}  // namespace devserver
