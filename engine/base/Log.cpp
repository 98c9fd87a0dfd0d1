/*
 * Formats a printf-style message, strips its trailing newlines and delivers it to the installed
 * sink or, without one, to standard error. log and logDetail differ only in the flag they give
 * write; one mutex guards the sink and both switches.
 */
#include "engine/base/Log.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <vector>

namespace engine {
namespace {
std::mutex g_mutex;
LogSink g_sink;
bool g_quiet = false;
bool g_verbose = false;

void write(bool detail, const char* format, va_list args) {
  va_list copy;
  // Measuring consumes the list it is given, so it works on a copy and args stays usable for the
  // real formatting.
  va_copy(copy, args);
  int n = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string line;
  if (n > 0) {
    std::vector<char> buffer(static_cast<size_t>(n) + 1);
    std::vsnprintf(buffer.data(), buffer.size(), format, args);
    line.assign(buffer.data(), static_cast<size_t>(n));
  }
  while (!line.empty() && line.back() == '\n') line.pop_back();

  std::lock_guard<std::mutex> lock(g_mutex);
  if (g_sink) {
    // Runs with the mutex held, so a sink must not call log or a setter itself.
    g_sink(line);
  } else if (!g_quiet && (!detail || g_verbose)) {
    std::fprintf(stderr, "%s\n", line.c_str());
  }
}

}  // namespace

void log(const char* format, ...) {
  va_list args;
  va_start(args, format);
  write(false, format, args);
  va_end(args);
}

void logDetail(const char* format, ...) {
  va_list args;
  va_start(args, format);
  write(true, format, args);
  va_end(args);
}

void setLogVerbose(bool verbose) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_verbose = verbose;
}

bool isLogVerbose() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_verbose;
}

void setLogSink(LogSink sink) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_sink = std::move(sink);
}

void setLogQuiet(bool quiet) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_quiet = quiet;
}

}  // namespace engine
