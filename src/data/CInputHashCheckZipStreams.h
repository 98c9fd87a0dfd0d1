#pragma once
// Readers of the checked compressed container: the keyed hash of the compressed bytes is
// checked before a single byte is inflated; afterwards the stream delivers the payload.
#include "data/IInputHashCheckStream.h"
#include "data/IInputZipStream.h"

// Over a file already read into memory; the caller keeps the bytes alive.
class CInputHashCheckZipMemoryStream : public IInputZipStream {
 public:
  CInputHashCheckZipMemoryStream(const unsigned char* pData, unsigned int uLength, SHashCheckInfo& rsInfo);
  // The tag matched and the inflate layer is ready.
  virtual bool IsValid() const { return m_bValid; }

 private:
  CInputHashCheckMemorytream m_cChecked;
  bool m_bValid = false;
};

class CInputHashCheckZipFileStream : public IInputZipStream {
 public:
  CInputHashCheckZipFileStream();
  ~CInputHashCheckZipFileStream() override;

  bool Open(const char* pPath, SHashCheckInfo& rsInfo);
  bool IsOpened() const { return m_cChecked.IsOpened(); }
  void Close();

 private:
  CInputHashCheckFileStream m_cChecked;
};
