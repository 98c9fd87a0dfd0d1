#pragma once
// SHA-256 (FIPS 180-4). Whole 64-byte blocks go straight from the caller's buffer to the
// compression function; on x86 CPUs with the SHA extensions the blocks run on them.
#include <cstdint>

class CSha256 {
 public:
  enum { DIGEST_SIZE = 32, BLOCK_SIZE = 64 };

  CSha256() { Begin(); }
  void Begin();
  void Update(const unsigned char* pData, unsigned int uLength);
  // Writes the 32-byte digest, big-endian as the standard gives it. Begin() starts over.
  void End(unsigned char* pDigest32);

  // Compresses uBlocks whole 64-byte blocks into the state.
  void AddChunks(const unsigned char* pBlocks, unsigned int uBlocks);

  // Whether the CPU's SHA instructions are in use; tests turn them off to check the portable
  // rounds too. Returns the setting now in force (false when the CPU lacks them).
  static bool IsAccelerated();
  static bool SetAccelerated(bool bEnabled);

 private:
  uint32_t m_aState[8];
  uint64_t m_ullLength;  // bytes hashed so far
  unsigned char m_aBlock[BLOCK_SIZE];
  unsigned int m_uBlockUsed;
};
