/*
 * Moves bytes to and from memory blocks that the caller owns and must keep alive, using a position
 * that cannot pass the end. Running out shows as a short count, not as an error.
 * COutputSizeCheckStream takes any amount without storing it, so the same writing code can run
 * once to learn the size and again into a COutputMemoryStream.
 */
#include "data/CMemoryStreams.h"

#include <algorithm>
#include <cstring>

// A null block gets length 0, so reads and skips return 0 without touching the pointer.
CInputMemoryStream::CInputMemoryStream(const unsigned char* pData, unsigned int uLength)
    : m_pData(pData), m_uLength(pData ? uLength : 0) {}

unsigned int CInputMemoryStream::Remaining() const {
  return m_uPosition < m_uLength ? m_uLength - m_uPosition : 0;
}

unsigned int CInputMemoryStream::Read(void* pBuffer, unsigned int uSize) {
  unsigned int n = std::min(uSize, Remaining());
  // The test keeps memcpy from being called with a null pointer, which is not allowed even for
  // zero bytes. With 10 bytes and position 8, a read of 5 copies 2.
  if (n > 0) std::memcpy(pBuffer, m_pData + m_uPosition, n);
  m_uPosition += n;
  return n;
}

bool CInputMemoryStream::Rewind() {
  m_uPosition = 0;
  return true;
}

unsigned int CInputMemoryStream::Skip(unsigned int uSize) {
  unsigned int n = std::min(uSize, Remaining());
  m_uPosition += n;
  return n;
}

long long CInputMemoryStream::GetCurrentPosition() const { return m_uPosition; }

bool CInputMemoryStream::IsEndOfStream() const { return m_uPosition >= m_uLength; }

bool COutputSizeCheckStream::Open() {
  m_bOpen = true;
  m_uCount = 0;
  return true;
}

// The count survives closing and is reset by the next Open.
void COutputSizeCheckStream::Close() { m_bOpen = false; }

unsigned int COutputSizeCheckStream::Write(const unsigned char*, unsigned int uSize) {
  if (!m_bOpen) return 0;
  m_uCount += uSize;
  return uSize;
}

unsigned int COutputSizeCheckStream::GetCurrentPosition() const { return m_uCount; }

bool COutputMemoryStream::Open(unsigned char* pBuffer, unsigned long uCapacity) {
  // Detaches the old buffer before the arguments are checked, so a failed Open leaves the stream
  // closed.
  Close();
  if (pBuffer == nullptr || uCapacity == 0) return false;
  m_pBuffer = pBuffer;
  m_uCapacity = uCapacity;
  m_uPosition = 0;
  return true;
}

// The count of bytes written stays readable after closing.
void COutputMemoryStream::Close() {
  m_pBuffer = nullptr;
  m_uCapacity = 0;
}

unsigned int COutputMemoryStream::Write(const unsigned char* pData, unsigned int uSize) {
  if (m_pBuffer == nullptr) return 0;
  // Each write is limited to the room left, so the position cannot exceed the capacity and this
  // cannot wrap. At position 12 of 16, a write of 10 stores 4.
  unsigned long room = m_uCapacity - m_uPosition;
  unsigned int n = static_cast<unsigned int>(std::min<unsigned long>(uSize, room));
  if (n > 0) std::memcpy(m_pBuffer + m_uPosition, pData, n);
  m_uPosition += n;
  return n;
}

unsigned int COutputMemoryStream::GetCurrentPosition() const {
  return static_cast<unsigned int>(m_uPosition);
}
