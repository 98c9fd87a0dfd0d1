/*
 * Puts an inflate layer on top of a hash-checking source, either memory or a file. The inflate
 * layer is initialized only once the source has accepted its data, with the chunk size taken from
 * the same rsInfo.
 */
#include "data/CInputHashCheckZipStreams.h"

#include "engine/base/Log.h"

// The base is constructed before m_cChecked, so it may keep this address but must not use the
// object until Initialize.
CInputHashCheckZipMemoryStream::CInputHashCheckZipMemoryStream(const unsigned char* pData,
                                                               unsigned int uLength,
                                                               SHashCheckInfo& rsInfo)
    : IInputZipStream(&m_cChecked), m_cChecked(pData, uLength, rsInfo) {
  if (m_cChecked.IsHashOk()) m_bValid = Initialize(rsInfo.m_uChunkSize);
}

CInputHashCheckZipFileStream::CInputHashCheckZipFileStream() : IInputZipStream(&m_cChecked) {}

CInputHashCheckZipFileStream::~CInputHashCheckZipFileStream() { Close(); }

bool CInputHashCheckZipFileStream::Open(const char* pPath, SHashCheckInfo& rsInfo) {
  Close();
  if (!m_cChecked.Open(pPath, rsInfo)) {
    engine::log("[CInputHashCheckZipFileStream] Failed to open: %s", pPath ? pPath : "(null)");
    return false;
  }
  if (!Initialize(rsInfo.m_uChunkSize)) {
    engine::log("Failed to initialize z stream for %s", pPath);
    // Closing the source directly makes a later Close return early, so Terminate is not called
    // after a failed Initialize.
    m_cChecked.Close();
    return false;
  }
  return true;
}

void CInputHashCheckZipFileStream::Close() {
  if (!m_cChecked.IsOpened()) return;
  // The inflate layer sits on the source, so it is shut down first.
  Terminate();
  m_cChecked.Close();
}
