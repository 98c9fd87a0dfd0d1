/*
 * Inflates zlib data pulled from an inner stream, so that callers read plain bytes. Initialize
 * must succeed before Read or Rewind can work: the input buffer and the inflate state are made and
 * dropped together, and a null buffer marks the stream as unusable. Read refills that buffer from
 * the inner stream while inflate writes straight into the caller's memory. The file variant
 * supplies its own file as the inner stream and pairs opening and closing it with that state.
 */
#include "data/IInputZipStream.h"

#include <cstring>
#include <new>

#include "engine/base/Log.h"

namespace {
const char* ZlibMessage(const z_stream& s) { return s.msg ? s.msg : ""; }
}  // namespace

IInputZipStream::IInputZipStream(IInputStream* pcInner) : m_pcInner(pcInner) {
  std::memset(&m_sZStream, 0, sizeof(m_sZStream));
}

// Terminate never touches the inner stream, so it can run here even though a derived class's
// stream member is already destroyed.
IInputZipStream::~IInputZipStream() { Terminate(); }

bool IInputZipStream::Initialize(unsigned int uBufferSize) {
  Terminate();
  m_iLastError = 0;
  std::memset(&m_sZStream, 0, sizeof(m_sZStream));
  if (m_pcInner == nullptr) {
    m_iLastError = ERROR_NO_INNER_STREAM;
    return false;
  }
  // Terminate left the buffer null, so a size of 0 fails the next test just as a failed allocation
  // does.
  if (uBufferSize > 0) m_pBuffer.reset(new (std::nothrow) unsigned char[uBufferSize]);
  if (!m_pBuffer) {
    engine::log("Insufficient memory [%d]", static_cast<int>(uBufferSize));
    return false;
  }
  m_uBufferSize = uBufferSize;
  m_sZStream.next_in = m_pBuffer.get();
  m_sZStream.avail_in = 0;
  m_sZStream.zalloc = Z_NULL;
  m_sZStream.zfree = Z_NULL;
  m_sZStream.opaque = Z_NULL;
  int ret = inflateInit(&m_sZStream);
  if (ret != Z_OK) {
    engine::log("Failed to call inflateInit. ret:%d %s", ret, ZlibMessage(m_sZStream));
    m_pBuffer.reset();
    m_uBufferSize = 0;
    m_iLastError = ret;
    return false;
  }
  return true;
}

void IInputZipStream::Terminate() {
  // The buffer stands for a live inflate state, so a second call, or one before Initialize, does
  // nothing.
  if (!m_pBuffer) return;
  inflateEnd(&m_sZStream);
  m_sZStream.next_in = Z_NULL;
  m_sZStream.avail_in = 0;
  m_pBuffer.reset();
  m_uBufferSize = 0;
}

unsigned int IInputZipStream::Read(void* pBuffer, unsigned int uSize) {
  if (!m_pBuffer || uSize == 0) return 0;
  m_sZStream.next_out = static_cast<Bytef*>(pBuffer);
  m_sZStream.avail_out = uSize;

  // Input left over from the last call may already hold what is asked for.
  if (m_sZStream.avail_in > 0) {
    int ret = inflate(&m_sZStream, Z_SYNC_FLUSH);
    if (ret != Z_OK && ret != Z_STREAM_END) {
      engine::log("Failed to inflate. ret:%d %s", ret, ZlibMessage(m_sZStream));
      m_iLastError = ERROR_INFLATE;
      return 0;
    }
    if (m_sZStream.avail_out == 0) return uSize;
  }

  while (m_sZStream.avail_out > 0) {
    unsigned int pending = m_sZStream.avail_in;
    // Unread input moves to the front so the refill can follow it: with a 1024-byte buffer and 100
    // bytes pending, at most 924 new ones are read. The two ranges may overlap, hence memmove.
    if (pending > 0 && m_sZStream.next_in != m_pBuffer.get()) {
      std::memmove(m_pBuffer.get(), m_sZStream.next_in, pending);
    }
    m_sZStream.next_in = m_pBuffer.get();
    m_sZStream.avail_in = pending + m_pcInner->Read(m_pBuffer.get() + pending, m_uBufferSize - pending);

    // Counted before inflate runs, so a failing call adds nothing: with 100 bytes asked for and 40
    // still open, 60 are returned.
    unsigned int before = uSize - m_sZStream.avail_out;
    // If the inner stream runs dry before the compressed data ends, inflate can make no progress
    // and returns Z_BUF_ERROR, which leaves the loop as an error instead of spinning.
    int ret = inflate(&m_sZStream, Z_SYNC_FLUSH);
    if (ret == Z_OK) continue;
    if (ret == Z_STREAM_END) break;
    engine::log("Failed to call inflate. ret:%d %s", ret, ZlibMessage(m_sZStream));
    m_iLastError = ERROR_INFLATE;
    return before;
  }
  return uSize - m_sZStream.avail_out;
}

bool IInputZipStream::Rewind() {
  if (!m_pBuffer || !m_pcInner->Rewind()) return false;
  inflateEnd(&m_sZStream);
  // Clearing the struct also zeroes total_out, which GetCurrentPosition reports.
  std::memset(&m_sZStream, 0, sizeof(m_sZStream));
  m_sZStream.next_in = m_pBuffer.get();
  m_sZStream.avail_in = 0;
  int ret = inflateInit(&m_sZStream);
  if (ret != Z_OK) {
    engine::log("Failed to call inflateInit. ret:%d %s", ret, ZlibMessage(m_sZStream));
    m_iLastError = ERROR_INFLATE;
    // Without an inflate state the stream is no longer usable.
    m_pBuffer.reset();
    m_uBufferSize = 0;
    return false;
  }
  return true;
}

unsigned int IInputZipStream::Skip(unsigned int uSize) {
  if (uSize == 0) return 0;
  std::unique_ptr<unsigned char[]> scratch(new (std::nothrow) unsigned char[uSize]);
  if (!scratch) {
    engine::log("Failed to skip [%d] due to insufficient memory", static_cast<int>(uSize));
    m_iLastError = ERROR_NO_INNER_STREAM;
    return 0;
  }
  // Deflated data cannot be jumped over, so the skipped bytes are inflated and dropped; the count
  // is short if the data ends first.
  return Read(scratch.get(), uSize);
}

long long IInputZipStream::GetCurrentPosition() const {
  return static_cast<long long>(m_sZStream.total_out);
}

bool IInputZipStream::IsEndOfStream() const {
  return (m_pcInner == nullptr || m_pcInner->IsEndOfStream()) && m_sZStream.avail_in == 0;
}

CInputZipFileStream::CInputZipFileStream() : IInputZipStream(&m_cFile) {}

CInputZipFileStream::~CInputZipFileStream() { Close(); }

bool CInputZipFileStream::Open(const char* pPath, unsigned int uBufferSize) {
  Close();
  if (!m_cFile.Open(pPath)) {
    engine::log("[CInputZipFileStream] Failed to open: %s", pPath ? pPath : "(null)");
    return false;
  }
  if (!Initialize(uBufferSize)) {
    m_cFile.Close();
    engine::log("Failed to initialize z stream for %s", pPath);
    return false;
  }
  return true;
}

void CInputZipFileStream::Close() {
  Terminate();
  m_cFile.Close();
}
