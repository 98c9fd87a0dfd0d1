#pragma once
// Small helpers shared by the stream, container and save-file tests.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "data/IOutputStream.h"
#include "engine/base/Log.h"

namespace hftest {

// Collects debug-log lines while it lives.
class LogCapture {
 public:
  LogCapture() {
    engine::setLogSink([this](const std::string& line) { m_lines.push_back(line); });
  }
  ~LogCapture() { engine::setLogSink(nullptr); }
  const std::vector<std::string>& Lines() const { return m_lines; }
  bool Has(const std::string& line) const {
    return std::find(m_lines.begin(), m_lines.end(), line) != m_lines.end();
  }

 private:
  std::vector<std::string> m_lines;
};

// Growable sink, optionally refusing everything past a byte limit.
class VectorOutputStream : public IOutputStream {
 public:
  explicit VectorOutputStream(size_t limit = SIZE_MAX) : m_limit(limit) {}
  unsigned int Write(const unsigned char* pData, unsigned int uSize) override {
    size_t room = m_limit - std::min(m_limit, m_bytes.size());
    unsigned int n = static_cast<unsigned int>(std::min<size_t>(uSize, room));
    m_bytes.insert(m_bytes.end(), pData, pData + n);
    return n;
  }
  unsigned int GetCurrentPosition() const override {
    return static_cast<unsigned int>(m_bytes.size());
  }
  std::vector<unsigned char> m_bytes;

 private:
  size_t m_limit;
};

inline std::vector<unsigned char> RandomBytes(size_t n, unsigned seed) {
  std::mt19937 gen(seed);
  std::vector<unsigned char> v(n);
  for (auto& b : v) b = static_cast<unsigned char>(gen());
  return v;
}

inline std::vector<unsigned char> ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

inline void WriteWholeFile(const std::string& path, const std::vector<unsigned char>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace hftest

#include <sys/wait.h>

#include <functional>

namespace hftest {

// Runs body in a forked child and returns its exit status (-1 when it did not exit normally).
// Used for tests that change process-wide limits or identities.
inline int RunInChild(const std::function<int()>& body) {
  pid_t pid = fork();
  if (pid == 0) _exit(body());
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Names in a folder, for checking that no temporary file was left behind.
inline std::vector<std::string> FolderEntries(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace hftest
