// SDL events into the engine: one touch for the mouse, multi-touch for fingers, each tap counted
// once, the back and menu keys, typed text, and going to the background and back.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <string>
#include <vector>

#include "engine/backends/sdl/SdlInput.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListener.h"
#include "engine/events/IMEDispatcher.h"
#include "engine/events/Touch.h"
#include "engine/platform/Director.h"
#include "engine/scene/Scene.h"
#include "tests/support/HeadlessHarness.h"

using namespace engine;

namespace {

// Each test feeds hand-made SDL events to the input and compares the whole log of what the scene's
// listeners received. An extra, missing or reordered event therefore fails just as a wrong
// position does.
class SdlInputTest : public ::testing::Test {
 protected:
  SdlInputTest() : harness(Size(360, 640)), input(Director::getInstance()) {}
  void SetUp() override {
    // The window shows the 360 × 640 scene at twice its size.
    input.setWindowSize(720, 1280);
    // The scene has to be running first, because the touch and key listeners below are attached to
    // it.
    scene = harness.runEmptyScene();
    auto* touches = EventListenerTouchAllAtOnce::create();
    // Makes one listener function for each kind of touch event. An entry reads "began 0 50,540":
    // the kind, the touch's id, then its place in the scene, rounded so that float error cannot
    // change the text.
    auto record = [this](const char* what) {
      return [this, what](const std::vector<Touch*>& list, Event*) {
        for (Touch* t : list) {
          log.push_back(std::string(what) + " " + std::to_string(t->getId()) + " " +
                        std::to_string(static_cast<int>(std::lround(t->getLocation().x))) + "," +
                        std::to_string(static_cast<int>(std::lround(t->getLocation().y))));
        }
      };
    };
    touches->onTouchesBegan = record("began");
    touches->onTouchesMoved = record("moved");
    touches->onTouchesEnded = record("ended");
    touches->onTouchesCancelled = record("cancelled");
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(touches, scene);
    auto* keys = EventListenerKeyboard::create();
    keys->onKeyPressed = [this](KeyCode code, Event*) { log.push_back("key " + std::to_string(static_cast<int>(code))); };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, scene);
    // These go into the same log as the touches, so a test can also check that touches are
    // cancelled before the background is announced.
    for (const char* name : {SdlInput::kEnterBackgroundEvent, SdlInput::kEnterForegroundEvent}) {
      Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(
          EventListenerCustom::create(name, [this, name](EventCustom*) { log.push_back(name); }), 1);
    }
  }

  // Positions are in window units with y running down. The default `which` stands for a real
  // mouse; SDL_TOUCH_MOUSEID marks an event SDL made from a finger.
  static SDL_Event mouseButton(Uint32 type, int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.which = which;
    e.button.x = x;
    e.button.y = y;
    return e;
  }
  static SDL_Event mouseMotion(int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.which = which;
    e.motion.x = x;
    e.motion.y = y;
    return e;
  }
  // SDL gives finger positions as fractions of the window, from 0 to 1, with y running down. The
  // default device only has to differ from SDL_MOUSE_TOUCHID, which marks fingers made from the
  // mouse.
  static SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y, SDL_TouchID device = 7) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = device;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
  }
  // A nonzero repeat marks the further key-downs SDL sends while a key is held.
  static SDL_Event key(Uint32 type, SDL_Keycode sym, Uint8 repeat = 0) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = sym;
    e.key.repeat = repeat;
    return e;
  }
  static SDL_Event window(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    return e;
  }

  // Members are built in this order, so the harness is there before the input is given the
  // Director, and it is destroyed after the input.
  hftest::HeadlessHarness harness;
  SdlInput input;
  Scene* scene = nullptr;
  std::vector<std::string> log;
};

TEST_F(SdlInputTest, MouseIsOneTouchInSceneCoordinates) {
  input.handleEvent(mouseMotion(10, 10));  // no button down: nothing
  input.handleEvent(mouseButton(SDL_MOUSEBUTTONDOWN, 100, 200));
  input.handleEvent(mouseMotion(120, 240));
  input.handleEvent(mouseButton(SDL_MOUSEBUTTONUP, 140, 1280));
  // The window is twice the scene's size and the scene's y runs up: 100, 200 becomes 100 / 2 = 50
  // and 640 - 200 / 2 = 540.
  EXPECT_EQ(log, (std::vector<std::string>{"began 0 50,540", "moved 0 60,520", "ended 0 70,0"}));
}

