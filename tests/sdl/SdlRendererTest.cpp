// The offscreen SDL renderer against what GL would draw: blend pairs, orientation, clipping,
// repeating textures and render targets.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "engine/backends/sdl/SdlRenderer.h"

using namespace engine;

namespace {

struct Picture {
  std::vector<uint8_t> rgba;
  int width = 0;
  int height = 0;
  // (x, y) with y counted from the top row.
  Color4B at(int x, int y) const {
    const uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
    return Color4B(p[0], p[1], p[2], p[3]);
  }
};

Picture screen(SdlRenderer& r) {
  Picture p;
  EXPECT_TRUE(r.readScreen(p.rgba, p.width, p.height));
  return p;
}

RenderCommand quad(float x0, float y0, float x1, float y1, Color4B color, TextureHandle texture = kNoTexture,
                   float u1 = 1.0f, float v1 = 1.0f) {
  RenderCommand c;
  c.type = RenderCommandType::Quads;
  c.texture = texture;
  auto v = [&](float x, float y, float u, float vv) {
    Vertex out;
    out.position = Vec2(x, y);
    out.color = color;
    out.texCoords = {u, vv};
    return out;
  };
  c.addQuad(v(x0, y0, 0, v1), v(x1, y0, u1, v1), v(x0, y1, 0, 0), v(x1, y1, u1, 0));
  return c;
}

void expectColor(const Color4B& got, int r, int g, int b, const char* what, int tolerance = 2) {
  EXPECT_NEAR(got.r, r, tolerance) << what;
  EXPECT_NEAR(got.g, g, tolerance) << what;
  EXPECT_NEAR(got.b, b, tolerance) << what;
}

TEST(SdlRendererTest, BlendPairsDrawWhatGlWould) {
  // A colour (straight 200, 100, 40 at alpha 128) over a grey background, with each pair the
  // content uses. Sources with factor ONE are submitted premultiplied, as the nodes do.
  struct Case {
    BlendFunc blend;
    bool premultipliedSource;
    const char* name;
  };
  const Case cases[] = {
      {BlendFunc::ALPHA_PREMULTIPLIED, true, "premultiplied alpha"},
      {BlendFunc::ALPHA_NON_PREMULTIPLIED, false, "straight alpha"},
      {BlendFunc::ADDITIVE, false, "additive"},
      {BlendFunc{1, 1}, true, "premultiplied additive"},
      {BlendFunc::DISABLE, true, "no blending"},
      {BlendFunc{774, 0}, false, "multiply"},
  };
  const float a = 128 / 255.0f;
  const float src[3] = {200, 100, 40};
  const float bg = 60;
  for (const Case& c : cases) {
    for (bool textured : {false, true}) {
      auto r = SdlRenderer::createOffscreen(8, 8);
      ASSERT_NE(r, nullptr);
      r->beginFrame(Color4F(bg / 255, bg / 255, bg / 255, 1));
      const float k = c.premultipliedSource ? a : 1.0f;
      Color4B vertex(uint8_t(std::lround(src[0] * k)), uint8_t(std::lround(src[1] * k)), uint8_t(std::lround(src[2] * k)), 128);
      TextureHandle tex = kNoTexture;
      if (textured) {
        // A white texel (premultiplied, as the caches make them) carries the vertex colour.
        const uint8_t white[4] = {255, 255, 255, 255};
        tex = r->createTexture(1, 1, PixelFormat::RGBA8888, white);
        ASSERT_NE(tex, kNoTexture);
      }
      RenderCommand cmd = quad(0, 0, 8, 8, vertex, tex);
      cmd.blend = c.blend;
      r->submit(cmd);
      r->endFrame();
      // GL: out = s·srcFactor + d·dstFactor with s the submitted colour.
      float want[3];
      for (int i = 0; i < 3; ++i) {
        const float s = vertex.r * 0 + (i == 0 ? vertex.r : i == 1 ? vertex.g : vertex.b);
        const float sf = c.blend.src == 770 ? a : 1.0f;
        const float df = c.blend.dst == 771 ? 1 - a : c.blend.dst == 1 ? 1.0f : 0.0f;
        want[i] = c.blend.src == 774 ? s * bg / 255 : std::min(255.0f, s * sf + bg * df);
      }
      const std::string what = std::string(c.name) + (textured ? " (textured)" : "");
      expectColor(screen(*r).at(4, 4), int(want[0]), int(want[1]), int(want[2]), what.c_str(), 3);
    }
  }
}

TEST(SdlRendererTest, WorldIsYUpAndRotatedGeometryLandsWhereItsVerticesAre) {
  auto r = SdlRenderer::createOffscreen(40, 20);
  ASSERT_NE(r, nullptr);
  r->beginFrame(Color4F(0, 0, 0, 1));
  // A red square in the bottom-left corner of the world ...
  r->submit(quad(0, 0, 10, 10, Color4B(255, 0, 0, 255)));
  // ... and a green diamond (a quad turned by 45°) centred at (30, 10).
  RenderCommand diamond;
  auto v = [](float x, float y) {
    Vertex out;
    out.position = Vec2(x, y);
    out.color = Color4B(0, 255, 0, 255);
    return out;
  };
  diamond.addQuad(v(30, 2), v(38, 10), v(22, 10), v(30, 18));
  r->submit(diamond);
  r->endFrame();
  Picture p = screen(*r);
  expectColor(p.at(2, 17), 255, 0, 0, "bottom-left is at the bottom of the picture");
  expectColor(p.at(2, 2), 0, 0, 0, "top-left stays clear");
  expectColor(p.at(30, 10), 0, 255, 0, "diamond centre");
  expectColor(p.at(23, 3), 0, 0, 0, "outside the diamond's edge");
  expectColor(p.at(35, 10), 0, 255, 0, "towards the diamond's right tip");
  EXPECT_EQ(r->getDrawCalls(), 2u);
}

TEST(SdlRendererTest, FansAndSharedEdgesCoverEachPixelExactlyOnce) {
  // Additive grey: a pixel drawn twice shows 160, one left out shows 0.
  auto r = SdlRenderer::createOffscreen(21, 21);
  ASSERT_NE(r, nullptr);
  r->beginFrame(Color4F(0, 0, 0, 1));
  RenderCommand fan;
  fan.blend = BlendFunc{1, 1};
  auto v = [](float x, float y) {
    Vertex out;
    out.position = Vec2(x, y);
    out.color = Color4B(80, 80, 80, 255);
    return out;
  };
  // Twelve slices around (10.5, 10.5), the centre of a pixel, as a dot is drawn.
  fan.vertices.push_back(v(10.5f, 10.5f));
  for (int i = 0; i <= 12; ++i) {
    const float t = static_cast<float>(i) * 3.14159265f / 6;
    fan.vertices.push_back(v(10.5f + 9 * std::cos(t), 10.5f + 9 * std::sin(t)));
  }
  for (uint16_t i = 1; i <= 12; ++i) {
    for (uint16_t k : {uint16_t(0), i, uint16_t(i + 1)}) fan.indices.push_back(k);
  }
  r->submit(fan);
  r->endFrame();
  Picture p = screen(*r);
  for (int y = 4; y <= 16; ++y) {
    for (int x = 4; x <= 16; ++x) EXPECT_EQ(p.at(x, y).r, 80) << x << "," << y;
  }
}

TEST(SdlRendererTest, ScissorsNestAndAnEmptyOneHidesEverything) {
  auto r = SdlRenderer::createOffscreen(20, 20);
  ASSERT_NE(r, nullptr);
  r->beginFrame(Color4F(0, 0, 0, 1));
  RenderCommand push;
  push.type = RenderCommandType::PushScissor;
  push.scissor = Rect(0, 0, 10, 20);  // left half
  r->submit(push);
  push.scissor = Rect(5, 10, 15, 10);  // intersected: x 5..10, y 10..20 (the top)
  r->submit(push);
  r->submit(quad(0, 0, 20, 20, Color4B(255, 255, 255, 255)));
  RenderCommand pop;
  pop.type = RenderCommandType::PopScissor;
  r->submit(pop);
  push.scissor = Rect(15, 0, 0, 0);  // empty inside the left half
  r->submit(push);
  r->submit(quad(0, 0, 20, 20, Color4B(255, 0, 0, 255)));
  r->submit(pop);
  r->submit(pop);
  r->submit(quad(18, 0, 20, 2, Color4B(0, 0, 255, 255)));  // clipping is over again
  r->endFrame();
  Picture p = screen(*r);
  expectColor(p.at(7, 3), 255, 255, 255, "inside both scissors");
  expectColor(p.at(2, 3), 0, 0, 0, "left of the inner scissor");
  expectColor(p.at(7, 15), 0, 0, 0, "below the inner scissor");
  expectColor(p.at(12, 3), 0, 0, 0, "right of the outer scissor");
  expectColor(p.at(19, 19), 0, 0, 255, "after the last pop");
}

TEST(SdlRendererTest, RepeatingTexturesRepeatAndOthersClamp) {
  auto r = SdlRenderer::createOffscreen(40, 4);
  ASSERT_NE(r, nullptr);
  // red | blue
  const uint8_t stripes[16] = {255, 0, 0, 255, 0, 0, 255, 255, 255, 0, 0, 255, 0, 0, 255, 255};
  TextureHandle repeating = r->createTexture(2, 2, PixelFormat::RGBA8888, stripes);
  TextureHandle clamped = r->createTexture(2, 2, PixelFormat::RGBA8888, stripes);
  TextureParameters params;
  params.minFilter = params.magFilter = 9728;
  params.wrapS = 10497;
  r->setTextureParameters(repeating, params);
  params.wrapS = 33071;
  r->setTextureParameters(clamped, params);
  r->beginFrame(Color4F(0, 0, 0, 1));
  r->submit(quad(0, 2, 40, 4, Color4B(255, 255, 255, 255), repeating, 4.0f));  // top rows
  r->submit(quad(0, 0, 40, 2, Color4B(255, 255, 255, 255), clamped, 4.0f));    // bottom rows
  r->endFrame();
  Picture p = screen(*r);
  // Four copies of red|blue, each 10 pixels wide.
  for (int copy = 0; copy < 4; ++copy) {
    expectColor(p.at(copy * 10 + 2, 0), 255, 0, 0, "repeated red");
    expectColor(p.at(copy * 10 + 7, 0), 0, 0, 255, "repeated blue");
  }
  // Clamped: the coordinates stop at the texture's edge, so only the far end is blue.
  expectColor(p.at(2, 3), 255, 0, 0, "clamped start");
  expectColor(p.at(37, 3), 0, 0, 255, "clamped end");
}

TEST(SdlRendererTest, RenderTargetsReadBackStraightAndDrawBackUnchanged) {
  auto r = SdlRenderer::createOffscreen(10, 10);
  ASSERT_NE(r, nullptr);
  TextureHandle target = r->createTexture(4, 4, PixelFormat::RGBA8888, nullptr);
  ASSERT_NE(target, kNoTexture);
  const Color4F clear(0, 0, 0, 0);
  ASSERT_TRUE(r->beginRenderTarget(target, Rect(100, 100, 4, 4), &clear));
  EXPECT_FALSE(r->beginRenderTarget(target, Rect(0, 0, 4, 4), &clear)) << "targets do not nest";
  // Half-transparent orange (premultiplied) over the top half of the target's world rect.
  r->submit(quad(100, 102, 104, 104, Color4B(100, 50, 0, 128)));
  r->endRenderTarget();
  std::vector<uint8_t> rgba;
  int w = 0, h = 0;
  ASSERT_TRUE(r->readPixels(target, rgba, w, h));
  ASSERT_EQ(w, 4);
  ASSERT_EQ(h, 4);
  // Row 0 is the top: straight orange there, transparent below.
  EXPECT_NEAR(rgba[0], 199, 3);
  EXPECT_NEAR(rgba[1], 100, 3);
  EXPECT_EQ(rgba[3], 128);
  EXPECT_EQ(rgba[(3 * 4) * 4 + 3], 0);

  // Drawn as a premultiplied sprite over white, the target gives what the quad would have.
  r->beginFrame(Color4F(1, 1, 1, 1));
  r->submit(quad(0, 0, 10, 10, Color4B(255, 255, 255, 255), target));
  r->endFrame();
  Picture p = screen(*r);
  expectColor(p.at(5, 2), int(100 + 255 * (1 - 128 / 255.0f)), int(50 + 255 * (1 - 128 / 255.0f)),
              int(255 * (1 - 128 / 255.0f)), "target drawn back", 4);
  expectColor(p.at(5, 8), 255, 255, 255, "transparent part");

  r->destroyTexture(target);
  EXPECT_FALSE(r->readPixels(target, rgba, w, h));
  EXPECT_EQ(r->createTexture(0, 4, PixelFormat::RGBA8888, nullptr), kNoTexture);
}

TEST(SdlRendererTest, AlphaOnlyAndRgbTexturesBecomeRgba) {
  auto r = SdlRenderer::createOffscreen(2, 1);
  ASSERT_NE(r, nullptr);
  const uint8_t alpha[1] = {255};
  const uint8_t rgb[3] = {10, 200, 30};
  TextureHandle a8 = r->createTexture(1, 1, PixelFormat::A8, alpha);
  TextureHandle rgb888 = r->createTexture(1, 1, PixelFormat::RGB888, rgb);
  r->beginFrame(Color4F(0, 0, 0, 1));
  r->submit(quad(0, 0, 1, 1, Color4B(255, 0, 255, 255), a8));
  r->submit(quad(1, 0, 2, 1, Color4B(255, 255, 255, 255), rgb888));
  r->endFrame();
  Picture p = screen(*r);
  expectColor(p.at(0, 0), 255, 0, 255, "alpha-only texture takes the vertex colour");
  expectColor(p.at(1, 0), 10, 200, 30, "rgb texture is opaque");
}

TEST(SdlRendererTest, HandlesOfDestroyedTexturesNameNothingAndAreNotGivenAgain) {
  // Labels change their text all the time: each time one texture goes and another comes. A
  // handle that once named a texture must not name a later one (the tiles' record of what they
  // drew knows textures by handle), and must not reach the texture in its old slot.
  auto r = SdlRenderer::createOffscreen(2, 1);
  ASSERT_NE(r, nullptr);
  const uint8_t red[4] = {255, 0, 0, 255}, blue[4] = {0, 0, 255, 255};
  const TextureHandle kept = r->createTexture(1, 1, PixelFormat::RGBA8888, blue);
  std::vector<TextureHandle> given;
  std::vector<uint8_t> rgba;
  int w = 0, h = 0;
  for (int i = 0; i < 5000; ++i) {
    const TextureHandle t = r->createTexture(1, 1, PixelFormat::RGBA8888, red);
    ASSERT_NE(t, kNoTexture);
    given.push_back(t);
    if (i % 3 != 0) r->destroyTexture(t);  // a third stay
  }
  EXPECT_EQ(r->getTextureCount(), 1u + (5000 + 2) / 3);
  std::vector<TextureHandle> sorted = given;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end()) << "a handle was given twice";
  for (size_t i = 0; i < given.size(); ++i) {
    EXPECT_EQ(r->readPixels(given[i], rgba, w, h), i % 3 == 0) << "texture " << i;
    EXPECT_EQ(r->updateTexture(given[i], 0, 0, 1, 1, blue), i % 3 == 0) << "texture " << i;
  }
  r->destroyTexture(given.front());
  r->destroyTexture(given.front());  // twice: nothing happens
  EXPECT_FALSE(r->readPixels(given.front(), rgba, w, h));
  // A command naming a gone texture draws nothing; the one kept all along still draws.
  r->beginFrame(Color4F(0, 0, 0, 1));
  r->submit(quad(0, 0, 1, 1, Color4B(255, 255, 255, 255), given[1]));
  r->submit(quad(1, 0, 2, 1, Color4B(255, 255, 255, 255), kept));
  r->endFrame();
  Picture p = screen(*r);
  expectColor(p.at(0, 0), 0, 0, 0, "a gone texture draws nothing");
  expectColor(p.at(1, 0), 0, 0, 255, "the kept texture");
}

}  // namespace
