#pragma once
// The desktop game's command line.
#include <string>
#include <vector>

struct HurufallOptions {
  int width = 0;  // 0 × 0: fit a 9:16 window on the screen
  int height = 0;
  std::string dataDir;
  std::string resourcesDir;
  std::string configFile;
  bool headless = false;
  double seconds = -1.0;
  std::string screenshot;
  bool mute = false;
  bool autoplay = false;  // a scripted player plays one round and goes home, then the game quits
  int autoplayPack = 1;
  std::string scriptFile;  // --script: player steps run on the launched game
  bool verbose = false;  // --verbose: every failed request and other detail lines on stderr
  bool javaHost = false;  // --host jvm: embed a JVM with the desktop host behind the bridges
  bool desktopServices = true;  // --host desktop (the default): the built-in desktop services
  bool help = false;
};

// Parses argv[1..]; false with a message in `error` for an unknown option, a missing or bad value,
// or options that do not go together.
bool ParseHurufallOptions(const std::vector<std::string>& args, HurufallOptions& options, std::string& error);
const char* HurufallUsage();
