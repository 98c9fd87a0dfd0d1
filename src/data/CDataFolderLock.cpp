/*
 * Takes a non-blocking lock on the data folder and keeps the descriptor and the outcome in two
 * process-wide variables, which ProcessMaySave answers from and Release resets.
 */
#include "data/CDataFolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "data/Utilities.h"

namespace {
int g_iLockFd = -1;
bool g_bHeldElsewhere = false;
}  // namespace

CDataFolderLock::EResult CDataFolderLock::Acquire(const std::string& folder, std::string* reason) {
  auto fail = [reason](const std::string& why) {
    if (reason) *reason = why;
    return EResult::FAILED;
  };
  if (folder.empty()) return fail("no data folder");
  if (!MakeDirectoryRecursive(folder)) return fail(std::string("cannot create it (") + std::strerror(errno) + ")");

  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return fail(std::string("cannot open it (") + std::strerror(errno) + ")");
  struct stat info;
  // Only group and other bits trigger the change: 0755 & 077 gives 055, so the mode becomes 0700,
  // while a folder already at 0700 is left alone.
  if (::fstat(fd, &info) == 0 && info.st_uid == ::geteuid() && (info.st_mode & 077) != 0) {
    ::fchmod(fd, info.st_mode & 0700);
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // Copied first, because close may overwrite errno before it is tested and reported.
    const int error = errno;
    ::close(fd);
    if (error == EWOULDBLOCK) {
      g_bHeldElsewhere = true;
      if (reason) *reason = "another run of the game is using it";
      return EResult::HELD_ELSEWHERE;
    }
    return fail(std::string("cannot lock it (") + std::strerror(error) + ")");
  }
  if (g_iLockFd >= 0) ::close(g_iLockFd);
  g_iLockFd = fd;
  g_bHeldElsewhere = false;
  return EResult::HELD;
}

// Only a lock conflict sets the flag, so a FAILED result does not by itself stop saving.
bool CDataFolderLock::ProcessMaySave() { return !g_bHeldElsewhere; }

void CDataFolderLock::Release() {
  if (g_iLockFd >= 0) ::close(g_iLockFd);
  g_iLockFd = -1;
  g_bHeldElsewhere = false;
}
