// The game's window under a real X server (a private Xvfb): resized to portrait, landscape, tiny
// and 4K sizes and made full screen, the frame is shown whole with its aspect kept and bars
// around it; a click where a button is drawn presses it, through SDL's event queue and the
// host's own loop; the window opens as it was left. The launched game shows the same.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/backends/sdl/SdlHost.h"
#include "engine/backends/sdl/SdlRenderer.h"
#include "engine/backends/sdl/WindowSettings.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListener.h"
#include "engine/platform/Director.h"
#include "engine/scene/Image.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItemSprite.h"
#include "engine/scene/Scene.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/ScopedTempDir.h"
#include "tests/support/XvfbSuite.h"

using namespace engine;

// SDL's X11 video looks for the session bus (input methods, the screen saver); the bus library
// keeps a buffer of its own for the life of the process, which the leak checker would report.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

namespace {

constexpr uint8_t kBar[3] = {27, 38, 71};
constexpr int kScreenWidth = 3840, kScreenHeight = 2160;

struct Shot {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;
  const uint8_t* at(int x, int y) const { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
  bool isBar(int x, int y) const {
    const uint8_t* p = at(x, y);
    return p[0] == kBar[0] && p[1] == kBar[1] && p[2] == kBar[2];
  }
  // The bounding box of pixels matching `match`; empty (x0 > x1) when none.
  template <typename Match>
  SDL_Rect box(Match match) const {
    int x0 = width, y0 = height, x1 = -1, y1 = -1;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        if (!match(at(x, y))) continue;
        x0 = std::min(x0, x);
        y0 = std::min(y0, y);
        x1 = std::max(x1, x);
        y1 = std::max(y1, y);
      }
    }
    return SDL_Rect{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
  }
};

bool isButtonRed(const uint8_t* p) { return p[0] > 200 && p[1] < 60 && p[2] < 60; }

class WindowTest : public hftest::XvfbSuite<kScreenWidth, kScreenHeight> {
 protected:
  void SetUp() override {
    XvfbSuite::SetUp();
    if (IsSkipped()) return;
  }
  void TearDown() override {
    if (host) host->shutdown();
  }

  // A white 540 × 960 frame with a red button in its lower right part.
  void start(int width, int height, const std::string& settings = "") {
    host.reset(new SdlHost());
    SdlHostOptions options;
    options.width = width;
    options.height = height;
    options.mute = true;
    options.windowSettingsFile = settings;
    std::copy(kBar, kBar + 3, options.barColour);
    ASSERT_TRUE(host->start(options));
    Scene* scene = Scene::create();
    const float w = static_cast<float>(host->width()), h = static_cast<float>(host->height());
    scene->addChild(LayerColor::create(Color4B(255, 255, 255, 255), w, h));
    auto* face = LayerColor::create(Color4B(255, 0, 0, 255), 120, 80);
    auto* pressed = LayerColor::create(Color4B(255, 0, 0, 255), 120, 80);
    auto* button = MenuItemSprite::create(face, pressed, [this](Ref*) { ++presses; });
    Menu* menu = Menu::create({button});
    menu->setPosition(Vec2(w * 0.7f, h * 0.3f));
    scene->addChild(menu);
    auto* keys = EventListenerKeyboard::create();
    keys->onKeyPressed = [this](KeyCode code, Event*) { keysSeen.push_back(code); };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, scene);
    Director::getInstance()->runWithScene(scene);
    host->runFor(0.2);
  }

  void resize(int width, int height) {
    SDL_SetWindowSize(host->window(), width, height);
    host->runFor(0.3);
  }

  Shot shot() {
    Shot s;
    EXPECT_TRUE(host->renderer()->readWindow(s.rgba, s.width, s.height));
    return s;
  }

