// Frames drawn the fast way (in tiles, by several threads, keeping tiles that did not change)
// against the same frames drawn whole by one thread: the pictures must be the same to the byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/backends/sdl/RasterQueue.h"
#include "engine/backends/sdl/SdlRenderer.h"
#include "engine/backends/sdl/SoftwareRasterizer.h"

using namespace engine;

namespace {

constexpr int kWidth = 200;
constexpr int kHeight = 300;

Vertex vertex(float x, float y, Color4B colour, float u = 0, float v = 0) {
  Vertex out;
  out.position = Vec2(x, y);
  out.color = colour;
  out.texCoords = {u, v};
  return out;
}

RenderCommand quad(float x0, float y0, float x1, float y1, Color4B colour, TextureHandle texture, float uv = 1.0f) {
  RenderCommand c;
  c.type = RenderCommandType::Quads;
  c.texture = texture;
  c.addQuad(vertex(x0, y0, colour, 0, uv), vertex(x1, y0, colour, uv, uv), vertex(x0, y1, colour, 0, 0),
            vertex(x1, y1, colour, uv, 0));
  return c;
}

std::vector<uint8_t> gradient(int w, int h, int seed) {
  std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
      const uint8_t a = static_cast<uint8_t>((x * 37 + y * 11 + seed) % 256);
      // Premultiplied, as the texture caches make them.
      p[0] = static_cast<uint8_t>(((x * 9 + seed) % 256) * a / 255);
      p[1] = static_cast<uint8_t>(((y * 5 + seed * 3) % 256) * a / 255);
      p[2] = static_cast<uint8_t>(((x + y) * 3 % 256) * a / 255);
      p[3] = a;
    }
  }
  return px;
}

// A corner for the rasterizer itself: a place, a colour and texture coordinates.
RasterVertex rasterVertex(float x, float y, const uint8_t* colour, float u, float v) {
  RasterVertex p{};
  p.x = x;
  p.y = y;
  std::memcpy(p.c, colour, 4);
  p.u = u;
  p.v = v;
  return p;
}

// One renderer and the textures of the scripted scene on it.
struct Rig {
  std::unique_ptr<SdlRenderer> renderer;
  TextureHandle background = kNoTexture, sprite = kNoTexture, tiles = kNoTexture, target = kNoTexture;
  TextureHandle opaque = kNoTexture, holed = kNoTexture, framed = kNoTexture, rounded = kNoTexture;

  // `fast`: the renderer as the game runs it; otherwise every pixel of every layer, one thread.
  explicit Rig(bool fast, int threads = 1) : renderer(SdlRenderer::createOffscreen(kWidth, kHeight)) {
    renderer->setRasterThreads(fast ? threads : 1);
    renderer->setReuseUnchangedTiles(fast);
    renderer->setSkipHiddenPixels(fast);
    const std::vector<uint8_t> bg = gradient(64, 64, 1), sp = gradient(16, 16, 7), tl = gradient(4, 4, 3);
    background = renderer->createTexture(64, 64, PixelFormat::RGBA8888, bg.data());
    sprite = renderer->createTexture(16, 16, PixelFormat::RGBA8888, sp.data());
    tiles = renderer->createTexture(4, 4, PixelFormat::RGBA8888, tl.data());
    TextureParameters nearestRepeat;
    nearestRepeat.minFilter = nearestRepeat.magFilter = 9728;
    nearestRepeat.wrapS = nearestRepeat.wrapT = 10497;
    renderer->setTextureParameters(tiles, nearestRepeat);
    target = renderer->createTexture(32, 32, PixelFormat::RGBA8888, nullptr);
    // Opaque everywhere, and opaque but for one texel: only the first may hide what is under it.
    std::vector<uint8_t> op = gradient(32, 32, 5);
    for (size_t i = 3; i < op.size(); i += 4) op[i] = 255;
    opaque = renderer->createTexture(32, 32, PixelFormat::RGBA8888, op.data());
    op[(17 * 32 + 9) * 4 + 0] = op[(17 * 32 + 9) * 4 + 1] = op[(17 * 32 + 9) * 4 + 2] = op[(17 * 32 + 9) * 4 + 3] = 0;
    holed = renderer->createTexture(32, 32, PixelFormat::RGBA8888, op.data());
    // A frame of a sheet: opaque, in a clear gap one texel wide.
    std::vector<uint8_t> fr(34 * 34 * 4, 0);
    for (int y = 1; y < 33; ++y) {
      for (int x = 1; x < 33; ++x) {
        uint8_t* p = &fr[(static_cast<size_t>(y) * 34 + x) * 4];
        p[0] = static_cast<uint8_t>(x * 7);
        p[1] = static_cast<uint8_t>(y * 7);
        p[2] = 90;
        p[3] = 255;
      }
    }
    framed = renderer->createTexture(34, 34, PixelFormat::RGBA8888, fr.data());
    // A board tile: opaque inside, its corners cut round and a see-through shadow below, so only
    // a rectangle within it hides what is under it.
    std::vector<uint8_t> rt = gradient(40, 50, 9);
    for (int y = 0; y < 50; ++y) {
      for (int x = 0; x < 40; ++x) {
        uint8_t* p = &rt[(static_cast<size_t>(y) * 40 + x) * 4];
        const int dx = std::max({0, 6 - x, x - 33}), dy = std::max({0, 6 - y, y - 37});
        const bool corner = dx * dx + dy * dy > 36, shadow = y >= 44;
        const uint8_t a = corner ? 0 : shadow ? 90 : 255;
        for (int i = 0; i < 3; ++i) p[i] = static_cast<uint8_t>(p[i] * a / 255);
        p[3] = a;
      }
    }
    rounded = renderer->createTexture(40, 50, PixelFormat::RGBA8888, rt.data());
  }

