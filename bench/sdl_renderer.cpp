// Cost of one desktop frame drawn by the SDL backend's rasterizer: the backend's test scene at a
// phone-sized window (the desktop loop needs it well under 16 ms), and full-screen fills with the
// blend pairs the game uses.
#include <benchmark/benchmark.h>

#include "engine/Engine.h"
#include "engine/backends/sdl/SdlRenderer.h"
#include "engine/backends/sdl/SdlTestScene.h"

using namespace engine;

namespace {

void BM_TestSceneFrame(benchmark::State& state) {
  Director::purgeInstance();
  const int w = static_cast<int>(state.range(0)), h = w * 16 / 9;
  Director* d = Director::getInstance();
  d->setFrameSize(Size(static_cast<float>(w), static_cast<float>(h)));
  d->setRenderer(SdlRenderer::createOffscreen(w, h));
  SdlTestSceneOptions options;
  options.width = static_cast<float>(w);
  options.height = static_cast<float>(h);
  d->runWithScene(createSdlTestScene(options));
  for (int i = 0; i < 30; ++i) d->mainLoop(1.0f / 60.0f);  // particles up to speed
  for (auto _ : state) d->mainLoop(1.0f / 60.0f);
  Director::purgeInstance();
}
BENCHMARK(BM_TestSceneFrame)->Arg(360)->Arg(540)->Unit(benchmark::kMillisecond);

void BM_FullScreenQuad(benchmark::State& state) {
  auto r = SdlRenderer::createOffscreen(540, 960);
  // The rasterizer's own pace: every pixel every frame, on one thread (the game's renderer would
  // keep this unchanging frame as it is).
  r->setReuseUnchangedTiles(false);
  r->setRasterThreads(1);
  const uint8_t texel[4] = {200, 100, 50, 128};
  const TextureHandle texture = r->createTexture(1, 1, PixelFormat::RGBA8888, texel);
  RenderCommand quad;
  quad.texture = state.range(1) ? texture : kNoTexture;
  quad.blend = state.range(0) == 0 ? BlendFunc::ALPHA_PREMULTIPLIED
               : state.range(0) == 1 ? BlendFunc::ADDITIVE
                                     : BlendFunc{774, 0};
  auto v = [](float x, float y, float u, float vv) {
    Vertex out;
    out.position = Vec2(x, y);
    out.color = Color4B(255, 255, 255, 200);
    out.texCoords = {u, vv};
    return out;
  };
  quad.addQuad(v(0, 0, 0, 1), v(540, 0, 1, 1), v(0, 960, 0, 0), v(540, 960, 1, 0));
  for (auto _ : state) {
    r->beginFrame(Color4F(0, 0, 0, 1));
    r->submit(quad);
    r->endFrame();
  }
  state.SetItemsProcessed(state.iterations() * 540 * 960);
}
// blend: 0 premultiplied, 1 additive, 2 multiply (the general path); textured or not.
BENCHMARK(BM_FullScreenQuad)->ArgsProduct({{0, 1, 2}, {0, 1}})->Unit(benchmark::kMillisecond);

}  // namespace
