#pragma once
// HMAC over SHA-256 (RFC 2104): keys longer than a block are hashed first, shorter ones are
// padded with zeros to 64 bytes.
#include "data/CSha256.h"

class CHmacSha256 {
 public:
  enum { TAG_SIZE = CSha256::DIGEST_SIZE };

  CHmacSha256() = default;
  CHmacSha256(const CHmacSha256&) = delete;
  CHmacSha256& operator=(const CHmacSha256&) = delete;
  ~CHmacSha256();

  void Begin(const unsigned char* pKey, unsigned int uKeyLength);
  void Update(const unsigned char* pData, unsigned int uLength);
  // Writes the 32-byte tag and forgets the key.
  void End(unsigned char* pTag32);

 private:
  void Wipe();

  CSha256 m_cInner;
  unsigned char m_aOuterPad[CSha256::BLOCK_SIZE] = {};
};
