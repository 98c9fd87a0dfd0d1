// Levels and experience: the tables are grown from one server-tunable number, "ExpValueN", so the
// operators can make levelling faster or slower without a new build.
#include "data/CCommonUserData.h"

#include <algorithm>
#include <cstdint>

void CCommonUserData::GenerateExpTable() {
  m_vExpTotal.clear();
  m_vExpRequired.clear();
  m_vExpTotal.push_back(8);
  m_vExpRequired.push_back(8);

  // Every step is single-precision on purpose: the published tables depend on its rounding.
  const int n = Read("ExpValueN").asInt();
  const float k = static_cast<float>(n) / 100.0f - 1.0f;
  const float growth = k * 0.25f + 0.5f;
  const float slope = k * 0.0066f + 0.0033f;

  float step = 20.0f;
  float prev = 0.0f;
  float acc = 0.0f;
  int32_t total = 8;
  for (int i = 2; i <= EXP_TABLE_SIZE; ++i) {
    const float t = prev + step;
    step = step * growth;
    float f = static_cast<float>(i) * slope + 0.6f;
    if (f > 1.0f) f = 1.0f;
    prev = t * f;
    acc = acc + prev;
    const float withBase = acc + 8.0f;
    // A huge "ExpValueN" from the server would overflow the conversion; such a level is out of reach.
    const int32_t v = withBase >= 2147483647.0f ? INT32_MAX : static_cast<int32_t>(withBase);
    m_vExpRequired.push_back(v);
    total = static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(total) + v, INT32_MAX));
    m_vExpTotal.push_back(total);
  }
}

int CCommonUserData::GetLevelFromExp(int exp) const {
  for (size_t i = 0; i < m_vExpTotal.size(); ++i) {
    if (exp < m_vExpTotal[i]) return static_cast<int>(i) + 1;
  }
  return static_cast<int>(m_vExpTotal.size());
}

namespace {
int LookUp(const std::vector<int32_t>& table, int level) {
  if (level <= 0 || table.empty()) return 0;
  if (static_cast<size_t>(level) > table.size()) return table.back();
  return table[static_cast<size_t>(level) - 1];
}
}  // namespace

int CCommonUserData::GetExpTotalFromLevel(int level) const { return LookUp(m_vExpTotal, level); }

int CCommonUserData::GetExpRequiredFromLevel(int level) const { return LookUp(m_vExpRequired, level); }
