#include "data/CheckedFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <cstdlib>

#include "data/BinaryFraming.h"
#include "data/CFileStreams.h"
#include "data/CHmacSha256.h"
#include "data/CInputHashCheckZipStreams.h"
#include "data/COutputHashCheckStreams.h"
#include "data/RegularFile.h"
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
                          const std::string& rsText, unsigned uMode) {
  if (rsPath.empty() || raKey.empty()) return false;
  // One temporary name per process, so two programs saving the same file never share one.
  const std::string temporary = rsPath + ".tmp." + std::to_string(::getpid());

  bool ok;
  {
    COutputHashCheckZipFileStreamT<CHmacSha256> writer;
    // Created new and never through a link: whatever sits at the name is no file of ours in
    // progress (one process saves one file at a time), so it goes, and the create is tried once
    // more. Removing a planted link removes the link, not what it points at.
    auto open = [&]() {
      return writer.Open(temporary.c_str(), raKey.data(), static_cast<unsigned int>(raKey.size()),
                         kStreamBufferSize, ZIP_COMPRESS_LEVEL_DEFAULT, true, uMode);
    };
    ok = open();
    if (!ok && errno == EEXIST && ::unlink(temporary.c_str()) == 0) ok = open();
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

ECheckedRead ReadCheckedTextFileStatus(const std::string& rsPath, const std::vector<unsigned char>& raKey,
                                       std::string& rsText, std::string* psReason) {
  std::string bytes, reason;
  const EFileRead read = ReadRegularFile(rsPath, bytes, &reason);
  if (read != EFileRead::OK || bytes.size() > UINT_MAX) {
    if (read == EFileRead::OK) reason = "file too large";
    // A missing file is an ordinary first launch, not worth a line.
    if (read != EFileRead::MISSING) engine::log("Cannot read %s (%s)", rsPath.c_str(), reason.c_str());
    if (psReason) *psReason = reason;
    return read == EFileRead::MISSING ? ECheckedRead::MISSING : ECheckedRead::UNREADABLE;
  }
  // The whole file is checked in memory: a read error can then never pass for damage.
  SHashCheckInfo info{kStreamBufferSize, raKey.data(), static_cast<unsigned int>(raKey.size()), nullptr};
  CInputHashCheckZipMemoryStream stream(reinterpret_cast<const unsigned char*>(bytes.data()),
                                        static_cast<unsigned int>(bytes.size()), info);
  if (!stream.IsValid()) {
    engine::log("Failed to check hash value for %s", rsPath.c_str());
    if (psReason) *psReason = "damaged";
    return ECheckedRead::DAMAGED;
  }
  std::string text;
  if (!ReadStringFromBinary(stream, text)) {
    if (psReason) *psReason = "damaged";
    return ECheckedRead::DAMAGED;
  }
  rsText.swap(text);
  return ECheckedRead::OK;
}

bool ReadCheckedTextFile(const std::string& rsPath, const std::vector<unsigned char>& raKey,
                         std::string& rsText) {
  return ReadCheckedTextFileStatus(rsPath, raKey, rsText) == ECheckedRead::OK;
}

bool WriteCheckedValueMapFile(const std::string& rsPath, const std::vector<unsigned char>& raKey,
                              const engine::ValueMap& rmMap, unsigned uMode) {
  return WriteCheckedTextFile(rsPath, raKey, engine::plistTextFromValueMap(rmMap), uMode);
}

ECheckedRead ReadCheckedValueMapFileStatus(const std::string& rsPath, const std::vector<unsigned char>& raKey,
                                           engine::ValueMap& rmMap, std::string* psReason) {
  std::string text;
  const ECheckedRead read = ReadCheckedTextFileStatus(rsPath, raKey, text, psReason);
  if (read != ECheckedRead::OK) return read;
  if (!engine::valueMapFromPlistText(text, rmMap)) {
    if (psReason) *psReason = "damaged";
    return ECheckedRead::DAMAGED;
  }
  return ECheckedRead::OK;
}

bool ReadCheckedValueMapFile(const std::string& rsPath, const std::vector<unsigned char>& raKey,
                             engine::ValueMap& rmMap) {
  return ReadCheckedValueMapFileStatus(rsPath, raKey, rmMap) == ECheckedRead::OK;
}

namespace {
// "<anything>.tmp.<digits>": the temporary name of WriteCheckedTextFile.
bool IsTemporaryName(const std::string& name) {
  const size_t at = name.rfind(".tmp.");
  if (at == std::string::npos || at == 0 || at + 5 >= name.size()) return false;
  return std::all_of(name.begin() + static_cast<long>(at) + 5, name.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::vector<std::string> EntryNames(const std::string& folder) {
  std::vector<std::string> names;
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return names;
  while (const dirent* entry = ::readdir(dir)) names.emplace_back(entry->d_name);
  ::closedir(dir);
  return names;
}

std::string WithSlash(const std::string& folder) {
  return !folder.empty() && folder.back() == '/' ? folder : folder + "/";
}
}  // namespace

int RemoveStaleTemporaryFiles(const std::string& rsFolder) {
  int removed = 0;
  for (const std::string& name : EntryNames(rsFolder)) {
    if (!IsTemporaryName(name)) continue;
    if (::unlink((WithSlash(rsFolder) + name).c_str()) == 0) {
      ++removed;
    } else {
      engine::log("Cannot remove the stale %s%s (%s)", WithSlash(rsFolder).c_str(), name.c_str(), std::strerror(errno));
    }
  }
  return removed;
}

bool KeepDamagedCopy(const std::string& rsPath, long long llTime, int iKeep) {
  std::string bytes;
  if (ReadRegularFile(rsPath, bytes) != EFileRead::OK) return false;
  const std::string folder = FolderOf(rsPath);
  const std::string base = rsPath.substr(rsPath.find_last_of('/') + 1);
  const std::string prefix = base + ".damaged-";

  // Renamed rather than copied would leave no file at the path until the next save; a copy keeps
  // the game's own rules (the damaged file stays until a save replaces it).
  std::string copy = rsPath + ".damaged-" + std::to_string(llTime);
  for (int n = 2; ::access(copy.c_str(), F_OK) == 0 && n < 100; ++n) {
    copy = rsPath + ".damaged-" + std::to_string(llTime) + "-" + std::to_string(n);
  }
  bool ok;
  {
    COutputFileStream out;
    ok = out.Open(copy.c_str(), true);
    ok = ok && out.Write(reinterpret_cast<const unsigned char*>(bytes.data()),
                         static_cast<unsigned int>(bytes.size())) == bytes.size();
    ok = out.Close() && ok;
  }
  if (!ok) {
    engine::log("Cannot keep a copy of the damaged %s (%s)", rsPath.c_str(), std::strerror(errno));
    std::remove(copy.c_str());
    return false;
  }
  engine::log("Kept the damaged %s as %s", rsPath.c_str(), copy.c_str());

  // Only the newest few: a file damaged at every start must not fill the disk with copies.
  std::vector<std::pair<long long, std::string>> copies;
  for (const std::string& name : EntryNames(folder)) {
    if (name.compare(0, prefix.size(), prefix) != 0) continue;
    copies.emplace_back(std::atoll(name.c_str() + prefix.size()), name);
  }
  std::sort(copies.begin(), copies.end());
  for (size_t i = 0; i + static_cast<size_t>(std::max(iKeep, 1)) < copies.size(); ++i) {
    std::remove((WithSlash(folder) + copies[i].second).c_str());
  }
  return true;
}
