// What the X server shows in the game's window (read back from the server itself) is the frame the
// renderer drew (and the frame an RGBA renderer draws), after frames that change a few scattered places: through the shared image of the
// renderer's own X connection, and through SDL's window surface when that is forced. A resized,
// letterboxed window too. The window is only ever updated where a frame changed, so a rectangle
// left out of an update shows here as the old picture.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/backends/sdl/FrameScaler.h"
#include "engine/backends/sdl/SdlHost.h"
#include "engine/backends/sdl/SdlRenderer.h"
#include "engine/platform/Director.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "tests/support/XvfbSuite.h"

#if HF_HAVE_X11_SHM
#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#endif

using namespace engine;

namespace {

#if HF_HAVE_X11_SHM

struct Picture {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
};

// The window's pixels as the X server has them.
Picture serverPixels(SDL_Window* window) {
  Picture p;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return p;
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return p;
  XWindowAttributes attributes;
  XGetWindowAttributes(display, info.info.x11.window, &attributes);
  XImage* image = XGetImage(display, info.info.x11.window, 0, 0, static_cast<unsigned>(attributes.width),
                            static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
  if (image != nullptr) {
    p.width = attributes.width;
    p.height = attributes.height;
    p.rgb.resize(static_cast<size_t>(p.width) * p.height * 3);
    auto shiftOf = [](unsigned long mask) {
      int shift = 0;
      while (mask != 0 && (mask & 1) == 0) {
        mask >>= 1;
        ++shift;
      }
      return shift;
    };
    const int r = shiftOf(image->red_mask), g = shiftOf(image->green_mask), b = shiftOf(image->blue_mask);
    for (int y = 0; y < p.height; ++y) {
      for (int x = 0; x < p.width; ++x) {
        const unsigned long px = XGetPixel(image, x, y);
        uint8_t* to = &p.rgb[(static_cast<size_t>(y) * p.width + x) * 3];
        to[0] = static_cast<uint8_t>(px >> r);
        to[1] = static_cast<uint8_t>(px >> g);
        to[2] = static_cast<uint8_t>(px >> b);
      }
    }
    XDestroyImage(image);
  }
  XCloseDisplay(display);
  return p;
}

// The first pixel where the server's picture and an RGBA one differ, as "x,y"; "" when none.
std::string firstDifference(const Picture& server, const std::vector<uint8_t>& rgba, int width, int height) {
  if (server.width != width || server.height != height) {
    return "sizes " + std::to_string(server.width) + "x" + std::to_string(server.height) + " and " +
           std::to_string(width) + "x" + std::to_string(height);
  }
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const uint8_t* s = &server.rgb[(static_cast<size_t>(y) * width + x) * 3];
      const uint8_t* f = &rgba[(static_cast<size_t>(y) * width + x) * 4];
      if (s[0] != f[0] || s[1] != f[1] || s[2] != f[2]) return std::to_string(x) + "," + std::to_string(y);
    }
  }
  return "";
}

struct PresentPath {
  const char* name;
  bool sharedImage;
};

class WindowPresentTest : public hftest::XvfbSuite<1600, 1200, ::testing::TestWithParam<PresentPath>> {
 protected:
  void SetUp() override {
    XvfbSuite::SetUp();
    if (IsSkipped()) return;
    if (GetParam().sharedImage) {
      unsetenv("HF_WINDOW_SHM");
    } else {
      setenv("HF_WINDOW_SHM", "0", 1);
    }
  }
  void TearDown() override {
    if (host) host->shutdown();
    unsetenv("HF_WINDOW_SHM");
  }

  void start() {
    host.reset(new SdlHost());
    SdlHostOptions options;
    options.width = 540;
    options.height = 960;
    options.mute = true;
    options.barColour[0] = 27;
    options.barColour[1] = 38;
    options.barColour[2] = 71;
    ASSERT_TRUE(host->start(options));
    ASSERT_NE(host->renderer(), nullptr);
    ASSERT_EQ(host->renderer()->showsThroughSharedImage(), GetParam().sharedImage);
    Scene* scene = Scene::create();
    scene->addChild(LayerColor::create(Color4B(250, 250, 250, 255), 540, 960));
    // Small squares far apart, so that a frame changes several separate places.
    const Vec2 places[] = {{20, 30}, {470, 60}, {250, 500}, {30, 880}, {480, 900}};
    for (const Vec2& at : places) {
      LayerColor* square = LayerColor::create(Color4B(200, 40, 30, 255), 36, 36);
      square->setPosition(at);
      scene->addChild(square);
      squares.push_back(square);
    }
    Director::getInstance()->runWithScene(scene);
    // The server keeps no pixels of a window off the screen: all of it stays on.
    SDL_SetWindowPosition(host->window(), 0, 0);
    host->runFor(0.1);
  }

