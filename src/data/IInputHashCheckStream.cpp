/*
 * Wraps another input stream whose last 32 bytes are an HMAC-SHA256 tag over everything before
 * them. HashCheck must run first: it reads the inner stream to its end, compares the tags,
 * rewinds, and sets m_llEndOfData to where the tag begins. Read and Skip are then cut off at that
 * position, so callers get the data without the tag, or nothing after a failed check. The memory
 * variant checks in its constructor, the file variant in Open.
 */
#include "data/IInputHashCheckStream.h"

#include <cstring>
#include <memory>
#include <new>

#include "data/CHmacSha256.h"
#include "engine/base/Log.h"

namespace {
const unsigned int kTagSize = CHmacSha256::TAG_SIZE;

// Takes the same time whichever byte differs.
bool SameTag(const unsigned char* a, const unsigned char* b) {
  // Differences are collected over all the bytes with no early exit, which is what keeps the time
  // constant.
  unsigned char diff = 0;
  for (unsigned int i = 0; i < kTagSize; ++i) diff |= a[i] ^ b[i];
  return diff == 0;
}
}  // namespace

// Only stores the pointer. The derived classes pass the address of a member that is not
// constructed yet, so the stream must not be used here.
IInputHashCheckStream::IInputHashCheckStream(IInputStream* pcInner) : m_pcInner(pcInner) {}

// rllTotal receives the bytes read, tag included. The end of data is zeroed first, so each early
// return leaves a stream that delivers nothing.
bool IInputHashCheckStream::HashCheck(long long& rllTotal, SHashCheckInfo& rsInfo) {
  rllTotal = 0;
  m_llEndOfData = 0;
  if (m_pcInner == nullptr) return false;
  // Each step keeps the last 32 bytes read back as a possible tag, so a step must be longer.
  if (rsInfo.m_uChunkSize <= kTagSize) {
    engine::log("Hash check chunk size [%u] must be larger than %u", rsInfo.m_uChunkSize, kTagSize);
    return false;
  }
  std::unique_ptr<unsigned char[]> chunk(new (std::nothrow) unsigned char[rsInfo.m_uChunkSize]);
  if (!chunk) {
    engine::log("Insufficient memory [%d]", static_cast<int>(rsInfo.m_uChunkSize));
    return false;
  }
  m_pcInner->Rewind();
  bool ok = HmacShaTest<CHmacSha256>(rllTotal, rsInfo.m_pKey, rsInfo.m_uKeyLength,
                                     rsInfo.m_uChunkSize, chunk.get(), rsInfo.m_pStoredHash);
  chunk.reset();
  m_pcInner->Rewind();
  // Data that failed its check is never delivered.
  if (!ok) m_llEndOfData = 0;
  return ok;
}

