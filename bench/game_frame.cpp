// One frame of the running game at 720 x 1280: the title screen with its pack list, and a busy
// round (every column filled, specials falling, particles burning and letters, coins and scores
// flying to the HUD, see BusyPlayer). Each is measured headless (update and draw submission to
// the null renderer) and, where the build has the desktop renderer, fully rasterized offscreen.
// The counters say how busy the measured frames were.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include "app/CAutoplayBot.h"
#include "app/CGameApplication.h"
#include "game/CTransitionHelper.h"
#include "data/CAppDataAccessHelper.h"
#include "data/CBuildConfig.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/backends/headless/RecordingAudioBackend.h"
#include "engine/platform/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/NullRenderer.h"
#include "engine/scene/Label.h"
#include "engine/scene/Node.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "game/CPuzzleBoardLayer.h"
#include "game/CHUDPlayingLayer.h"
#include "game/CPuzzleHUD.h"
#include "game/CTitleScreenLayer.h"
#include "game/CPuzzleScene.h"
#include "game/CPuzzleUserData.h"
#include "game/CPanelPaketSoalList.h"
#include "tests/app/AppTestFixture.h"
#include "tests/support/HeadlessHarness.h"
#include "ui/LayoutGlobals.h"

#if __has_include("engine/backends/sdl/SdlRenderer.h")
#include <SDL2/SDL.h>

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
// The tile rate of a busy round, and the flights' z-order on the HUD's playing layer.
constexpr float kBusyTilesPerSecond = 3.0f;
constexpr int kFlyingZOrder = 3;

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

// Whether a node and all its ancestors are visible.
bool Visible(const engine::Node* node) {
  for (const engine::Node* n = node; n; n = n->getParent()) {
    if (!n->isVisible()) return false;
  }
  return true;
}

// Whether some of a list row `height` tall, its origin at the node's, lies on the screen.
bool RowOnScreen(const engine::Node* row, float height) {
  const engine::Vec2 bottom = row->convertToWorldSpace(engine::Vec2(0, 0));
  const engine::Vec2 top = row->convertToWorldSpace(engine::Vec2(0, height));
  return Visible(row) && top.y > 0 && bottom.y < SCREEN_SIZE_HEIGHT;
}

// A launched game on its own writable folder, the server pointed at a closed port, set up as the
// app tests set theirs up.
// How a benchmark's frames are drawn: the argument of each frame benchmark.
enum ERenderMode {
  K_RENDER_HEADLESS = 0,     // update and draw submission to the null renderer
  K_RENDER_SOFTWARE = 1,     // the desktop renderer as the game runs it (threads, unchanged tiles kept)
  K_RENDER_EVERY_PIXEL = 2,  // the same, but every frame draws every pixel
  K_RENDER_ONE_THREAD = 3,   // every pixel of every frame on one thread
  K_RENDER_TWO_THREADS = 4,  // as the game runs it, on two threads
  // As the game runs it, each frame also shown in a window (SDL's memory-only video driver) of
  // the design size, one pixel per pixel, or of 3840 x 2160 (the frame scaled up, letterboxed).
  K_RENDER_WINDOW_DESIGN = 5,
  K_RENDER_WINDOW_4K = 6,
};
constexpr int kLastRenderMode = K_RENDER_WINDOW_4K;

const char* RenderModeLabel(int mode) {
  switch (mode) {
    case K_RENDER_SOFTWARE: return "software 720x1280";
    case K_RENDER_EVERY_PIXEL: return "software 720x1280, every pixel each frame";
    case K_RENDER_ONE_THREAD: return "software 720x1280, every pixel each frame, one thread";
    case K_RENDER_TWO_THREADS: return "software 720x1280, two threads";
    case K_RENDER_WINDOW_DESIGN: return "software 720x1280, shown in a 720x1280 window";
    case K_RENDER_WINDOW_4K: return "software 720x1280, shown in a 3840x2160 window";
    default: return "headless";
  }
}

