#pragma once
// The desktop loop's wait between frames. Asking SDL for events costs several reads of the X
// connection each time even when nothing came (most frames of an idle screen); here the loop
// sleeps on the X connection itself, so it learns for free whether the server sent anything and
// pumps SDL's events only then (and every tenth of a second anyway, for what SDL does on its own
// clock: a focus change it holds back, a quit signal). Off X11 every wait ends with a pump.
struct SDL_Window;

namespace engine {

class WindowEventWait {
 public:
  static constexpr double kPumpAtLeastEvery = 0.1;  // seconds

  // Headless (null window) or off X11: a plain sleep, and a pump after each.
  explicit WindowEventWait(SDL_Window* window);

  // Sleeps `seconds` (to the microsecond). Wakes at most once before that, when the server
  // sends something, and then sleeps the rest without looking.
  void sleep(double seconds);
  // Whether SDL's events should be pumped now, asked once before each frame: the server sent
  // something since the last pump, events are already read and queued, or the last pump is too
  // long ago. Resets with pumped().
  bool pumpDue();
  void pumped();

 private:
  int m_fd = -1;             // the X connection SDL reads its events from; -1 off X11
  void* m_display = nullptr;  // SDL's Xlib Display
  bool m_readable = true;    // the server sent something since the last pump
  bool m_looked = false;     // a sleep looked at the connection since the last pumpDue()
  double m_lastPump = 0.0;   // seconds on the monotonic clock
};

}  // namespace engine
