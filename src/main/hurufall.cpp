// hurufall on the desktop: a window (or none, with --headless), the game's resources on the
// search paths, the build's settings, and the SDL backend driving the engine.
#include <SDL2/SDL.h>
#include <pthread.h>
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/CDesktopNotice.h"
#include "app/GameRun.h"
#include "bridges/CDesktopJavaHost.h"
#include "bridges/CDesktopServices.h"
#include "data/CBuildConfig.h"
#include "data/CDataFolderLock.h"
#include "data/CPlayerNotices.h"
#include "data/CheckedFile.h"
#include "engine/platform/ResourceFolders.h"
#include "engine/backends/sdl/SdlHost.h"
#include "engine/backends/sdl/SdlInput.h"
#include "engine/backends/sdl/SdlRenderer.h"
#include "engine/backends/sdl/WindowSettings.h"
#include "engine/base/Log.h"
#include "engine/platform/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/MainThreadQueue.h"
#include "engine/platform/ProcessMemory.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TextureCache.h"
#include "game/CDialogTutorial.h"
#include "main/HurufallOptions.h"

namespace {

std::string WithSlash(const std::string& dir) { return !dir.empty() && dir.back() == '/' ? dir : dir + "/"; }

std::string Absolute(const std::string& path) {
  std::error_code ignored;
  std::filesystem::path full = std::filesystem::absolute(path, ignored);
  return full.empty() ? path : full.lexically_normal().string();
}

// Packaged resources first, then what the build generated (sheets, sounds, packs): found next to
// the program (installed or in its build tree), or the one folder given with --resources.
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
    const engine::ResourceFolders& folders = engine::ResourceFolders::forThisProgram();
    if (!folders.found()) {
      std::fprintf(stderr,
                   "hurufall: cannot find the game's resources (looked for %s next to the program); "
                   "name them with --resources DIR\n",
                   engine::ResourceFolders::kInstalledFolder);
      return false;
    }
    paths = folders.searchPaths();
  }
  files->setDefaultResourceRootPath(paths.front());
  files->setSearchPaths(paths);
  return true;
}

// The SDL key a script's key name stands for (0 when none): what a player presses for it.
int ScriptKeySym(const std::string& name) {
  if (name == "back") return SDLK_ESCAPE;
  if (name == "menu") return SDLK_F1;
  if (name == "enter") return SDLK_RETURN;
  if (name == "space") return SDLK_SPACE;
  if (name.size() != 1) return 0;
  const char c = name[0];
  if (c >= 'a' && c <= 'z') return SDLK_a + (c - 'a');
  if (c >= 'A' && c <= 'Z') return SDLK_a + (c - 'A');  // the key is the same; Shift only changes the text
  if (c >= '0' && c <= '9') return SDLK_0 + (c - '0');
  return 0;
}

// The data folder is made for the player alone and held by this run for its whole life. A second
// run on the same folder plays on without writing the player's files, and says so.
bool SetUpDataFolder(const HurufallOptions& options) {
  engine::FileUtils* files = engine::FileUtils::getInstance();
  const std::string dir = options.dataDir.empty() ? files->getWritablePath() : WithSlash(Absolute(options.dataDir));
  std::string reason;
  switch (CDataFolderLock::Acquire(dir, &reason)) {
    case CDataFolderLock::EResult::FAILED:
      std::fprintf(stderr, "hurufall: cannot use %s as the data folder: %s\n", dir.c_str(), reason.c_str());
      return false;
    case CDataFolderLock::EResult::HELD_ELSEWHERE:
      std::fprintf(stderr, "hurufall: another hurufall is using the data folder %s; playing without saving\n",
                   dir.c_str());
      CPlayerNotices::Post(K_PLAYER_NOTICE::OTHER_INSTANCE);
      break;
    case CDataFolderLock::EResult::HELD:
      // Nobody else saves here while we hold it: what a killed save left behind is garbage.
      RemoveStaleTemporaryFiles(dir);
      break;
  }
  files->setWritablePath(dir);
  return true;
}

// A bad settings file is a usage error: one line and status 2, before anything is written.
bool LoadConfig(const HurufallOptions& options) {
  CBuildConfig& config = CBuildConfig::Get();
  std::string file = options.configFile;
  // A resource folder given by hand brings its own settings when it has them.
  if (file.empty() && !options.resourcesDir.empty()) {
    const std::string own = WithSlash(options.resourcesDir) + "config/hurufall.json";
    if (std::filesystem::is_regular_file(own)) file = own;
  }
  std::string reason;
  engine::setLogSink([&reason](const std::string& line) {
    if (reason.empty()) reason = line;
  });
  const bool ok = file.empty() ? config.EnsureLoaded() : config.LoadFromFile(file);
  engine::setLogSink(nullptr);
  if (!ok) {
    const std::string prefix = "CBuildConfig: ";
    if (reason.compare(0, prefix.size(), prefix) == 0) reason.erase(0, prefix.size());
    std::fprintf(stderr, "hurufall: bad settings file: %s\n",
                 reason.empty() ? (file.empty() ? "hurufall.json not found" : file.c_str()) : reason.c_str());
    return false;
  }
  engine::TextureCache::getInstance()->setTextureArchiveKey(config.TextureArchiveKey());
  return true;
}

