#pragma once
// The engine's debug log: printf-style lines. By default they go to standard error; tests and
// tools can install a sink to capture them. Never pass a key or an access token to it.
#include <functional>
#include <string>

namespace engine {

// Writes one line (a trailing newline is added when the text lacks one).
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Replaces the sink; an empty function restores the default (standard error).
using LogSink = std::function<void(const std::string& line)>;
void setLogSink(LogSink sink);

// Silences the default sink (the tool and benchmarks use it); an installed sink still gets lines.
void setLogQuiet(bool quiet);

}  // namespace engine
