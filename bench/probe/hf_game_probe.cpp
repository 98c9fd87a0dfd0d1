// The game as a whole process, for the launch and memory figures of scripts/run-bench.
//
//   hf_game_probe --data-dir DIR [--window] [--seconds S] [--prepare] [--size WxH]
//
// Sets the engine up as the game binary does (resources, settings, the desktop host headless or
// in a window, silent), runs the game and quits at the first frame of the title screen, or after
// S seconds of game time when given. --prepare plays the scripted round once first-run style
// (through the comic), so later launches on DIR start as a returning player's do. A timed run in a
// window (--seconds or --prepare) runs in the desktop host's loop, paced at 60 frames per second as
// the game is; headless the frames run flat out.
// With HF_PROBE_TEXTURES set, the texture cache is printed too (at the first title frame, or on
// the last frame of --seconds). With HF_PROBE_TIMELINE set, every change of what the screen shows
// (title, fades, round, result panel) goes to standard error as "ms event rss_kb hwm_kb", and the
// texture cache with it at each new peak, so a memory timeline can be read against the screens.
#include <SDL2/SDL.h>

#include <cstdlib>  // defines __GLIBC__ where there is one
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "game/CTransitionHelper.h"
#include "app/GameRun.h"
#include "data/CAppDataAccessHelper.h"
#include "data/CBuildConfig.h"
#include "engine/backends/sdl/SdlHost.h"
#include "engine/backends/sdl/SdlRenderer.h"
#include "engine/platform/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/ProcessMemory.h"
#include "engine/scene/Texture2D.h"
#include "engine/scene/TextureCache.h"
#include "game/CPuzzleBoardLayer.h"
#include "game/CPuzzleScene.h"
#include "game/CPuzzleUserData.h"

namespace {

bool TitleShown() {
  CTransitionHelper* helper = CTransitionHelper::peekInstance();
  if (!helper || helper->GetCurrentScene() != K_SCENE_PUZZLE) return false;
  auto* scene = dynamic_cast<CPuzzleScene*>(CTransitionHelper::GetCurrentSceneChild());
  return scene && !scene->IsTitleTriggered() && CAppDataAccessHelper::m_pcPuzzleUserData &&
         CAppDataAccessHelper::m_pcPuzzleUserData->m_bTitleScreen;
}

int Usage() {
  std::fprintf(stderr, "usage: hf_game_probe --data-dir DIR [--window] [--seconds S] [--prepare] [--size WxH]\n");
  return 2;
}

// VmRSS and VmHWM of this process, in kB.
void ResidentKb(long& rss, long& hwm) {
  rss = hwm = 0;
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.compare(0, 6, "VmRSS:") == 0) rss = std::atol(line.c_str() + 6);
    if (line.compare(0, 6, "VmHWM:") == 0) hwm = std::atol(line.c_str() + 6);
  }
}

// The allocator's view, in kB: in use, held free, and in blocks of their own (glibc only).
std::string HeapSummary() {
#if defined(__GLIBC__)
  const struct mallinfo2 info = mallinfo2();
  char text[128];
  std::snprintf(text, sizeof text, "heap in use %zu kB, held free %zu kB, own blocks %zu kB", info.uordblks / 1024,
                info.fordblks / 1024, info.hblkhd / 1024);
  return text;
#else
  return "heap: not known here";
#endif
}

// What the renderer holds, in kB: textures' pixels and tiles' kept layers.
std::string RendererSummary() {
  engine::Director* director = engine::Director::peekInstance();
  auto* renderer = director ? dynamic_cast<engine::SdlRenderer*>(director->getRenderer()) : nullptr;
  if (!renderer) return "";
  char text[96];
  std::snprintf(text, sizeof text, ", textures %zu kB, kept layers %zu kB", renderer->getTexturePixelBytes() / 1024,
                renderer->getKeptLayerBytes() / 1024);
  return text;
}

// What the screen shows now, in a word, for the timeline.
std::string ScreenState() {
  CTransitionHelper* helper = CTransitionHelper::peekInstance();
  if (!helper) return "none";
  if (helper->GetCurrentScene() != K_SCENE_PUZZLE) return "scene" + std::to_string(helper->GetCurrentScene());
  auto* scene = dynamic_cast<CPuzzleScene*>(CTransitionHelper::GetCurrentSceneChild());
  if (!scene || !CAppDataAccessHelper::m_pcPuzzleUserData) return "puzzle-building";
  if (scene->IsPlayTriggered()) return "fade-to-round";
  if (scene->IsTitleTriggered()) return "fade-home";
  if (CAppDataAccessHelper::m_pcPuzzleUserData->m_bTitleScreen) return "title";
  if (scene->IsGameOverShown()) return "result-panel";
  if (scene->GetPuzzleBoardLayer() && scene->GetPuzzleBoardLayer()->m_iExtendState == 1) return "continue-offer";
  return "round";
}

}  // namespace

