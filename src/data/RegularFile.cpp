#include "data/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

int OpenRegularFileForReading(const std::string& path, long long* size) {
  // O_NONBLOCK keeps the open itself from waiting for a writer on a FIFO; it is cleared again
  // once the descriptor is known to be a regular file.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return -1;
  struct stat info;
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    const int error = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
    ::close(fd);
    errno = error;
    return -1;
  }
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  if (size) *size = static_cast<long long>(info.st_size);
  return fd;
}

EFileRead ReadRegularFile(const std::string& path, std::string& bytes, std::string* reason, size_t maxBytes) {
  auto fail = [reason](EFileRead result, const char* why) {
    if (reason) *reason = why;
    return result;
  };
  long long size = 0;
  const int fd = OpenRegularFileForReading(path, &size);
  if (fd < 0) {
    if (errno == ENOENT) return fail(EFileRead::MISSING, "no such file");
    if (errno == EINVAL) return fail(EFileRead::UNREADABLE, "not a regular file");
    return fail(EFileRead::UNREADABLE, std::strerror(errno));
  }
  if (size < 0 || static_cast<unsigned long long>(size) > maxBytes) {
    ::close(fd);
    return fail(EFileRead::UNREADABLE, "file too large");
  }
  std::string content(static_cast<size_t>(size), '\0');
  size_t done = 0;
  while (done < content.size()) {
    const ssize_t n = ::read(fd, &content[done], content.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int error = errno;
      ::close(fd);
      return fail(EFileRead::UNREADABLE, std::strerror(error));
    }
    if (n == 0) break;  // shrank while we read: take what is there; the checks after us judge it
    done += static_cast<size_t>(n);
  }
  content.resize(done);
  ::close(fd);
  bytes.swap(content);
  return EFileRead::OK;
}
