// One frame of the running game at 720 x 1280: the title screen, and a busy round (the columns
// filled, specials falling, the scripted player tapping every 0.15 s so tap effects, particles and
// flying letters are in the air). Each is measured headless (update and draw submission to the
// null renderer) and, where the build has the desktop renderer, fully rasterized offscreen.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <vector>
#include <filesystem>
#include <memory>
#include <string>

#include "app/CAutoplayBot.h"
#include "app/CGameApplication.h"
#include "app/CTransitionHelper.h"
#include "data/CAppDataAccessHelper.h"
#include "data/CBuildConfig.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/backends/headless/RecordingAudioBackend.h"
#include "engine/platform/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/NullRenderer.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "game/CPuzzleBoardLayer.h"
#include "game/CPuzzleScene.h"
#include "game/CPuzzleUserData.h"
#include "tests/app/AppTestFixture.h"
#include "tests/support/HeadlessHarness.h"
#include "ui/LayoutGlobals.h"

#if __has_include("engine/backends/sdl/SdlRenderer.h")
#include "engine/backends/sdl/SdlRenderer.h"
#define HF_BENCH_HAVE_SOFTWARE_RENDERER 1
#else
#define HF_BENCH_HAVE_SOFTWARE_RENDERER 0
#endif

namespace {

constexpr int kWidth = 720;
constexpr int kHeight = 1280;
constexpr float kFrame = 1.0f / 60.0f;
// Each repetition is a fresh launch, warmed up and then measured over a fixed count of frames.
constexpr int kRoundWarmupSeconds = 6;
constexpr int kMeasuredFrames = 300;

// Whether two frames as the null renderer saw them would draw the same picture.
bool SameFrame(const std::vector<engine::RenderCommand>& a, const std::vector<engine::RenderCommand>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const engine::RenderCommand& x = a[i];
    const engine::RenderCommand& y = b[i];
    if (x.type != y.type || x.texture != y.texture || x.blend != y.blend || x.indices != y.indices ||
        x.vertices.size() != y.vertices.size() ||
        std::memcmp(&x.scissor, &y.scissor, sizeof x.scissor) != 0 ||
        (!x.vertices.empty() &&
         std::memcmp(x.vertices.data(), y.vertices.data(), x.vertices.size() * sizeof(engine::Vertex)) != 0)) {
      return false;
    }
  }
  return true;
}

int CountNodes(const engine::Node* node) {
  int n = 1;
  for (const engine::Node* child : node->getChildren()) n += CountNodes(child);
  return n;
}

// A launched game on its own writable folder, the server pointed at a closed port, set up as the
// app tests set theirs up.
class GameSession {
 public:
  explicit GameSession(bool software) {
    apptest::PrepareEngine(m_cDir, &m_pcAudio);
    m_pcHarness = std::make_unique<hftest::HeadlessHarness>(engine::Size(kWidth, kHeight), 1.0f);
    engine::AudioEngine::setBackend(m_pcAudio);
#if HF_BENCH_HAVE_SOFTWARE_RENDERER
    if (software) {
      auto renderer = engine::SdlRenderer::createOffscreen(kWidth, kHeight);
      m_bSoftware = renderer != nullptr;
      if (renderer) m_pcHarness->director()->setRenderer(std::move(renderer));
    }
#endif
    m_pcApp = std::make_unique<CGameApplication>();
    m_bLaunched = m_pcApp->applicationDidFinishLaunching();
  }
  ~GameSession() {
    if (m_pcApp) m_pcApp->applicationWillTerminate();
    m_pcApp.reset();
    m_pcHarness.reset();
    SetLayoutGlobals(640, 960, 1.0f);
  }

  bool launched() const { return m_bLaunched; }
  bool software() const { return m_bSoftware; }

  static CPuzzleScene* Puzzle() {
    CTransitionHelper* helper = CTransitionHelper::peekInstance();
    if (!helper || helper->GetCurrentScene() != K_SCENE_PUZZLE) return nullptr;
    return dynamic_cast<CPuzzleScene*>(CTransitionHelper::GetCurrentSceneChild());
  }

  // Steps the game with the bot until `ready` holds; false after `limit` seconds of game time.
  template <class Ready>
  bool AdvanceUntil(CAutoplayBot* bot, Ready ready, float limit) {
    for (float t = 0; t < limit; t += kFrame) {
      if (ready()) return true;
      Step(bot);
    }
    return ready();
  }
  void Step(CAutoplayBot* bot) {
    engine::Director::getInstance()->mainLoop(kFrame);
    if (bot) bot->Update(kFrame);
  }
  // Draw commands of the last frame, as the null renderer saw them (0 with another renderer).
  size_t DrawCount() const {
    engine::NullRenderer* null = dynamic_cast<engine::NullRenderer*>(engine::Director::getInstance()->getRenderer());
    return null ? null->lastFrame().size() : 0;
  }
  int NodeCount() const {
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    return scene ? CountNodes(scene) : 0;
  }