  // The renderer's picture of the window (which, on the shared image, waits until the server has
  // read the last update) and the server's.
  void expectServerShowsTheWindow(const std::string& what) {
    std::vector<uint8_t> window;
    int width = 0, height = 0;
    ASSERT_TRUE(host->renderer()->readWindow(window, width, height)) << what;
    const Picture shown = serverPixels(host->window());
    ASSERT_GT(shown.width, 0) << what;
    EXPECT_EQ(firstDifference(shown, window, width, height), "") << what << ": the server's window differs at";
  }

  std::unique_ptr<SdlHost> host;
  std::vector<LayerColor*> squares;
};

TEST_P(WindowPresentTest, TheServerShowsEveryFrameDrawnWithItsScatteredChanges) {
  start();
  // The window is the frame's size: what the server shows is the frame itself.
  std::vector<uint8_t> frame;
  int width = 0, height = 0;
  ASSERT_TRUE(host->renderer()->readScreen(frame, width, height));
  EXPECT_EQ(firstDifference(serverPixels(host->window()), frame, width, height), "") << "the first frame";
  struct Change {
    const char* what;
    void (*apply)(std::vector<LayerColor*>&);
  } changes[] = {
      {"one square moved", [](std::vector<LayerColor*>& s) { s[0]->setPosition(60, 40); }},
      {"two far corners recoloured",
       [](std::vector<LayerColor*>& s) {
         s[1]->setColor(Color3B(20, 160, 40));
         s[3]->setColor(Color3B(30, 60, 220));
       }},
      {"a square hidden, another moved across the frame",
       [](std::vector<LayerColor*>& s) {
         s[2]->setVisible(false);
         s[4]->setPosition(100, 400);
       }},
      {"everything back", [](std::vector<LayerColor*>& s) {
         s[0]->setPosition(20, 30);
         s[1]->setColor(Color3B(200, 40, 30));
         s[2]->setVisible(true);
         s[3]->setColor(Color3B(200, 40, 30));
         s[4]->setPosition(480, 900);
       }}};
  for (const Change& change : changes) {
    change.apply(squares);
    host->runFor(1.0 / 60);
    ASSERT_TRUE(host->renderer()->readScreen(frame, width, height));
    EXPECT_EQ(firstDifference(serverPixels(host->window()), frame, width, height), "") << change.what;
  }
  expectServerShowsTheWindow("the window as the renderer wrote it");
}

TEST_P(WindowPresentTest, AResizedWindowShowsTheFrameLetterboxedAndItsLaterChanges) {
  start();
  const struct {
    int w, h;
  } sizes[] = {{800, 600}, {400, 1100}, {540, 960}};
  for (const auto& size : sizes) {
    SDL_SetWindowSize(host->window(), size.w, size.h);
    host->runFor(0.3);
    const std::string what = std::to_string(size.w) + "x" + std::to_string(size.h);
    const Letterbox& box = host->renderer()->getLetterbox();
    ASSERT_EQ(box.outputWidth, size.w) << what;
    ASSERT_EQ(box.outputHeight, size.h) << what;
    expectServerShowsTheWindow(what);
    squares[2]->setPositionX(squares[2]->getPosition().x + 40);
    host->runFor(1.0 / 60);
    expectServerShowsTheWindow(what + ", a square moved");
  }
}

