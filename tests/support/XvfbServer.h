#pragma once
// A private X server (Xvfb) for the tests that need a real window: started on a free display
// number of its own choosing, reachable only through its local socket, stopped with the object.
// Tests skip (with the reason) when Xvfb is not installed; scripts/install-deps installs it.
#include <string>
#include <sys/types.h>

namespace hftest {

class XvfbServer {
 public:
  // One screen of this size, 24-bit colour.
  XvfbServer(int width, int height);
  ~XvfbServer();
  XvfbServer(const XvfbServer&) = delete;
  XvfbServer& operator=(const XvfbServer&) = delete;

  bool running() const { return m_pid > 0 && !m_display.empty(); }
  // ":N", for DISPLAY.
  const std::string& display() const { return m_display; }
  // Why it is not running.
  const std::string& error() const { return m_error; }
  // The server's process (a test may stop and continue it, to play a server that is stuck).
  pid_t pid() const { return m_pid; }

 private:
  pid_t m_pid = -1;
  std::string m_display;
  std::string m_error;
};

}  // namespace hftest
