// hf_soak: hours of game time headless. The scripted player plays round after round of the
// question packs, stopping after a different number of right letters each time (so rounds end
// on a mistake early or late), then goes home; resident memory is read after every round. Ends
// with the figures and a non-zero status when a round failed or memory grew past the first
// round's (beyond a small allowance for the allocator).
//
//   hf_soak --data-dir DIR [--hours 2] [--packs 3] [--allowance-kb 4096]
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "app/CAutoplayBot.h"
#include "app/GameRun.h"
#include "data/CAppDataAccessHelper.h"
#include "data/CBuildConfig.h"
#include "data/CCommonUserData.h"
#include "data/Utilities.h"
#include "engine/backends/sdl/SdlHost.h"
#include "engine/base/Log.h"
#include "engine/platform/Director.h"
#include "engine/events/EventDispatcher.h"
#include "engine/platform/FileUtils.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TextureCache.h"

namespace {

long ResidentKb() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// Nodes under the running scene: a count that climbs round after round points at the screens.
size_t NodeCount(const engine::Node* node) {
  if (node == nullptr) return 0;
  size_t count = 1;
  for (const engine::Node* child : node->getChildren()) count += NodeCount(child);
  return count;
}

struct SoakOptions {
  std::string dataDir;
  double hours = 2.0;
  int packs = 3;
  long allowanceKb = 4096;
};

bool Parse(int argc, char** argv, SoakOptions& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (i + 1 >= argc) return false;
    const std::string value = argv[++i];
    if (arg == "--data-dir") {
      options.dataDir = value;
    } else if (arg == "--hours") {
      options.hours = std::atof(value.c_str());
    } else if (arg == "--packs") {
      options.packs = std::atoi(value.c_str());
    } else if (arg == "--allowance-kb") {
      options.allowanceKb = std::atol(value.c_str());
    } else {
      return false;
    }
  }
  return !options.dataDir.empty() && options.hours > 0.0 && options.packs > 0;
}

}  // namespace

int main(int argc, char** argv) {
  SoakOptions options;
  if (!Parse(argc, argv, options)) {
    std::fprintf(stderr, "usage: hf_soak --data-dir DIR [--hours H] [--packs N] [--allowance-kb KB]\n");
    return 2;
  }
  std::error_code error;
  std::filesystem::create_directories(options.dataDir, error);
  const std::string dataDir = std::filesystem::absolute(options.dataDir).lexically_normal().string() + "/";
  engine::FileUtils* files = engine::FileUtils::getInstance();
  files->setSearchPaths({std::string(HF_ASSETS_DIR) + "/", std::string(HF_BUILT_ASSETS_DIR) + "/"});
  files->setWritablePath(dataDir);
  if (!CBuildConfig::Get().EnsureLoaded()) {
    std::fprintf(stderr, "hf_soak: cannot read the settings\n");
    return 1;
  }
  engine::TextureCache::getInstance()->setTextureArchiveKey(CBuildConfig::Get().TextureArchiveKey());
  // The game's own chatter (every tap, every failed server call) would drown the figures.
  engine::setLogQuiet(true);

  engine::SdlHostOptions hostOptions;
  hostOptions.headless = true;
  hostOptions.mute = true;
  engine::SdlHost host;
  if (!host.start(hostOptions)) {
    std::fprintf(stderr, "hf_soak: cannot start headless\n");
    return 1;
  }

  const double limitSeconds = options.hours * 3600.0;
  int rounds = 0, failed = 0;
  long firstRoundKb = 0, peakKb = 0, endKb = 0;
  double gameSeconds = 0.0;
  SGameRunOptions game;
  const int code = RunGameInHost(game, [&]() {
    engine::Director* director = engine::Director::getInstance();
    const float step = static_cast<float>(director->getAnimationInterval());
    std::mt19937 random(20261223);
    while (gameSeconds < limitSeconds && !director->isEnded()) {
      // Full hearts for every round: the soak is about the game running on, not about waiting
      // for hearts to come back.
      if (CCommonUserData* record = CAppDataAccessHelper::m_pcCommonUserData) {
        record->m_mData["PlayerHeartTime"] = GetCurrentDateTime() - 7 * 86400;
      }
      const int pack = 1 + rounds % options.packs;
      const int rightLetters = static_cast<int>(random() % 25);
      CAutoplayBot* bot = new CAutoplayBot(pack, rightLetters);
      bot->Start(false);
      double roundSeconds = 0.0;
      while (!bot->IsDone() && roundSeconds < 600.0 && !director->isEnded()) {
        director->mainLoop(step);
        roundSeconds += step;
      }
      const bool ok = bot->Succeeded();
      bot->Stop();
      bot->release();
      gameSeconds += roundSeconds;
      ++rounds;
      if (!ok) {
        ++failed;
        std::fprintf(stderr, "hf_soak: round %d (pack %d) did not get home\n", rounds, pack);
        if (failed > 3) break;
      }
      const long kb = ResidentKb();
      if (rounds == 1) firstRoundKb = kb;
      if (kb > peakKb) peakKb = kb;
      endKb = kb;
      if (rounds % 50 == 0) {
        std::printf("hf_soak: %d rounds, %.0f s of game time, resident %ld kB, %zu nodes, %zu event listeners\n",
                    rounds, gameSeconds, kb, NodeCount(director->getRunningScene()),
                    director->getEventDispatcher()->getListenerCount());
        std::fflush(stdout);
      }
    }
    return 0;
  });
  host.shutdown();

  const bool grew = endKb > firstRoundKb + options.allowanceKb;
  std::printf(
      "hf_soak: %d rounds (%d failed) in %.0f s of game time; resident after round 1: %ld kB, peak %ld kB, "
      "at the end %ld kB%s\n",
      rounds, failed, gameSeconds, firstRoundKb, peakKb, endKb, grew ? " (GREW)" : "");
  return code != 0 || failed > 0 || grew ? 1 : 0;
}
