// The tiled rasterizer on its own, with what the idle title gives it each frame: a still picture
// (a magnified backdrop, panels) and a few buttons from a big sheet that swing their size a little
// every frame, so their tiles are drawn again from the still layers kept under them. Measured
// warm (frames back to back), cold (the caches filled with other memory between frames) and after
// a real sleep of a frame interval (as an idle window's frames find the caches and the TLB).
#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

#include "engine/backends/sdl/RasterQueue.h"
#include "engine/backends/sdl/SoftwareRasterizer.h"

using namespace engine;

namespace {

constexpr int kWidth = 720, kHeight = 1280;

std::vector<uint8_t> picture(int w, int h, int seed, bool opaque) {
  std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
      const uint8_t a = opaque ? 255 : static_cast<uint8_t>((x * 13 + y * 7 + seed) % 256);
      p[0] = static_cast<uint8_t>(((x * 3 + seed) % 256) * a / 255);
      p[1] = static_cast<uint8_t>(((y * 5 + seed) % 256) * a / 255);
      p[2] = static_cast<uint8_t>(((x + y) % 256) * a / 255);
      p[3] = a;
    }
  }
  return px;
}

// A sheet of buttons: each frame opaque inside, its edges fading out over three texels.
std::vector<uint8_t> buttonSheet(int size) {
  std::vector<uint8_t> px = picture(size, size, 3, true);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      // Cells of 128 texels, a button in the top left of each (up to 96 x 84).
      const int fx = x % 128, fy = y % 128;
      const int edge = std::min({fx, fy, (fx < 60 ? 49 : fx < 90 ? 81 : 95) - fx, (fy < 60 ? 51 : 83) - fy});
      if (edge >= 3) continue;
      uint8_t* p = &px[(static_cast<size_t>(y) * size + x) * 4];
      const int a = edge * 85;
      for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(p[i] * a / 255);
    }
  }
  return px;
}

RasterVertex corner(float x, float y, float u, float v) {
  RasterVertex r{};
  r.x = x;
  r.y = y;
  r.c[0] = r.c[1] = r.c[2] = r.c[3] = 255;
  r.u = u;
  r.v = v;
  return r;
}

struct Scene {
  std::vector<uint8_t> screen = std::vector<uint8_t>(static_cast<size_t>(kWidth) * kHeight * 4);
  std::vector<uint8_t> backdrop = picture(644, 1144, 1, true), sheet = buttonSheet(1024), label = picture(180, 26, 9, false);
  RasterTexture backdropTexture, sheetTexture, labelTexture;
  Scene() {
    backdropTexture = RasterTexture{backdrop.data(), 644, 1144, false, false, false, 1};
    sheetTexture = RasterTexture{sheet.data(), 1024, 1024, false, false, false, 2};
    labelTexture = RasterTexture{label.data(), 180, 26, false, false, false, 3};
  }

  // A quad from texels (u0, v0)-(u1, v1) of `t` onto pixels (x0, y0)-(x1, y1); `opaque` for the
  // part of it known to hide what is under it.
  void quad(RasterQueue& q, const RasterTexture& t, float x0, float y0, float x1, float y1, float u0, float v0, float u1,
            float v1, const RasterClip* opaque = nullptr) {
    q.beginBatch(RasterClip{0, 0, kWidth, kHeight}, &t, BlendFunc::ALPHA_PREMULTIPLIED);
    const float w = static_cast<float>(t.width), h = static_cast<float>(t.height);
    const RasterVertex a = corner(x0, y0, u0 / w, v0 / h), b = corner(x1, y0, u1 / w, v0 / h), c = corner(x0, y1, u0 / w, v1 / h),
                       d = corner(x1, y1, u1 / w, v1 / h);
    q.addTriangle(a, b, c);
    q.addTriangle(c, b, d);
    if (opaque != nullptr) q.markLastPairOpaque(*opaque);
  }

