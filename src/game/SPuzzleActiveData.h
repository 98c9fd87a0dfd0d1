#pragma once
// The round's score and the coins gained in it. Both only change through ModifyScore and
// ModifyCoin, which keep a keyed digest of the pair: a value poked in memory from outside no
// longer matches it, and the round's numbers then drop to zero rather than paying out.
#include <cstdint>

#include "data/Utilities.h"

struct SPuzzleActiveData {
  SPuzzleActiveData();

  // Back to 0 and 0 (a new round's content).
  void Reset();
  // True while the numbers match their digest.
  bool HashCheck() const;

  void ModifyScore(int delta);
  void ModifyCoin(int delta);
  // The guarded numbers; 0 for both once they fail their check.
  int GetScore() const;
  int GetCoin() const;

  int32_t m_iScore = 0;
  int32_t m_iCoin = 0;

 private:
  void Seal();
  // Checks the pair (dropping it to zero when it fails), changes one field, seals again.
  void Modify(int32_t& field, int delta);
  void Digest(unsigned char out[GET_HASH_LENGTH]) const;

  unsigned char m_aDigest[GET_HASH_LENGTH] = {};
};