  // Frame f of a short animation that uses every drawing path the game does.
  void drawFrame(int f) {
    SdlRenderer& r = *renderer;
    if (f == 9) {
      // Drawn into a target between frames, then shown.
      const Color4F clear(0, 0, 0, 0);
      r.beginRenderTarget(target, Rect(0, 0, 32, 32), &clear);
      r.submit(quad(4, 4, 28, 20, Color4B(120, 60, 0, 160), kNoTexture));
      r.endRenderTarget();
    }
    if (f == 8) {
      // A texture changed between frames.
      const std::vector<uint8_t> changed = gradient(64, 64, 42);
      r.updateTexture(background, 0, 0, 64, 64, changed.data());
    }
    r.beginFrame(Color4F(0.1f, 0.2f, 0.3f, 1));
    r.submit(quad(0, 0, kWidth, kHeight, Color4B(255, 255, 255, 255), background));  // magnified, bilinear
    // Opaque rectangles over it: a textured one, one with a see-through texel, a plain colour
    // (from frame 4), and one as translucent as its opacity (which hides nothing).
    r.submit(quad(0, 150, 130, 300, Color4B(255, 255, 255, 255), opaque));
    r.submit(quad(100, 0, 200, 120, Color4B(255, 255, 255, 255), holed));
    if (f >= 4) r.submit(quad(0, 0, 64, 96, Color4B(10, 20, 30, 255), kNoTexture));
    r.submit(quad(130, 130, 200, 170, Color4B(250, 250, 250, 250), opaque));
    // Edges a fraction short of tile boundaries (x 128, y 96 counted from the top): the last
    // column and row of pixels are not covered, so those tiles must still draw what is under.
    r.submit(quad(0, 204.6f, 127.4f, 300, Color4B(255, 255, 255, 255), opaque));
    // The frame drawn magnified, its left edge just before a tile boundary (x 32): the pixels
    // there blend with the gap, so that tile is not hidden.
    {
      RenderCommand c;
      c.type = RenderCommandType::Quads;
      c.texture = framed;
      const Color4B white(255, 255, 255, 255);
      const float u0 = 1 / 34.0f, u1 = 32 / 34.0f;
      c.addQuad(vertex(31.9f, 0, white, u0, u1), vertex(128, 0, white, u1, u1), vertex(31.9f, 60, white, u0, u0),
                vertex(128, 60, white, u1, u0));
      r.submit(c);
    }
    // Still parts: a repeating nearest pattern and a translucent straight-alpha panel; for one
    // frame each, the same quads with another texture or blend.
    r.submit(quad(10, 200, 90, 280, Color4B(255, 255, 255, 255), f == 5 ? sprite : tiles, 5.0f));
    RenderCommand panel = quad(100, 180, 190, 290, Color4B(30, 200, 90, 100), kNoTexture);
    panel.blend = f == 3 ? BlendFunc::ADDITIVE : BlendFunc::ALPHA_NON_PREMULTIPLIED;
    r.submit(panel);
    // A sprite walking across, faded by its opacity (premultiplied colour).
    const float x = 20.0f + f * 7.5f, y = 60.0f + f * 3.25f;
    r.submit(quad(x, y, x + 40, y + 40, Color4B(200, 200, 200, 200), sprite));
    // A spinning fan with colours that vary across it, additive, inside a scissor.
    RenderCommand scissor;
    scissor.type = RenderCommandType::PushScissor;
    scissor.scissor = Rect(120, 20, 70, 120);
    r.submit(scissor);
    RenderCommand fan;
    fan.type = RenderCommandType::Triangles;
    fan.blend = BlendFunc::ADDITIVE;
    const float angle = f * 0.4f;
    for (int k = 0; k < 3; ++k) {
      const float a0 = angle + k * 2.1f;
      fan.vertices.push_back(vertex(150, 80, Color4B(255, 40, 40, 200)));
      fan.vertices.push_back(vertex(150 + 60 * std::cos(a0), 80 + 60 * std::sin(a0), Color4B(40, 255, 40, 120)));
      fan.vertices.push_back(vertex(150 + 60 * std::cos(a0 + 0.9f), 80 + 60 * std::sin(a0 + 0.9f), Color4B(40, 40, 255, 60)));
    }
    r.submit(fan);
    // A board tile sliding in under the scissor's edge.
    const float sy = f <= 2 ? 100.0f : 100.0f - f * 3.3f;
    r.submit(quad(132.4f, sy, 199.0f, sy + 84.0f, Color4B(255, 255, 255, 255), rounded));
    RenderCommand pop;
    pop.type = RenderCommandType::PopScissor;
    r.submit(pop);
    // Board tiles over all of that, at fractional places that move: magnified over the fan and
    // the walking sprite, shrunk and mirrored over the panel, tinted over the background.
    {
      const Color4B white(255, 255, 255, 255);
      // Still in frames 1 and 2, where only the sprite and the fan move.
      const int g = f <= 2 ? 0 : f;
      const float tx = 118.3f + g * 1.7f, ty = 40.6f + f * 2.35f;
      r.submit(quad(tx, ty, tx + 77.4f, ty + 96.2f, white, rounded));
      const float wx = 14.2f + g * 6.1f, wy = 52.7f + g * 4.4f;
      r.submit(quad(wx, wy, wx + 70, wy + 88, Color4B(250, 200, 120, 255), rounded));
      RenderCommand mirrored = quad(170.6f, 186.2f, 104.1f, 236.9f + g, white, rounded);
      r.submit(mirrored);
    }
    if (f >= 9) r.submit(quad(60, 230, 124, 294, Color4B(255, 255, 255, 255), target));
    if (f == 6) {
      // A texture changed in the middle of a frame: what came before it keeps the old pixels.
      const std::vector<uint8_t> changed = gradient(16, 16, 99);
      r.updateTexture(sprite, 0, 0, 16, 16, changed.data());
      r.submit(quad(150, 250, 180, 280, Color4B(255, 255, 255, 255), sprite));
    }
    r.endFrame();
  }

  std::vector<uint8_t> picture() {
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    EXPECT_TRUE(renderer->readScreen(rgba, w, h));
    return rgba;
  }
};

TEST(TiledFrameTest, FramesDrawnInTilesByThreadsMatchFramesDrawnWholeByOne) {
  // The fast renderer keeps tiles that did not change, shares frames between threads and skips
  // what opaque rectangles hide; the other draws every layer of every pixel on one thread.
  for (int threads : {1, 3}) {
    Rig fast(true, threads);
    Rig whole(false);
    int stillFrames = 0;
    for (int f = 0; f < 14; ++f) {
      // Frames 11 to 13 repeat frame 10 exactly.
      const int scripted = std::min(f, 10);
      fast.drawFrame(scripted);
      whole.drawFrame(scripted);
      ASSERT_EQ(fast.picture(), whole.picture()) << "frame " << f << " with " << threads << " threads";
      EXPECT_EQ(whole.renderer->getLastDrawnTiles(), whole.renderer->getTileCount()) << "drawing whole draws every tile";
      if (f == 1 || f == 2) {
        // Only the sprite and the fan moved: most of the screen is kept.
        EXPECT_GT(fast.renderer->getLastDrawnTiles(), 0) << "frame " << f;
        EXPECT_LT(fast.renderer->getLastDrawnTiles(), fast.renderer->getTileCount() / 2) << "frame " << f;
      }
      if (f == 6 || f == 8) {
        EXPECT_EQ(fast.renderer->getLastDrawnTiles(), fast.renderer->getTileCount()) << "changed textures redraw " << f;
      }
      if (f > 11) {
        EXPECT_EQ(fast.renderer->getLastDrawnTiles(), 0) << "a frame like the last draws nothing";
        ++stillFrames;
      }
    }
    EXPECT_EQ(stillFrames, 2);
  }
}

