#pragma once
// Streams over a block of memory the caller owns, and a sink that only counts.
#include "data/IInputStream.h"
#include "data/IOutputStream.h"

class CInputMemoryStream : public IInputStream {
 public:
  CInputMemoryStream(const unsigned char* pData, unsigned int uLength);

  unsigned int Read(void* pBuffer, unsigned int uSize) override;
  bool Rewind() override;
  unsigned int Skip(unsigned int uSize) override;
  long long GetCurrentPosition() const override;
  bool IsEndOfStream() const override;

 private:
  unsigned int Remaining() const;

  const unsigned char* m_pData;
  unsigned int m_uLength;
  unsigned int m_uPosition = 0;
};

// Counts what would be written, to size a buffer before writing for real.
class COutputSizeCheckStream : public IOutputStream {
 public:
  bool Open();
  void Close();
  unsigned int Write(const unsigned char* pData, unsigned int uSize) override;
  unsigned int GetCurrentPosition() const override;

 private:
  unsigned int m_uCount = 0;
  bool m_bOpen = false;
};

class COutputMemoryStream : public IOutputStream {
 public:
  // Fails when the buffer is null or the capacity 0.
  bool Open(unsigned char* pBuffer, unsigned long uCapacity);
  // Forgets the buffer.
  void Close();
  // Copies what fits; the rest is cut off at the capacity.
  unsigned int Write(const unsigned char* pData, unsigned int uSize) override;
  unsigned int GetCurrentPosition() const override;

 private:
  unsigned char* m_pBuffer = nullptr;
  unsigned long m_uCapacity = 0;
  unsigned long m_uPosition = 0;
};
