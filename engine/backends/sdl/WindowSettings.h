#pragma once
// The window as the player left it: size and position of the ordinary window, and whether it
// was full screen. Kept in a small text file of "key value" lines, read at start and written at
// the end; a missing or damaged file gives no settings (the window then opens as on a first run).
#include <string>

namespace engine {

struct WindowSettings {
  bool valid = false;       // false: nothing was remembered
  bool hasPosition = false;
  int x = 0, y = 0;         // window units, top-left corner of the ordinary window
  int width = 0, height = 0;
  bool fullScreen = false;

  // The largest width or height accepted from the file.
  static constexpr int kMaxSide = 16384;

  static WindowSettings load(const std::string& path);
  // Written to a temporary file beside it and renamed, so a crash mid-write keeps the old file.
  // Creates the folder. False (with a log line) when it cannot.
  bool save(const std::string& path) const;

  // Where the game keeps it on a desktop: $XDG_CONFIG_HOME/<app>/window.conf, else
  // $HOME/.config/<app>/window.conf; "" when neither is set.
  static std::string defaultPath(const std::string& app);
};

}  // namespace engine
