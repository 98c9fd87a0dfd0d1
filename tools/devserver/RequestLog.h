#pragma once
// Every request the server saw, kept in memory for the inspection endpoint and, when a file is
// given, appended to it as one JSON object per line. Credentials never get here: the client word,
// access tokens and push tokens are left out of the recorded parameters.
#include <json/json.h>

#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "server/FormEncoding.h"

namespace devserver {

class RequestLog {
 public:
  ~RequestLog();
  // Appends to the file from now on; false when it cannot be opened.
  bool openFile(const std::string& path);

  // The parameters worth recording, secrets removed.
  static Json::Value RecordedParams(const FormPairs& pairs);

  void add(Json::Value entry);
  // Entries from index `since` on.
  Json::Value entries(size_t since) const;
  void clear();

 private:
  mutable std::mutex m_mutex;
  std::vector<Json::Value> m_vEntries;
  std::FILE* m_pFile = nullptr;
};

}  // namespace devserver
