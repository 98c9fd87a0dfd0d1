#pragma once
// The desktop loop's wait between frames. Asking SDL for events costs several reads of the X
// connection each time even when nothing came (most frames of an idle screen); here the loop
// sleeps on the X connection itself, so it learns for free whether the server sent anything and
// pumps SDL's events only then, when a signal woke the sleep (SDL turns a quit signal into an
// event when pumped), and now and then for what SDL does on its own clock: a focus change it holds
// back a moment after the server's note (pumped every tenth of a second for a while after anything
// came, and while text is typed, whose input method may speak to SDL outside the X connection), and
// keeping the screen saver off (once a second, when all is quiet). Off X11 every wait ends with a
// pump.
struct SDL_Window;

namespace engine {

class WindowEventWait {
 public:
  static constexpr double kPumpAtLeastEvery = 0.1;       // seconds, while SDL may hold something back
  static constexpr double kPumpWhenQuietEvery = 1.0;     // seconds, otherwise
  static constexpr double kHeldBackFor = 0.5;            // seconds after anything came

  // Headless (null window) or off X11: a plain sleep, and a pump after each.
  explicit WindowEventWait(SDL_Window* window);

  // Sleeps `seconds` (to the microsecond), or less when the server sends something; after that,
  // until the next pump, it sleeps the whole time asked without looking.
  void sleep(double seconds);
  // Whether SDL's events should be pumped now, asked once before each frame: the server sent
  // something since the last pump or a signal came, events are already read and queued, or the
  // last pump is too long ago. Resets with pumped().
  bool pumpDue();
  void pumped();

 private:
  int m_fd = -1;             // the X connection SDL reads its events from; -1 off X11
  void* m_display = nullptr;  // SDL's Xlib Display
  bool m_readable = true;    // the server sent something (or a signal came) since the last pump
  bool m_looked = false;     // a sleep looked at the connection since the last pumpDue()
  double m_lastPump = 0.0;   // seconds on the monotonic clock
  double m_lastCame = 0.0;   // when the last pump took something the server sent
};

}  // namespace engine
