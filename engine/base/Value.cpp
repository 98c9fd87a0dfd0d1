/*
 * Implements the variant: m_type says which member holds the content, scalars share the m_number
 * union, and text and containers have members of their own. Copies are deep, and copying and
 * moving go through copyFrom and moveFrom, which the assignments combine with clear. The as...
 * readers convert between kinds through the parsing and clamping helpers at the top. Keep m_type
 * and the container pointers in step: code that sees VECTOR or MAP dereferences the pointer
 * without a check.
 */
#include "engine/base/Value.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>

namespace engine {
namespace {

int clampToInt(double v) {
  // Tested first because NaN fails both comparisons below and would reach the cast, which is
  // undefined for NaN and for values outside the int range. With the clamps, 3e9 gives 2147483647
  // and -2.7 gives -2.
  if (std::isnan(v)) return 0;
  if (v >= static_cast<double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
  if (v <= static_cast<double>(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
  return static_cast<int>(v);  // truncates toward zero
}

// atoi without its undefined behaviour on overflow.
int parseDecimalInt(const std::string& s) {
  size_t pos = 0;
  while (pos < s.size() && std::isspace(static_cast<unsigned char>(s[pos]))) ++pos;
  bool negative = false;
  if (pos < s.size() && (s[pos] == '+' || s[pos] == '-')) {
    negative = s[pos] == '-';
    ++pos;
  }
  int64_t magnitude = 0;
  // One more than the largest int, 2147483648, so that the smallest int keeps its full magnitude
  // after negation. A positive number that reaches it is lowered by one at the end.
  const int64_t limit = static_cast<int64_t>(std::numeric_limits<int32_t>::max()) + 1;
  while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9') {
    magnitude = magnitude * 10 + (s[pos] - '0');
    // Capping after each digit keeps the next multiplication far inside int64, however many digits
    // follow.
    if (magnitude > limit) magnitude = limit;
    ++pos;
  }
  int64_t v = negative ? -magnitude : magnitude;
  if (v > std::numeric_limits<int32_t>::max()) v = std::numeric_limits<int32_t>::max();
  return static_cast<int>(v);
}

double parseDecimalReal(const std::string& s) {
  size_t pos = 0;
  while (pos < s.size() && std::isspace(static_cast<unsigned char>(s[pos]))) ++pos;
  if (pos < s.size() && s[pos] == '+') ++pos;  // from_chars takes '-' but not '+'
  double v = 0.0;
  auto result = std::from_chars(s.data() + pos, s.data() + s.size(), v);
  // No number at the start gives 0. Text after a number is ignored, so 12abc gives 12.
  if (result.ec == std::errc::invalid_argument) return 0.0;
  if (result.ec == std::errc::result_out_of_range) {
    // from_chars leaves v untouched here; give the direction's limit like strtod does.
    bool negative = pos < s.size() && s[pos] == '-';
    return negative ? -HUGE_VAL : HUGE_VAL;
  }
  return v;
}

// Only a is lowered, so b must be given in lower case. Both must end together: yesterday does not
// match yes.
bool equalsIgnoringCase(const std::string& a, const char* b) {
  size_t i = 0;
  for (; i < a.size() && b[i]; ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != b[i]) return false;
  }
  return i == a.size() && b[i] == '\0';
}

template <typename Real>
std::string shortestText(Real v) {
  char buffer[64];
  // With no format given, to_chars picks the shorter of plain and exponent notation, so 1e30 gives
  // 1e+30 and fits the buffer easily.
  auto result = std::to_chars(buffer, buffer + sizeof buffer, v);
  return std::string(buffer, result.ptr);
}

// The const container accessors return references, so other kinds need empty objects that outlive
// the call.
const ValueVector kEmptyVector;
const ValueMap kEmptyMap;

}  // namespace

const Value Value::Null;

Value::Value() = default;
Value::Value(bool v) : m_type(Type::BOOLEAN) { m_number.b = v; }
Value::Value(int v) : m_type(Type::INTEGER) { m_number.i = v; }
Value::Value(float v) : m_type(Type::FLOAT) { m_number.f = v; }
Value::Value(double v) : m_type(Type::DOUBLE) { m_number.d = v; }
// A null pointer gives an empty STRING, not a NONE value.
Value::Value(const char* v) : m_type(Type::STRING), m_string(v ? v : "") {}
Value::Value(const std::string& v) : m_type(Type::STRING), m_string(v) {}
Value::Value(std::string&& v) : m_type(Type::STRING), m_string(std::move(v)) {}
Value::Value(const ValueVector& v) : m_type(Type::VECTOR), m_vector(std::make_unique<ValueVector>(v)) {}
Value::Value(ValueVector&& v) : m_type(Type::VECTOR), m_vector(std::make_unique<ValueVector>(std::move(v))) {}
Value::Value(const ValueMap& v) : m_type(Type::MAP), m_map(std::make_unique<ValueMap>(v)) {}
Value::Value(ValueMap&& v) : m_type(Type::MAP), m_map(std::make_unique<ValueMap>(std::move(v))) {}
Value::Value(const Value& other) { copyFrom(other); }
Value::Value(Value&& other) noexcept { moveFrom(other); }
Value::~Value() = default;

Value& Value::operator=(const Value& other) {
  if (this != &other) {
    // Copy first: `other` may live inside this value's own container.
    Value copy(other);
    clear();
    moveFrom(copy);
  }
  return *this;
}

Value& Value::operator=(Value&& other) noexcept {
  if (this != &other) {
    // Take `other` out before clearing, for the same reason as above.
    Value taken;
    taken.moveFrom(other);
    clear();
    moveFrom(taken);
  }
  return *this;
}

// Called only on a newly constructed value, so the members that the kind does not use are already
// empty. Containers are duplicated with their items; two values never share one.
void Value::copyFrom(const Value& other) {
  m_type = other.m_type;
  m_number = other.m_number;
  switch (other.m_type) {
    case Type::STRING: m_string = other.m_string; break;
    case Type::VECTOR: m_vector = std::make_unique<ValueVector>(*other.m_vector); break;
    case Type::MAP: m_map = std::make_unique<ValueMap>(*other.m_map); break;
    default: break;
  }
}

void Value::moveFrom(Value& other) noexcept {
  m_type = other.m_type;
  m_number = other.m_number;
  m_string = std::move(other.m_string);
  m_vector = std::move(other.m_vector);
  m_map = std::move(other.m_map);
  // The source must become NONE: its container pointers are now null, and a leftover VECTOR or MAP
  // kind would dereference them.
  other.m_type = Type::NONE;
  // A moved-from string has unspecified content, so it is emptied explicitly.
  other.m_string.clear();
}

void Value::clear() {
  m_type = Type::NONE;
  m_number = {};
  m_string.clear();
  m_vector.reset();
  m_map.reset();
}

bool Value::operator==(const Value& other) const {
  if (m_type != other.m_type) return false;
  switch (m_type) {
    case Type::NONE: return true;
    case Type::BOOLEAN: return m_number.b == other.m_number.b;
    case Type::INTEGER: return m_number.i == other.m_number.i;
    case Type::FLOAT: return m_number.f == other.m_number.f;
    case Type::DOUBLE: return m_number.d == other.m_number.d;
    case Type::STRING: return m_string == other.m_string;
    // Compares the items with this same operator, so the kinds must match at every level.
    case Type::VECTOR: return *m_vector == *other.m_vector;
    case Type::MAP: return *m_map == *other.m_map;
  }
  return false;
}

int Value::asInt() const {
  switch (m_type) {
    case Type::BOOLEAN: return m_number.b ? 1 : 0;
    case Type::INTEGER: return m_number.i;
    case Type::FLOAT: return clampToInt(m_number.f);
    case Type::DOUBLE: return clampToInt(m_number.d);
    case Type::STRING: return parseDecimalInt(m_string);
    default: return 0;
  }
}

double Value::asDouble() const {
  switch (m_type) {
    case Type::BOOLEAN: return m_number.b ? 1.0 : 0.0;
    case Type::INTEGER: return m_number.i;
    case Type::FLOAT: return m_number.f;
    case Type::DOUBLE: return m_number.d;
    case Type::STRING: return parseDecimalReal(m_string);
    default: return 0.0;
  }
}

// A FLOAT is returned as stored; other kinds are converted to double first and then narrowed.
float Value::asFloat() const {
  if (m_type == Type::FLOAT) return m_number.f;
  return static_cast<float>(asDouble());
}

bool Value::asBool() const {
  switch (m_type) {
    case Type::BOOLEAN: return m_number.b;
    case Type::INTEGER: return m_number.i != 0;
    case Type::FLOAT: return m_number.f != 0.0f;
    case Type::DOUBLE: return m_number.d != 0.0;
    case Type::STRING:
      if (equalsIgnoringCase(m_string, "true") || equalsIgnoringCase(m_string, "yes")) return true;
      // Other text counts as a number: 0.5 is true, while 0 and no are false.
      return parseDecimalReal(m_string) != 0.0;
    default: return false;
  }
}

std::string Value::asString() const {
  switch (m_type) {
    case Type::BOOLEAN: return m_number.b ? "true" : "false";
    case Type::INTEGER: return std::to_string(m_number.i);
    case Type::FLOAT: return shortestText(m_number.f);
    case Type::DOUBLE: return shortestText(m_number.d);
    case Type::STRING: return m_string;
    default: return std::string();
  }
}

ValueVector& Value::asValueVector() {
  if (m_type != Type::VECTOR) {
    // The old content is lost: calling this on the INTEGER 5 leaves an empty vector. Code that
    // only wants to look should go through a const reference, which picks the overload that
    // changes nothing.
    clear();
    m_type = Type::VECTOR;
    m_vector = std::make_unique<ValueVector>();
  }
  return *m_vector;
}

const ValueVector& Value::asValueVector() const {
  return m_type == Type::VECTOR ? *m_vector : kEmptyVector;
}

// As with the vector form, the reference stays valid only until this value is cleared, reassigned
// or turned into another kind.
ValueMap& Value::asValueMap() {
  if (m_type != Type::MAP) {
    clear();
    m_type = Type::MAP;
    m_map = std::make_unique<ValueMap>();
  }
  return *m_map;
}

const ValueMap& Value::asValueMap() const {
  return m_type == Type::MAP ? *m_map : kEmptyMap;
}

}  // namespace engine
