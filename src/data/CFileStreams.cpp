/*
 * Reads and writes files through stdio handles, each owned by its stream from a successful Open
 * until Close or the destructor. Both Open methods first get a plain descriptor, where the kind of
 * file and the open flags can be controlled, and then wrap it in a FILE. The input side measures
 * the end of the file once while opening, and Skip and IsEndOfStream work against that offset. The
 * output side buffers, so whether the bytes really went out is known only from the result of
 * Close.
 */
#include "data/CFileStreams.h"

#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include "data/RegularFile.h"
#include "engine/base/Log.h"

CInputFileStream::~CInputFileStream() { Close(); }

bool CInputFileStream::Open(const char* pPath) {
  Close();
  // Only a regular file: a FIFO or a device at the path would block the reader for ever.
  const int fd = pPath ? OpenRegularFileForReading(pPath) : -1;
  m_pFile = fd >= 0 ? ::fdopen(fd, "rb") : nullptr;
  // fdopen takes over the descriptor only when it succeeds; after a failure it still belongs to
  // this method and would leak.
  if (m_pFile == nullptr && fd >= 0) ::close(fd);
  if (m_pFile == nullptr) {
    engine::log("[CInputFileStream] Failed to open: %s", pPath ? pPath : "(null)");
    return false;
  }
  long long start = ftello(m_pFile);
  fseeko(m_pFile, 0, SEEK_END);
  // Kept as an absolute offset because Skip and IsEndOfStream compare it with ftello; it is not
  // measured again if the file grows later.
  m_llEndOffset = ftello(m_pFile);
  m_llFileSize = m_llEndOffset - start;
  std::rewind(m_pFile);
  return true;
}

void CInputFileStream::Close() {
  if (m_pFile != nullptr) {
    std::fclose(m_pFile);
    m_pFile = nullptr;
  }
}

unsigned int CInputFileStream::Read(void* pBuffer, unsigned int uSize) {
  if (m_pFile == nullptr || uSize == 0) return 0;
  return static_cast<unsigned int>(std::fread(pBuffer, 1, uSize, m_pFile));
}

bool CInputFileStream::Rewind() {
  return m_pFile != nullptr && fseeko(m_pFile, 0, SEEK_SET) == 0;
}

unsigned int CInputFileStream::Skip(unsigned int uSize) {
  if (m_pFile == nullptr) return 0;
  long long from = ftello(m_pFile);
  if (from < 0) return 0;
  // A seek past the end succeeds with stdio, but there are no bytes there to skip.
  long long remaining = m_llEndOffset > from ? m_llEndOffset - from : 0;
  // In a 10-byte file at position 8, Skip(5) finds 2 bytes remaining, moves 2 and returns 2.
  long long wanted = static_cast<long long>(uSize) < remaining ? uSize : remaining;
  if (fseeko(m_pFile, static_cast<off_t>(wanted), SEEK_CUR) == 0) {
    return static_cast<unsigned int>(wanted);
  }
  // After a failed seek the result comes from the real position, so the caller is not told of a
  // move that did not happen.
  long long now = ftello(m_pFile);
  return now > from ? static_cast<unsigned int>(now - from) : 0;
}

long long CInputFileStream::GetCurrentPosition() const {
  return m_pFile != nullptr ? static_cast<long long>(ftello(m_pFile)) : 0;
}

bool CInputFileStream::IsEndOfStream() const {
  // Compares offsets instead of asking feof, which turns true only after a read has run into the
  // end.
  return m_pFile == nullptr || GetCurrentPosition() >= m_llEndOffset;
}

COutputFileStream::~COutputFileStream() { Close(); }

bool COutputFileStream::Open(const char* pPath, bool bCreateNew, unsigned uMode) {
  Close();
  if (pPath == nullptr) return false;
  // Never through a link planted at the name, and readable by the player alone: these files
  // hold the player's record and tokens.
  const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | (bCreateNew ? O_EXCL : O_TRUNC);
  const int fd = ::open(pPath, flags, static_cast<mode_t>(uMode));
  if (fd < 0) return false;
  m_pFile = ::fdopen(fd, "wb");
  if (m_pFile == nullptr) ::close(fd);
  return m_pFile != nullptr;
}

bool COutputFileStream::Close() {
  if (m_pFile == nullptr) return false;
  // The error flag must be read before fclose, which destroys the handle. fclose flushes the last
  // buffered bytes and can fail itself, and it stands first in the && so that it runs even after
  // an earlier write error.
  bool ok = std::ferror(m_pFile) == 0;
  ok = std::fclose(m_pFile) == 0 && ok;
  m_pFile = nullptr;
  return ok;
}

unsigned int COutputFileStream::Write(const unsigned char* pData, unsigned int uSize) {
  if (m_pFile == nullptr || uSize == 0) return 0;
  return static_cast<unsigned int>(std::fwrite(pData, 1, uSize, m_pFile));
}

unsigned int COutputFileStream::GetCurrentPosition() const {
  return m_pFile != nullptr ? static_cast<unsigned int>(ftello(m_pFile)) : 0;
}
