/*
 * Checks how a player record turns the curve parameter ExpValueN into ten levels of experience and
 * looks levels up in them. The curve tests put a value into the record's map and call
 * GenerateExpTable, which fills one vector with the cost of each level and another with the
 * running sum. The value has to be set before that call to have an effect. The lookup test makes
 * no such call and relies on the table a new record starts with, whose totals match those for 100.
 */
#include <gtest/gtest.h>

#include <vector>

#include "data/CCommonUserData.h"

namespace {

struct CurveCase {
  int n;
  std::vector<int> required;  // as far as it is pinned down
  std::vector<int> total;     // empty: only the running sum of `required` is checked
};

TEST(Levels, ExperienceTablesMatchThePublishedCurves) {
  const CurveCase cases[] = {
      {100, {8, 20, 33, 44, 53, 59, 63, 66, 68, 69}, {8, 28, 61, 105, 158, 217, 280, 346, 414, 483}},
      {200, {8, 20, 37, 55, 73, 88, 102, 114, 123, 132}, {8, 28, 65, 120, 193, 281, 383, 497, 620, 752}},
      {50, {8, 20, 31, 40, 46, 50, 52, 53, 54, 55}, {}},
      {300, {8, 20, 41, 69, 101, 138, 178, 223, 271, 323}, {}},
      {1000, {8, 22, 77, 252, 792, 2436, 7225}, {}},
  };
  for (const auto& c : cases) {
    CCommonUserData record;
    record.m_mData["ExpValueN"] = c.n;
    record.GenerateExpTable();
    ASSERT_EQ(record.m_vExpRequired.size(), 10u) << c.n;
    ASSERT_EQ(record.m_vExpTotal.size(), 10u) << c.n;
    // Stops at the pinned values, seven for 1000; the remaining levels are checked through the
    // running sum.
    for (size_t i = 0; i < c.required.size(); ++i) {
      EXPECT_EQ(record.m_vExpRequired[i], c.required[i]) << "N " << c.n << " level " << i + 1;
    }
    int sum = 0;
    for (size_t i = 0; i < 10; ++i) {
      sum += record.m_vExpRequired[i];
      EXPECT_EQ(record.m_vExpTotal[i], sum) << "N " << c.n << " level " << i + 1;
      if (!c.total.empty()) {
        EXPECT_EQ(record.m_vExpTotal[i], c.total[i]) << "N " << c.n << " level " << i + 1;
      }
    }
  }
}

TEST(Levels, ExperienceValueIsReadAsAnInteger) {
  CCommonUserData record;
  record.m_mData["ExpValueN"] = "200";  // as the server configuration may hand it over
  record.GenerateExpTable();
  // 752 is the last total for 200; a string that was not converted could not give it, and the
  // default table ends at 483.
  EXPECT_EQ(record.GetExpTotalFromLevel(10), 752);
}

TEST(Levels, LookupsAtAndAroundTheEdgesOfTheDefaultTable) {
  CCommonUserData record;
  // The level is 1 plus the number of totals already reached, capped at 10: 27 has passed 8 but
  // not 28, so it is level 2, and 28 is level 3.
  const std::pair<int, int> levels[] = {{0, 1}, {7, 1}, {8, 2}, {27, 2}, {28, 3}, {413, 9}, {414, 10}, {100000, 10}, {-5, 1}};
  for (const auto& [exp, level] : levels) EXPECT_EQ(record.GetLevelFromExp(exp), level) << exp;

  EXPECT_EQ(record.GetExpTotalFromLevel(0), 0);
  EXPECT_EQ(record.GetExpTotalFromLevel(1), 8);
  EXPECT_EQ(record.GetExpTotalFromLevel(10), 483);
  EXPECT_EQ(record.GetExpTotalFromLevel(12), 483);
  EXPECT_EQ(record.GetExpRequiredFromLevel(0), 0);
  EXPECT_EQ(record.GetExpRequiredFromLevel(2), 20);
  EXPECT_EQ(record.GetExpRequiredFromLevel(10), 69);
  EXPECT_EQ(record.GetExpRequiredFromLevel(11), 69);
}

TEST(Levels, AbsurdCurveParametersStayInRange) {
  CCommonUserData record;
  for (int n : {0, -500, 100000}) {
    record.m_mData["ExpValueN"] = n;
    record.GenerateExpTable();
    ASSERT_EQ(record.m_vExpTotal.size(), 10u);
    // Totals that never fall also rule out a sum that wrapped to a negative number.
    for (size_t i = 1; i < 10; ++i) EXPECT_GE(record.m_vExpTotal[i], record.m_vExpTotal[i - 1]) << n;
  }
}

}  // namespace
