#pragma once
// Where a program of the game finds its resources, found from the program's own location so that
// no source or build folder is compiled into it:
//  - installed: <prefix>/bin/<program> reads <prefix>/share/hurufall/ (packaged and generated
//    resources in one folder, the desktop host's classes in its host-classes/ folder);
//  - run from a build tree: the build writes hurufall-resources.txt next to each of its programs,
//    naming the source tree's packaged resources, the build's generated ones and the host classes.
// An installed layout wins over a marker file, so an installed copy never reads a build tree.
#include <string>
#include <vector>

namespace engine {

class ResourceFolders {
 public:
  static constexpr const char* kMarkerFile = "hurufall-resources.txt";
  static constexpr const char* kInstalledFolder = "../share/hurufall";

  // The folders of the running program (found once, from /proc/self/exe).
  static const ResourceFolders& forThisProgram();
  // The folders of a program at `executable` (an absolute path).
  static ResourceFolders forExecutable(const std::string& executable);
  // The running program's absolute path; empty when the system cannot say.
  static std::string thisExecutable();

  bool found() const { return !m_packaged.empty(); }
  bool installed() const { return m_installed; }
  // Folders end with "/". Packaged: config/, packs/ (the pack texts), banners/; generated:
  // sheets, sounds, fonts and the sealed packs. Both are the same folder when installed.
  const std::string& packaged() const { return m_packaged; }
  const std::string& generated() const { return m_generated; }
  const std::string& hostClasses() const { return m_hostClasses; }
  // Packaged first, then generated (once when they are the same folder); empty when not found.
  std::vector<std::string> searchPaths() const;
  // The settings file among the packaged resources; empty when not found.
  std::string configFile() const;

 private:
  bool readMarker(const std::string& path);

  bool m_installed = false;
  std::string m_packaged, m_generated, m_hostClasses;
};

}  // namespace engine
