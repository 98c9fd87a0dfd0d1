#pragma once
// Reading fields of the game server's JSON answers. A field is taken only when it is there with
// the JSON type we expect; anything else reads as absent, so a damaged or mistyped answer can
// never put a wrong value into the record.
#include <string>

#include <json/value.h>

namespace server_answer {

// The member of an object, or null when answer is no object or has no such member.
const Json::Value* Field(const Json::Value& answer, const char* name);

// A JSON integer (not a real, however round) within the 32-bit range.
bool IsInteger(const Json::Value* value);
bool ReadInteger(const Json::Value& answer, const char* name, int& out);
// A JSON number of any kind, reals truncated toward zero; false outside the 32-bit range.
bool NumberToInt(const Json::Value& value, int& out);
bool ReadText(const Json::Value& answer, const char* name, std::string& out);
// A JSON text holding a decimal integer (optional sign, digits only) within the 32-bit range.
bool ReadDecimalText(const Json::Value& answer, const char* name, int& out);
bool ParseDecimal(const std::string& text, int& out);

}  // namespace server_answer
