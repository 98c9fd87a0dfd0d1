/*
 * Computes a keyed SHA-256 tag over data that arrives in pieces. Begin turns the key into two
 * 64-byte pads, hashes the inner one at once and keeps the outer one for End, which hashes it
 * together with the inner digest. The order is Begin, any number of Update calls, then End; the
 * outer pad is zeroed by End, so a further message needs a new Begin with the key.
 */
#include "data/CHmacSha256.h"

#include <cstring>

CHmacSha256::~CHmacSha256() { Wipe(); }

// Key material should not outlive its use in memory that is freed or reused.
void CHmacSha256::Wipe() {
  // The volatile access keeps the compiler from dropping these stores as dead writes.
  volatile unsigned char* p = m_aOuterPad;
  for (unsigned int i = 0; i < sizeof m_aOuterPad; ++i) p[i] = 0;
}

void CHmacSha256::Begin(const unsigned char* pKey, unsigned int uKeyLength) {
  unsigned char block[CSha256::BLOCK_SIZE] = {};
  if (uKeyLength > CSha256::BLOCK_SIZE) {
    CSha256 keyHash;
    keyHash.Update(pKey, uKeyLength);
    // The digest fills only the front of the block; the rest stays zero from the initializer.
    keyHash.End(block);
  } else if (uKeyLength > 0) {
    std::memcpy(block, pKey, uKeyLength);
  }
  unsigned char innerPad[CSha256::BLOCK_SIZE];
  for (int i = 0; i < CSha256::BLOCK_SIZE; ++i) {
    innerPad[i] = block[i] ^ 0x36;
    m_aOuterPad[i] = block[i] ^ 0x5c;
  }
  m_cInner.Begin();
  m_cInner.Update(innerPad, sizeof innerPad);
  volatile unsigned char* wipe = block;
  for (unsigned int i = 0; i < sizeof block; ++i) wipe[i] = 0;
  wipe = innerPad;
  for (unsigned int i = 0; i < sizeof innerPad; ++i) wipe[i] = 0;
}

void CHmacSha256::Update(const unsigned char* pData, unsigned int uLength) {
  m_cInner.Update(pData, uLength);
}

void CHmacSha256::End(unsigned char* pTag32) {
  unsigned char innerDigest[CSha256::DIGEST_SIZE];
  m_cInner.End(innerDigest);
  CSha256 outer;
  outer.Update(m_aOuterPad, sizeof m_aOuterPad);
  outer.Update(innerDigest, sizeof innerDigest);
  outer.End(pTag32);
  Wipe();
}
