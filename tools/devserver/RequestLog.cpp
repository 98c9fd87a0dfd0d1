/*
 * Keeps request entries in memory and mirrors each to a file if one is open. Entries are stored as
 * given: secrets are removed only by RecordedParams, so callers must build the parameters with it
 * before calling add.
 */
#include "tools/devserver/RequestLog.h"

#include <memory>

#include "engine/base/Log.h"
#include "tools/devserver/JsonText.h"

namespace devserver {

namespace {

// Exact, case-sensitive names; a new secret parameter has to be added here.
bool IsSecret(const std::string& name) {
  return name == "X-AUTH" || name == "fb_token" || name == "gcm_token" || name == "access_token";
}

}  // namespace

RequestLog::~RequestLog() {
  if (m_pFile) std::fclose(m_pFile);
}

bool RequestLog::openFile(const std::string& path) {
  m_pFile = std::fopen(path.c_str(), "a");
  if (!m_pFile) engine::log("devserver: cannot open the request log %s", path.c_str());
  return m_pFile != nullptr;
}

Json::Value RequestLog::RecordedParams(const FormPairs& pairs) {
  Json::Value params(Json::objectValue);
  for (const auto& pair : pairs) {
    if (!IsSecret(pair.first)) params[pair.first] = pair.second;
  }
  return params;
}

void RequestLog::add(Json::Value entry) {
  std::lock_guard<std::mutex> lock(m_mutex);
  // The index is the position in memory, so it starts again at 0 after clear, while lines already
  // in the file remain.
  entry["index"] = Json::UInt64(m_vEntries.size());
  if (m_pFile) {
    const std::string line = CompactJson(entry) + "\n";
    std::fwrite(line.data(), 1, line.size(), m_pFile);
    // Flushed per entry, so a line is not left in the buffer if the process is killed.
    std::fflush(m_pFile);
  }
  m_vEntries.push_back(std::move(entry));
}

Json::Value RequestLog::entries(size_t since) const {
  std::lock_guard<std::mutex> lock(m_mutex);
  Json::Value list(Json::arrayValue);
  for (size_t i = since; i < m_vEntries.size(); ++i) list.append(m_vEntries[i]);
  return list;
}

void RequestLog::clear() {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_vEntries.clear();
}

}  // namespace devserver
