#include "data/IOutputZipStream.h"

#include <cstring>
#include <new>

namespace {
int ZlibLevel(ZIP_COMPRESS_LEVEL eLevel) {
  switch (eLevel) {
    case ZIP_COMPRESS_LEVEL_NONE: return 0;
    case ZIP_COMPRESS_LEVEL_FAST: return 1;
    case ZIP_COMPRESS_LEVEL_BEST: return 9;
    case ZIP_COMPRESS_LEVEL_DEFAULT: break;
  }
  return Z_DEFAULT_COMPRESSION;
}
}  // namespace

IOutputZipStream::IOutputZipStream(IOutputStream* pcInner) : m_pcInner(pcInner) {
  std::memset(&m_sZStream, 0, sizeof(m_sZStream));
}

IOutputZipStream::~IOutputZipStream() { Terminate(); }

bool IOutputZipStream::Initialize(unsigned int uBufferSize, ZIP_COMPRESS_LEVEL eLevel) {
  Terminate();
  m_iLastError = 0;
  std::memset(&m_sZStream, 0, sizeof(m_sZStream));
  if (m_pcInner == nullptr) {
    m_iLastError = ERROR_NO_INNER_STREAM;
    return false;
  }
  if (uBufferSize == 0) return false;
  m_pBuffer.reset(new (std::nothrow) unsigned char[uBufferSize]);
  if (!m_pBuffer) return false;
  m_uBufferSize = uBufferSize;

  m_sZStream.next_in = Z_NULL;
  m_sZStream.avail_in = 0;
  m_sZStream.next_out = m_pBuffer.get();
  m_sZStream.avail_out = m_uBufferSize;
  m_sZStream.zalloc = Z_NULL;
  m_sZStream.zfree = Z_NULL;
  m_sZStream.opaque = Z_NULL;
  int ret = deflateInit2(&m_sZStream, ZlibLevel(eLevel), Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY);
  if (ret != Z_OK) {
    m_pBuffer.reset();
    m_uBufferSize = 0;
    m_iLastError = ret;
    return false;
  }
  return true;
}

// The first failure is the one worth reporting; what follows from it is noise.
void IOutputZipStream::SetError(int iError) {
  if (m_iLastError == 0) m_iLastError = iError;
}

// Hands what deflate put in the buffer to the inner stream and empties the buffer.
bool IOutputZipStream::WriteOutBuffer() {
  unsigned int produced = m_uBufferSize - m_sZStream.avail_out;
  if (produced != 0 && m_pcInner->Write(m_pBuffer.get(), produced) < produced) {
    SetError(ERROR_SHORT_WRITE);
    return false;
  }
  m_sZStream.next_out = m_pBuffer.get();
  m_sZStream.avail_out = m_uBufferSize;
  return true;
}

unsigned int IOutputZipStream::Write(const unsigned char* pData, unsigned int uSize) {
  if (!m_pBuffer || uSize == 0) return 0;
  m_sZStream.next_in = const_cast<Bytef*>(pData);
  m_sZStream.avail_in = uSize;
  m_sZStream.next_out = m_pBuffer.get();
  m_sZStream.avail_out = m_uBufferSize;
  while (m_sZStream.avail_in > 0) {
    int ret = deflate(&m_sZStream, Z_NO_FLUSH);
    if (ret != Z_OK && ret != Z_STREAM_END) {
      SetError(ERROR_DEFLATE);
      break;
    }
    if (!WriteOutBuffer()) break;
  }
  unsigned int consumed = uSize - m_sZStream.avail_in;
  m_sZStream.next_in = Z_NULL;
  m_sZStream.avail_in = 0;
  return consumed;
}

bool IOutputZipStream::Flush() {
  if (!m_pBuffer) return false;
  for (;;) {
    int ret = deflate(&m_sZStream, Z_FINISH);
    if (ret == Z_STREAM_END) return WriteOutBuffer();
    if (ret != Z_OK) {
      SetError(ERROR_DEFLATE);
      return false;
    }
    if (!WriteOutBuffer()) return false;
  }
}

void IOutputZipStream::Terminate() {
  if (!m_pBuffer) return;
  Flush();
  uLong produced = m_sZStream.total_out;
  int ret = deflateEnd(&m_sZStream);
  if (ret != Z_OK) SetError(ret);
  if (m_pcInner->GetCurrentPosition() < produced) SetError(ERROR_SHORT_WRITE);
  m_sZStream.total_out = produced;
  m_pBuffer.reset();
  m_uBufferSize = 0;
}

unsigned int IOutputZipStream::GetCurrentPosition() const {
  return static_cast<unsigned int>(m_sZStream.total_out);
}

COutputZipFileStream::COutputZipFileStream() : IOutputZipStream(&m_cFile) {}

COutputZipFileStream::~COutputZipFileStream() { Close(); }

bool COutputZipFileStream::Open(const char* pPath, unsigned int uBufferSize,
                                ZIP_COMPRESS_LEVEL eLevel) {
  Close();
  if (!Initialize(uBufferSize, eLevel)) return false;
  if (!m_cFile.Open(pPath)) {
    Terminate();
    return false;
  }
  return true;
}

bool COutputZipFileStream::Close() {
  if (!m_cFile.IsOpened()) return false;
  Terminate();
  bool ok = GetLastError() == 0;
  return m_cFile.Close() && ok;
}