// A renderer for a window keeps its pixels in the window's channel order (BGRA for the usual X11
// layout) and, when the window shows the frame one pixel per pixel through the shared image,
// draws straight into that image. What it shows and what it reads back must be what a renderer
// keeping RGBA draws. The frames below hand pixels over every way there is (each format, adopted,
// updated in part), colour every way (clear colours, a tint, colours varying over a quad, a
// target's clear) and read back every way, all with red and blue unlike, so that one upload or
// colour left in the other order shows; across a resize to a letterboxed size and back.
namespace channels {

Vertex vertex(float x, float y, Color4B colour, float u, float v) {
  Vertex out;
  out.position = Vec2(x, y);
  out.color = colour;
  out.texCoords = {u, v};
  return out;
}

RenderCommand quad(float x0, float y0, float x1, float y1, TextureHandle texture, Color4B bl, Color4B br, Color4B tl,
                   Color4B tr) {
  RenderCommand c;
  c.type = RenderCommandType::Quads;
  c.texture = texture;
  c.addQuad(vertex(x0, y0, bl, 0, 1), vertex(x1, y0, br, 1, 1), vertex(x0, y1, tl, 0, 0), vertex(x1, y1, tr, 1, 0));
  return c;
}

RenderCommand quad(float x0, float y0, float x1, float y1, TextureHandle texture, Color4B colour) {
  return quad(x0, y0, x1, y1, texture, colour, colour, colour, colour);
}

// Premultiplied, red and blue running different ways; widths that are no multiple of eight. One
// channel: alpha only.
std::vector<uint8_t> pattern(int w, int h, int seed, int channels = 4) {
  std::vector<uint8_t> px(static_cast<size_t>(w) * h * channels);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * channels];
      const unsigned a = channels == 4 ? 120 + (x * 7 + y * 3 + seed) % 136 : 255;
      p[0] = static_cast<uint8_t>((x * 11 + seed) % 256 * a / 255);
      if (channels == 1) continue;
      p[1] = static_cast<uint8_t>((y * 5 + seed * 3) % 256 * a / 255);
      p[2] = static_cast<uint8_t>((255 - (y * 7 + x) % 256) * a / 255);
      if (channels == 4) p[3] = static_cast<uint8_t>(a);
    }
  }
  return px;
}

// The same calls on either renderer.
struct Script {
  TextureHandle rgba = kNoTexture, rgb = kNoTexture, alpha = kNoTexture, adopted = kNoTexture, target = kNoTexture;

  void load(SdlRenderer& r) {
    const std::vector<uint8_t> a = pattern(45, 37, 1), b = pattern(29, 19, 2, 3), c = pattern(13, 11, 3, 1);
    rgba = r.createTexture(45, 37, PixelFormat::RGBA8888, a.data());
    rgb = r.createTexture(29, 19, PixelFormat::RGB888, b.data());
    alpha = r.createTexture(13, 11, PixelFormat::A8, c.data());
    adopted = r.adoptTexture(23, 31, pattern(23, 31, 4));
    target = r.createTexture(40, 24, PixelFormat::RGBA8888, nullptr);
  }

  void frame(SdlRenderer& r, int n) {
    if (n == 2) {
      const std::vector<uint8_t> part = pattern(17, 9, 5);
      r.updateTexture(rgba, 5, 20, 17, 9, part.data());
    }
    // The target drawn anew every few frames, from a clear colour of its own.
    if (n % 3 == 0) {
      const Color4F clear(0.7f, 0.2f, 0.05f, 0.8f);
      r.beginRenderTarget(target, Rect(0, 0, 40, 24), &clear);
      r.submit(quad(4, 2, 36, 20, adopted, Color4B(250, 180, 40, 255)));
      r.endRenderTarget();
    }
    r.beginFrame(Color4F(0.9f, 0.45f, 0.1f, 1.0f));
    r.submit(quad(0, 0, 540, 300, kNoTexture, Color4B(240, 20, 10, 255), Color4B(10, 30, 230, 255),
                  Color4B(200, 200, 20, 255), Color4B(20, 220, 200, 255)));
    r.submit(quad(30, 400, 210, 560, rgba, Color4B(255, 255, 255, 255)));
    r.submit(quad(250, 420, 400, 520, rgb, Color4B(255, 200, 60, 255)));
    r.submit(quad(420, 600, 500, 680, alpha, Color4B(40, 90, 230, 200)));
    r.submit(quad(60, 700, 200, 880, target, Color4B(255, 255, 255, 255)));
    // Something moving, so that most tiles are kept from the frame before.
    const float x = 100.0f + 23.0f * n;
    r.submit(quad(x, 320 + 9.0f * n, x + 69, 380 + 9.0f * n, adopted, Color4B(230, 120, 30, 220)));
    r.endFrame();
  }
};

// The window as a frame of this picture shows through `box`: scaled into an RGBA picture of the
// window's size, bars and all.
std::vector<uint8_t> windowOf(const std::vector<uint8_t>& frame, const Letterbox& box, const uint8_t bar[3]) {
  std::vector<uint8_t> window(static_cast<size_t>(box.outputWidth) * box.outputHeight * 4, 0);
  WindowPixels out;
  out.pixels = window.data();
  out.pitch = box.outputWidth * 4;
  out.width = box.outputWidth;
  out.height = box.outputHeight;
  out.redShift = 0;
  out.greenShift = 8;
  out.blueShift = 16;
  out.alphaMask = 0xFF000000u;  // read back opaque
  FrameScaler scaler;
  scaler.show(frame.data(), box, RasterClip{0, 0, box.outputWidth, box.outputHeight}, out);
  FrameScaler::fillBars(box, bar, out);
  return window;
}

}  // namespace channels