TEST_F(SdlInputTest, ALetterboxedWindowMapsThroughThePictureAndItsBarsTouchNothing) {
  // Landscape, on a screen of twice as many pixels as units: the 360 × 640 picture is 810 × 1440
  // pixels (405 × 720 units) in the middle of 1280 × 720 units.
  input.setWindowSize(1280, 720, 2560, 1440);
  // A press on a bar starts no touch, so its release must report nothing either.
  input.handleEvent(mouseButton(SDL_MOUSEBUTTONDOWN, 100, 360));  // the left bar
  input.handleEvent(mouseButton(SDL_MOUSEBUTTONUP, 100, 360));
  input.handleEvent(finger(SDL_FINGERDOWN, 5, 0.95f, 0.5f));     // the right bar
  input.handleEvent(finger(SDL_FINGERUP, 5, 0.95f, 0.5f));
  EXPECT_TRUE(log.empty());
  input.handleEvent(mouseButton(SDL_MOUSEBUTTONDOWN, 640, 360));  // the middle
  // The touch began on the picture, so it goes on outside it, held to the nearest edge: 1000 units
  // are pixel 2000, past the picture's right edge at 1685, which gives x 360.
  input.handleEvent(mouseMotion(1000, 0));                        // dragged out: along the edge
  input.handleEvent(mouseButton(SDL_MOUSEBUTTONUP, 1000, 0));
  input.handleEvent(finger(SDL_FINGERDOWN, 6, 0.5f, 0.75f));
  input.handleEvent(finger(SDL_FINGERUP, 6, 0.5f, 0.75f));
  // The middle is pixel 1280, and (1280 - 875) * 360 / 810 = 180. The finger's 0.75 is pixel row
  // 1080, so 640 - 1080 * 640 / 1440 = 160. The mouse is touch 0 and fingers count from 1.
  EXPECT_EQ(log, (std::vector<std::string>{"began 0 180,320", "moved 0 360,640", "ended 0 360,640", "began 1 180,160",
                                           "ended 1 180,160"}));
}

TEST_F(SdlInputTest, FingersAreSeparateTouchesAndATapCountsOnce) {
  // A finger, with the mouse events SDL makes of it ...
  input.handleEvent(finger(SDL_FINGERDOWN, 11, 0.5f, 0.25f));
  // This is the place of finger 11 in window units. Taken as a real click, it would add a second
  // touch at 180,480.
  input.handleEvent(mouseButton(SDL_MOUSEBUTTONDOWN, 360, 320, SDL_TOUCH_MOUSEID));
  input.handleEvent(finger(SDL_FINGERDOWN, 12, 0.0f, 1.0f));
  input.handleEvent(finger(SDL_FINGERMOTION, 11, 0.25f, 0.5f));
  input.handleEvent(mouseMotion(180, 640, SDL_TOUCH_MOUSEID));
  // The second finger lifts first, so ids have to follow the finger and not the order of release.
  input.handleEvent(finger(SDL_FINGERUP, 12, 0.0f, 1.0f));
  input.handleEvent(finger(SDL_FINGERUP, 11, 0.25f, 0.5f));
  input.handleEvent(mouseButton(SDL_MOUSEBUTTONUP, 180, 640, SDL_TOUCH_MOUSEID));
  // ... and a mouse click, with the finger events SDL makes of it.
  input.handleEvent(mouseButton(SDL_MOUSEBUTTONDOWN, 0, 0));
  input.handleEvent(finger(SDL_FINGERDOWN, 1, 0.0f, 0.0f, SDL_MOUSE_TOUCHID));
  input.handleEvent(finger(SDL_FINGERUP, 1, 0.0f, 0.0f, SDL_MOUSE_TOUCHID));
  input.handleEvent(mouseButton(SDL_MOUSEBUTTONUP, 0, 0));
  // Each tap appears once, under the device it came from: fingers as 1 and 2, the click as 0.
  // Finger 11 starts at 0.5 * 360 = 180 and 640 - 0.25 * 640 = 480.
  EXPECT_EQ(log, (std::vector<std::string>{"began 1 180,480", "began 2 0,0", "moved 1 90,320", "ended 2 0,0",
                                           "ended 1 90,320", "began 0 0,640", "ended 0 0,640"}));
}

