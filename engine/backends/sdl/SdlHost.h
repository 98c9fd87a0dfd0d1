#pragma once
// The desktop host: SDL start-up, the window (or none), the renderer, sound and input, and the
// loop that steps the Director.
//
// The loop steps game time in fixed logical frames (the Director's animation interval, 1/60 s)
// from an accumulator of real time, at most four catch-up steps per shown frame, and presents
// with vsync. Headless, it steps as fast as it can: game time then runs ahead of the clock.
#include <functional>
#include <memory>
#include <string>

namespace engine {

class SdlInput;
class SdlRenderer;

struct SdlHostOptions {
  int width = 0;   // 0 × 0: a 9:16 window that fits the screen (540 × 960 headless)
  int height = 0;
  bool headless = false;   // no window and no sound device
  double seconds = -1.0;   // game seconds to run, then quit; negative runs until closed
  std::string screenshot;  // PNG written with what the screen shows at the end
  bool offscreen = false;  // headless: draw every frame off screen anyway (for screenshots)
  bool mute = false;       // no sound device; every sound is silent
  std::string title = "hurufall";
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

  int width() const { return m_width; }
  int height() const { return m_height; }
  // Null headless without a screenshot (the null renderer draws then).
  SdlRenderer* renderer() const { return m_renderer; }
  unsigned long long steps() const { return m_steps; }

  // Called before every game step the loop runs, and while the game is away from the screen
  // (then no game time passes); a scripted session drives the game from here.
  void setBeforeStep(std::function<void(float dt)> hook) { m_beforeStep = std::move(hook); }

  // The window size for a 9:16 picture on a usable area of the given size.
  static void fitPortrait(int usableWidth, int usableHeight, int& width, int& height);

 private:
  bool stepOnce(bool present);
  bool finished() const;

  SdlHostOptions m_options;
  int m_width = 0;
  int m_height = 0;
  void* m_window = nullptr;  // SDL_Window
  SdlRenderer* m_renderer = nullptr;  // owned by the Director
  std::unique_ptr<SdlInput> m_input;
  std::function<void(float)> m_beforeStep;
  unsigned long long m_steps = 0;
  unsigned long long m_stepLimit = 0;  // 0: none
  bool m_started = false;
  bool m_sdlVideo = false;
};

}  // namespace engine
