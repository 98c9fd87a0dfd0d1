#include "data/CheckedFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "data/BinaryFraming.h"
#include "data/CHmacSha256.h"
#include "data/CInputHashCheckZipStreams.h"
#include "data/COutputHashCheckStreams.h"
#include "engine/base/Log.h"
#include "engine/base/Plist.h"

namespace {
const unsigned int kStreamBufferSize = 256;

std::string FolderOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// fsync through a fresh descriptor: the data written through stdio belongs to the same file.
bool SyncPath(const std::string& path, int flags) {
  int fd = ::open(path.c_str(), flags | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = ::fsync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  return ok;
}
}  // namespace

bool WriteCheckedTextFile(const std::string& rsPath, const std::vector<unsigned char>& raKey,
                          const std::string& rsText) {
  if (rsPath.empty() || raKey.empty()) return false;
  // One temporary name per process, so two programs saving the same file never share one.
  const std::string temporary = rsPath + ".tmp." + std::to_string(::getpid());

  bool ok;
  {
    COutputHashCheckZipFileStreamT<CHmacSha256> writer;
    ok = writer.Open(temporary.c_str(), raKey.data(), static_cast<unsigned int>(raKey.size()),
                     kStreamBufferSize, ZIP_COMPRESS_LEVEL_DEFAULT);
    if (!ok) {
      engine::log("Cannot create %s (%s)", temporary.c_str(), std::strerror(errno));
      return false;
    }
    ok = WriteStringToBinary(writer, rsText);
    ok = writer.Close() && ok;
  }
  ok = ok && SyncPath(temporary, O_RDONLY);
  if (ok && std::rename(temporary.c_str(), rsPath.c_str()) != 0) ok = false;
  if (!ok) {
    engine::log("Cannot write %s (%s)", rsPath.c_str(), std::strerror(errno));
    std::remove(temporary.c_str());
    return false;
  }
  // The rename is only durable once the folder's entry is on the disk. The new file is in place
  // either way, so a failure here is logged and not reported.
  if (!SyncPath(FolderOf(rsPath), O_RDONLY | O_DIRECTORY)) {
    engine::log("Cannot flush the folder of %s (%s)", rsPath.c_str(), std::strerror(errno));
  }
  return true;
}

bool ReadCheckedTextFile(const std::string& rsPath, const std::vector<unsigned char>& raKey,
                         std::string& rsText) {
  SHashCheckInfo info{kStreamBufferSize, raKey.data(), static_cast<unsigned int>(raKey.size()), nullptr};
  CInputHashCheckZipFileStream stream;
  if (!stream.Open(rsPath.c_str(), info)) return false;
  bool ok = ReadStringFromBinary(stream, rsText);
  stream.Close();
  return ok;
}

bool WriteCheckedValueMapFile(const std::string& rsPath, const std::vector<unsigned char>& raKey,
                              const engine::ValueMap& rmMap) {
  return WriteCheckedTextFile(rsPath, raKey, engine::plistTextFromValueMap(rmMap));
}

bool ReadCheckedValueMapFile(const std::string& rsPath, const std::vector<unsigned char>& raKey,
                             engine::ValueMap& rmMap) {
  std::string text;
  return ReadCheckedTextFile(rsPath, raKey, text) && engine::valueMapFromPlistText(text, rmMap);
}
