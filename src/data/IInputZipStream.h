#pragma once
// Inflating input: reads compressed bytes from the inner stream and delivers the payload.
#include <zlib.h>

#include <memory>

#include "data/CFileStreams.h"
#include "data/IInputStream.h"

class IInputZipStream : public IInputStream {
 public:
  // Last-error values besides zlib's own initialisation codes.
  enum {
    ERROR_NO_INNER_STREAM = -1,  // also: no memory for a skip
    ERROR_INFLATE = -3,
  };

  explicit IInputZipStream(IInputStream* pcInner);
  IInputZipStream(const IInputZipStream&) = delete;
  IInputZipStream& operator=(const IInputZipStream&) = delete;
  ~IInputZipStream() override;

  bool Initialize(unsigned int uBufferSize);
  void Terminate();
  bool IsInitialized() const { return m_pBuffer != nullptr; }
  int GetLastError() const { return m_iLastError; }

  unsigned int Read(void* pBuffer, unsigned int uSize) override;
  bool Rewind() override;
  unsigned int Skip(unsigned int uSize) override;
  // Total bytes inflated so far.
  long long GetCurrentPosition() const override;
  bool IsEndOfStream() const override;

 private:
  IInputStream* m_pcInner;
  std::unique_ptr<unsigned char[]> m_pBuffer;
  unsigned int m_uBufferSize = 0;
  int m_iLastError = 0;
  z_stream m_sZStream;
};

class CInputZipFileStream : public IInputZipStream {
 public:
  CInputZipFileStream();
  ~CInputZipFileStream() override;

  bool Open(const char* pPath, unsigned int uBufferSize);
  void Close();
  bool IsOpened() const { return m_cFile.IsOpened(); }

 private:
  CInputFileStream m_cFile;
};
