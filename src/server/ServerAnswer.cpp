/*
 * Reads typed values out of parsed JSON without trusting their shape. The readers return false on
 * a missing field, a wrong type or a number outside 32 bits, and leave out unchanged, so a caller
 * can set a default first. Field does the lookup for the readers that take a name.
 */
#include "server/ServerAnswer.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace server_answer {

const Json::Value* Field(const Json::Value& answer, const char* name) {
  if (!answer.isObject()) return nullptr;
  return answer.find(name, name + std::char_traits<char>::length(name));
}

bool IsInteger(const Json::Value* value) {
  if (value == nullptr) return false;
  const Json::ValueType type = value->type();
  // The type is tested as well because isInt also accepts a real such as 5.0, which must not pass
  // here.
  return (type == Json::intValue || type == Json::uintValue) && value->isInt();
}

bool ReadInteger(const Json::Value& answer, const char* name, int& out) {
  const Json::Value* value = Field(answer, name);
  if (!IsInteger(value)) return false;
  out = value->asInt();
  return true;
}

bool NumberToInt(const Json::Value& value, int& out) {
  if (value.isInt()) {
    // Also a real with an integral value; asInt converts it without complaint.
    out = value.asInt();
    return true;
  }
  if (value.type() != Json::realValue) return false;
  // Truncating before the range check lets 2147483647.9 through as 2147483647; -3.7 becomes -3.
  const double real = std::trunc(value.asDouble());
  if (!std::isfinite(real) || real < std::numeric_limits<int32_t>::min() ||
      real > std::numeric_limits<int32_t>::max()) {
    return false;
  }
  out = static_cast<int>(real);
  return true;
}

bool ReadText(const Json::Value& answer, const char* name, std::string& out) {
  const Json::Value* value = Field(answer, name);
  if (value == nullptr || !value->isString()) return false;
  out = value->asString();
  return true;
}

bool ParseDecimal(const std::string& text, int& out) {
  size_t at = 0;
  bool negative = false;
  if (at < text.size() && (text[at] == '-' || text[at] == '+')) negative = text[at++] == '-';
  // Refuses empty text and a lone sign.
  if (at == text.size()) return false;
  int64_t magnitude = 0;
  for (; at < text.size(); ++at) {
    const char c = text[at];
    if (c < '0' || c > '9') return false;
    magnitude = magnitude * 10 + (c - '0');
    // Stops long before int64_t could overflow. One past the maximum is let through so that
    // "-2147483648" parses; the check after the loop refuses the same digits without a minus.
    if (magnitude > static_cast<int64_t>(std::numeric_limits<int32_t>::max()) + 1) return false;
  }
  const int64_t value = negative ? -magnitude : magnitude;
  if (value > std::numeric_limits<int32_t>::max()) return false;
  out = static_cast<int>(value);
  return true;
}

bool ReadDecimalText(const Json::Value& answer, const char* name, int& out) {
  std::string text;
  return ReadText(answer, name, text) && ParseDecimal(text, out);
}

}  // namespace server_answer
