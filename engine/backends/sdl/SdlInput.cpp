/*
 * Translates SDL events into touches and keys for the Director, text for the input method, and
 * background or foreground notices. handleEvent() picks the route by event type; pointer positions
 * go through windowToScene(), which depends on the sizes last given to setWindowSize(), and keys
 * go through keyCodeFor(). A touch is reported as moved or ended only if its start was accepted,
 * which m_mouseDown records for the mouse and m_fingers for fingers. setBackground() clears both
 * records, so the remainder of a gesture it interrupts is dropped.
 */
#include "engine/backends/sdl/SdlInput.h"

#include <SDL2/SDL.h>

#include <cmath>
#include <cstring>

#include "engine/backends/sdl/Letterbox.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/IMEDispatcher.h"
#include "engine/platform/Director.h"

namespace engine {

const char* const SdlInput::kEnterBackgroundEvent = "hf_enter_background";
const char* const SdlInput::kEnterForegroundEvent = "hf_enter_foreground";

void SdlInput::setWindowSize(int width, int height, int pixelWidth, int pixelHeight) {
  m_windowWidth = width;
  m_windowHeight = height;
  m_pixelWidth = pixelWidth > 0 ? pixelWidth : width;
  m_pixelHeight = pixelHeight > 0 ? pixelHeight : height;
}

KeyCode SdlInput::keyCodeFor(int sdlKey) {
  // Letters by the key's symbol in the layout (SDL gives the lower case one whatever Shift does),
  // digits from the main row and the keypad alike.
  if (sdlKey >= SDLK_a && sdlKey <= SDLK_z) return static_cast<KeyCode>(static_cast<int>(KeyCode::KEY_A) + (sdlKey - SDLK_a));
  // The offsets need the engine's digit keys to be consecutive, as SDL's are: SDLK_3 becomes KEY_0
  // + 3.
  if (sdlKey >= SDLK_0 && sdlKey <= SDLK_9) return static_cast<KeyCode>(static_cast<int>(KeyCode::KEY_0) + (sdlKey - SDLK_0));
  if (sdlKey >= SDLK_KP_1 && sdlKey <= SDLK_KP_9) {
    return static_cast<KeyCode>(static_cast<int>(KeyCode::KEY_1) + (sdlKey - SDLK_KP_1));
  }
  // SDL numbers the keypad 1 to 9 and then 0, so zero lies outside the range above.
  if (sdlKey == SDLK_KP_0) return KeyCode::KEY_0;
  switch (sdlKey) {
    case SDLK_ESCAPE:
    case SDLK_AC_BACK:
      return KeyCode::KEY_BACK;
    case SDLK_F1:
    case SDLK_MENU:
    case SDLK_APPLICATION:
      return KeyCode::KEY_MENU;
    case SDLK_BACKSPACE:
      return KeyCode::KEY_BACKSPACE;
    case SDLK_RETURN:
      return KeyCode::KEY_RETURN;
    case SDLK_KP_ENTER:
      return KeyCode::KEY_ENTER;
    case SDLK_SPACE:
      return KeyCode::KEY_SPACE;
    case SDLK_LEFT:
      return KeyCode::KEY_LEFT_ARROW;
    case SDLK_RIGHT:
      return KeyCode::KEY_RIGHT_ARROW;
    case SDLK_UP:
      return KeyCode::KEY_UP_ARROW;
    case SDLK_DOWN:
      return KeyCode::KEY_DOWN_ARROW;
    default:
      return KeyCode::KEY_NONE;
  }
}

bool SdlInput::windowToScene(float x, float y, Vec2& scene) const {
  const Size frame = m_director->getFrameSize();
  // Without a window or frame size there is nothing to scale by (and zero would be divided by), so
  // the position is taken as scene units with only y flipped: y 100 in a frame 960 high becomes
  // 860.
  if (m_windowWidth <= 0 || m_windowHeight <= 0 || frame.width <= 0 || frame.height <= 0) {
    scene = Vec2(x, frame.height - y);
    return true;
  }
  // Window units to pixels, pixels to the picture, the picture's pixels to scene units (y up).
  const float px = x * m_pixelWidth / m_windowWidth, py = y * m_pixelHeight / m_windowHeight;
  // The letterbox works in whole pixels; the scene position below is scaled back by the same
  // rounded sizes, so a fractional frame size still maps edge to edge.
  const int frameW = static_cast<int>(std::lround(frame.width)), frameH = static_cast<int>(std::lround(frame.height));
  const Letterbox box = Letterbox::fit(frameW, frameH, m_pixelWidth, m_pixelHeight);
  float fx = 0, fy = 0;
  const bool inside = box.outputToFrame(px, py, fx, fy);
  scene = Vec2(fx * frame.width / frameW, frame.height - fy * frame.height / frameH);
  return inside;
}
void SdlInput::setBackground(bool background) {
  // Several SDL events can report one change, such as focus loss and then minimising; only the
  // first cancels touches and notifies.
  if (background == m_background) return;
  // Set before anyone is notified, so listeners that ask isInBackground() get the new state.
  m_background = background;
  // Fingers lifted while away are never reported; let go of every touch now.
  m_director->getTouchInput()->cancelAll();
  m_mouseDown = false;
  m_fingers.clear();
  m_director->getEventDispatcher()->dispatchCustomEvent(background ? kEnterBackgroundEvent : kEnterForegroundEvent);
  if (onBackgroundChanged) onBackgroundChanged(background);
}

bool SdlInput::handleEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      m_quit = true;
      return true;

    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) return false;
      TouchPoint p{0, Vec2()};
      const bool inside = windowToScene(static_cast<float>(event.button.x), static_cast<float>(event.button.y), p.location);
      // A press on a bar beside the picture touches nothing; a drag out of the picture ends on its edge.
      if (event.type == SDL_MOUSEBUTTONDOWN && !m_mouseDown && inside) {
        m_mouseDown = true;
        m_director->handleTouchesBegan({p});
      } else if (event.type == SDL_MOUSEBUTTONUP && m_mouseDown) {
        m_mouseDown = false;
        m_director->handleTouchesEnded({p});
      }
      return true;
    }
    case SDL_MOUSEMOTION:
      if (event.motion.which == SDL_TOUCH_MOUSEID || !m_mouseDown) return false;
    {
      TouchPoint p{0, Vec2()};
      // The result is ignored on purpose: a drag that leaves the picture goes on along its nearest
      // edge.
      windowToScene(static_cast<float>(event.motion.x), static_cast<float>(event.motion.y), p.location);
      m_director->handleTouchesMoved({p});
      return true;
    }

    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      if (event.tfinger.touchId == SDL_MOUSE_TOUCHID) return false;
      const long long finger = static_cast<long long>(event.tfinger.fingerId);
      // Finger positions are 0..1 over the window.
      Vec2 at;
      // The products are window units, as windowToScene() expects: 0.25 across a window 800 wide
      // is 200.
      const bool inside = windowToScene(event.tfinger.x * m_windowWidth, event.tfinger.y * m_windowHeight, at);
      auto it = m_fingers.find(finger);
      if (event.type == SDL_FINGERDOWN) {
        // A finger turned away here is not recorded, so its later motion and lift are ignored too,
        // even if it slides onto the picture.
        if (it != m_fingers.end() || !inside) return true;
        // SDL's finger ids are 64-bit, so touches get int ids of their own, counting up even after
        // earlier fingers have lifted.
        const int id = m_nextTouchId++;
        m_fingers[finger] = id;
        m_director->handleTouchesBegan({TouchPoint{id, at}});
      } else if (it != m_fingers.end()) {
        const TouchPoint p{it->second, at};
        if (event.type == SDL_FINGERMOTION) {
          m_director->handleTouchesMoved({p});
        } else {
          // The touch id was copied into p first, because erasing invalidates the iterator.
          m_fingers.erase(it);
          m_director->handleTouchesEnded({p});
        }
      }
      return true;
    }

    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      const KeyCode code = keyCodeFor(event.key.keysym.sym);
      // This comes before the repeat check, so holding backspace keeps deleting text, while the
      // Director hears of the key press once.
      if (event.type == SDL_KEYDOWN && code == KeyCode::KEY_BACKSPACE &&
          IMEDispatcher::sharedDispatcher()->isAnyDelegateAttachedWithIME()) {
        IMEDispatcher::sharedDispatcher()->dispatchDeleteBackward();
      }
      if (code == KeyCode::KEY_NONE) return false;
      // Holding a key down must not press "back" many times.
      if (event.key.repeat != 0) return true;
      if (event.type == SDL_KEYDOWN) {
        m_director->handleKeyPressed(code);
      } else {
        m_director->handleKeyReleased(code);
      }
      return true;
    }
    case SDL_TEXTINPUT:
      // The text is UTF-8 and the length counts bytes, not characters: "é" passes 2.
      IMEDispatcher::sharedDispatcher()->dispatchInsertText(event.text.text, std::strlen(event.text.text));
      return true;

    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_FOCUS_LOST:
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN:
          setBackground(true);
          return true;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SHOWN:
          // One such event is enough to come back, whichever event sent the game away; causes are
          // not counted.
          setBackground(false);
          return true;
        case SDL_WINDOWEVENT_SIZE_CHANGED: {
          int pixelWidth = 0, pixelHeight = 0;
          // If the window no longer exists, the pixel sizes stay 0 and setWindowSize() uses the
          // window units instead.
          if (SDL_Window* window = SDL_GetWindowFromID(event.window.windowID)) {
            SDL_GetWindowSizeInPixels(window, &pixelWidth, &pixelHeight);
          }
          setWindowSize(event.window.data1, event.window.data2, pixelWidth, pixelHeight);
          return true;
        }
        default:
          return false;
      }
    case SDL_APP_WILLENTERBACKGROUND:
      setBackground(true);
      return true;
    case SDL_APP_DIDENTERFOREGROUND:
      setBackground(false);
      return true;
    default:
      return false;
  }
}

}  // namespace engine