TEST(TiledFrameTest, TilesStartingFromTheirStillLayersMatchFramesDrawnWhole) {
  // A button wobbles over still layers (a magnified picture, a colour gradient, a panel) under a
  // still label: the tiles it covers keep their still layers and start from them. Every way those
  // layers can change must show in the frame it happens, and the wobble over them must stay right.
  enum Change { kNone, kPanelColour, kPanelHidden, kPanelTexture, kButtonTexture, kPanelMoved, kLabelColour };
  const Change script[] = {kNone, kNone,          kNone, kNone, kPanelColour, kNone, kNone,  kPanelHidden, kNone,
                           kNone, kPanelTexture,  kNone, kNone, kButtonTexture, kNone, kNone, kPanelMoved, kNone,
                           kNone, kLabelColour,   kNone, kNone};
  struct Scene {
    std::unique_ptr<SdlRenderer> renderer;
    TextureHandle backdrop, panel, button, otherButton;
    explicit Scene(bool fast) : renderer(SdlRenderer::createOffscreen(kWidth, kHeight)) {
      renderer->setRasterThreads(1);
      renderer->setReuseUnchangedTiles(fast);
      renderer->setSkipHiddenPixels(fast);
      std::vector<uint8_t> bg = gradient(37, 53, 9);
      for (size_t i = 3; i < bg.size(); i += 4) bg[i] = 255;
      backdrop = renderer->createTexture(37, 53, PixelFormat::RGBA8888, bg.data());
      const std::vector<uint8_t> p = gradient(16, 16, 21), b = gradient(24, 24, 5), o = gradient(24, 24, 77);
      panel = renderer->createTexture(16, 16, PixelFormat::RGBA8888, p.data());
      button = renderer->createTexture(24, 24, PixelFormat::RGBA8888, b.data());
      otherButton = renderer->createTexture(24, 24, PixelFormat::RGBA8888, o.data());
    }
    std::vector<uint8_t> picture() {
      std::vector<uint8_t> rgba;
      int w = 0, h = 0;
      EXPECT_TRUE(renderer->readScreen(rgba, w, h));
      return rgba;
    }
  };
  Scene fast(true), whole(false);
  Color4B panelColour(230, 230, 230, 230), labelColour(40, 40, 90, 200);
  bool panelMoved = false, otherButton = false;
  int fromLayers = 0;
  for (int f = 0; f < static_cast<int>(sizeof script / sizeof script[0]); ++f) {
    const Change change = script[f];
    if (change == kPanelColour) panelColour = Color4B(120, 200, 120, 200);
    if (change == kPanelMoved) panelMoved = true;
    if (change == kButtonTexture) otherButton = true;
    if (change == kLabelColour) labelColour = Color4B(90, 10, 10, 255);
    if (change == kPanelTexture) {
      const std::vector<uint8_t> p = gradient(16, 16, 60);
      fast.renderer->updateTexture(fast.panel, 0, 0, 16, 16, p.data());
      whole.renderer->updateTexture(whole.panel, 0, 0, 16, 16, p.data());
    }
    for (Scene* scene : {&fast, &whole}) {
      SdlRenderer& r = *scene->renderer;
      r.beginFrame(Color4F(0, 0, 0, 1));
      r.submit(quad(0, 0, kWidth, kHeight, Color4B(255, 255, 255, 255), scene->backdrop));
      RenderCommand shade;
      shade.type = RenderCommandType::Triangles;
      shade.vertices = {vertex(-20, 40, Color4B(200, 0, 0, 150)), vertex(230, 90, Color4B(0, 180, 0, 90)),
                        vertex(40, 280, Color4B(0, 0, 160, 200))};
      r.submit(shade);
      if (change != kPanelHidden) {
        const float dx = panelMoved ? 3.0f : 0.0f;
        r.submit(quad(61.3f + dx, 97.7f, 151.6f + dx, 181.2f, panelColour, scene->panel));
      }
      // Scaled about its centre a little more or less each frame, as the title's buttons are.
      const float half = 30.0f * (1.0f + 0.06f * std::sin(f * 0.9f)), cx = 101.4f, cy = 139.2f;
      r.submit(quad(cx - half, cy - half * 0.8f, cx + half, cy + half * 0.8f, Color4B(255, 255, 255, 255),
                    otherButton ? scene->otherButton : scene->button));
      r.submit(quad(78.5f, 131.0f, 126.5f, 146.5f, labelColour, kNoTexture));
      r.endFrame();
    }
    ASSERT_EQ(fast.picture(), whole.picture()) << "frame " << f;
    fromLayers += fast.renderer->getLastTilesFromKeptLayers();
  }
  // The path was taken, on most frames.
  EXPECT_GT(fromLayers, 20);
}

TEST(TiledFrameTest, ABusyBoardOnSeveralThreadsStartsItsTilesFromTheStillPictureUnderIt) {
  // Columns of board tiles fall by fractions of a pixel over a still, magnified picture: most
  // tiles change every frame, so frames are shared between threads, and the tiles start from the
  // picture they kept, put back only where no board tile covers it (not at all where one covers
  // the whole tile). The wide column's tiles cover whole tiles; the narrow ones only parts. The
  // top and the bottom of the screen stay still.
  struct Column {
    float x, width, height, speed;
  };
  const Column columns[] = {{2.0f, 96.0f, 100.0f, 3.7f}, {101.3f, 46.0f, 80.0f, 2.9f}, {150.0f, 48.6f, 84.0f, 4.4f}};
  for (int threads : {1, 3}) {
    Rig fast(true, threads), whole(false);
    int framesFromLayers = 0;
    for (int f = 0; f < 12; ++f) {
      for (Rig* rig : {&fast, &whole}) {
        SdlRenderer& r = *rig->renderer;
        r.beginFrame(Color4F(0.1f, 0.2f, 0.3f, 1));
        r.submit(quad(0, 0, kWidth, kHeight, Color4B(255, 255, 255, 255), rig->background));
        for (const Column& c : columns) {
          for (int row = 0; row < 2; ++row) {
            const float top = kHeight - 40.0f - row * (c.height + 3.0f) - f * c.speed;
            r.submit(quad(c.x, top - c.height, c.x + c.width, top, Color4B(255, 255, 255, 255), rig->rounded));
          }
        }
        r.endFrame();
      }
      ASSERT_EQ(fast.picture(), whole.picture()) << "frame " << f << " with " << threads << " threads";
      EXPECT_GE(fast.renderer->getLastDrawnTiles(), fast.renderer->getTileCount() / 4) << "frame " << f;
      if (fast.renderer->getLastTilesFromKeptLayers() >= fast.renderer->getTileCount() / 4) ++framesFromLayers;
    }
    // Kept at the second change in a row, used from the frame after.
    EXPECT_GE(framesFromLayers, 8) << threads << " threads";
  }
}