TEST_F(SdlInputTest, BackMenuEnterLetterAndDigitKeys) {
  const int a = static_cast<int>(engine::KeyCode::KEY_A), zero = static_cast<int>(engine::KeyCode::KEY_0);
  struct Case {
    SDL_Keycode sym;
    // Letters and digits count up from KEY_A and KEY_0, so q is a + 16. The keypad's digits give
    // the same codes as the top row, but its Enter has its own. SDL numbers keypad 0 after keypad
    // 9, so it cannot be reached by counting down from keypad 1.
    int code;  // -1: not a key the game takes
  } cases[] = {{SDLK_ESCAPE, 6}, {SDLK_AC_BACK, 6}, {SDLK_F1, 18}, {SDLK_MENU, 18}, {SDLK_RETURN, 10},
               {SDLK_KP_ENTER, 20}, {SDLK_a, a}, {SDLK_q, a + 16}, {SDLK_z, a + 25}, {SDLK_0, zero},
               {SDLK_4, zero + 4}, {SDLK_KP_1, zero + 1}, {SDLK_KP_4, zero + 4}, {SDLK_KP_0, zero},
               {SDLK_F5, -1}, {SDLK_LSHIFT, -1}};
  for (const Case& c : cases) {
    log.clear();
    // The return value tells whether the key was taken; a key that is not must also leave the log
    // empty.
    EXPECT_EQ(input.handleEvent(key(SDL_KEYDOWN, c.sym)), c.code >= 0) << c.sym;
    EXPECT_EQ(log, c.code >= 0 ? std::vector<std::string>{"key " + std::to_string(c.code)} : std::vector<std::string>{})
        << c.sym;
  }
  // Holding Escape down presses back once.
  log.clear();
  input.handleEvent(key(SDL_KEYDOWN, SDLK_ESCAPE));
  input.handleEvent(key(SDL_KEYDOWN, SDLK_ESCAPE, 1));
  input.handleEvent(key(SDL_KEYDOWN, SDLK_ESCAPE, 1));
  EXPECT_EQ(log, (std::vector<std::string>{"key 6"}));
}

TEST_F(SdlInputTest, FocusLossAndMinimisingGoToTheBackgroundOnce) {
  std::vector<bool> changes;
  input.onBackgroundChanged = [&](bool background) { changes.push_back(background); };
  input.handleEvent(mouseButton(SDL_MOUSEBUTTONDOWN, 100, 200));
  // Minimising a window can bring both events. The first one goes to the background and the second
  // must change nothing; the same holds for the two events on the way back.
  input.handleEvent(window(SDL_WINDOWEVENT_FOCUS_LOST));
  input.handleEvent(window(SDL_WINDOWEVENT_MINIMIZED));
  EXPECT_TRUE(input.isInBackground());
  // The touch that was down is cancelled, and the button coming up later is no touch.
  input.handleEvent(mouseButton(SDL_MOUSEBUTTONUP, 100, 200));
  input.handleEvent(window(SDL_WINDOWEVENT_RESTORED));
  input.handleEvent(window(SDL_WINDOWEVENT_FOCUS_GAINED));
  EXPECT_FALSE(input.isInBackground());
  // The cancellation comes before the background event, and there is no "ended" for the late
  // button.
  EXPECT_EQ(log, (std::vector<std::string>{"began 0 50,540", "cancelled 0 50,540", SdlInput::kEnterBackgroundEvent,
                                           SdlInput::kEnterForegroundEvent}));
  EXPECT_EQ(changes, (std::vector<bool>{true, false}));

  SDL_Event quit{};
  quit.type = SDL_QUIT;
  // Quitting is only noted as a request that the caller asks for; the event itself ends nothing
  // here.
  EXPECT_FALSE(input.quitRequested());
  input.handleEvent(quit);
  EXPECT_TRUE(input.quitRequested());
}

// A minimal text field that agrees to every attach and detach and collects what it is sent. The
// length is passed with the text, so no terminator is relied on, and deleting from an empty field
// does nothing.
class TypedText : public IMEDelegate {
 public:
  bool canAttachWithIME() override { return true; }
  bool canDetachWithIME() override { return true; }
  void insertText(const char* text, size_t length) override { typed.append(text, length); }
  void deleteBackward() override {
    if (!typed.empty()) typed.pop_back();
  }
  std::string typed;
};

TEST_F(SdlInputTest, TypedTextGoesToTheAttachedField) {
  TypedText field;
  SDL_Event text{};
  text.type = SDL_TEXTINPUT;
  std::snprintf(text.text.text, sizeof text.text.text, "%s", "buah");
  // Dropped means not kept for later either: had it been held back, the field would receive "buah"
  // twice.
  input.handleEvent(text);  // nobody attached: dropped
  ASSERT_TRUE(field.attachWithIME());
  input.handleEvent(text);
  // Backspace arrives as a key and not as text, and has to become one deletion: "buah" turns into
  // "bua".
  input.handleEvent(key(SDL_KEYDOWN, SDLK_BACKSPACE));
  EXPECT_EQ(field.typed, "bua");
  // The field is a local that goes before the fixture does, so it is detached while it still
  // exists.
  field.detachWithIME();
}

}  // namespace