  void push(SDL_Event event) {
    event.key.windowID = SDL_GetWindowID(host->window());
    ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
  }
  void click(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.windowID = SDL_GetWindowID(host->window());
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = SDL_PRESSED;
    e.button.x = x;
    e.button.y = y;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
    e.type = SDL_MOUSEBUTTONUP;
    e.button.state = SDL_RELEASED;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
    host->runFor(0.1);
  }
  void pressKey(SDL_Keycode key, Uint16 mod = KMOD_NONE) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = key;
    e.key.keysym.mod = mod;
    push(e);
    e.type = SDL_KEYUP;
    e.key.state = SDL_RELEASED;
    push(e);
  }
  SDL_Point windowSize() const {
    SDL_Point p{0, 0};
    SDL_GetWindowSize(host->window(), &p.x, &p.y);
    return p;
  }

  // The picture fills the window along one side, is centred along the other, keeps the frame's
  // aspect, and everything beside it is the bar colour.
  void expectLetterboxed(const Shot& s, const std::string& what) {
    const SDL_Rect picture = s.box([](const uint8_t* p) { return !(p[0] == kBar[0] && p[1] == kBar[1] && p[2] == kBar[2]); });
    ASSERT_GT(picture.w, 0) << what;
    const double frameAspect = static_cast<double>(host->width()) / host->height();
    if (picture.h == s.height) {
      EXPECT_NEAR(picture.w, s.height * frameAspect, 1.0) << what;
      EXPECT_LE(std::abs(picture.x - (s.width - picture.x - picture.w)), 1) << what;
    } else {
      EXPECT_EQ(picture.w, s.width) << what;
      EXPECT_NEAR(picture.h, s.width / frameAspect, 1.0) << what;
      EXPECT_LE(std::abs(picture.y - (s.height - picture.y - picture.h)), 1) << what;
    }
    // Bars only outside the picture.
    for (int y = 0; y < s.height; y += std::max(1, s.height / 50)) {
      for (int x = 0; x < s.width; x += std::max(1, s.width / 50)) {
        const bool inside = x >= picture.x && x < picture.x + picture.w && y >= picture.y && y < picture.y + picture.h;
        if (!inside) {
          ASSERT_TRUE(s.isBar(x, y)) << what << " at " << x << "," << y;
        }
      }
    }
    // The button sits where the frame has it: 70 % across, 70 % down the picture.
    const SDL_Rect red = s.box(isButtonRed);
    ASSERT_GT(red.w, 0) << what;
    EXPECT_NEAR(red.x + red.w / 2.0, picture.x + picture.w * 0.7, picture.w * 0.02 + 1) << what;
    EXPECT_NEAR(red.y + red.h / 2.0, picture.y + picture.h * 0.7, picture.h * 0.02 + 1) << what;
  }

  std::unique_ptr<SdlHost> host;
  int presses = 0;
  std::vector<KeyCode> keysSeen;
};

TEST_F(WindowTest, EverySizeShowsTheFrameLetterboxedAndAClickOnTheDrawnButtonPressesIt) {
  start(540, 960);
  ASSERT_EQ(host->width(), 540);
  ASSERT_EQ(host->height(), 960);
  struct Size2 {
    int w, h;
    const char* what;
  } sizes[] = {{540, 960, "design size"}, {1280, 720, "landscape"}, {600, 1400, "tall portrait"},
               {100, 100, "tiny"},       {3840, 2160, "4K"},        {540, 960, "back to the design size"}};
  for (const Size2& size : sizes) {
    resize(size.w, size.h);
    const SDL_Point now = windowSize();
    ASSERT_EQ(now.x, size.w) << size.what;
    ASSERT_EQ(now.y, size.h) << size.what;
    // The frame does not follow the window: it is drawn at the size it started with.
    EXPECT_EQ(host->width(), 540) << size.what;
    const Shot s = shot();
    ASSERT_EQ(s.width, size.w) << size.what;
    ASSERT_EQ(s.height, size.h) << size.what;
    expectLetterboxed(s, size.what);

    const SDL_Rect red = s.box(isButtonRed);
    const int before = presses;
    click(red.x + red.w / 2, red.y + red.h / 2);
    EXPECT_EQ(presses, before + 1) << size.what;
    // A bar is not the picture's edge: a press there touches nothing.
    const SDL_Rect picture = s.box([](const uint8_t* p) { return !(p[0] == kBar[0] && p[1] == kBar[1] && p[2] == kBar[2]); });
    if (picture.x > 2) {
      click(picture.x / 2, red.y + red.h / 2);
      EXPECT_EQ(presses, before + 1) << size.what << ": a click on the bar";
    }
  }
}

TEST_F(WindowTest, F11AndAltEnterToggleFullScreenAndPlainEnterStaysTheGames) {
  start(540, 960);
  pressKey(SDLK_F11);
  host->runFor(0.4);
  EXPECT_TRUE(host->isFullScreen());
  SDL_Point full = windowSize();
  EXPECT_EQ(full.x, kScreenWidth);
  EXPECT_EQ(full.y, kScreenHeight);
  Shot s = shot();
  ASSERT_EQ(s.width, kScreenWidth);
  expectLetterboxed(s, "full screen");
  const SDL_Rect red = s.box(isButtonRed);
  click(red.x + red.w / 2, red.y + red.h / 2);
  EXPECT_EQ(presses, 1);

  pressKey(SDLK_RETURN, KMOD_LALT);
  host->runFor(0.4);
  EXPECT_FALSE(host->isFullScreen());
  const SDL_Point back = windowSize();
  EXPECT_EQ(back.x, 540);
  EXPECT_EQ(back.y, 960);
  expectLetterboxed(shot(), "windowed again");
  // Neither toggle reached the game; Enter alone does.
  EXPECT_TRUE(keysSeen.empty());
  pressKey(SDLK_RETURN);
  host->runFor(0.1);
  EXPECT_EQ(keysSeen, std::vector<KeyCode>{KeyCode::KEY_RETURN});
  EXPECT_FALSE(host->isFullScreen());
}

