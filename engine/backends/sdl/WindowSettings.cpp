/*
 * Turns the remembered window state into lines of two words and back. Loading starts from
 * defaults, takes over values that pass their range check, and ends by deciding whether enough was
 * found to count. Saving refuses settings not marked valid, so the defaults from a failed load
 * never replace a file.
 */
#include "engine/backends/sdl/WindowSettings.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/base/Log.h"

namespace engine {
namespace {

bool parseInt(const std::string& text, int low, int high, int& out) {
  // Seven characters hold the widest value the callers allow, "-65536", and keep strtol far from
  // overflow. Trailing text fails too: "12px" stops at 'p'.
  if (text.empty() || text.size() > 7) return false;
  char* end = nullptr;
  errno = 0;
  const long v = std::strtol(text.c_str(), &end, 10);
  if (errno != 0 || end == nullptr || *end != '\0' || v < low || v > high) return false;
  out = static_cast<int>(v);
  return true;
}

}  // namespace

WindowSettings WindowSettings::load(const std::string& path) {
  WindowSettings s;
  if (path.empty()) return s;
  std::ifstream in(path);
  if (!in) return s;
  bool hasX = false, hasY = false, hasW = false, hasH = false;
  std::string line;
  int lines = 0;
  while (std::getline(in, line) && ++lines <= 64) {
    std::istringstream words(line);
    std::string key, value, extra;
    // Blank lines and lines without exactly two words are skipped; for a repeated key the last
    // acceptable value wins.
    if (!(words >> key >> value) || (words >> extra)) continue;
    int v = 0;
    if (key == "x" && parseInt(value, -kMaxSide * 4, kMaxSide * 4, v)) {
      s.x = v;
      hasX = true;
    } else if (key == "y" && parseInt(value, -kMaxSide * 4, kMaxSide * 4, v)) {
      s.y = v;
      hasY = true;
    } else if (key == "width" && parseInt(value, 1, kMaxSide, v)) {
      s.width = v;
      hasW = true;
    } else if (key == "height" && parseInt(value, 1, kMaxSide, v)) {
      s.height = v;
      hasH = true;
    } else if (key == "fullscreen" && (value == "0" || value == "1")) {
      s.fullScreen = value == "1";
    }
  }
  s.valid = hasW && hasH;
  s.hasPosition = s.valid && hasX && hasY;
  // A position or full-screen flag without both sizes is dropped as well.
  if (!s.valid) s = WindowSettings();
  return s;
}

bool WindowSettings::save(const std::string& path) const {
  if (path.empty() || !valid) return false;
  std::error_code error;
  const std::filesystem::path file(path);
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), error);
  const std::string temporary = path + ".new";
  {
    // The inner block closes the stream before the rename below.
    std::ofstream out(temporary, std::ios::trunc);
    if (hasPosition) out << "x " << x << "\ny " << y << "\n";
    out << "width " << width << "\nheight " << height << "\nfullscreen " << (fullScreen ? 1 : 0) << "\n";
    out.flush();
    // Catches a failed open too, including one caused by a folder that could not be created above.
    if (!out) {
      engine::log("WindowSettings: cannot write %s", temporary.c_str());
      std::filesystem::remove(temporary, error);
      return false;
    }
  }
  std::filesystem::rename(temporary, path, error);
  if (error) {
    engine::log("WindowSettings: cannot replace %s: %s", path.c_str(), error.message().c_str());
    std::filesystem::remove(temporary, error);
    return false;
  }
  return true;
}

std::string WindowSettings::defaultPath(const std::string& app) {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  // A relative path here is ignored and HOME is tried instead.
  if (config != nullptr && config[0] == '/') return std::string(config) + "/" + app + "/window.conf";
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] != '\0') return std::string(home) + "/.config/" + app + "/window.conf";
  return "";
}

}  // namespace engine
