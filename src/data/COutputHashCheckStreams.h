#pragma once
// Writers of the checked compressed container: the payload is deflated, every compressed byte
// is fed to the keyed hash on its way to the file, and the tag is appended when closing.
#include "data/CFileStreams.h"
#include "data/IOutputStream.h"
#include "data/IOutputZipStream.h"

template <class THmac>
class IOutputHashCheckStreamT : public IOutputStream {
 public:
  explicit IOutputHashCheckStreamT(IOutputStream* pcInner) : m_pcInner(pcInner) {}

  void BeginHash(const unsigned char* pKey, unsigned int uKeyLength) { m_cHmac.Begin(pKey, uKeyLength); }
  void EndHash(unsigned char* pTag) { m_cHmac.End(pTag); }

  // Hashes the bytes, then hands them on.
  unsigned int Write(const unsigned char* pData, unsigned int uSize) override {
    if (m_pcInner == nullptr) return 0;
    m_cHmac.Update(pData, uSize);
    return m_pcInner->Write(pData, uSize);
  }
  unsigned int GetCurrentPosition() const override {
    return m_pcInner != nullptr ? m_pcInner->GetCurrentPosition() : 0;
  }

 protected:
  ~IOutputHashCheckStreamT() = default;

 private:
  IOutputStream* m_pcInner;
  THmac m_cHmac;
};

template <class THmac>
class COutputHashCheckFileStreamT : public IOutputHashCheckStreamT<THmac> {
 public:
  COutputHashCheckFileStreamT() : IOutputHashCheckStreamT<THmac>(&m_cFile) {}

  bool Open(const char* pPath, bool bCreateNew = false, unsigned uMode = 0600) {
    return m_cFile.Open(pPath, bCreateNew, uMode);
  }
  bool IsOpened() const { return m_cFile.IsOpened(); }
  // Finishes the hash and writes the tag straight to the file (the tag does not cover itself),
  // then closes. True when the tag and everything before it reached the file.
  bool CloseWithTag() {
    if (!m_cFile.IsOpened()) return false;
    unsigned char tag[THmac::TAG_SIZE];
    this->EndHash(tag);
    bool ok = m_cFile.Write(tag, sizeof tag) == sizeof tag;
    return m_cFile.Close() && ok;
  }

 private:
  COutputFileStream m_cFile;
};

template <class THmac>
class COutputHashCheckZipFileStreamT : public IOutputZipStream {
 public:
  COutputHashCheckZipFileStreamT() : IOutputZipStream(&m_cChecked) {}
  ~COutputHashCheckZipFileStreamT() override { Close(); }

  // Closes any open file, prepares the deflate layer and creates (truncates) the file; with
  // bCreateNew only a file that did not exist yet (see COutputFileStream::Open).
  bool Open(const char* pPath, const unsigned char* pKey, unsigned int uKeyLength,
            unsigned int uBufferSize, ZIP_COMPRESS_LEVEL eLevel, bool bCreateNew = false,
            unsigned uMode = 0600) {
    Close();
    if (!Initialize(uBufferSize, eLevel)) return false;
    if (!m_cChecked.Open(pPath, bCreateNew, uMode)) {
      Terminate();
      return false;
    }
    m_cChecked.BeginHash(pKey, uKeyLength);
    return true;
  }

  // Finishes the compressed stream through the hash, then appends the tag. True only when every
  // byte was compressed and written and the file closed cleanly; callers that must not leave a
  // damaged file behind check it.
  bool Close() {
    if (!m_cChecked.IsOpened()) return false;
    Terminate();
    bool ok = GetLastError() == 0;
    return m_cChecked.CloseWithTag() && ok;
  }

  bool IsOpened() const { return m_cChecked.IsOpened(); }

 private:
  COutputHashCheckFileStreamT<THmac> m_cChecked;
};
