/*
 * Turns file names into full paths, reads and writes whole files, and works out where the game may
 * store its data. The read methods build on each other: getValueMapFromFile and the string and
 * data forms go through getContents, which asks fullPathForFilename for the path. One mutex guards
 * the search paths, the lookup cache and the writable-path state. It is not recursive, so the
 * private helpers resolveSearchPath and defaultWritablePath take no lock and count on the caller
 * holding it, and public methods must not call each other while they hold it.
 */
#include "engine/platform/FileUtils.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <system_error>

#include "engine/base/Log.h"
#include "engine/base/Plist.h"
#include "engine/platform/ResourceFolders.h"

namespace engine {
namespace {

std::unique_ptr<FileUtils> g_instance;

// An empty path stays empty; adding a slash would turn it into the filesystem root. "data" becomes
// "data/", and "data/" is unchanged.
std::string withTrailingSlash(std::string path) {
  if (!path.empty() && path.back() != '/') path += '/';
  return path;
}

// stat follows symbolic links, so a link to a regular file counts, while a directory or a dangling
// link does not.
bool isRegularFile(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool isDirectory(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Takes HOME if it is an absolute path, then the user's passwd entry under the same condition.
// Returns an empty string when neither serves, which defaultWritablePath handles.
std::string homeDirectory() {
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return home;
  if (const passwd* entry = ::getpwuid(::getuid())) {
    if (entry->pw_dir && entry->pw_dir[0] == '/') return entry->pw_dir;
  }
  return std::string();
}

}  // namespace

FileUtils* FileUtils::getInstance() {
  // Not the usual function-local static: tests purge and recreate the instance.
  if (!g_instance) g_instance.reset(new FileUtils());
  return g_instance.get();
}

void FileUtils::destroyInstance() { g_instance.reset(); }

FileUtils::FileUtils() : m_applicationName("hurufall") {
  // The program's packaged resources, wherever it runs from (installed or in its build tree).
  const std::string packaged = ResourceFolders::forThisProgram().packaged();
  // Without a packaged folder the root is "assets/", relative to the working directory.
  m_resourceRoot = packaged.empty() ? "assets/" : withTrailingSlash(packaged);
  m_searchPaths.push_back(m_resourceRoot);
}

void FileUtils::setDefaultResourceRootPath(const std::string& path) {
  std::lock_guard<std::mutex> lock(m_mutex);
  std::string root = withTrailingSlash(path);
  // The packaged folder is the first search path; keep it so when it moves.
  for (auto& entry : m_searchPaths) {
    // Compared with the old root, so m_resourceRoot may only be overwritten after this loop.
    // Entries that merely lie below the old root are left as they are.
    if (entry == m_resourceRoot) entry = root;
  }
  m_resourceRoot = root;
  m_fullPathCache.clear();
}

// With the root "/opt/game/", "levels" gives "/opt/game/levels/", while "/mnt/levels" only gains
// its slash. Lookups join path and name directly, so they depend on that slash.
std::string FileUtils::resolveSearchPath(const std::string& path) const {
  std::string resolved = isAbsolutePath(path) ? path : m_resourceRoot + path;
  return withTrailingSlash(resolved);
}

std::vector<std::string> FileUtils::getSearchPaths() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_searchPaths;
}

void FileUtils::setSearchPaths(const std::vector<std::string>& paths) {
  std::lock_guard<std::mutex> lock(m_mutex);
  // The packaged folder goes too: it is searched afterwards only if the caller lists it. Empty
  // entries are skipped.
  m_searchPaths.clear();
  for (const auto& path : paths) {
    if (!path.empty()) m_searchPaths.push_back(resolveSearchPath(path));
  }
  m_fullPathCache.clear();
}

void FileUtils::addSearchPath(const std::string& path, bool front) {
  if (path.empty()) return;
  std::lock_guard<std::mutex> lock(m_mutex);
  std::string resolved = resolveSearchPath(path);
  if (front) {
    m_searchPaths.insert(m_searchPaths.begin(), resolved);
  } else {
    m_searchPaths.push_back(resolved);
  }
  // A path put in front may hold a file that hides one already remembered.
  m_fullPathCache.clear();
}

void FileUtils::purgeCachedEntries() {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_fullPathCache.clear();
}

std::string FileUtils::fullPathForFilename(const std::string& filename) const {
  if (filename.empty()) return std::string();
  // Returned without a look at the disk, so a non-empty result proves existence only for relative
  // names. isFileExist tests absolute names itself for that reason.
  if (isAbsolutePath(filename)) return filename;
  std::lock_guard<std::mutex> lock(m_mutex);
  auto cached = m_fullPathCache.find(filename);
  if (cached != m_fullPathCache.end()) {
    // Checked again on each hit, so a deleted file leads to a fresh search. A file added later to
    // an earlier search path stays unseen until the cache is purged.
    if (isRegularFile(cached->second)) return cached->second;
    m_fullPathCache.erase(cached);
  }
  for (const auto& searchPath : m_searchPaths) {
    std::string candidate = searchPath + filename;
    if (isRegularFile(candidate)) {
      m_fullPathCache[filename] = candidate;
      return candidate;
    }
  }
  // Misses are not remembered, so a file created later is found by the next call.
  return std::string();
}

bool FileUtils::isFileExist(const std::string& filename) const {
  if (isAbsolutePath(filename)) return isRegularFile(filename);
  return !fullPathForFilename(filename).empty();
}

bool FileUtils::isDirectoryExist(const std::string& dirPath) const {
  if (dirPath.empty()) return false;
  if (isAbsolutePath(dirPath)) return isDirectory(dirPath);
  std::lock_guard<std::mutex> lock(m_mutex);
  for (const auto& searchPath : m_searchPaths) {
    if (isDirectory(searchPath + dirPath)) return true;
  }
  return false;
}

bool FileUtils::getFileModificationTime(const std::string& filename, int64_t& seconds) const {
  std::string path = fullPathForFilename(filename);
  struct stat st;
  // On failure the caller's seconds are left untouched.
  if (path.empty() || ::stat(path.c_str(), &st) != 0) return false;
  seconds = static_cast<int64_t>(st.st_mtime);
  return true;
}

bool FileUtils::getContents(const std::string& filename, std::string& out) const {
  std::string path = fullPathForFilename(filename);
  // Needed for absolute names, which arrive here unchecked and may name a directory or nothing at
  // all.
  if (path.empty() || !isRegularFile(path)) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    log("FileUtils: cannot open %s", path.c_str());
    return false;
  }
  std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) {
    log("FileUtils: cannot read %s", path.c_str());
    return false;
  }
  // Assigned only after a complete read, so on failure out keeps what it held.
  out = std::move(data);
  return true;
}