TEST_P(WindowPresentTest, FramesInTheWindowsChannelOrderShowAndReadBackAsAnRgbaRendererDrawsThem) {
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  SDL_Window* window = SDL_CreateWindow("channels", 0, 0, 540, 960, SDL_WINDOW_SHOWN);
  ASSERT_NE(window, nullptr) << SDL_GetError();
  std::unique_ptr<SdlRenderer> shown = SdlRenderer::createForWindow(window, false, 540, 960);
  std::unique_ptr<SdlRenderer> reference = SdlRenderer::createOffscreen(540, 960);
  ASSERT_TRUE(shown && reference);
  ASSERT_EQ(shown->showsThroughSharedImage(), GetParam().sharedImage);
  const uint8_t bar[3] = {27, 38, 71};
  shown->setBarColour(bar[0], bar[1], bar[2]);
  channels::Script onWindow, offscreen;
  onWindow.load(*shown);
  offscreen.load(*reference);

  const struct {
    int w, h;
  } sizes[] = {{540, 960}, {800, 600}, {540, 960}};
  int n = 0;
  for (const auto& size : sizes) {
    SDL_SetWindowSize(window, size.w, size.h);
    int w = 0, h = 0;
    for (int tries = 0; tries < 200 && (w != size.w || h != size.h); ++tries) {
      SDL_PumpEvents();
      SDL_GetWindowSizeInPixels(window, &w, &h);
      if (w != size.w || h != size.h) SDL_Delay(5);
    }
    ASSERT_EQ(w, size.w);
    ASSERT_EQ(h, size.h);
    const bool onePixelPerPixel = size.w == 540 && size.h == 960;
    for (int i = 0; i < 4; ++i, ++n) {
      const std::string what = std::to_string(size.w) + "x" + std::to_string(size.h) + ", frame " + std::to_string(n);
      onWindow.frame(*shown, n);
      offscreen.frame(*reference, n);
      EXPECT_EQ(shown->drawsIntoWindowImage(), GetParam().sharedImage && onePixelPerPixel) << what;
      std::vector<uint8_t> expected, got;
      int ew = 0, eh = 0, gw = 0, gh = 0;
      ASSERT_TRUE(reference->readScreen(expected, ew, eh));
      ASSERT_TRUE(shown->readScreen(got, gw, gh));
      ASSERT_EQ(gw, ew);
      ASSERT_EQ(gh, eh);
      EXPECT_TRUE(got == expected) << what << ": the frame read back differs";
      // What the window shows, as the renderer wrote it (on the shared image this waits for the
      // server to have read it) and as the server has it.
      const std::vector<uint8_t> expectedWindow = channels::windowOf(expected, shown->getLetterbox(), bar);
      ASSERT_TRUE(shown->readWindow(got, gw, gh)) << what;
      ASSERT_EQ(gw, size.w);
      ASSERT_EQ(gh, size.h);
      EXPECT_TRUE(got == expectedWindow) << what << ": the window's pixels differ";
      EXPECT_EQ(firstDifference(serverPixels(window), expectedWindow, size.w, size.h), "")
          << what << ": the server's window differs at";
      for (TextureHandle texture : {onWindow.target, onWindow.adopted, onWindow.rgb}) {
        std::vector<uint8_t> mine, theirs;
        int mw = 0, mh = 0, tw = 0, th = 0;
        ASSERT_TRUE(shown->readPixels(texture, mine, mw, mh));
        ASSERT_TRUE(reference->readPixels(texture, theirs, tw, th));
        EXPECT_TRUE(mine == theirs) << what << ": texture " << texture << " read back differs";
      }
    }
  }
  shown.reset();
  SDL_DestroyWindow(window);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

INSTANTIATE_TEST_SUITE_P(Paths, WindowPresentTest,
                         ::testing::Values(PresentPath{"SharedImage", true}, PresentPath{"SdlSurface", false}),
                         [](const ::testing::TestParamInfo<PresentPath>& info) { return std::string(info.param.name); });

#endif

}  // namespace