// CPU time of the whole process (the renderer's other threads included).
double ProcessCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + t.tv_nsec * 1e-9;
}

class GameSession {
 public:
  explicit GameSession(int renderMode) {
    apptest::PrepareEngine(m_cDir, &m_pcAudio);
    m_pcHarness = std::make_unique<hftest::HeadlessHarness>(engine::Size(kWidth, kHeight), 1.0f);
    engine::AudioEngine::setBackend(m_pcAudio);
#if HF_BENCH_HAVE_SOFTWARE_RENDERER
    if (renderMode == K_RENDER_WINDOW_DESIGN || renderMode == K_RENDER_WINDOW_4K) {
      // A window without a display: the same framebuffer path as on X11, minus the server's copy.
      SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
      if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
        const bool large = renderMode == K_RENDER_WINDOW_4K;
        m_pcWindow = SDL_CreateWindow("bench", 0, 0, large ? 3840 : kWidth, large ? 2160 : kHeight, 0);
      }
    }
    if (renderMode != K_RENDER_HEADLESS) {
      auto renderer = m_pcWindow ? engine::SdlRenderer::createForWindow(m_pcWindow, false, kWidth, kHeight)
                                 : engine::SdlRenderer::createOffscreen(kWidth, kHeight);
      m_bSoftware = renderer != nullptr;
      if (renderer) {
        renderer->setReuseUnchangedTiles(renderMode != K_RENDER_EVERY_PIXEL && renderMode != K_RENDER_ONE_THREAD);
        if (renderMode == K_RENDER_ONE_THREAD) renderer->setRasterThreads(1);
        if (renderMode == K_RENDER_TWO_THREADS) renderer->setRasterThreads(2);
        renderer->setTimingShow(true);
        m_pcSoftware = renderer.get();
        m_pcHarness->director()->setRenderer(std::move(renderer));
      }
    }
#endif
    m_pcApp = std::make_unique<CGameApplication>();
    m_bLaunched = m_pcApp->applicationDidFinishLaunching();
  }
  ~GameSession() {
    if (m_pcApp) m_pcApp->applicationWillTerminate();
    m_pcApp.reset();
    m_pcHarness.reset();
#if HF_BENCH_HAVE_SOFTWARE_RENDERER
    if (m_pcWindow) {
      SDL_DestroyWindow(m_pcWindow);
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
#endif
    SetLayoutGlobals(640, 960, 1.0f);
  }

  bool launched() const { return m_bLaunched; }
  bool software() const { return m_bSoftware; }
  // After each measured frame: the share of the screen's tiles the renderer drew.
  void CountTiles() {
#if HF_BENCH_HAVE_SOFTWARE_RENDERER
    if (m_pcSoftware) m_dShowSeconds += m_pcSoftware->getLastShowSeconds();
    m_dStepSeconds += m_dLastStepSeconds;
    if (m_pcSoftware && m_pcSoftware->getTileCount() > 0) {
      m_dTilesDrawn += static_cast<double>(m_pcSoftware->getLastDrawnTiles()) / m_pcSoftware->getTileCount();
      ++m_iTileFrames;
    }
#endif
  }
  // The software counters of a benchmark: threads, tiles drawn, CPU of all threads per frame.
  void ReportRenderer(benchmark::State& state, double cpuSeconds) const {
    if (!m_bSoftware) return;
#if HF_BENCH_HAVE_SOFTWARE_RENDERER
    state.counters["threads"] = m_pcSoftware->getRasterThreads();
#endif
    state.counters["tiles_drawn_pct"] = m_iTileFrames ? 100.0 * m_dTilesDrawn / m_iTileFrames : 0.0;
    state.counters["process_cpu_ms"] =
        state.iterations() ? 1000.0 * cpuSeconds / static_cast<double>(state.iterations()) : 0.0;
#if HF_BENCH_HAVE_SOFTWARE_RENDERER
    if (m_pcWindow) {
      // The engine frame's wall time apart from showing it in the window (the update and the
      // drawing), and the showing itself (scaling, conversion, the copy to the window).
      const double frames = std::max<double>(1, static_cast<double>(state.iterations()));
      state.counters["draw_ms"] = 1000.0 * (m_dStepSeconds - m_dShowSeconds) / frames;
      state.counters["show_ms"] = 1000.0 * m_dShowSeconds / frames;
    }
#endif
  }

  static CPuzzleScene* Puzzle() {
    CTransitionHelper* helper = CTransitionHelper::peekInstance();
    if (!helper || helper->GetCurrentScene() != K_SCENE_PUZZLE) return nullptr;
    return dynamic_cast<CPuzzleScene*>(CTransitionHelper::GetCurrentSceneChild());
  }

  // Steps the game with the bot until `ready` holds; false after `limit` seconds of game time and
  // as many on the wall clock. (The game waits for some work on other threads in wall time, such
  // as a screen's art decoded while the fade holds dark, however fast the frames run here.)
  template <class Ready>
  bool AdvanceUntil(CAutoplayBot* bot, Ready ready, float limit) {
    const auto start = std::chrono::steady_clock::now();
    const auto wallLimit = std::chrono::duration<float>(limit);
    for (float t = 0; t < limit || std::chrono::steady_clock::now() - start < wallLimit; t += kFrame) {
      if (ready()) return true;
      Step(bot);
    }
    return ready();
  }
  void Step(CAutoplayBot* bot) {
    const auto start = std::chrono::steady_clock::now();
    engine::Director::getInstance()->mainLoop(kFrame);
    m_dLastStepSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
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
#if HF_BENCH_HAVE_SOFTWARE_RENDERER
  engine::SdlRenderer* m_pcSoftware = nullptr;  // owned by the director
  SDL_Window* m_pcWindow = nullptr;
#endif
  double m_dTilesDrawn = 0.0;
  double m_dShowSeconds = 0.0;
  double m_dStepSeconds = 0.0;
  double m_dLastStepSeconds = 0.0;
  int m_iTileFrames = 0;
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

// Launches to the title screen through the comic and lets its entrance finish; false (the
// benchmark skipped) when the title was not reached.
bool ReachSettledTitle(benchmark::State& state, GameSession& game) {
  CAutoplayBot bot(1, 0);
  if (!game.launched() ||
      !game.AdvanceUntil(&bot, [&] { return bot.GetPhase() == CAutoplayBot::EPhase::Title; }, 30.0f)) {
    state.SkipWithError("the title screen was not reached");
    return false;
  }
  // The entrance finishes without the bot, which would start a round.
  for (int i = 0; i < 120; ++i) game.Step(nullptr);
  return true;
}

// The title screen, idle, after the comic was tapped through.
void BM_TitleFrame(benchmark::State& state) {
  const int mode = static_cast<int>(state.range(0));
  const bool software = mode != K_RENDER_HEADLESS;
  if (SkipWithoutRenderer(state, software)) return;
  GameSession game(mode);
  if (!ReachSettledTitle(state, game)) return;
  const double cpuBefore = ProcessCpuSeconds();
  for (auto _ : state) {
    game.Step(nullptr);
    game.CountTiles();
  }
  game.ReportRenderer(state, ProcessCpuSeconds() - cpuBefore);
  // Then, untimed: how many of 60 frames draw exactly what the frame before drew (headless only).
  engine::NullRenderer* null = dynamic_cast<engine::NullRenderer*>(engine::Director::getInstance()->getRenderer());
  std::vector<engine::RenderCommand> previous;
  int repeated = 0;
  for (int f = 0; null && f < 60; ++f) {
    game.Step(nullptr);
    if (SameFrame(previous, null->lastFrame())) ++repeated;
    previous = null->lastFrame();
  }
  // What the player sees of the pack list: the packs it lists, and the rows of them on the screen.
  int rowsOnScreen = 0;
  const CPanelPaketSoalList* list = nullptr;
  if (CPuzzleScene* scene = GameSession::Puzzle()) {
    if (const CPuzzleHUD* hud = scene->GetPuzzleHUD()) list = hud->Title().m_pcPanelPaketSoal;
  }
  if (list && list->m_pcTableView) {
    for (const engine::Node* row : list->m_pcTableView->getContainer()->getChildren()) {
      rowsOnScreen += RowOnScreen(row, list->m_sRowSize.height);
    }
  }
  state.counters["packs"] = list ? static_cast<double>(list->m_vUnits.size()) : 0.0;
  state.counters["pack_rows_shown"] = rowsOnScreen;
  if (!list || list->m_vUnits.empty() || rowsOnScreen == 0) engine::log("[bench] the title shows no pack list");
  state.counters["repeated_of_60"] = repeated;
  state.counters["nodes"] = game.NodeCount();
  state.counters["draws"] = game.DrawCount();
  state.counters["budget_pct"] = benchmark::Counter(
      state.iterations() * (1.0 / 60.0) / 100.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.SetLabel(RenderModeLabel(mode));
}
BENCHMARK(BM_TitleFrame)->ArgName("software")->DenseRange(0, kLastRenderMode)->Iterations(kMeasuredFrames)->Unit(benchmark::kMicrosecond);

// The idle title's frames as the window's loop meets them: it sleeps most of each 1/60 s while
// other programs run, and wakes to find little of the game in the caches. Before each measured
// frame (untimed) a buffer larger than the caches is written over. Headless (update and draw
// submission) and drawn by the desktop renderer as the game runs it.
// Out of line, so that a profile can tell the measured frames from the warm-up.
[[gnu::noinline]] void StepColdFrame(GameSession& game) { game.Step(nullptr); }

void BM_TitleFrameColdCaches(benchmark::State& state) {
  const int mode = static_cast<int>(state.range(0));
  const bool software = mode != K_RENDER_HEADLESS;
  if (SkipWithoutRenderer(state, software)) return;
  GameSession game(mode);
  if (!ReachSettledTitle(state, game)) return;
  std::vector<uint64_t> flood(64u << 20 >> 3);
  uint64_t seed = 1;
  for (auto _ : state) {
    state.PauseTiming();
    for (uint64_t& word : flood) word = seed++;
    state.ResumeTiming();
    StepColdFrame(game);
  }
  benchmark::DoNotOptimize(flood.data());
  state.SetLabel(RenderModeLabel(mode));
}
BENCHMARK(BM_TitleFrameColdCaches)->ArgName("software")->DenseRange(0, K_RENDER_SOFTWARE)->Iterations(kMeasuredFrames)->Unit(benchmark::kMicrosecond);

// The same frames after a real sleep of one frame's length each, as the window's loop sleeps:
// what a sleep leaves of the caches, the TLB and the kernel's paths depends on the machine (on a
// virtual one, other guests run meanwhile) and no buffer written over stands in for it. Each
// frame is timed in CPU time of the whole process, the sleep not included.
void BM_TitleFrameAfterSleep(benchmark::State& state) {
  const int mode = static_cast<int>(state.range(0));
  const bool software = mode != K_RENDER_HEADLESS;
  if (SkipWithoutRenderer(state, software)) return;
  GameSession game(mode);
  if (!ReachSettledTitle(state, game)) return;
  for (auto _ : state) {
    std::this_thread::sleep_for(std::chrono::microseconds(16667));
    const double before = ProcessCpuSeconds();
    StepColdFrame(game);
    state.SetIterationTime(ProcessCpuSeconds() - before);
  }
  state.SetLabel(RenderModeLabel(mode));
}
BENCHMARK(BM_TitleFrameAfterSleep)->ArgName("software")->DenseRange(0, K_RENDER_SOFTWARE)->Iterations(kMeasuredFrames)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Plays a round so that the board stays busy, through the game's own paths only: before each
// frame it picks the kind of the next row the way the challenge timer and the special countdowns
// pick it (two rows of four tiles - the answer among three letters nobody asks for - then a
// two-tap answer with a special beside it, the special going round bomb, score and coin tiles and
// the heart); after each frame it taps like a quick player who waits: the expected letter once it
// has fallen into the lowest part of the board, the multi tiles again and again, the single
// specials on their way down. Bombs and letters that are not asked for are never tapped, so the
// round goes on without a mistake.
class BusyPlayer {
 public:
  static constexpr float TAP_INTERVAL = 0.1f;
  // Shares of the fall still ahead at which a tile gets tapped.
  static constexpr float ANSWER_LINE = 0.3f;
  static constexpr float BALLOON_LINE = 0.45f;
  static constexpr float SPECIAL_LINE = 0.4f;

  void ShapeNextRow(CPuzzleUserData& model) const {
    static int32_t CPuzzleUserData::*const kSpecialCountdowns[] = {
        &CPuzzleUserData::m_iBombCountdown,        &CPuzzleUserData::m_iScoreMultiCountdown,
        &CPuzzleUserData::m_iScoreSingleCountdown, &CPuzzleUserData::m_iCoinMultiCountdown,
        &CPuzzleUserData::m_iCoinSingleCountdown,  &CPuzzleUserData::m_iHeartCountdown,
    };
    constexpr int kCount = sizeof(kSpecialCountdowns) / sizeof(kSpecialCountdowns[0]);
    const int32_t row = model.m_iRowSerial;
    if (row % 3 != 2) {
      model.m_iChallengeKind = K_CHALLENGE_TYPE_4TILES;
      return;
    }
    model.m_iChallengeKind = K_CHALLENGE_TYPE_TWO_TAP;
    model.m_iSpecialSlotCountdown = std::min(model.m_iSpecialSlotCountdown, 1);
    model.*kSpecialCountdowns[(row / 3) % kCount] = 0;
  }

  void Play(CPuzzleUserData& model, float dt) {
    m_fSinceTap += dt;
    if (m_fSinceTap < TAP_INTERVAL) return;
    STileEntity* pick = nullptr;
    for (STileEntity* tile : model.m_vTileEntities) {
      const float left = tile->m_fTravel > 0.0f ? tile->m_fRemaining / tile->m_fTravel : 0.0f;
      if (tile->m_bAnswer) {
        if (tile->m_iRow == model.m_iExpectedRow && left < (tile->m_iTapsLeft > 1 ? BALLOON_LINE : ANSWER_LINE)) {
          pick = tile;
          break;  // the letter first: a missed one is a mistake
        }
        continue;
      }
      switch (tile->m_eType) {
        case K_TILE_TYPE_SCORE_MULTI:
        case K_TILE_TYPE_COIN_MULTI:
          // Every multi tile in turn, the one tapped longest ago first.
          if (!pick || m_mLastTap[tile] < m_mLastTap[pick]) pick = tile;
          break;
        case K_TILE_TYPE_SCORE_SINGLE:
        case K_TILE_TYPE_COIN_SINGLE:
        case K_TILE_TYPE_HEART:
          if (left < SPECIAL_LINE && !pick) pick = tile;
          break;
        default:
          break;
      }
    }
    engine::Vec2 centre;
    if (!pick || !TileCentreOnScreen(pick, &centre)) return;
    m_fSinceTap = 0.0f;
    m_mLastTap[pick] = ++m_iTaps;
    if (pick->m_bAnswer) ++m_iLetterTaps;
    engine::Director* director = engine::Director::getInstance();
    director->handleTouchesBegan({engine::TouchPoint{m_iTouchId, centre}});
    director->handleTouchesEnded({engine::TouchPoint{m_iTouchId, centre}});
    ++m_iTouchId;
  }

  int Taps() const { return m_iTaps; }
  int LetterTaps() const { return m_iLetterTaps; }

 private:
  static bool TileCentreOnScreen(const STileEntity* tile, engine::Vec2* centre) {
    if (!tile->m_pcNode || !tile->m_pcNode->getParent()) return false;
    const engine::Rect box = tile->m_pcNode->getBoundingBox();
    engine::Node* parent = tile->m_pcNode->getParent();
    const engine::Vec2 lo = parent->convertToWorldSpace(engine::Vec2(box.getMinX(), box.getMinY()));
    const engine::Vec2 hi = parent->convertToWorldSpace(engine::Vec2(box.getMaxX(), box.getMaxY()));
    *centre = engine::Vec2((lo.x + hi.x) / 2, (lo.y + hi.y) / 2);
    return centre->y >= 0 && centre->y <= SCREEN_SIZE_HEIGHT;
  }

  float m_fSinceTap = 0.0f;
  int m_iTaps = 0;
  int m_iLetterTaps = 0;
  int m_iTouchId = 5000;
  std::map<const STileEntity*, int> m_mLastTap;
};

// How busy one frame left the screen.
struct SBoardLoad {
  int m_aiColumnTiles[4] = {0, 0, 0, 0};  // live tiles on the board, per column
  int m_iSpecials = 0;
  int m_iParticles = 0;       // live particles of every emitter on the screen
  int m_iFlyingLetters = 0;   // answered letters on their way to the question strip
  int m_iFlyingCredits = 0;   // coins and scores on their way to the HUD
};

void CountParticles(const engine::Node* node, int* particles) {
  if (const auto* system = dynamic_cast<const engine::ParticleSystem*>(node)) *particles += system->getParticleCount();
  for (const engine::Node* child : node->getChildren()) CountParticles(child, particles);
}

SBoardLoad MeasureLoad(const CPuzzleUserData& model, const CPuzzleScene& scene) {
  SBoardLoad load;
  for (const STileEntity* tile : model.m_vTileEntities) {
    if (tile->m_eType == K_TILE_TYPE_SPENT || tile->m_fRemaining < 0.0f || tile->m_fRemaining > tile->m_fTravel) continue;
    if (tile->m_iColumn >= 0 && tile->m_iColumn < 4) ++load.m_aiColumnTiles[tile->m_iColumn];
    if (tile->m_eType >= K_TILE_TYPE_BOMB && tile->m_eType <= K_TILE_TYPE_SCORE_MULTI) ++load.m_iSpecials;
  }
  if (const engine::Scene* running = engine::Director::getInstance()->getRunningScene()) {
    CountParticles(running, &load.m_iParticles);
  }
  const CPuzzleHUD* hud = scene.GetPuzzleHUD();
  if (hud && hud->Playing().m_pcPlayingLayer) {
    for (const engine::Node* child : hud->Playing().m_pcPlayingLayer->getChildren()) {
      if (child->getLocalZOrder() != kFlyingZOrder || child->getNumberOfRunningActions() == 0) continue;
      if (dynamic_cast<const engine::Label*>(child)) {
        ++load.m_iFlyingLetters;
      } else if (dynamic_cast<const engine::Sprite*>(child) && !dynamic_cast<const engine::ParticleSystem*>(child)) {
        ++load.m_iFlyingCredits;
      }
    }
  }
  return load;
}

// A busy round some seconds in: the board filled from top to bottom, specials falling, the
// player's taps sending letters, coins and scores flying while particles burn and smoke.
void BM_BusyRoundFrame(benchmark::State& state) {
  const int mode = static_cast<int>(state.range(0));
  const bool software = mode != K_RENDER_HEADLESS;
  if (SkipWithoutRenderer(state, software)) return;
  GameSession game(mode);
  // The bot brings the round on (comic, title, start tile, tutorial pages) and taps no letter.
  CAutoplayBot bot(1, 0);
  auto playing = [&] {
    CPuzzleScene* scene = GameSession::Puzzle();
    return bot.GetPhase() == CAutoplayBot::EPhase::Round && scene && scene->GetPuzzleBoardLayer() &&
           scene->GetPuzzleBoardLayer()->m_bPlaying;
  };
  if (!game.launched() || !game.AdvanceUntil(&bot, playing, 60.0f)) {
    state.SkipWithError("the round did not start");
    return;
  }
  CPuzzleScene* scene = GameSession::Puzzle();
  CPuzzleBoardLayer* board = scene->GetPuzzleBoardLayer();
  CPuzzleUserData& model = *board->GetPuzzleUserData();
  // The pace of a round about three quarters of a minute in; the board speeds up from there.
  board->m_fTilePerSecond = std::max(board->m_fTilePerSecond, kBusyTilesPerSecond);
  BusyPlayer player;
  auto frame = [&] {
    player.ShapeNextRow(model);
    game.Step(&bot);
    player.Play(model, kFrame);
  };
  auto stillPlaying = [&] {
    return bot.GetPhase() == CAutoplayBot::EPhase::Round && board->m_bPlaying && !board->m_bGameOver &&
           board->m_iExtendState == 0;
  };
  // Until every row on the board is one of the shaped ones.
  for (int i = 0; i < 60 * kRoundWarmupSeconds && stillPlaying(); ++i) frame();
  const int tapsBefore = player.Taps();
  const int lettersBefore = player.LetterTaps();

  double columns[4] = {0, 0, 0, 0};
  double specials = 0, particles = 0, letters = 0, credits = 0;
  int leastFilled = 1 << 30;
  double cpu = 0.0;
  for (auto _ : state) {
    if (!stillPlaying()) {
      engine::log("[bench] the round stopped after %lld measured frames", static_cast<long long>(state.iterations()));
      state.SkipWithError("the round stopped (a mistake or its end) while measured");
      break;
    }
    const double cpuBefore = ProcessCpuSeconds();
    frame();
    cpu += ProcessCpuSeconds() - cpuBefore;
    state.PauseTiming();
    game.CountTiles();
    const SBoardLoad load = MeasureLoad(model, *scene);
    for (int c = 0; c < 4; ++c) {
      columns[c] += load.m_aiColumnTiles[c];
      leastFilled = std::min(leastFilled, load.m_aiColumnTiles[c]);
    }
    specials += load.m_iSpecials;
    particles += load.m_iParticles;
    letters += load.m_iFlyingLetters;
    credits += load.m_iFlyingCredits;
    state.ResumeTiming();
  }
  game.ReportRenderer(state, cpu);
  const double frames = std::max<double>(1, static_cast<double>(state.iterations()));
  // Averages over the measured frames; a column holds at most BOARD_HEIGHT / tile height tiles.
  for (int c = 0; c < 4; ++c) state.counters["col" + std::to_string(c + 1)] = columns[c] / frames;
  state.counters["col_capacity"] = model.m_vTileHeight.empty() ? 0.0 : BOARD_HEIGHT / model.m_vTileHeight[0];
  state.counters["col_least"] = leastFilled == (1 << 30) ? 0 : leastFilled;
  state.counters["specials"] = specials / frames;
  state.counters["particles"] = particles / frames;
  state.counters["flying_letters"] = letters / frames;
  state.counters["flying_credits"] = credits / frames;
  state.counters["taps"] = player.Taps() - tapsBefore;
  state.counters["letters_tapped"] = player.LetterTaps() - lettersBefore;
  state.counters["tiles_per_s"] = model.m_fTilePerSecond;
  state.counters["nodes"] = game.NodeCount();
  state.counters["draws"] = game.DrawCount();
  state.counters["budget_pct"] = benchmark::Counter(
      state.iterations() * (1.0 / 60.0) / 100.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.SetLabel(RenderModeLabel(mode));
}
BENCHMARK(BM_BusyRoundFrame)->ArgName("software")->DenseRange(0, kLastRenderMode)->Iterations(kMeasuredFrames)->Unit(benchmark::kMicrosecond);

}  // namespace
