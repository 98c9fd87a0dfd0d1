// hurufall on the desktop: a window (or none, with --headless), the game's resources on the
// search paths, the build's settings, and the SDL backend driving the engine.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/GameRun.h"
#include "bridges/CDesktopJavaHost.h"
#include "data/CBuildConfig.h"
#include "engine/backends/sdl/SdlHost.h"
#include "engine/backends/sdl/SdlInput.h"
#include "engine/base/Log.h"
#include "engine/platform/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/ProcessMemory.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TextureCache.h"
#include "main/HurufallOptions.h"

namespace {

std::string WithSlash(const std::string& dir) { return !dir.empty() && dir.back() == '/' ? dir : dir + "/"; }

std::string Absolute(const std::string& path) {
  std::error_code ignored;
  std::filesystem::path full = std::filesystem::absolute(path, ignored);
  return full.empty() ? path : full.lexically_normal().string();
}

// Packaged resources first, then what the build generated (sheets, sounds, packs).
bool SetUpResources(const HurufallOptions& options) {
  engine::FileUtils* files = engine::FileUtils::getInstance();
  std::vector<std::string> paths;
  if (!options.resourcesDir.empty()) {
    if (!std::filesystem::is_directory(options.resourcesDir)) {
      std::fprintf(stderr, "hurufall: no resource folder %s\n", options.resourcesDir.c_str());
      return false;
    }
    paths.push_back(WithSlash(Absolute(options.resourcesDir)));
  } else {
    paths.push_back(WithSlash(HF_ASSETS_DIR));
#ifdef HF_BUILT_ASSETS_DIR
    paths.push_back(WithSlash(HF_BUILT_ASSETS_DIR));
#endif
  }
  files->setSearchPaths(paths);
  if (!options.dataDir.empty()) {
    std::error_code error;
    const std::string dir = WithSlash(Absolute(options.dataDir));
    std::filesystem::create_directories(dir, error);
    if (!std::filesystem::is_directory(dir)) {
      std::fprintf(stderr, "hurufall: cannot use %s as the data folder\n", dir.c_str());
      return false;
    }
    files->setWritablePath(dir);
  }
  return true;
}

bool LoadConfig(const HurufallOptions& options) {
  CBuildConfig& config = CBuildConfig::Get();
  const bool ok = options.configFile.empty() ? config.EnsureLoaded() : config.LoadFromFile(options.configFile);
  if (!ok) {
    std::fprintf(stderr, "hurufall: cannot read the settings file %s\n",
                 options.configFile.empty() ? "hurufall.json" : options.configFile.c_str());
    return false;
  }
  engine::TextureCache::getInstance()->setTextureArchiveKey(config.TextureArchiveKey());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  engine::ReturnLargeBuffersToTheSystem();
  HurufallOptions options;
  std::string error;
  if (!ParseHurufallOptions(std::vector<std::string>(argv + 1, argv + argc), options, error)) {
    std::fprintf(stderr, "hurufall: %s\n\n%s", error.c_str(), HurufallUsage());
    return 2;
  }
  if (options.help) {
    std::fputs(HurufallUsage(), stdout);
    return 0;
  }
  if (!SetUpResources(options) || !LoadConfig(options)) return 1;

  engine::SdlHostOptions host;
  host.width = options.width;
  host.height = options.height;
  host.headless = options.headless;
  host.seconds = options.seconds;
  host.screenshot = options.screenshot.empty() ? "" : Absolute(options.screenshot);
  host.mute = options.mute;
  engine::SdlHost desktop;
  if (!desktop.start(host)) {
    std::fprintf(stderr, "hurufall: cannot start (%s)\n", options.headless ? "headless" : "no window; try --headless");
    return 1;
  }

  // The host must be up before the game sets its bridges up at launch.
  if (options.javaHost && !CDesktopJavaHost::Start(CDesktopJavaHost::DefaultSettings())) {
    std::fprintf(stderr, "hurufall: the desktop host did not start; playing without the phone's services\n");
  }

  SGameRunOptions game;
  game.m_bAutoplay = options.autoplay;
  game.m_iAutoplayPack = options.autoplayPack;
  game.m_sBackgroundEvent = engine::SdlInput::kEnterBackgroundEvent;
  game.m_sForegroundEvent = engine::SdlInput::kEnterForegroundEvent;
  const int code = RunGameInHost(game, [&desktop]() { return desktop.run(); });
  desktop.shutdown();
  if (CDesktopJavaHost::IsRunning()) CDesktopJavaHost::Stop();
  return code;
}
