#pragma once
// Opening a web page in the desktop's browser: the address is handed to the browser program as
// one argument of its own (no shell reads it), and only web addresses are handed over.
#include <sys/types.h>

#include <string>

// True for an absolute http:// or https:// address (scheme in any case) with a host, and no
// space, control character or quote anywhere in it.
bool IsBrowsableAddress(const std::string& address);

// Starts `browser address` as a child process, its input and output on /dev/null; the pid, or -1
// (with a log line) when the address is not browsable or the program cannot be started.
pid_t StartBrowser(const std::string& browser, const std::string& address);

// Collects browser processes that have ended, so none is left a zombie; the pid when it ended.
bool ReapBrowser(pid_t pid);
