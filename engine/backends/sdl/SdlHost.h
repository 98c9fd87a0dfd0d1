#pragma once
// The desktop host: SDL start-up, the window (or none), the renderer, sound and input, and the
// loop that steps the Director.
//
// The loop steps game time in fixed logical frames (the Director's animation interval, 1/60 s)
// from an accumulator of real time, at most four catch-up steps per shown frame, and presents
// with vsync. Headless, it steps as fast as it can: game time then runs ahead of the clock.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

struct SDL_Window;
union SDL_Event;

namespace engine {

class SdlInput;
class SdlRenderer;
class WindowEventWait;

struct SdlHostOptions {
  // The window's size (0 × 0: as last time, else a 9:16 window that fits the screen); headless,
  // the frame's (540 × 960 when 0 × 0).
  int width = 0;
  int height = 0;
  bool headless = false;   // no window and no sound device
  double seconds = -1.0;   // game seconds to run, then quit; negative runs until closed
  std::string screenshot;  // PNG written with what the screen shows at the end
  bool offscreen = false;  // headless: draw every frame off screen anyway (for screenshots)
  bool mute = false;       // no sound device; every sound is silent
  std::string title = "hurufall";
  // Where the window's size, position and full-screen choice are kept from one run to the next;
  // "" remembers nothing.
  std::string windowSettingsFile;
  // The bars beside the picture when the window's shape is not the frame's.
  uint8_t barColour[3] = {0, 0, 0};
};

class SdlHost {
 public:
  static constexpr int kMaxCatchUpSteps = 4;

  SdlHost();
  ~SdlHost();
  SdlHost(const SdlHost&) = delete;
  SdlHost& operator=(const SdlHost&) = delete;

  // Brings SDL, the window, the renderer and sound up and sizes the Director's frame. False (with
  // a log line) when it cannot.
  bool start(const SdlHostOptions& options);
  // Runs until the window closes, the Director ends or the game time is used up. Returns the
  // process exit code (1 when the screenshot could not be written).
  int run();
  // Tears the engine and SDL down; the destructor does it too.
  void shutdown();

  // The frame: the scene's size, drawn at this many pixels whatever the window's size.
  int width() const { return m_width; }
  int height() const { return m_height; }
  // The window (null headless).
  SDL_Window* window() const { return static_cast<SDL_Window*>(m_window); }
  bool isFullScreen() const;
  // F11 and Alt+Enter do this.
  void toggleFullScreen();
  // Runs `seconds` more game time (at least one step), then returns; what run() does, in pieces.
  int runFor(double seconds);
  // Null headless without a screenshot (the null renderer draws then).
  SdlRenderer* renderer() const { return m_renderer; }
  unsigned long long steps() const { return m_steps; }

  // Called before every game step the loop runs, and while the game is away from the screen
  // (then no game time passes); a scripted session drives the game from here.
  void setBeforeStep(std::function<void(float dt)> hook) { m_beforeStep = std::move(hook); }

  // The window size for a 9:16 picture on a usable area of the given size.
  static void fitPortrait(int usableWidth, int usableHeight, int& width, int& height);
  // The frame a window of this many pixels draws: the 9:16 picture that fits it, but never under
  // 540 × 960 (the layout is fixed at launch and must stay readable when the window grows) nor
  // over 720 × 1280 (a larger window scales the picture up instead of drawing more pixels).
  static void frameSizeFor(int pixelWidth, int pixelHeight, int& width, int& height);
  static constexpr int kMinWindowWidth = 72;
  static constexpr int kMinWindowHeight = 72;

 private:
  bool stepOnce(bool present);
  bool finished() const;
  int loop();
  // Takes the window's own keys (full screen); true when the event was one.
  bool handleWindowKey(const SDL_Event& event);
  // Hands SDL's queued events to the window's keys and the input, pumping the window system's
  // first when asked.
  void handleEvents(bool pump);
  void rememberWindowedPlace();
  void saveWindowSettings();
  // Called by SDL for every event it queues (a pump's, one SDL makes during a call, one pushed).
  static int noteQueuedEvent(void* host, SDL_Event* event);

  SdlHostOptions m_options;
  int m_width = 0;
  int m_height = 0;
  void* m_window = nullptr;  // SDL_Window
  SdlRenderer* m_renderer = nullptr;  // owned by the Director
  std::unique_ptr<SdlInput> m_input;
  std::unique_ptr<WindowEventWait> m_eventWait;  // made on the first loop in a window
  // SDL queued an event since its queue was last emptied (taking the queue's lock for nothing, a
  // frame with no pump and no event, costs more than the rest of a quiet frame's event handling).
  std::atomic<bool> m_eventsQueued{true};
  bool m_watchingEvents = false;
  std::function<void(float)> m_beforeStep;
  unsigned long long m_steps = 0;
  unsigned long long m_stepLimit = 0;  // 0: none
  bool m_started = false;
  bool m_sdlVideo = false;
  // The ordinary window's place, kept while full screen so the next run opens it there.
  int m_windowedX = 0, m_windowedY = 0, m_windowedWidth = 0, m_windowedHeight = 0;
  bool m_hasWindowedPlace = false;
};

}  // namespace engine
