// Cost of one desktop frame drawn by the SDL backend's rasterizer: the backend's test scene at a
// phone-sized window (the desktop loop needs it well under 16 ms), and full-screen fills with the
// blend pairs the game uses.
#include <benchmark/benchmark.h>

#include "engine/Engine.h"
#include "engine/backends/sdl/SdlRenderer.h"
#include "engine/backends/sdl/FrameScaler.h"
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

// Showing a whole 720 x 1280 frame in a window of another size (what a resize, an uncovered
// window or a frame that changed everywhere costs on top of drawing it): the bilinear scaling
// into the window's 32-bit pixels, one thread.
void BM_ShowWholeFrameScaled(benchmark::State& state) {
  const int fw = 720, fh = 1280;
  const int ow = static_cast<int>(state.range(0)), oh = static_cast<int>(state.range(1));
  std::vector<uint8_t> frame(static_cast<size_t>(fw) * fh * 4);
  for (size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<uint8_t>(i * 2654435761u >> 13);
  std::vector<uint32_t> window(static_cast<size_t>(ow) * oh);
  WindowPixels out;
  out.pixels = reinterpret_cast<uint8_t*>(window.data());
  out.pitch = ow * 4;
  out.width = ow;
  out.height = oh;
  const Letterbox box = Letterbox::fit(fw, fh, ow, oh);
  FrameScaler scaler;
  for (auto _ : state) {
    scaler.show(frame.data(), box, RasterClip{0, 0, ow, oh}, out);
    benchmark::DoNotOptimize(window.data());
  }
  state.SetItemsProcessed(state.iterations() * box.width * box.height);
  state.counters["picture_px"] = static_cast<double>(box.width) * box.height;
}
BENCHMARK(BM_ShowWholeFrameScaled)->Args({990, 1760})->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMillisecond);