template <class THmac>
bool IInputHashCheckStream::HmacShaTest(long long& rllTotal, const unsigned char* pKey,
                                        unsigned int uKeyLength, unsigned int uChunkSize,
                                        unsigned char* pChunk, unsigned char* pStoredHash) {
  // The window is sized by kTagSize and not by THmac, so another THmac would need a 32-byte tag as
  // well.
  m_uHashSize = kTagSize;
  THmac hmac;
  hmac.Begin(pKey, uKeyLength);
  unsigned char localTail[kTagSize];
  // A caller's buffer must hold 32 bytes; it receives the tag found in the stream, even when that
  // does not match.
  unsigned char* tail = pStoredHash ? pStoredHash : localTail;
  const long long start = m_pcInner->GetCurrentPosition();
  rllTotal = 0;

  // Everything but the last 32 bytes is hashed; those 32 always sit in the tail window, so the
  // tag may straddle two reads.
  unsigned int r = 0;
  // A short read is taken as the end of the stream. With 256-byte chunks the first pass hashes 224
  // bytes and holds 32; the next hashes those 32, now known to be data, before its own 224.
  while ((r = m_pcInner->Read(pChunk, uChunkSize)) == uChunkSize) {
    if (rllTotal > 0) hmac.Update(tail, kTagSize);
    hmac.Update(pChunk, uChunkSize - kTagSize);
    std::memcpy(tail, pChunk + uChunkSize - kTagSize, kTagSize);
    rllTotal += uChunkSize;
  }
  if (rllTotal == 0) {
    // A stream of exactly 32 bytes fails too: a tag with no data is not accepted.
    if (r <= kTagSize) {
      engine::log("File size [%d] is smaller than hash size %d", static_cast<int>(r),
                  static_cast<int>(kTagSize));
      return false;
    }
    hmac.Update(pChunk, r - kTagSize);
    std::memcpy(tail, pChunk + r - kTagSize, kTagSize);
  } else if (r >= kTagSize) {
    // The new bytes contain the whole tag, so the held 32 are data. After 256 bytes, a last read
    // of 100 hashes 32 + 68 and keeps 32.
    hmac.Update(tail, kTagSize);
    hmac.Update(pChunk, r - kTagSize);
    std::memcpy(tail, pChunk + r - kTagSize, kTagSize);
  } else {
    // The tag straddles the reads. With r = 10 the oldest 10 held bytes are data, the other 22
    // move to the front and the 10 new ones follow. With r = 0 the window already is the tag.
    hmac.Update(tail, r);
    std::memmove(tail, tail + r, kTagSize - r);
    std::memcpy(tail + kTagSize - r, pChunk, r);
  }
  rllTotal += r;
  // Set before the comparison; HashCheck zeroes it again on a mismatch.
  m_llEndOfData = start + rllTotal - kTagSize;

  unsigned char computed[kTagSize];
  hmac.End(computed);
  return SameTag(computed, tail);
}

// Cuts a request off at the tag: with the end at 324 and the position at 300, a request for 50
// gives 24. Callers check m_pcInner for null first.
unsigned int IInputHashCheckStream::Remaining(unsigned int uSize) const {
  long long left = m_llEndOfData - m_pcInner->GetCurrentPosition();
  if (left <= 0) return 0;
  return left < static_cast<long long>(uSize) ? static_cast<unsigned int>(left) : uSize;
}

unsigned int IInputHashCheckStream::Read(void* pBuffer, unsigned int uSize) {
  if (m_pcInner == nullptr) return 0;
  unsigned int n = Remaining(uSize);
  return n > 0 ? m_pcInner->Read(pBuffer, n) : 0;
}

bool IInputHashCheckStream::Rewind() { return m_pcInner != nullptr && m_pcInner->Rewind(); }

unsigned int IInputHashCheckStream::Skip(unsigned int uSize) {
  if (m_pcInner == nullptr) return 0;
  unsigned int n = Remaining(uSize);
  return n > 0 ? m_pcInner->Skip(n) : 0;
}

long long IInputHashCheckStream::GetCurrentPosition() const {
  return m_pcInner != nullptr ? m_pcInner->GetCurrentPosition() : 0;
}

// After a failed check the end is 0, so this is true at once.
bool IInputHashCheckStream::IsEndOfStream() const {
  return GetCurrentPosition() >= m_llEndOfData;
}

CInputHashCheckMemorytream::CInputHashCheckMemorytream(const unsigned char* pData, unsigned int uLength,
                                                       SHashCheckInfo& rsInfo)
    : IInputHashCheckStream(&m_cMemory), m_cMemory(pData, uLength) {
  // m_cMemory is constructed by now, so the check can run. A constructor returns nothing, so the
  // result is kept in m_bHashOk.
  long long total = 0;
  m_bHashOk = HashCheck(total, rsInfo);
}

CInputHashCheckFileStream::CInputHashCheckFileStream() : IInputHashCheckStream(&m_cFile) {}

bool CInputHashCheckFileStream::Open(const char* pPath, SHashCheckInfo& rsInfo) {
  if (!m_cFile.Open(pPath)) {
    engine::log("[CInputHashCheckFileStream] Failed to open: %s", pPath ? pPath : "(null)");
    return false;
  }
  long long total = 0;
  if (!HashCheck(total, rsInfo)) {
    m_cFile.Close();
    engine::log("Failed to check hash value for %s", pPath);
    return false;
  }
  return true;
}
