#pragma once
// Turns SDL's events into the engine's: the mouse as one touch, fingers as multi-touch, the back
// and menu keys, typed text for the input method, and focus loss or minimising as going to the
// background and back.
//
// SDL reports a finger as a mouse too (and the mouse as a finger), so each path ignores the
// other's synthesized events: a tap is counted once, whichever device made it.
#include <functional>
#include <map>

#include "engine/base/Geometry.h"
#include "engine/events/Event.h"

union SDL_Event;

namespace engine {

class Director;

class SdlInput {
 public:
  // Custom events dispatched when the game goes to the background and comes back.
  static const char* const kEnterBackgroundEvent;
  static const char* const kEnterForegroundEvent;

  explicit SdlInput(Director* director) : m_director(director) {}

  // The window's size in the units SDL reports mouse positions in, and in pixels where those
  // differ (a high-density screen; 0 × 0: the same). The frame (the Director's frame size) is
  // shown letterboxed in those pixels, and positions map back through the same letterbox.
  void setWindowSize(int width, int height, int pixelWidth = 0, int pixelHeight = 0);

  // Feeds one event in; false when it is nothing the engine takes.
  bool handleEvent(const SDL_Event& event);

  bool quitRequested() const { return m_quit; }
  bool isInBackground() const { return m_background; }
  // Called (after the custom event) when the game goes to the background (true) or comes back.
  std::function<void(bool background)> onBackgroundChanged;

  // The engine key of an SDL key code; KEY_NONE for keys the game does not use.
  static KeyCode keyCodeFor(int sdlKey);

 private:
  // A window position (its units) in the scene; false when it lies in a bar beside the picture
  // (the point is then the nearest edge of the picture).
  bool windowToScene(float x, float y, Vec2& scene) const;
  void setBackground(bool background);

  Director* m_director;
  int m_windowWidth = 0;
  int m_windowHeight = 0;
  int m_pixelWidth = 0;
  int m_pixelHeight = 0;
  bool m_mouseDown = false;
  std::map<long long, int> m_fingers;  // SDL finger id -> touch id
  int m_nextTouchId = 1;               // 0 is the mouse
  bool m_quit = false;
  bool m_background = false;
};

}  // namespace engine