TEST(TiledFrameTest, KeptLayersStayWithinTheirBudgetAndPassToWhereTheAnimationMoves) {
  // A sprite moves over a magnified picture in one corner, then stops there while another moves
  // in the opposite corner. With room for a few tiles' layers, the first corner's tiles keep
  // theirs while it moves; once they went unused long enough, the other corner's tiles take
  // their slots; and the memory held never passes the budget. Without a budget every tile that
  // wants layers keeps them; with none, none does. The pictures are those drawn whole each time.
  constexpr size_t kSlot = 32 * 32 * 4;  // one tile of this screen, a page
  struct Case {
    size_t budget;
    bool firstCornerFromLayers, secondCornerFromLayers;
  } const cases[] = {{6 * kSlot, true, true}, {0, false, false}, {1u << 30, true, true}};
  for (const Case& c : cases) {
    Rig fast(true), whole(false);
    fast.renderer->setKeptLayerBudget(c.budget);
    int firstFromLayers = 0, secondFromLayers = 0;
    size_t mostHeld = 0;
    for (int f = 0; f < 100; ++f) {
      const bool second = f >= 45;
      for (Rig* rig : {&fast, &whole}) {
        SdlRenderer& r = *rig->renderer;
        r.beginFrame(Color4F(0.1f, 0.2f, 0.3f, 1));
        r.submit(quad(0, 0, kWidth, kHeight, Color4B(255, 255, 255, 255), rig->background));
        const float a = second ? 44.0f : static_cast<float>(f), b = second ? static_cast<float>(f - 45) : 0.0f;
        r.submit(quad(20 + a * 0.37f, 30 + a * 0.21f, 56 + a * 0.37f, 66 + a * 0.21f, Color4B(255, 255, 255, 255), rig->sprite));
        r.submit(quad(130 - b * 0.29f, 220 - b * 0.33f, 170 - b * 0.29f, 260 - b * 0.33f, Color4B(220, 220, 220, 220), rig->sprite));
        r.endFrame();
      }
      ASSERT_EQ(fast.picture(), whole.picture()) << "frame " << f << ", budget " << c.budget;
      mostHeld = std::max(mostHeld, fast.renderer->getKeptLayerBytes());
      if (fast.renderer->getLastTilesFromKeptLayers() > 0) ++(second ? secondFromLayers : firstFromLayers);
    }
    EXPECT_LE(mostHeld, c.budget) << "budget " << c.budget;
    // From the third frame each corner moves in.
    EXPECT_EQ(firstFromLayers >= 40, c.firstCornerFromLayers) << firstFromLayers << " frames, budget " << c.budget;
    // The second corner waits for the first one's half second of frames unused, from frame 45.
    EXPECT_EQ(secondFromLayers >= 20, c.secondCornerFromLayers) << secondFromLayers << " frames, budget " << c.budget;
    if (c.budget == 0) EXPECT_EQ(firstFromLayers + secondFromLayers, 0);
  }
}

TEST(TiledFrameTest, ATextureChangedMidFrameShowsOldPixelsBeforeAndNewAfter) {
  auto r = SdlRenderer::createOffscreen(20, 10);
  ASSERT_NE(r, nullptr);
  const uint8_t red[4] = {255, 0, 0, 255}, green[4] = {0, 255, 0, 255};
  TextureHandle tex = r->createTexture(1, 1, PixelFormat::RGBA8888, red);
  r->beginFrame(Color4F(0, 0, 0, 1));
  r->submit(quad(0, 0, 10, 10, Color4B(255, 255, 255, 255), tex));
  ASSERT_TRUE(r->updateTexture(tex, 0, 0, 1, 1, green));
  r->submit(quad(10, 0, 20, 10, Color4B(255, 255, 255, 255), tex));
  r->endFrame();
  std::vector<uint8_t> rgba;
  int w = 0, h = 0;
  ASSERT_TRUE(r->readScreen(rgba, w, h));
  EXPECT_EQ(std::vector<uint8_t>(rgba.begin(), rgba.begin() + 4), std::vector<uint8_t>({255, 0, 0, 255}));
  EXPECT_EQ(std::vector<uint8_t>(rgba.begin() + 15 * 4, rgba.begin() + 16 * 4), std::vector<uint8_t>({0, 255, 0, 255}));
  // The frame after, with the same commands, is all green (and not kept from the old one).
  r->beginFrame(Color4F(0, 0, 0, 1));
  r->submit(quad(0, 0, 10, 10, Color4B(255, 255, 255, 255), tex));
  r->submit(quad(10, 0, 20, 10, Color4B(255, 255, 255, 255), tex));
  r->endFrame();
  ASSERT_TRUE(r->readScreen(rgba, w, h));
  EXPECT_EQ(std::vector<uint8_t>(rgba.begin(), rgba.begin() + 4), std::vector<uint8_t>({0, 255, 0, 255}));
}

TEST(TiledFrameTest, TexturesDroppedOrChangedMidFrameLeaveWhatIsQueuedAndTheStillTiles) {
  // A texture dropped after a quad that reads it was queued still shows in that quad, and one that
  // nothing queued reads may change: neither makes the frame draw its tiles again.
  enum Case { kDropRead, kChangeUnread };
  for (Case c : {kDropRead, kChangeUnread}) {
    auto r = SdlRenderer::createOffscreen(kWidth, kHeight);
    ASSERT_NE(r, nullptr);
    const uint8_t red[4] = {255, 0, 0, 255}, blue[4] = {0, 0, 255, 255}, green[4] = {0, 255, 0, 255};
    const TextureHandle left = r->createTexture(1, 1, PixelFormat::RGBA8888, red);
    const TextureHandle right = r->createTexture(1, 1, PixelFormat::RGBA8888, blue);
    const TextureHandle unused = r->createTexture(1, 1, PixelFormat::RGBA8888, blue);
    std::vector<uint8_t> pictures[2];
    for (int frame = 0; frame < 2; ++frame) {
      r->beginFrame(Color4F(0, 0, 0, 1));
      r->submit(quad(0, 0, 100, 300, Color4B(255, 255, 255, 255), left));
      if (frame == 1) {
        if (c == kDropRead) r->destroyTexture(left);
        if (c == kChangeUnread) {
          ASSERT_TRUE(r->updateTexture(unused, 0, 0, 1, 1, green));
        }
      }
      r->submit(quad(100, 0, 200, 300, Color4B(255, 255, 255, 255), right));
      r->endFrame();
      int w = 0, h = 0;
      ASSERT_TRUE(r->readScreen(pictures[frame], w, h));
    }
    EXPECT_EQ(std::vector<uint8_t>(pictures[1].begin(), pictures[1].begin() + 4), std::vector<uint8_t>({255, 0, 0, 255}))
        << "case " << c;
    EXPECT_EQ(pictures[1], pictures[0]) << "case " << c;
    EXPECT_EQ(r->getLastDrawnTiles(), 0) << "case " << c;
  }
}

TEST(TiledFrameTest, BrightSourcesSaturateEachChannelWithoutTouchingTheOthers) {
  // Premultiplied colours brighter than their alpha (glows drawn with alpha 0) add to what is
  // there; each channel stops at 255 on its own.
  struct Case {
    Color4B source;
    BlendFunc blend;
    uint8_t want[3];
  };
  const Case cases[] = {
      {Color4B(200, 10, 250, 0), BlendFunc::ALPHA_PREMULTIPLIED, {255, 110, 255}},
      {Color4B(200, 10, 250, 255), BlendFunc{1, 1}, {255, 110, 255}},
      {Color4B(250, 250, 0, 255), BlendFunc::ADDITIVE, {255, 255, 100}},
  };
  for (const Case& c : cases) {
    auto r = SdlRenderer::createOffscreen(4, 4);
    ASSERT_NE(r, nullptr);
    r->beginFrame(Color4F(100 / 255.0f, 100 / 255.0f, 100 / 255.0f, 1));
    RenderCommand q = quad(0, 0, 4, 4, c.source, kNoTexture);
    q.blend = c.blend;
    r->submit(q);
    r->endFrame();
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    ASSERT_TRUE(r->readScreen(rgba, w, h));
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(rgba[i], c.want[i], 1) << "channel " << i << " blend " << c.blend.src;
  }
}

