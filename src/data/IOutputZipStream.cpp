#include "data/IOutputZipStream.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

namespace {
// Deflate's state (window, hash chains, pending output: about a quarter of a megabyte) is the same
// size at every save. Freed to the allocator, it goes back to the system at once, and the next save
// pays for fresh pages again (a page fault per 4 KiB, then zeroed): more than the compression
// itself. So the blocks of the last stream are kept for the next one, a few of each size at most.
class DeflateWorkspace {
 public:
  static voidpf Allocate(voidpf, uInt items, uInt size) {
    const size_t bytes = static_cast<size_t>(items) * size;
    std::lock_guard<std::mutex> lock(Mutex());
    for (Slot& slot : Slots()) {
      if (slot.block != nullptr && !slot.inUse && slot.bytes == bytes) {
        slot.inUse = true;
        return slot.block;
      }
    }
    void* block = std::malloc(bytes);
    if (block == nullptr) return nullptr;
    for (Slot& slot : Slots()) {
      if (slot.block == nullptr) {
        slot = Slot{block, bytes, true};
        break;
      }
    }
    return block;  // with every slot taken, a plain block freed for good when the stream ends
  }

  static void Release(voidpf, voidpf block) {
    std::lock_guard<std::mutex> lock(Mutex());
    for (Slot& slot : Slots()) {
      if (slot.block == block && block != nullptr) {
        slot.inUse = false;
        return;
      }
    }
    std::free(block);
  }

 private:
  struct Slot {
    void* block;
    size_t bytes;
    bool inUse;
  };
  // One stream's blocks (zlib makes five), with room for a second stream saving at the same time.
  static constexpr size_t kSlots = 12;
  static Slot (&Slots())[kSlots] {
    static Slot slots[kSlots] = {};
    return slots;
  }
  static std::mutex& Mutex() {
    static std::mutex mutex;
    return mutex;
  }
};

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
  m_sZStream.zalloc = DeflateWorkspace::Allocate;
  m_sZStream.zfree = DeflateWorkspace::Release;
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
