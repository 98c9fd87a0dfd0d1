/*
 * Derives a program's resource folders from the path of its executable. forExecutable() tries the
 * installed layout first, then a marker file in the program's own folder, and returns an object
 * with empty folders when neither fits. forThisProgram() does this once and keeps the answer for
 * the life of the process. searchPaths() and configFile() give empty results unless a packaged
 * folder was found.
 */
#include "engine/platform/ResourceFolders.h"

#include <filesystem>
#include <fstream>
#include <system_error>

namespace engine {

namespace {

std::string withSlash(const std::string& dir) { return dir.empty() || dir.back() == '/' ? dir : dir + "/"; }

bool isFile(const std::filesystem::path& path) {
  // With an error_code the check does not throw; a missing or unreadable path just counts as no
  // file.
  std::error_code error;
  return std::filesystem::is_regular_file(path, error);
}

bool isFolder(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::is_directory(path, error);
}

}  // namespace

std::string ResourceFolders::thisExecutable() {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::string() : self.string();
}

const ResourceFolders& ResourceFolders::forThisProgram() {
  static const ResourceFolders folders = forExecutable(thisExecutable());
  return folders;
}

ResourceFolders ResourceFolders::forExecutable(const std::string& executable) {
  ResourceFolders folders;
  if (executable.empty() || executable.front() != '/') return folders;
  const std::filesystem::path dir = std::filesystem::path(executable).parent_path();

  // Worked out on the text alone, without following links: /opt/game/bin/../share/hurufall becomes
  // /opt/game/share/hurufall.
  const std::filesystem::path installed = (dir / kInstalledFolder).lexically_normal();
  if (isFile(installed / "config" / "hurufall.json")) {
    folders.m_installed = true;
    folders.m_packaged = folders.m_generated = withSlash(installed.string());
    folders.m_hostClasses = withSlash((installed / "host-classes").string());
    return folders;
  }
  // Only the program's own folder: a marker further up could be anybody's (think of /tmp).
  if (!folders.readMarker((dir / kMarkerFile).string())) folders = ResourceFolders();
  return folders;
}

// Fills the members while reading and judges them only at the end, so a false result can leave
// some set; forExecutable() then replaces the object with a fresh one. A repeated name keeps its
// last value.
bool ResourceFolders::readMarker(const std::string& path) {
  std::ifstream in(path);
  if (!in) return false;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    // Only the first '=' splits the line, so a folder name may contain one. Spaces are not
    // trimmed.
    const size_t equals = line.find('=');
    if (equals == std::string::npos) continue;
    const std::string name = line.substr(0, equals);
    const std::string value = line.substr(equals + 1);
    // Absolute folders only; a relative one would depend on where the program was started.
    if (value.empty() || value.front() != '/') continue;
    if (name == "packaged") m_packaged = withSlash(value);
    if (name == "generated") m_generated = withSlash(value);
    if (name == "host-classes") m_hostClasses = withSlash(value);
  }
  // The packaged folder must exist, the generated one need only be named, and host-classes may be
  // absent.
  return !m_packaged.empty() && isFolder(m_packaged) && !m_generated.empty();
}

std::vector<std::string> ResourceFolders::searchPaths() const {
  std::vector<std::string> paths;
  if (!found()) return paths;
  paths.push_back(m_packaged);
  if (m_generated != m_packaged) paths.push_back(m_generated);
  return paths;
}

std::string ResourceFolders::configFile() const { return found() ? m_packaged + "config/hurufall.json" : std::string(); }

}  // namespace engine