TEST(TiledFrameTest, TheVectorPathDrawsTheSameBytesAsTheWordWisePath) {
  // Sprites every way the game draws them: upright and turned, magnified and shrunk, mirrored,
  // faded, tinted (and both), at and past the texture's edges, repeating and clamped, opaque,
  // clear and see-through, laid over with either alpha, added (glows, particles) or replacing;
  // drawn over and over one another, with see-through colours laid over some. Where the CPU has
  // no vector unit both runs take the word-wise path.
  uint32_t seed = 2024;
  auto next = [&](int range) {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<int>((seed >> 8) % static_cast<uint32_t>(range));
  };
  std::vector<RenderCommand> commands;
  for (int i = 0; i < 60; ++i) {
    const float x = static_cast<float>(next(kWidth)) - 40, y = static_cast<float>(next(kHeight)) - 40;
    const float w = 8.0f + next(180), h = 8.0f + next(180), turn = next(3) == 0 ? 0.1f * next(30) : 0.0f;
    const Color4B colours[] = {Color4B(255, 255, 255, 255), Color4B(180, 180, 180, 180), Color4B(255, 120, 40, 255),
                               Color4B(90, 90, 90, 90),     Color4B(200, 120, 60, 170), Color4B(255, 255, 255, 0)};
    const Color4B colour = colours[next(6)];
    float u0 = next(4) * 0.1f, u1 = 0.6f + next(6) * 0.1f, v0 = next(4) * 0.1f, v1 = 0.6f + next(8) * 0.1f;
    if (next(4) == 0) std::swap(u0, u1);  // mirrored
    auto corner = [&](float cx, float cy, float u, float v) {
      const float c = std::cos(turn), s = std::sin(turn);
      return vertex(x + cx * c - cy * s, y + cx * s + cy * c, colour, u, v);
    };
    RenderCommand q;
    q.type = RenderCommandType::Quads;
    q.texture = static_cast<TextureHandle>(1 + next(4));
    q.addQuad(corner(0, 0, u0, v1), corner(w, 0, u1, v1), corner(0, h, u0, v0), corner(w, h, u1, v0));
    const BlendFunc blends[] = {BlendFunc::ALPHA_PREMULTIPLIED, BlendFunc::ALPHA_PREMULTIPLIED, BlendFunc::ALPHA_NON_PREMULTIPLIED,
                                BlendFunc::ADDITIVE, BlendFunc{1, 1}, BlendFunc::DISABLE};
    q.blend = blends[next(6)];
    commands.push_back(q);
    if (next(4) == 0) {
      // A see-through colour laid over, with either alpha.
      RenderCommand strip = quad(x, y, x + w, y + h, next(2) ? Color4B(30, 60, 90, 100) : Color4B(0, 0, 0, 77), kNoTexture);
      strip.blend = next(2) ? BlendFunc::ALPHA_NON_PREMULTIPLIED : BlendFunc::ALPHA_PREMULTIPLIED;
      commands.push_back(strip);
    }
  }
  std::vector<uint8_t> pictures[2];
  for (int vector = 0; vector < 2; ++vector) {
    setRasterVectorPath(vector == 1);
    auto r = SdlRenderer::createOffscreen(kWidth, kHeight);
    r->setRasterThreads(1);
    r->setReuseUnchangedTiles(false);
    // Handles 1, 2, 3: a big photo-like texture, a small one that repeats, one with hard edges.
    const std::vector<uint8_t> big = gradient(300, 200, 11), small = gradient(5, 7, 4), edges = gradient(64, 64, 200);
    ASSERT_EQ(r->createTexture(300, 200, PixelFormat::RGBA8888, big.data()), TextureHandle(1));
    ASSERT_EQ(r->createTexture(5, 7, PixelFormat::RGBA8888, small.data()), TextureHandle(2));
    ASSERT_EQ(r->createTexture(64, 64, PixelFormat::RGBA8888, edges.data()), TextureHandle(3));
    // 4: opaque on the left, clear in a band, all but opaque on the right (a board tile's parts).
    std::vector<uint8_t> parts = gradient(48, 40, 60);
    for (int y = 0; y < 40; ++y) {
      for (int x = 0; x < 48; ++x) {
        uint8_t* p = &parts[(static_cast<size_t>(y) * 48 + x) * 4];
        p[3] = x < 20 ? 255 : x < 30 ? 0 : static_cast<uint8_t>(250 + (x + y) % 6);
        for (int i = 0; i < 3; ++i) p[i] = std::min(p[i], p[3]);
      }
    }
    ASSERT_EQ(r->createTexture(48, 40, PixelFormat::RGBA8888, parts.data()), TextureHandle(4));
    TextureParameters repeat;
    repeat.wrapS = repeat.wrapT = 10497;
    r->setTextureParameters(2, repeat);
    r->beginFrame(Color4F(0.3f, 0.1f, 0.2f, 1));
    for (const RenderCommand& c : commands) r->submit(c);
    r->endFrame();
    int w = 0, h = 0;
    ASSERT_TRUE(r->readScreen(pictures[vector], w, h));
  }
  setRasterVectorPath(true);
  EXPECT_EQ(pictures[0], pictures[1]);
}

TEST(TiledFrameTest, AnOpaqueSpriteTurnedSeeThroughShowsWhatIsUnderIt) {
  // A picture opaque all over hides the colour under it; once part of it is changed to
  // see-through pixels, the next frames show the colour there, as frames drawn whole do.
  std::vector<uint8_t> pictures[2];
  for (int fast = 0; fast < 2; ++fast) {
    Rig rig(fast == 1);
    SdlRenderer& r = *rig.renderer;
    std::vector<uint8_t> texels = gradient(32, 32, 5);
    for (size_t i = 3; i < texels.size(); i += 4) texels[i] = 255;
    const TextureHandle picture = r.createTexture(32, 32, PixelFormat::RGBA8888, texels.data());
    for (int f = 0; f < 4; ++f) {
      if (f == 2) {
        for (int y = 8; y < 24; ++y) std::fill_n(&texels[(static_cast<size_t>(y) * 32 + 4) * 4], 20 * 4, uint8_t{0});
        r.updateTexture(picture, 0, 0, 32, 32, texels.data());
      }
      r.beginFrame(Color4F(0.1f, 0.2f, 0.3f, 1));
      r.submit(quad(0, 0, kWidth, kHeight, Color4B(200, 40, 90, 255), kNoTexture));
      r.submit(quad(10, 20, 190, 280, Color4B(255, 255, 255, 255), picture));
      r.endFrame();
    }
    pictures[fast] = rig.picture();
  }
  EXPECT_EQ(pictures[0], pictures[1]);
}

