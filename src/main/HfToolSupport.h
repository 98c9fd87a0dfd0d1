#pragma once
// What hftool's command groups share: the exit statuses, the one error line, and folding the
// stream layer's log lines into it.
#include <cstdio>
#include <string>

#include "engine/base/Log.h"

namespace hftool {

constexpr int kExitOk = 0;
constexpr int kExitError = 2;

inline int Fail(const std::string& message) {
  std::fprintf(stderr, "hftool: %s\n", message.c_str());
  return kExitError;
}

// The stream layer explains a failure over several log lines; the operator gets the first one,
// folded into our single error line.
class FirstLogLine {
 public:
  FirstLogLine() {
    engine::setLogSink([this](const std::string& line) {
      if (m_sLine.empty()) m_sLine = line;
    });
  }
  ~FirstLogLine() { engine::setLogSink(nullptr); }
  FirstLogLine(const FirstLogLine&) = delete;
  FirstLogLine& operator=(const FirstLogLine&) = delete;
  std::string Reason(const std::string& fallback) const { return m_sLine.empty() ? fallback : m_sLine; }

 private:
  std::string m_sLine;
};

}  // namespace hftool