std::string FileUtils::getStringFromFile(const std::string& filename) const {
  std::string data;
  // The result is dropped on purpose: data stays empty when the read fails, so callers who must
  // tell that from an empty file use getContents.
  getContents(filename, data);
  return data;
}

std::vector<unsigned char> FileUtils::getDataFromFile(const std::string& filename) const {
  std::string data;
  if (!getContents(filename, data)) return {};
  return std::vector<unsigned char>(data.begin(), data.end());
}

bool FileUtils::writeStringToFile(const std::string& data, const std::string& fullPath) const {
  if (fullPath.empty()) return false;
  std::string path = isAbsolutePath(fullPath) ? fullPath : getWritablePath() + fullPath;
  // Placed beside the target, so the rename stays within one directory and replaces the old file
  // in a single step. Missing parent folders are not created here.
  std::string temporary = path + ".tmp";
  FILE* file = std::fopen(temporary.c_str(), "wb");
  if (!file) {
    log("FileUtils: cannot create %s (%s)", temporary.c_str(), std::strerror(errno));
    return false;
  }
  bool ok = std::fwrite(data.data(), 1, data.size(), file) == data.size();
  // Each call stands to the left of "&& ok", so it runs even after an earlier failure; above all,
  // the file is closed in every case. The fsync comes before the rename so that the new name does
  // not point at data still unwritten.
  ok = std::fflush(file) == 0 && ok;
  ok = ::fsync(::fileno(file)) == 0 && ok;
  ok = std::fclose(file) == 0 && ok;
  if (!ok || std::rename(temporary.c_str(), path.c_str()) != 0) {
    log("FileUtils: cannot write %s (%s)", path.c_str(), std::strerror(errno));
    std::remove(temporary.c_str());
    return false;
  }
  return true;
}