TEST(TiledFrameTest, AQuadPartlyOpaqueHidesOnlyWhatItCoversAsItIsDrawnEachFrame) {
  // A picture opaque on its left half only, drawn in the same place frame after frame: plainly,
  // under a clip that leaves a band of it, mirrored (its opaque half now on the right), and
  // plainly again. Each frame shows the colour under it where it is see-through or clipped
  // away, as frames drawn whole do.
  std::vector<std::vector<uint8_t>> pictures[2];
  for (int fast = 0; fast < 2; ++fast) {
    Rig rig(fast == 1);
    SdlRenderer& r = *rig.renderer;
    std::vector<uint8_t> texels = gradient(64, 64, 9);
    for (int y = 0; y < 64; ++y) {
      for (int x = 0; x < 64; ++x) {
        uint8_t* p = &texels[(static_cast<size_t>(y) * 64 + x) * 4];
        if (x < 32) {
          p[3] = 255;
        } else {
          std::fill_n(p, 4, uint8_t{0});
        }
      }
    }
    const TextureHandle picture = r.createTexture(64, 64, PixelFormat::RGBA8888, texels.data());
    const Color4B white(255, 255, 255, 255);
    for (int f = 0; f < 4; ++f) {
      r.beginFrame(Color4F(0.1f, 0.2f, 0.3f, 1));
      r.submit(quad(0, 0, kWidth, kHeight, Color4B(200, 40, 90, 255), kNoTexture));
      RenderCommand clip;
      clip.type = RenderCommandType::PushScissor;
      clip.scissor = Rect(0, 100, kWidth, 60);
      if (f == 1) r.submit(clip);
      RenderCommand c;
      c.type = RenderCommandType::Quads;
      c.texture = picture;
      const float u0 = f == 2 ? 1.0f : 0.0f, u1 = 1.0f - u0;
      c.addQuad(vertex(10, 20, white, u0, 1), vertex(190, 20, white, u1, 1), vertex(10, 280, white, u0, 0),
                vertex(190, 280, white, u1, 0));
      r.submit(c);
      if (f == 1) {
        RenderCommand pop;
        pop.type = RenderCommandType::PopScissor;
        r.submit(pop);
      }
      r.endFrame();
      pictures[fast].push_back(rig.picture());
    }
  }
  for (size_t f = 0; f < pictures[0].size(); ++f) EXPECT_EQ(pictures[0][f], pictures[1][f]) << "frame " << f;
}

TEST(TiledFrameTest, UprightSpritesShrunkUpToHalfDrawTheSameBytesOnBothPaths) {
  // Upright quads drawn at half to full size of their texels (the eight-pixel path reads those
  // from sixteen texels a row), mirrored or not, at fractional places, white, faded and tinted,
  // their frames in the middle of a texture and against each of its edges.
  constexpr int kW = 160, kH = 120, kTexW = 70, kTexH = 50;
  const std::vector<uint8_t> texels = gradient(kTexW, kTexH, 13), start = gradient(kW, kH, 3);
  RasterTexture texture;
  texture.rgba = texels.data();
  texture.width = kTexW;
  texture.height = kTexH;
  const uint8_t colours[][4] = {{255, 255, 255, 255}, {140, 140, 140, 140}, {255, 200, 90, 255}};
  // Texel rectangles: inside, at the left and right edges, at the top and bottom rows.
  const float frames[][4] = {{12, 9, 58, 41}, {0, 5, 40, 45}, {30, 0, 70, 36}, {6, 14, 70, 50}};
  std::vector<uint8_t> pictures[2];
  for (int vector = 0; vector < 2; ++vector) {
    setRasterVectorPath(vector == 1);
    pictures[vector] = start;
    const RasterSurface surface{pictures[vector].data(), kW, kH};
    int drawn = 0;
    for (float scale = 0.46f; scale <= 1.0f; scale += 0.045f) {
      for (const auto& f : frames) {
        for (int mirrored = 0; mirrored < 2; ++mirrored) {
          const uint8_t* colour = colours[drawn % 3];
          const float x = 3.3f + (drawn * 37) % 90 + 0.13f * (drawn % 7), y = 2.6f + (drawn * 23) % 70;
          const float w = (f[2] - f[0]) * scale, h = (f[3] - f[1]) * scale;
          float u0 = f[0] / kTexW, u1 = f[2] / kTexW;
          if (mirrored) std::swap(u0, u1);
          const float v0 = f[1] / kTexH, v1 = f[3] / kTexH;
          auto corner = [&](float cx, float cy, float u, float v) { return rasterVertex(cx, cy, colour, u, v); };
          const RasterVertex tl = corner(x, y, u0, v0), tr = corner(x + w, y, u1, v0), bl = corner(x, y + h, u0, v1),
                             br = corner(x + w, y + h, u1, v1);
          const RasterClip clip{0, 0, kW, kH};
          rasterizeTriangle(surface, clip, tl, tr, bl, &texture, BlendFunc::ALPHA_PREMULTIPLIED);
          rasterizeTriangle(surface, clip, bl, tr, br, &texture, BlendFunc::ALPHA_PREMULTIPLIED);
          ++drawn;
        }
      }
    }
  }
  setRasterVectorPath(true);
  EXPECT_EQ(pictures[0], pictures[1]);
}

TEST(TiledFrameTest, ATriangleWithAHoleLeavesTheHoleAndDrawsEveryOtherPixelAsWithout) {
  // Random triangles of every kind (colour only or textured, bilinear and nearest, colours that
  // vary across them or not, each blend) drawn twice over the same pixels, once with a random
  // hole: outside it the bytes match, inside it the pixels are untouched.
  uint32_t seed = 77;
  auto next = [&](int range) {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<int>((seed >> 8) % static_cast<uint32_t>(range));
  };
  constexpr int kW = 160, kH = 120;
  const std::vector<uint8_t> texels = gradient(37, 29, 5), start = gradient(kW, kH, 31);
  const BlendFunc blends[] = {BlendFunc::ALPHA_PREMULTIPLIED, BlendFunc::ALPHA_NON_PREMULTIPLIED, BlendFunc::ADDITIVE,
                              BlendFunc{1, 0}, BlendFunc{774, 0}};
  for (int vector = 0; vector < 2; ++vector) {
    setRasterVectorPath(vector == 1);
    for (int i = 0; i < 300; ++i) {
      RasterTexture texture;
      texture.rgba = texels.data();
      texture.width = 37;
      texture.height = 29;
      texture.nearest = next(3) == 0;
      texture.repeatU = texture.repeatV = next(2) == 0;
      const bool textured = next(4) != 0, varying = next(3) == 0;
      RasterVertex v[3];
      for (RasterVertex& p : v) {
        p.x = next(kW * 16 + 640) / 16.0f - 20;
        p.y = next(kH * 16 + 640) / 16.0f - 20;
        p.u = next(300) / 100.0f - 1;
        p.v = next(300) / 100.0f - 1;
        const uint8_t a = static_cast<uint8_t>(varying ? next(256) : 200);
        for (int c = 0; c < 3; ++c) p.c[c] = varying ? static_cast<uint8_t>(next(a + 1)) : a;
        p.c[3] = a;
      }
      if (next(3) == 0) {
        // Upright and wide, as sprites come, so spans run long on both sides of the hole.
        v[1].y = v[0].y;
        v[2].x = v[0].x;
      }
      const int hx = next(kW), hy = next(kH);
      const RasterClip hole{hx, hy, hx + 1 + next(kW / 2), hy + 1 + next(kH / 2)};
      const RasterClip clip{0, 0, kW, kH};
      const BlendFunc blend = blends[next(5)];
      std::vector<uint8_t> plain = start, holed = start;
      rasterizeTriangle(RasterSurface{plain.data(), kW, kH}, clip, v[0], v[1], v[2], textured ? &texture : nullptr, blend);
      rasterizeTriangle(RasterSurface{holed.data(), kW, kH}, clip, v[0], v[1], v[2], textured ? &texture : nullptr, blend,
                        &hole);
      for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
          const size_t at = (static_cast<size_t>(y) * kW + x) * 4;
          const bool inHole = x >= hole.x0 && x < hole.x1 && y >= hole.y0 && y < hole.y1;
          const std::vector<uint8_t>& want = inHole ? start : plain;
          ASSERT_EQ(std::memcmp(&holed[at], &want[at], 4), 0)
              << "triangle " << i << " pixel " << x << "," << y << (inHole ? " (in the hole)" : "") << " vector " << vector;
        }
      }
    }
  }
  setRasterVectorPath(true);
}