  void frame(RasterQueue& q, int f) {
    const uint8_t black[4] = {0, 0, 0, 255};
    q.clearTo(black);
    const RasterClip all{0, 0, kWidth, kHeight};
    quad(q, backdropTexture, 0, 0, kWidth, kHeight, 0, 0, 644, 1144, &all);
    // Still panels and their labels.
    quad(q, sheetTexture, 21, 818, 700, 911, 0, 512, 600, 600);
    quad(q, labelTexture, 215, 850, 398, 879, 0, 0, 180, 26);
    quad(q, sheetTexture, 4, 918, 717, 1072, 0, 640, 700, 790);
    // The buttons, each swinging ±3 % about its centre, out of step with the others.
    struct Button {
      float cx, cy, w, h, u, v;
    };
    const Button buttons[] = {{437, 41, 50, 52, 0, 128},       {680, 41, 50, 52, 128, 128},   {663, 113, 82, 84, 256, 128},
                              {79.5f, 149, 82, 84, 384, 128}, {380, 1020, 96, 48, 512, 128}};
    int k = 0;
    for (const Button& b : buttons) {
      const float s = 1.0f + 0.03f * std::sin((f + 7 * k++) * 0.13f);
      const float hw = b.w * s / 2, hh = b.h * s / 2;
      const RasterClip inside{static_cast<int>(std::ceil(b.cx - hw + 3 * s)), static_cast<int>(std::ceil(b.cy - hh + 3 * s)),
                              static_cast<int>(b.cx + hw - 3 * s), static_cast<int>(b.cy + hh - 3 * s)};
      quad(q, sheetTexture, b.cx - hw, b.cy - hh, b.cx + hw, b.cy + hh, b.u, b.v, b.u + b.w, b.v + b.h, &inside);
    }
    q.flush(RasterSurface{screen.data(), kWidth, kHeight}, true);
  }
};

void BM_IdleButtons(benchmark::State& state) {
  const bool cold = state.range(0) != 0;
  Scene scene;
  RasterQueue queue(1);
  int f = 0;
  for (; f < 10; ++f) scene.frame(queue, f);
  std::vector<uint8_t> other(cold ? static_cast<size_t>(state.range(0)) << 20 : 0);
  double drawn = 0;
  for (auto _ : state) {
    if (cold) {
      state.PauseTiming();
      for (size_t i = 0; i < other.size(); i += 64) other[i] = static_cast<uint8_t>(other[i] + 1);
      state.ResumeTiming();
    }
    scene.frame(queue, f++);
    for (const RasterClip& r : queue.lastDrawnAreas()) drawn += static_cast<double>(r.x1 - r.x0) * (r.y1 - r.y0);
  }
  state.counters["pixels_drawn"] = drawn / static_cast<double>(state.iterations());
  state.SetLabel(cold ? "cold" : "warm");
}
BENCHMARK(BM_IdleButtons)->ArgName("evict_mb")->Arg(0)->Arg(2)->Arg(48)->Unit(benchmark::kMicrosecond);

double threadCpuSeconds() {
  timespec ts;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// Each frame after sleeping a frame interval, in this thread's CPU time.
void BM_IdleButtonsAfterSleep(benchmark::State& state) {
  Scene scene;
  RasterQueue queue(1);
  int f = 0;
  for (; f < 10; ++f) scene.frame(queue, f);
  double fromCopies = 0;
  for (auto _ : state) {
    std::this_thread::sleep_for(std::chrono::microseconds(16667));
    const double before = threadCpuSeconds();
    scene.frame(queue, f++);
    state.SetIterationTime(threadCpuSeconds() - before);
    fromCopies += queue.lastBatchesFromTexelCopies();
  }
  state.counters["batches_from_copies"] = fromCopies / static_cast<double>(state.iterations());
}
BENCHMARK(BM_IdleButtonsAfterSleep)->Iterations(300)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
