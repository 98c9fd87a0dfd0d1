#include "engine/backends/sdl/WindowEventWait.h"

#include <SDL2/SDL.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <thread>

#if HF_HAVE_X11_SHM
#include <SDL2/SDL_syswm.h>
#include <poll.h>
#include <time.h>
#endif

namespace engine {
namespace {

double monotonicSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void sleepFor(double seconds) {
  if (seconds > 0) std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

}  // namespace

WindowEventWait::WindowEventWait(SDL_Window* window) {
#if HF_HAVE_X11_SHM
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (window != nullptr && SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11 &&
      info.info.x11.display != nullptr) {
    m_display = info.info.x11.display;
    m_fd = ConnectionNumber(info.info.x11.display);
  }
#else
  (void)window;
#endif
  m_lastPump = monotonicSeconds();
}

void WindowEventWait::sleep(double seconds) {
  if (seconds <= 0) return;
#if HF_HAVE_X11_SHM
  if (m_fd >= 0 && !m_readable) {
    timespec timeout;
    timeout.tv_sec = static_cast<time_t>(seconds);
    timeout.tv_nsec = static_cast<long>((seconds - static_cast<double>(timeout.tv_sec)) * 1e9);
    pollfd connection{m_fd, POLLIN, 0};
    const int ready = ppoll(&connection, 1, &timeout, nullptr);
    m_looked = true;
    // Input (or a window change, or a signal) came: it is pumped when the frame is due, not now;
    // the caller sleeps the rest, without looking.
    if (ready > 0 || (ready < 0 && errno == EINTR)) m_readable = true;
    return;
  }
#endif
  sleepFor(seconds);
}

bool WindowEventWait::pumpDue() {
#if HF_HAVE_X11_SHM
  if (m_fd < 0) return true;
  if (!m_looked && !m_readable) {
    // No sleep since the last look (frames running late): look without waiting.
    pollfd connection{m_fd, POLLIN, 0};
    if (poll(&connection, 1, 0) > 0) m_readable = true;
  }
  m_looked = false;
  // Events Xlib read while waiting for a reply to some call: its queue's length, read as it stands
  // (XEventsQueued would take the display's locks, costlier than the rest of this together).
  if (!m_readable && XQLength(static_cast<Display*>(m_display)) > 0) m_readable = true;
  if (m_readable) return true;
  const double now = monotonicSeconds();
  const double sincePump = now - m_lastPump;
  if (sincePump < kPumpAtLeastEvery) return false;
  return sincePump >= kPumpWhenQuietEvery || now - m_lastCame < kHeldBackFor || SDL_IsTextInputActive();
#else
  return true;
#endif
}

void WindowEventWait::pumped() {
  m_lastPump = monotonicSeconds();
  if (m_readable) m_lastCame = m_lastPump;
  m_readable = false;
  m_looked = false;
}

}  // namespace engine