TEST(TiledFrameTest, AQuadsTwoHalvesDrawnTogetherMatchTheHalvesDrawnOneAfterTheOther) {
  // Quads as the game queues them (two triangles sharing a diagonal), drawn as a pair, row by row,
  // with the rows where the halves meet filled in one pass, against the two triangles drawn one
  // after the other: upright at fractional places, magnified and shrunk (the wobble of a button
  // around its own size), mirrored, turned, faded and tinted, every blend, clipped at tile edges,
  // with a part to draw alone and a hole, on both paths.
  uint32_t seed = 4242;
  auto next = [&](int range) {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<int>((seed >> 8) % static_cast<uint32_t>(range));
  };
  constexpr int kW = 192, kH = 96, kTexW = 90, kTexH = 70;
  const std::vector<uint8_t> texels = gradient(kTexW, kTexH, 17), start = gradient(kW, kH, 8);
  const BlendFunc blends[] = {BlendFunc::ALPHA_PREMULTIPLIED, BlendFunc::ALPHA_NON_PREMULTIPLIED, BlendFunc::ADDITIVE,
                              BlendFunc{1, 1}, BlendFunc::DISABLE, BlendFunc{774, 0}};
  const uint8_t colours[][4] = {{255, 255, 255, 255}, {150, 150, 150, 150}, {255, 180, 60, 255}};
  int joinable = 0;
  for (int vector = 0; vector < 2; ++vector) {
    setRasterVectorPath(vector == 1);
    for (int i = 0; i < 400; ++i) {
      RasterTexture texture;
      texture.rgba = texels.data();
      texture.width = kTexW;
      texture.height = kTexH;
      texture.repeatU = texture.repeatV = next(5) == 0;
      const uint8_t* colour = colours[next(3)];
      const float scale = 0.45f + next(120) / 100.0f, turn = next(5) == 0 ? 0.05f * (1 + next(8)) : 0.0f;
      const float w = (10 + next(70)) * scale, h = (6 + next(40)) * scale;
      const float x = next(kW * 16) / 16.0f - 20, y = next(kH * 16) / 16.0f - 10;
      float u0 = next(kTexW) / float(kTexW) - 0.05f, u1 = u0 + w / scale / kTexW;
      const float v0 = next(kTexH) / float(kTexH) - 0.05f, v1 = v0 + h / scale / kTexH;
      if (next(4) == 0) std::swap(u0, u1);
      auto corner = [&](float cx, float cy, float u, float v) {
        return rasterVertex(x + cx * std::cos(turn) - cy * std::sin(turn), y + cx * std::sin(turn) + cy * std::cos(turn), colour,
                            u, v);
      };
      const RasterVertex tl = corner(0, 0, u0, v0), tr = corner(w, 0, u1, v0), bl = corner(0, h, u0, v1), br = corner(w, h, u1, v1);
      // A tile of 64 x 32, as the queue anchors spans at; sometimes only a part of it, or a hole.
      const int tx = next(3) * 64, ty = next(3) * 32;
      const RasterClip clip{tx, ty, tx + 64, ty + 32};
      const RasterClip part{tx + next(20), ty + next(10), tx + 40 + next(25), ty + 20 + next(13)};
      const RasterClip hole{tx + next(60), ty + next(30), tx + 10 + next(60), ty + 5 + next(30)};
      const RasterClip* only = next(3) == 0 ? &part : nullptr;
      const RasterClip* holed = next(3) == 0 ? &hole : nullptr;
      const BlendFunc blend = blends[next(6)];
      std::vector<uint8_t> separate = start, together = start;
      rasterizeTriangle(RasterSurface{separate.data(), kW, kH}, clip, tl, tr, bl, &texture, blend, holed, only);
      rasterizeTriangle(RasterSurface{separate.data(), kW, kH}, clip, bl, tr, br, &texture, blend, holed, only);
      RasterTriangle first, second;
      prepareTriangle(tl, tr, bl, &texture, blend, first);
      prepareTriangle(bl, tr, br, &texture, blend, second);
      drawTrianglePair(RasterSurface{together.data(), kW, kH}, clip, first, second, &texture, blend, holed, only);
      ASSERT_EQ(separate, together) << "quad " << i << " vector " << vector << " scale " << scale << " turn " << turn;
      if (turn == 0 && first.joinedFiller != nullptr) ++joinable;
    }
  }
  setRasterVectorPath(true);
  // Most were quads whose halves can be joined.
  EXPECT_GT(joinable, 300);
}

}  // namespace

namespace {

TEST(TiledFrameTest, WithinAChangedTileOnlyThePixelsTheChangeReachesAreDrawnAgain) {
  // 64 × 64 pixels in tiles of 16 × 32; a dot one pixel lower each frame over a still background.
  RasterQueue queue(1);
  std::vector<uint8_t> pixels(64 * 64 * 4, 0);
  const RasterSurface surface{pixels.data(), 64, 64};
  auto corner = [](float x, float y, uint8_t grey) {
    RasterVertex v{};
    v.x = x;
    v.y = y;
    v.c[0] = v.c[1] = v.c[2] = grey;
    v.c[3] = 255;
    return v;
  };
  auto drawFrame = [&](RasterQueue& into, const RasterSurface& onto, float dotY) {
    const uint8_t black[4] = {0, 0, 0, 255};
    into.clearTo(black);
    into.beginBatch(RasterClip{0, 0, 64, 64}, nullptr, BlendFunc::ALPHA_PREMULTIPLIED);
    into.addTriangle(corner(0, 0, 80), corner(64, 0, 80), corner(0, 64, 80));
    into.addTriangle(corner(0, 64, 80), corner(64, 0, 80), corner(64, 64, 80));
    into.addTriangle(corner(20, dotY, 250), corner(24, dotY, 250), corner(20, dotY + 4, 250));
    into.flush(onto, true);
  };
  auto frame = [&](float dotY) { drawFrame(queue, surface, dotY); };
  frame(10);
  EXPECT_EQ(queue.lastDrawnTiles(), queue.lastTileCount());
  frame(11);
  ASSERT_EQ(queue.lastDrawnAreas().size(), 1u);
  const RasterClip drawn = queue.lastDrawnAreas()[0];
  // Within the tile the dot is in, the box of the dot's old and new place (with a pixel of
  // margin, two on the right and below) and nothing else.
  EXPECT_EQ(drawn.x0, 19);
  EXPECT_EQ(drawn.x1, 26);
  EXPECT_EQ(drawn.y0, 9);
  EXPECT_EQ(drawn.y1, 17);
  frame(11);
  EXPECT_TRUE(queue.lastDrawnAreas().empty());
  // Pixels changed behind the queue's back: the next frame, though the dot moves only a pixel
  // again (and its tile keeps its still layers by now), is drawn whole, as a fresh queue draws it.
  frame(12);
  queue.invalidate();
  std::fill(pixels.begin(), pixels.end(), uint8_t{7});
  frame(13);
  EXPECT_EQ(queue.lastDrawnTiles(), queue.lastTileCount());
  RasterQueue fresh(1);
  std::vector<uint8_t> expected(pixels.size(), 0);
  drawFrame(fresh, RasterSurface{expected.data(), 64, 64}, 13);
  EXPECT_EQ(pixels, expected);
}

}  // namespace