int main(int argc, char** argv) {
  const auto started = std::chrono::steady_clock::now();
  engine::ReturnLargeBuffersToTheSystem();
  std::string dataDir;
  bool window = false;
  bool prepare = false;
  double seconds = 0.0;
  int width = 720;
  int height = 1280;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--data-dir" && i + 1 < argc) {
      dataDir = argv[++i];
    } else if (arg == "--window") {
      window = true;
    } else if (arg == "--prepare") {
      prepare = true;
    } else if (arg == "--seconds" && i + 1 < argc) {
      seconds = std::atof(argv[++i]);
    } else if (arg == "--size" && i + 1 < argc) {
      if (std::sscanf(argv[++i], "%dx%d", &width, &height) != 2) return Usage();
    } else {
      return Usage();
    }
  }
  if (dataDir.empty()) return Usage();
  std::error_code ignored;
  std::filesystem::create_directories(dataDir, ignored);
  dataDir = std::filesystem::absolute(dataDir).lexically_normal().string() + "/";

  engine::FileUtils* files = engine::FileUtils::getInstance();
  files->setSearchPaths({std::string(HF_ASSETS_DIR) + "/", std::string(HF_BUILT_ASSETS_DIR) + "/"});
  files->setWritablePath(dataDir);
  CBuildConfig& config = CBuildConfig::Get();
  if (!config.EnsureLoaded()) return 1;
  // Nothing leaves the machine: the server is a closed loopback port.
  config.SetApiBaseUrl("http://127.0.0.1:1/");
  config.SetIpEchoUrls({"http://127.0.0.1:1/a", "http://127.0.0.1:1/b"});
  config.SetGraphApiUrl("http://127.0.0.1:1/graph/");
  engine::TextureCache::getInstance()->setTextureArchiveKey(config.TextureArchiveKey());

  engine::SdlHostOptions hostOptions;
  hostOptions.width = width;
  hostOptions.height = height;
  hostOptions.headless = !window;
  hostOptions.mute = true;
  engine::SdlHost host;
  if (!host.start(hostOptions)) return 1;

  SGameRunOptions run;
  run.m_bAutoplay = prepare;
  run.m_dSeconds = seconds;
  bool titleSeen = false;
  long framesRun = 0;
  std::string texInfo;
  double titleMs = -1.0;
  long long titleEpochNs = 0;  // wall clock, so a caller can count from before the exec
  auto nextFrame = std::chrono::steady_clock::now();
  const bool timeline = std::getenv("HF_PROBE_TIMELINE") != nullptr;
  // Read once: the frame hook runs every frame of the measured idle title.
  const bool listTextures = std::getenv("HF_PROBE_TEXTURES") != nullptr;
  std::string lastState;
  long lastHwm = 0;
  // A timed run in a window goes through the desktop host's own loop, as the game's does (its
  // pacing, its event handling, its sleep between frames); the probe looks at each step from the
  // host's hook before it.
  const bool hostLoop = window && (prepare || seconds > 0.0);
  run.m_fnFrame = [&]() {
    if (timeline) {
      long rss = 0, hwm = 0;
      ResidentKb(rss, hwm);
      const std::string state = ScreenState();
      const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
      if (state != lastState) {
        std::fprintf(stderr, "%.0f %s %ld %ld (%s%s)\n%s", ms, state.c_str(), rss, hwm, HeapSummary().c_str(),
                     RendererSummary().c_str(),
                     engine::TextureCache::getInstance()->getCachedTextureInfo().c_str());
      }
      if (hwm > lastHwm + 1024) {
        std::fprintf(stderr, "%.0f peak-in-%s %ld %ld (%s%s)\n%s", ms, state.c_str(), rss, hwm, HeapSummary().c_str(),
                     RendererSummary().c_str(),
                     engine::TextureCache::getInstance()->getCachedTextureInfo().c_str());
        lastHwm = hwm;
      }
      lastState = state;
    }
    if (window && !hostLoop) {
      SDL_Event event;
      while (SDL_PollEvent(&event)) {
        if (event.type == SDL_QUIT) return false;
      }
      nextFrame += std::chrono::microseconds(16667);
      std::this_thread::sleep_until(nextFrame);
    }
    if (prepare || seconds > 0.0) {
      ++framesRun;
      if (listTextures && framesRun == static_cast<long>(seconds * 60)) {
        std::printf("%s\n", engine::TextureCache::getInstance()->getCachedTextureInfo().c_str());
      }
      return true;
    }
    // The frame before this call drew the title screen: that is the first title frame.
    if (titleSeen) { texInfo = engine::TextureCache::getInstance()->getCachedTextureInfo(); return false; }
    if (TitleShown()) {
      titleSeen = true;
      titleMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
      titleEpochNs = std::chrono::duration_cast<std::chrono::nanoseconds>(
                         std::chrono::system_clock::now().time_since_epoch()).count();
    }
    return true;
  };
  int code = 0;
  if (hostLoop) {
    host.setBeforeStep([&run](float) { run.m_fnFrame(); });
    run.m_fnSetBeforeFrame = [&host, &run](std::function<void(float)> hook) {
      host.setBeforeStep([&run, hook](float dt) {
        run.m_fnFrame();
        if (hook) hook(dt);
      });
    };
    code = RunGameInHost(run, [&]() { return host.runFor(seconds > 0.0 ? seconds : 600.0); });
  } else {
    code = RunGame(run);
  }
  host.shutdown();
  if (timeline) std::fprintf(stderr, "draws that waited for pixels: %lu\n", engine::Texture2D::getDrawsThatWaitedForPixels());
  if (!prepare && seconds <= 0.0) {
    if (!titleSeen) {
      std::fprintf(stderr, "hf_game_probe: the title screen never showed\n");
      return 1;
    }
    std::printf("title_frame_ms %.3f\n", titleMs);
    std::printf("title_frame_epoch_ns %lld\n", titleEpochNs);
    if (listTextures) std::printf("%s\n", texInfo.c_str());
  }
  return code;
}