// SIGTERM and SIGINT end the game the way closing its window does: the frame loop stops on the
// main thread and the game shuts down in order. They are blocked in every thread (set before any
// other thread starts) and taken by one waiting thread, which hands the request to the main
// loop; a second signal, when the game does not get to its end, ends the process at once.
void WatchForEndSignals() {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGINT);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  std::thread([signals]() {
    int received = 0;
    for (int count = 0;; ++count) {
      if (sigwait(&signals, &received) != 0) continue;
      if (count > 0) std::_Exit(128 + received);
      engine::MainThreadQueue::instance().post([]() { engine::Director::getInstance()->end(); });
    }
  }).detach();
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
  SGameRunOptions game;
  if (!options.scriptFile.empty()) {
    if (!LoadScriptFile(options.scriptFile, game.m_vScript, error)) {
      std::fprintf(stderr, "hurufall: %s\n", error.c_str());
      return 2;
    }
    game.m_bScript = true;
  }
  engine::setLogVerbose(options.verbose);
  if (!SetUpResources(options)) return 1;
  if (!LoadConfig(options)) return 2;
  if (!SetUpDataFolder(options)) return 1;
  WatchForEndSignals();

  engine::SdlHostOptions host;
  host.width = options.width;
  host.height = options.height;
  host.headless = options.headless;
  host.seconds = options.seconds;
  host.screenshot = options.screenshot.empty() ? "" : Absolute(options.screenshot);
  host.mute = options.mute;
  // The window opens as the player left it last time.
  host.windowSettingsFile = engine::WindowSettings::defaultPath("hurufall");
  // Bars beside the picture in the deep blue of the HUD's panels, which sits well by the sky.
  host.barColour[0] = 27;
  host.barColour[1] = 38;
  host.barColour[2] = 71;
  for (const SScriptStep& step : game.m_vScript) {
    if (step.m_eKind == SScriptStep::EKind::Screenshot) host.offscreen = true;
  }
  engine::SdlHost desktop;
  if (!desktop.start(host)) {
    std::fprintf(stderr, "hurufall: cannot start (%s)\n", options.headless ? "headless" : "no window; try --headless");
    return 1;
  }

  // The host must be up before the game sets its bridges up at launch.
  bool desktopServices = options.desktopServices;
  if (options.javaHost) {
    if (CDesktopJavaHost::Start(CDesktopJavaHost::DefaultSettings())) {
      CDesktopJavaHost::DriveHostClock();
    } else {
      std::fprintf(stderr, "hurufall: the Java desktop host did not start; using the built-in desktop services\n");
      desktopServices = true;
    }
  }
  if (desktopServices) {
    CDesktopServices::SSettings services = CDesktopServices::DefaultSettings();
    services.m_fnNotice = [](const std::string& text) { CDesktopNotice::Show(text); };
    services.m_fnCapture = [&desktop](const std::string& path) {
      return desktop.renderer() != nullptr && desktop.renderer()->saveScreenshot(path);
    };
    CDesktopServices::Install(services);
    // A script drives the services' answers itself (its host steps) instead of their timers.
    SetDesktopServicesScripted(game.m_bScript);
    game.m_sScriptHooks.m_fnHostEvent = [](const std::string& event, std::string* why) {
      return DesktopServicesInject(event, why);
    };
  }

  // The desktop plays with the keyboard too; the tutorial says so.
  CDialogTutorial::SetKeyboardHints(true);
  game.m_bAutoplay = options.autoplay;
  game.m_iAutoplayPack = options.autoplayPack;
  game.m_sBackgroundEvent = engine::SdlInput::kEnterBackgroundEvent;
  game.m_sForegroundEvent = engine::SdlInput::kEnterForegroundEvent;
  game.m_fnSetBeforeFrame = [&desktop](std::function<void(float)> hook) { desktop.setBeforeStep(std::move(hook)); };
  // A script's keys come in as SDL key events through the desktop's own key handling.
  auto keys = std::make_shared<engine::SdlInput>(engine::Director::getInstance());
  game.m_sScriptHooks.m_fnKey = [keys](const std::string& name) {
    const int sym = ScriptKeySym(name);
    if (sym == 0) return false;
    SDL_Event event{};
    event.key.keysym.sym = sym;
    for (const Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
      event.type = type;
      event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
      keys->handleEvent(event);
    }
    return true;
  };
  game.m_sScriptHooks.m_fnScreenshot = [&desktop](const std::string& path) {
    return desktop.renderer() != nullptr && desktop.renderer()->saveScreenshot(Absolute(path));
  };
  const int code = RunGameInHost(game, [&desktop]() { return desktop.run(); });
  CDesktopServices::Uninstall();
  desktop.shutdown();
  if (CDesktopJavaHost::IsRunning()) CDesktopJavaHost::Stop();
  return code;
}
