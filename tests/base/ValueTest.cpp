/*
 * Pins down how engine::Value converts between kinds, creates entries on access, copies and
 * compares. The first tests read one kind as another through the as... methods, where a reading
 * that makes no sense gives zero, false or an empty text. The later ones work on containers, where
 * mutable access may change a Value's kind while const access leaves it alone. Other code leans on
 * these rules when it reads saved records, so a changed expectation here means a changed reading
 * of stored data.
 */
#include "engine/base/Value.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using engine::Value;
using engine::ValueMap;
using engine::ValueVector;

namespace {

struct IntCase {
  Value value;
  int expected;
};

TEST(Value, ReadsIntegersAcrossKinds) {
  // Numbers beyond the int range stop at its limits, so 1e12 gives 2147483647, and NaN gives 0
  // because C++ leaves its conversion undefined. Texts skip leading blanks, take a sign and
  // digits, and stop at the first other character: "  +17xyz" gives 17.
  const IntCase cases[] = {
      {Value(42), 42},
      {Value(true), 1},
      {Value(false), 0},
      {Value(3.99f), 3},
      {Value(-3.99), -3},  // truncation, not rounding
      {Value(1e12), std::numeric_limits<int>::max()},
      {Value(-1e12), std::numeric_limits<int>::min()},
      {Value(std::nan("")), 0},
      {Value("-1"), -1},  // the new record's "PlayerGCMID"
      {Value("  +17xyz"), 17},
      {Value("99999999999"), std::numeric_limits<int>::max()},
      {Value("-99999999999"), std::numeric_limits<int>::min()},
      {Value("abc"), 0},
      {Value(""), 0},
      {Value(), 0},
      {Value(ValueMap{{"a", Value(5)}}), 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.value.asInt(), c.expected) << "value " << c.value.asString();
  }
}

TEST(Value, ReadsOtherKindsAcrossKinds) {
  EXPECT_DOUBLE_EQ(Value("2.5").asDouble(), 2.5);
  EXPECT_DOUBLE_EQ(Value("+1e3").asDouble(), 1000.0);
  EXPECT_EQ(Value("x1").asDouble(), 0.0);
  EXPECT_EQ(Value(7).asFloat(), 7.0f);
  EXPECT_EQ(Value(true).asDouble(), 1.0);

  // Words count regardless of case, and a text holding a number is true when the number is not
  // zero.
  EXPECT_TRUE(Value("TRUE").asBool());
  EXPECT_TRUE(Value("yes").asBool());
  EXPECT_TRUE(Value("2").asBool());
  EXPECT_FALSE(Value("0").asBool());
  EXPECT_FALSE(Value("false").asBool());
  EXPECT_FALSE(Value("").asBool());
  EXPECT_TRUE(Value(-1).asBool());
  EXPECT_FALSE(Value(0.0f).asBool());

  EXPECT_EQ(Value(-12).asString(), "-12");
  // The shortest text for the float, not 0.10000000149 as it would be after widening to double.
  EXPECT_EQ(Value(0.1f).asString(), "0.1");
  EXPECT_EQ(Value(true).asString(), "true");
  EXPECT_EQ(Value(ValueVector{Value(1)}).asString(), "");
}

TEST(Value, AbsentKeyReadsAsEmptyAndIsCreated) {
  ValueMap map;
  EXPECT_EQ(map["missing"].asInt(), 0);
  EXPECT_FALSE(map["missing2"].asBool());
  EXPECT_EQ(map["missing3"].asString(), "");
  // Reading through operator[] inserts a null Value under the key, so three reads leave three
  // entries.
  EXPECT_EQ(map.size(), 3u);
  EXPECT_TRUE(map["missing"].isNull());
}

TEST(Value, MutableContainerAccessConvertsConstAccessDoesNot) {
  Value v(12);
  // The same object seen through a const reference, which selects the const overloads.
  const Value& constView = v;
  EXPECT_TRUE(constView.asValueMap().empty());
  EXPECT_EQ(v.getType(), Value::Type::INTEGER);

  // Mutable access on the wrong kind throws away the 12 and starts an empty map.
  v.asValueMap()["Star"] = 3;
  EXPECT_EQ(v.getType(), Value::Type::MAP);
  EXPECT_EQ(constView.asValueMap().at("Star").asInt(), 3);

  // Converts again: the map with "Star" is dropped, so the pushed element is the only one.
  v.asValueVector().push_back(Value("a"));
  EXPECT_EQ(v.getType(), Value::Type::VECTOR);
  EXPECT_EQ(v.asValueVector().size(), 1u);
}

TEST(Value, CopiesAreDeepAndEqualityComparesKindAndContent) {
  ValueMap inner{{"Score", Value(340)}};
  Value a(ValueMap{{"7", Value(inner)}, {"list", Value(ValueVector{Value(1), Value("x")})}});
  Value b = a;
  EXPECT_EQ(a, b);
  // Changes a value two maps down in the copy; the original must still hold 340.
  b.asValueMap()["7"].asValueMap()["Score"] = 341;
  EXPECT_NE(a, b);
  EXPECT_EQ(a.asValueMap().at("7").asValueMap().at("Score").asInt(), 340);

  EXPECT_NE(Value(1), Value(1.0));
  EXPECT_NE(Value(1), Value(true));
  EXPECT_NE(Value(1.0f), Value(1.0));
  EXPECT_EQ(Value(), Value::Null);
  EXPECT_NE(Value(""), Value());
}

TEST(Value, AssigningAChildToItsParentIsSafe) {
  Value v(ValueMap{{"child", Value(ValueMap{{"x", Value(1)}})}});
  // The source lives inside the map that the assignment replaces, so it has to be taken out before
  // the old content is destroyed.
  v = v.asValueMap()["child"];
  EXPECT_EQ(v.asValueMap().at("x").asInt(), 1);

  Value w(ValueVector{Value(ValueVector{Value("deep")})});
  // The same with a move: the element moved from belongs to the vector being replaced.
  w = std::move(w.asValueVector()[0]);
  ASSERT_EQ(w.asValueVector().size(), 1u);
  EXPECT_EQ(w.asValueVector()[0].asString(), "deep");
}

}  // namespace