 private:
  ScopedTempDir m_cDir;
  std::shared_ptr<engine::RecordingAudioBackend> m_pcAudio;
  std::unique_ptr<hftest::HeadlessHarness> m_pcHarness;
  std::unique_ptr<CGameApplication> m_pcApp;
  bool m_bLaunched = false;
  bool m_bSoftware = false;
};

bool SkipWithoutRenderer(benchmark::State& state, bool software) {
  if (software && !HF_BENCH_HAVE_SOFTWARE_RENDERER) {
    state.SkipWithError("not measured: this build has no software renderer (engine/backends/sdl)");
    return true;
  }
  return false;
}

// The title screen, idle, after the comic was tapped through.
void BM_TitleFrame(benchmark::State& state) {
  const bool software = state.range(0) != 0;
  if (SkipWithoutRenderer(state, software)) return;
  GameSession game(software);
  CAutoplayBot bot(1, 0);
  if (!game.launched() ||
      !game.AdvanceUntil(&bot, [&] { return bot.GetPhase() == CAutoplayBot::EPhase::Title; }, 30.0f)) {
    state.SkipWithError("the title screen was not reached");
    return;
  }
  // Let the screen's entrance finish without the bot, which would start a round.
  for (int i = 0; i < 120; ++i) game.Step(nullptr);
  for (auto _ : state) game.Step(nullptr);
  // Then, untimed: how many of 60 frames draw exactly what the frame before drew (headless only).
  engine::NullRenderer* null = dynamic_cast<engine::NullRenderer*>(engine::Director::getInstance()->getRenderer());
  std::vector<engine::RenderCommand> previous;
  int repeated = 0;
  for (int f = 0; null && f < 60; ++f) {
    game.Step(nullptr);
    if (SameFrame(previous, null->lastFrame())) ++repeated;
    previous = null->lastFrame();
  }
  state.counters["repeated_of_60"] = repeated;
  state.counters["nodes"] = game.NodeCount();
  state.counters["draws"] = game.DrawCount();
  state.counters["budget_pct"] = benchmark::Counter(
      state.iterations() * (1.0 / 60.0) / 100.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.SetLabel(software ? "software 720x1280" : "headless");
}
BENCHMARK(BM_TitleFrame)->ArgName("software")->Arg(0)->Arg(1)->Iterations(kMeasuredFrames)->Unit(benchmark::kMicrosecond);

// A round some seconds in, with the bot tapping the right letters all along.
void BM_BusyRoundFrame(benchmark::State& state) {
  const bool software = state.range(0) != 0;
  if (SkipWithoutRenderer(state, software)) return;
  GameSession game(software);
  CAutoplayBot bot(1, 1 << 30);
  auto playing = [&] {
    CPuzzleScene* scene = GameSession::Puzzle();
    return bot.GetPhase() == CAutoplayBot::EPhase::Round && scene && scene->GetPuzzleBoardLayer() &&
           scene->GetPuzzleBoardLayer()->m_bPlaying;
  };
  if (!game.launched() || !game.AdvanceUntil(&bot, playing, 60.0f)) {
    state.SkipWithError("the round did not start");
    return;
  }
  // The columns fill while the speed builds up.
  for (int i = 0; i < 60 * kRoundWarmupSeconds; ++i) game.Step(&bot);
  int tiles = 0;
  int specials = 0;
  for (auto _ : state) {
    game.Step(&bot);
    if (bot.GetPhase() != CAutoplayBot::EPhase::Round) {
      engine::log("[bench] the round ended after %lld measured frames", static_cast<long long>(state.iterations()));
      state.SkipWithError("the round ended while measured");
      break;
    }
  }
  if (CPuzzleUserData* model = CAppDataAccessHelper::m_pcPuzzleUserData) {
    state.counters["tiles_per_s"] = model->m_fTilePerSecond;
    state.counters["entities"] = static_cast<double>(model->m_vTileEntities.size());
    for (const STileEntity* tile : model->m_vTileEntities) {
      if (tile->m_eType == K_TILE_TYPE_SPENT) continue;
      ++tiles;
      if (tile->m_eType >= K_TILE_TYPE_BOMB && tile->m_eType <= K_TILE_TYPE_SCORE_MULTI) ++specials;
    }
  }
  state.counters["nodes"] = game.NodeCount();
  state.counters["draws"] = game.DrawCount();
  state.counters["tiles"] = tiles;
  state.counters["specials"] = specials;
  state.counters["taps"] = bot.GetCorrectTaps();
  state.counters["budget_pct"] = benchmark::Counter(
      state.iterations() * (1.0 / 60.0) / 100.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.SetLabel(software ? "software 720x1280" : "headless");
}
BENCHMARK(BM_BusyRoundFrame)->ArgName("software")->Arg(0)->Arg(1)->Iterations(kMeasuredFrames)->Unit(benchmark::kMicrosecond);

}  // namespace