ValueMap FileUtils::getValueMapFromFile(const std::string& filename) const {
  ValueMap map;
  std::string text;
  // A missing file gives an empty map without this message; only text that fails to parse is
  // logged, and anything already put in the map is dropped.
  if (getContents(filename, text) && !valueMapFromPlistText(text, map)) {
    log("FileUtils: %s is not a property list of a dictionary", filename.c_str());
    map.clear();
  }
  return map;
}

bool FileUtils::writeValueMapToFile(const ValueMap& map, const std::string& fullPath) const {
  return writeStringToFile(plistTextFromValueMap(map), fullPath);
}

// With the home "/home/user" and the name "hurufall" the result is
// "/home/user/.local/share/hurufall/files/". Only builds the string; getWritablePath creates the
// folder.
std::string FileUtils::defaultWritablePath() const {
  const char* dataHome = std::getenv("XDG_DATA_HOME");
  std::string base;
  if (dataHome && dataHome[0] == '/') {
    base = withTrailingSlash(dataHome);
  } else {
    std::string home = homeDirectory();
    if (home.empty()) {
      // Without any home the data goes under the working directory rather than the filesystem root.
      std::error_code error;
      home = std::filesystem::current_path(error).string();
    }
    base = withTrailingSlash(home) + ".local/share/";
  }
  return base + m_applicationName + "/files/";
}

std::string FileUtils::getWritablePath() const {
  std::string path;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    path = m_writablePath.empty() ? defaultWritablePath() : m_writablePath;
    // Once the folder has been made, later calls skip the disk until a setter clears the flag.
    if (m_writablePathReady) return path;
  }
  std::error_code error;
  // Runs without the lock, so slow disk work does not hold up lookups on other threads. A folder
  // that already exists is no error, and the path is returned even when creation fails.
  std::filesystem::create_directories(path, error);
  if (error) {
    // Asked again next time: the folder may become creatable (a mounted card, a fixed permission).
    log("FileUtils: cannot create the writable directory %s (%s)", path.c_str(), error.message().c_str());
  } else {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_writablePathReady = true;
  }
  return path;
}

void FileUtils::setWritablePath(const std::string& path) {
  std::string absolute = path;
  if (!path.empty() && !isAbsolutePath(path)) {
    // Kept absolute, so that names built on it are never mistaken for search-path lookups.
    std::error_code error;
    // Resolved once, here: with the working directory "/home/user", "saves" becomes
    // "/home/user/saves/" and stays there if the working directory changes later.
    absolute = std::filesystem::absolute(path, error).lexically_normal().string();
    if (error) absolute = path;
  }
  std::lock_guard<std::mutex> lock(m_mutex);
  m_writablePath = withTrailingSlash(absolute);
  m_writablePathReady = false;
}

void FileUtils::setApplicationName(const std::string& name) {
  std::lock_guard<std::mutex> lock(m_mutex);
  // An empty name keeps the current one. The default path contains the name, so the folder has to
  // be created again after a change.
  if (!name.empty()) m_applicationName = name;
  m_writablePathReady = false;
}

}  // namespace engine
