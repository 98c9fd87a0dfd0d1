#pragma once
// File access for the engine and the game: name lookup through search paths, the writable
// directory, whole-file reads and writes, and value maps stored as property lists.
//
// Lookup. A relative name is tried against each search path in order and the first regular file
// found wins; found names are remembered until purgeCachedEntries() (a remembered path that has
// since disappeared is looked up afresh). An absolute name is used as it stands. The list starts
// with the packaged resource folder; the application appends its own directories after it. A
// relative search path is taken relative to the resource folder.
//
// Writable directory. By default $XDG_DATA_HOME/<application>/files/ (when XDG_DATA_HOME is an
// absolute path), else ~/.local/share/<application>/files/; setWritablePath() replaces it (the
// --data-dir option, tests). It always ends with "/", and it is created, with missing parents, the
// first time it is asked for.
//
// Used from the main thread; the lookup state is guarded all the same, so a worker thread that
// reads a file does no harm.
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "engine/base/Value.h"

namespace engine {

class FileUtils {
 public:
  static FileUtils* getInstance();
  static void destroyInstance();

  // The folder of packaged resources (ends with "/"); the first search path by default.
  const std::string& getDefaultResourceRootPath() const { return m_resourceRoot; }
  void setDefaultResourceRootPath(const std::string& path);

  // Search paths, each ending with "/". Setting or adding purges the lookup cache.
  std::vector<std::string> getSearchPaths() const;
  void setSearchPaths(const std::vector<std::string>& paths);
  void addSearchPath(const std::string& path, bool front = false);

  void purgeCachedEntries();

  // The full path of a name found through the search paths, or "" when there is none.
  std::string fullPathForFilename(const std::string& filename) const;

  bool isAbsolutePath(const std::string& path) const { return !path.empty() && path[0] == '/'; }
  // Regular files only; a relative name goes through the search paths.
  bool isFileExist(const std::string& filename) const;
  // An absolute path is tested as it stands; a relative one against each search path.
  bool isDirectoryExist(const std::string& dirPath) const;

  // Seconds since 1970-01-01 UTC of the file's last modification; false when it does not exist.
  bool getFileModificationTime(const std::string& filename, int64_t& seconds) const;

  // Whole-file reads. The bool forms tell a missing or unreadable file from an empty one.
  bool getContents(const std::string& filename, std::string& out) const;
  std::string getStringFromFile(const std::string& filename) const;
  std::vector<unsigned char> getDataFromFile(const std::string& filename) const;

  // Writes the whole file through a temporary file and a rename, so a failed write never leaves
  // half a file in place. A relative path is taken inside the writable directory.
  bool writeStringToFile(const std::string& data, const std::string& fullPath) const;

  // A property-list file read into a map; an empty map when it is missing or malformed.
  ValueMap getValueMapFromFile(const std::string& filename) const;
  bool writeValueMapToFile(const ValueMap& map, const std::string& fullPath) const;

  // The writable directory; see above.
  std::string getWritablePath() const;
  // An empty path goes back to the default.
  void setWritablePath(const std::string& path);

  // Names the folder under the data home in the default writable path.
  void setApplicationName(const std::string& name);
  const std::string& getApplicationName() const { return m_applicationName; }

 private:
  FileUtils();

  std::string defaultWritablePath() const;
  std::string resolveSearchPath(const std::string& path) const;

  mutable std::mutex m_mutex;
  std::string m_resourceRoot;
  std::vector<std::string> m_searchPaths;
  mutable std::map<std::string, std::string> m_fullPathCache;
  std::string m_writablePath;  // empty: the default
  mutable bool m_writablePathReady = false;
  std::string m_applicationName;
};

}  // namespace engine
