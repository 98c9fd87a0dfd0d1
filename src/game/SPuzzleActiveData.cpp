/*
 * Keeps a round's score and coins with a digest of the pair. Modify checks, adds, then seals
 * again; the getters only check. A mismatch reads as 0 for both.
 */
#include "game/SPuzzleActiveData.h"

#include <climits>
#include <cstring>

#include "engine/base/Log.h"

namespace {
// Adds without wrapping round to the other sign.
int32_t SaturatedAdd(int32_t value, int delta) {
  // Summed in 64 bits, so INT_MAX plus 1 stays INT_MAX.
  const long long sum = static_cast<long long>(value) + delta;
  if (sum > INT_MAX) return INT_MAX;
  if (sum < INT_MIN) return INT_MIN;
  return static_cast<int32_t>(sum);
}
}  // namespace

SPuzzleActiveData::SPuzzleActiveData() { Seal(); }

void SPuzzleActiveData::Reset() {
  m_iScore = 0;
  m_iCoin = 0;
  Seal();
}

void SPuzzleActiveData::Digest(unsigned char out[GET_HASH_LENGTH]) const {
  const int32_t pair[2] = {m_iScore, m_iCoin};
  GetHash(pair, sizeof(pair), out);
}

void SPuzzleActiveData::Seal() { Digest(m_aDigest); }

bool SPuzzleActiveData::HashCheck() const {
  unsigned char digest[GET_HASH_LENGTH];
  Digest(digest);
  return std::memcmp(digest, m_aDigest, GET_HASH_LENGTH) == 0;
}

void SPuzzleActiveData::Modify(int32_t& field, int delta) {
  // Checked before the change, as the new seal would otherwise accept an altered value. After a
  // reset the delta counts from zero: adding 10 gives 10.
  if (!HashCheck()) {
    engine::log("[SPuzzleActiveData] round numbers failed their check; reset");
    Reset();
  }
  field = SaturatedAdd(field, delta);
  Seal();
}

void SPuzzleActiveData::ModifyScore(int delta) { Modify(m_iScore, delta); }
void SPuzzleActiveData::ModifyCoin(int delta) { Modify(m_iCoin, delta); }

int SPuzzleActiveData::GetScore() const { return HashCheck() ? m_iScore : 0; }
int SPuzzleActiveData::GetCoin() const { return HashCheck() ? m_iCoin : 0; }