TEST_F(WindowTest, TheWindowOpensAsItWasLeft) {
  ScopedTempDir dir;
  const std::string settings = dir.file("config/hurufall/window.conf");
  start(0, 0, settings);
  resize(800, 600);
  SDL_SetWindowPosition(host->window(), 40, 50);
  host->runFor(0.3);
  host->shutdown();
  WindowSettings saved = WindowSettings::load(settings);
  ASSERT_TRUE(saved.valid);
  EXPECT_EQ(saved.width, 800);
  EXPECT_EQ(saved.height, 600);
  EXPECT_FALSE(saved.fullScreen);

  start(0, 0, settings);
  EXPECT_EQ(windowSize().x, 800);
  EXPECT_EQ(windowSize().y, 600);
  int x = 0, y = 0;
  SDL_GetWindowPosition(host->window(), &x, &y);
  EXPECT_EQ(x, saved.x);
  EXPECT_EQ(y, saved.y);
  // A window that opened landscape still draws the portrait frame.
  EXPECT_EQ(host->width() * 16, host->height() * 9);
  pressKey(SDLK_F11);
  host->runFor(0.4);
  host->shutdown();
  saved = WindowSettings::load(settings);
  EXPECT_TRUE(saved.fullScreen);
  EXPECT_EQ(saved.width, 800) << "the ordinary window's size is kept while full screen";

  start(0, 0, settings);
  EXPECT_TRUE(host->isFullScreen());
  pressKey(SDLK_F11);
  host->runFor(0.4);
  EXPECT_EQ(windowSize().x, 800);
  EXPECT_EQ(windowSize().y, 600);
}

TEST_F(WindowTest, TheLaunchedGameIsLetterboxedAndReopensAtTheSizeItWasLeft) {
  ScopedTempDir dir;
  setenv("XDG_CONFIG_HOME", dir.file("config").c_str(), 1);
  // The same bus buffer as above, in a sanitizer build of the game.
  hftest::WriteFile(dir.file("lsan.supp"), "leak:libdbus-1.so\n");
  const char* lsan = std::getenv("LSAN_OPTIONS");
  const std::string lsanBefore = lsan != nullptr ? lsan : "";
  setenv("LSAN_OPTIONS", (lsanBefore + (lsanBefore.empty() ? "" : ":") + "suppressions=" + dir.file("lsan.supp")).c_str(), 1);
  auto game = [&](std::vector<std::string> args) {
    args.insert(args.begin(), {HF_HURUFALL, "--mute", "--seconds", "4", "--data-dir", dir.file("data")});
    return hftest::RunProgram(args, "", dir);
  };
  hftest::ProgramRun first = game({"--size", "1280x720", "--screenshot", dir.file("wide.png")});
  ASSERT_EQ(first.status, 0) << first.err;
  hftest::ProgramRun second = game({"--screenshot", dir.file("again.png")});
  ASSERT_EQ(second.status, 0) << second.err;
  unsetenv("XDG_CONFIG_HOME");
  if (lsanBefore.empty()) {
    unsetenv("LSAN_OPTIONS");
  } else {
    setenv("LSAN_OPTIONS", lsanBefore.c_str(), 1);
  }
  for (const char* name : {"wide.png", "again.png"}) {
    Image image;
    ASSERT_TRUE(image.initWithImageFile(dir.file(name))) << name;
    EXPECT_EQ(image.getWidth(), 1280) << name;
    EXPECT_EQ(image.getHeight(), 720) << name;
    const uint8_t* px = image.getData().data();
    const int w = image.getWidth();
    auto bar = [&](int x, int y) {
      const uint8_t* p = px + (static_cast<size_t>(y) * w + x) * 4;
      return p[0] == 27 && p[1] == 38 && p[2] == 71;
    };
    // Bars left and right of a 405 × 720 picture in the middle, in the blue of the HUD.
    EXPECT_TRUE(bar(0, 0) && bar(0, 719) && bar(1279, 360) && bar(436, 360)) << name;
    EXPECT_TRUE(bar(842, 100)) << name;
    EXPECT_FALSE(bar(640, 360)) << name;
  }
}

}  // namespace
