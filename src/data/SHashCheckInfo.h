#pragma once
// Parameters of a checked read.

struct SHashCheckInfo {
  unsigned int m_uChunkSize;      // bytes read per step while checking, and the inflate buffer size
  const unsigned char* m_pKey;    // HMAC key
  unsigned int m_uKeyLength;
  unsigned char* m_pStoredHash;   // when not null, receives the 32-byte tag stored in the file
};
