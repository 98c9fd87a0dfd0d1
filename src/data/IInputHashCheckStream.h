#pragma once
// Input that checks a keyed hash first. A checked file is its data followed by a 32-byte
// HMAC-SHA-256 tag over that data; the check reads the inner stream once, and afterwards the
// stream delivers the data only, never the tag.
#include "data/CFileStreams.h"
#include "data/CMemoryStreams.h"
#include "data/IInputStream.h"
#include "data/SHashCheckInfo.h"

class IInputHashCheckStream : public IInputStream {
 public:
  explicit IInputHashCheckStream(IInputStream* pcInner);

  // Rewinds, checks the whole inner stream against its trailing tag, and rewinds again.
  // rllTotal receives the number of bytes read (the length of the file).
  bool HashCheck(long long& rllTotal, SHashCheckInfo& rsInfo);

  unsigned int Read(void* pBuffer, unsigned int uSize) override;
  bool Rewind() override;
  unsigned int Skip(unsigned int uSize) override;
  long long GetCurrentPosition() const override;
  bool IsEndOfStream() const override;

  // Position of the first tag byte; nothing is delivered from there on.
  long long GetEndOfData() const { return m_llEndOfData; }

 protected:
  template <class THmac>
  bool HmacShaTest(long long& rllTotal, const unsigned char* pKey, unsigned int uKeyLength,
                   unsigned int uChunkSize, unsigned char* pChunk, unsigned char* pStoredHash);

 private:
  unsigned int Remaining(unsigned int uSize) const;

  IInputStream* m_pcInner;
  unsigned int m_uHashSize = 0;
  long long m_llEndOfData = 0;
};

class CInputHashCheckMemorytream : public IInputHashCheckStream {
 public:
  // Runs the check at once.
  CInputHashCheckMemorytream(const unsigned char* pData, unsigned int uLength, SHashCheckInfo& rsInfo);
  virtual bool IsHashOk() const { return m_bHashOk; }

 private:
  CInputMemoryStream m_cMemory;
  bool m_bHashOk = false;
};

class CInputHashCheckFileStream : public IInputHashCheckStream {
 public:
  CInputHashCheckFileStream();

  // Opens the file and checks it; a file that fails the check is closed again.
  bool Open(const char* pPath, SHashCheckInfo& rsInfo);
  bool IsOpened() const { return m_cFile.IsOpened(); }
  void Close() { m_cFile.Close(); }

 private:
  CInputFileStream m_cFile;
};
