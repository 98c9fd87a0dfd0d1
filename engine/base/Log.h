#pragma once
// The engine's debug log: printf-style lines. By default they go to standard error; tests and
// tools can install a sink to capture them. Never pass a key or an access token to it.
#include <functional>
#include <string>

namespace engine {

// Writes one line (a trailing newline is added when the text lacks one).
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));

// A line of per-request or per-item detail (each failed HTTP transfer, say): written to standard
// error only when verbose logging is on, always handed to an installed sink.
void logDetail(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Off by default; the game's --verbose turns it on.
void setLogVerbose(bool verbose);
bool isLogVerbose();

// Replaces the sink; an empty function restores the default (standard error).
using LogSink = std::function<void(const std::string& line)>;
void setLogSink(LogSink sink);

// Silences the default sink (the tool and benchmarks use it); an installed sink still gets lines.
void setLogQuiet(bool quiet);

}  // namespace engine
