#pragma once
// A variant value and the two containers built from it. The player record, the pack catalogue and
// everything that goes through a property list is one of these.
//
// Reads across kinds never fail; they follow these rules:
//   asInt     integer as is; boolean 1/0; reals truncated toward zero (clamped to the int32 range,
//             NaN gives 0); text parsed as a decimal integer like atoi (leading blanks and a sign
//             allowed, stops at the first non-digit, clamped to the int32 range); anything else 0.
//   asFloat / asDouble
//             numbers converted; boolean 1/0; text parsed as a decimal real (locale-independent,
//             0 when it does not start with a number); anything else 0.
//   asBool    boolean as is; numbers are true when non-zero; text is true when it is "true" or
//             "yes" (any case) or a non-zero number; anything else false.
//   asString  text as is; integers in decimal; reals in the shortest form that reads back to the
//             same value; booleans "true" / "false"; anything else empty.
//   asValueMap / asValueVector
//             the const forms give an empty container for any other kind. The mutable forms turn a
//             value of another kind into an empty container first (so `v.asValueMap()["k"] = 1`
//             always works, and an absent key read through std::map::operator[] becomes an empty
//             entry, as the game expects).
// Equality compares kind and content: integer 1 and real 1.0 differ.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Value;
using ValueVector = std::vector<Value>;
using ValueMap = std::map<std::string, Value>;

class Value {
 public:
  enum class Type { NONE, BOOLEAN, INTEGER, FLOAT, DOUBLE, STRING, VECTOR, MAP };

  static const Value Null;

  Value();
  Value(bool v);
  Value(int v);
  Value(float v);
  Value(double v);
  Value(const char* v);
  Value(const std::string& v);
  Value(std::string&& v);
  Value(const ValueVector& v);
  Value(ValueVector&& v);
  Value(const ValueMap& v);
  Value(ValueMap&& v);
  Value(const Value& other);
  Value(Value&& other) noexcept;
  ~Value();

  Value& operator=(const Value& other);
  Value& operator=(Value&& other) noexcept;

  bool operator==(const Value& other) const;
  bool operator!=(const Value& other) const { return !(*this == other); }

  Type getType() const { return m_type; }
  bool isNull() const { return m_type == Type::NONE; }

  int asInt() const;
  float asFloat() const;
  double asDouble() const;
  bool asBool() const;
  std::string asString() const;

  ValueVector& asValueVector();
  const ValueVector& asValueVector() const;
  ValueMap& asValueMap();
  const ValueMap& asValueMap() const;

  // Back to NONE, dropping any content.
  void clear();

 private:
  void copyFrom(const Value& other);
  void moveFrom(Value& other) noexcept;

  Type m_type = Type::NONE;
  union {
    bool b;
    int32_t i;
    float f;
    double d;
  } m_number{};
  std::string m_string;
  // Containers are held through pointers because Value is incomplete inside its own definition.
  std::unique_ptr<ValueVector> m_vector;
  std::unique_ptr<ValueMap> m_map;
};

}  // namespace engine