namespace {

TEST(TiledFrameTest, SpritesDrawnFromCopiesOfTheirSheetsTexelsMatchFramesDrawnFromTheSheet) {
  // Buttons from a wide sheet swing their size every frame, so after two frames each draws from a
  // copy of its texel rectangle: in the middle of the sheet, against its left and top edges and
  // its right and bottom ones (texels read past them are clamped), mirrored, tinted, from a
  // nearest-sampled sheet, and one that turns (its rectangle still holds all it reads). On the way
  // the sheet's pixels change (the copies made of the old ones must not be used) and a button
  // leaves for a while (its copy goes). Every frame must match a queue that reads the sheets
  // themselves, on both paths.
  constexpr int kW = 256, kH = 192, kSheet = 512;
  std::vector<uint8_t> sheet = gradient(kSheet, 160, 4), nearSheet = gradient(kSheet, 64, 12);
  struct Button {
    float cx, cy, w, h, u0, v0, u1, v1, turn;
    uint8_t colour[4];
    bool nearest;
  };
  const Button buttons[] = {
      {60.3f, 40.6f, 50, 52, 200, 40, 250, 92, 0, {255, 255, 255, 255}, false},    // inside
      {180.0f, 42.0f, 60, 44, 0, 0, 60, 44, 0, {255, 255, 255, 255}, false},       // the left and top edges
      {70.6f, 120.2f, 82, 70, 512, 160, 430, 90, 0, {200, 200, 200, 200}, false},  // mirrored, the far edges
      {190.4f, 130.7f, 46, 40, 300, 100, 346, 140, 0, {255, 180, 60, 255}, false}, // tinted
      {128.0f, 90.0f, 40, 30, 100, 10, 140, 40, 0, {255, 255, 255, 255}, true},    // nearest
      {200.0f, 170.0f, 40, 20, 140, 110, 180, 130, 0.3f, {255, 255, 255, 255}, false},  // turned
  };
  for (int vector = 0; vector < 2; ++vector) {
    setRasterVectorPath(vector == 1);
    RasterQueue copying(1), reading(1);
    reading.setReuseTiles(false);
    std::vector<uint8_t> fast(static_cast<size_t>(kW) * kH * 4), whole(fast.size());
    uint64_t sheetIdentity = 1;
    int fromCopies = 0;
    size_t withOldCopies = 0, withoutTheFirst = 0;
    for (int f = 0; f < 90; ++f) {
      if (f == 20) {
        // Drawn into: new pixels, a new identity, the same place in memory.
        for (size_t i = 0; i < sheet.size(); i += 7) sheet[i] = static_cast<uint8_t>(sheet[i] ^ 0x5A);
        ++sheetIdentity;
      }
      const RasterTexture texture{sheet.data(), kSheet, 160, false, false, false, sheetIdentity};
      const RasterTexture nearTexture{nearSheet.data(), kSheet, 64, false, false, true, 99};
      const bool away = f >= 40 && f < 80;  // the first button leaves
      for (RasterQueue* q : {&copying, &reading}) {
        const uint8_t clear[4] = {20, 30, 40, 255};
        q->clearTo(clear);
        for (size_t k = 0; k < sizeof buttons / sizeof buttons[0]; ++k) {
          if (k == 0 && away) continue;
          const Button& b = buttons[k];
          const RasterTexture& t = b.nearest ? nearTexture : texture;
          const float s = 1.0f + 0.04f * std::sin((f + 5 * static_cast<int>(k)) * 0.5f);
          const float hw = b.w * s / 2, hh = b.h * s / 2, c = std::cos(b.turn), sn = std::sin(b.turn);
          auto at = [&](float dx, float dy, float u, float v) {
            return rasterVertex(b.cx + dx * c - dy * sn, b.cy + dx * sn + dy * c, b.colour, u / t.width, v / t.height);
          };
          q->beginBatch(RasterClip{0, 0, kW, kH}, &t, BlendFunc::ALPHA_PREMULTIPLIED);
          const RasterVertex tl = at(-hw, -hh, b.u0, b.v0), tr = at(hw, -hh, b.u1, b.v0), bl = at(-hw, hh, b.u0, b.v1),
                             br = at(hw, hh, b.u1, b.v1);
          q->addTriangle(tl, tr, bl);
          q->addTriangle(bl, tr, br);
        }
      }
      copying.flush(RasterSurface{fast.data(), kW, kH}, true);
      reading.flush(RasterSurface{whole.data(), kW, kH}, true);
      ASSERT_EQ(fast, whole) << "frame " << f << " vector " << vector;
      EXPECT_EQ(reading.lastBatchesFromTexelCopies(), 0);
      fromCopies += copying.lastBatchesFromTexelCopies();
      if (f == 20 || f == 21) {
        EXPECT_EQ(copying.lastBatchesFromTexelCopies(), 1) << "only the nearest sheet's copy is good";
      }
      // The copies of the new pixels do not fit beside those of the old ones, which give way.
      if (f == 22) {
        EXPECT_EQ(copying.lastBatchesFromTexelCopies(), 6);
      }
      if (f == 39) withOldCopies = copying.texelCopyBytes();
      if (f == 79) withoutTheFirst = copying.texelCopyBytes();
      EXPECT_LE(copying.texelCopyBytes(), RasterQueue::kTexelCopyBudget);
    }
    // Each button from its copy on most frames. The copies of the old pixels went, and so did the
    // one of the button that left, which took one again on its return.
    EXPECT_GT(fromCopies, 5 * 80);
    EXPECT_GT(withoutTheFirst, 0u);
    EXPECT_LT(withoutTheFirst, withOldCopies);
    EXPECT_GT(copying.texelCopyBytes(), withoutTheFirst);
  }
  setRasterVectorPath(true);
}

}  // namespace
