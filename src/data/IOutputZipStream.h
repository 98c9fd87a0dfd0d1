#pragma once
// Deflating output: every byte written is compressed with zlib (zlib wrapper, 15-bit window,
// memory level 8) and the compressed bytes go to the inner stream as the buffer fills.
#include <zlib.h>

#include <memory>

#include "data/CFileStreams.h"
#include "data/IOutputStream.h"

enum ZIP_COMPRESS_LEVEL {
  ZIP_COMPRESS_LEVEL_NONE = 0,     // zlib level 0
  ZIP_COMPRESS_LEVEL_FAST = 1,     // zlib level 1
  ZIP_COMPRESS_LEVEL_BEST = 2,     // zlib level 9
  ZIP_COMPRESS_LEVEL_DEFAULT = 3,  // zlib's default level
};

class IOutputZipStream : public IOutputStream {
 public:
  // Last-error values besides zlib's own initialisation codes.
  enum {
    ERROR_NO_INNER_STREAM = -1,  // also: no memory for the output buffer
    ERROR_SHORT_WRITE = -2,      // the inner stream took fewer bytes than were produced
    ERROR_DEFLATE = -3,
  };

  // A derived class that owns the inner stream as a member must Terminate in its own
  // destructor: by the time this one runs, the member is gone.
  explicit IOutputZipStream(IOutputStream* pcInner);
  IOutputZipStream(const IOutputZipStream&) = delete;
  IOutputZipStream& operator=(const IOutputZipStream&) = delete;
  virtual ~IOutputZipStream();

  bool Initialize(unsigned int uBufferSize, ZIP_COMPRESS_LEVEL eLevel);
  // Finishes the compressed stream (trailer included) and hands every byte to the inner stream.
  bool Flush();
  // Flushes and releases the deflate state; a failure shows in GetLastError().
  void Terminate();
  bool IsInitialized() const { return m_pBuffer != nullptr; }
  int GetLastError() const { return m_iLastError; }

  // Returns the input consumed; stops early (with the last error set) when deflate or the inner
  // stream fails.
  unsigned int Write(const unsigned char* pData, unsigned int uSize) override;
  // Total compressed bytes produced.
  unsigned int GetCurrentPosition() const override;

 private:
  void SetError(int iError);
  bool WriteOutBuffer();

  IOutputStream* m_pcInner;
  std::unique_ptr<unsigned char[]> m_pBuffer;
  unsigned int m_uBufferSize = 0;
  int m_iLastError = 0;
  z_stream m_sZStream;
};

class COutputZipFileStream : public IOutputZipStream {
 public:
  COutputZipFileStream();
  ~COutputZipFileStream() override;

  bool Open(const char* pPath, unsigned int uBufferSize, ZIP_COMPRESS_LEVEL eLevel);
  // True when the whole compressed stream reached the file and the file closed cleanly.
  bool Close();

 private:
  COutputFileStream m_cFile;
};
