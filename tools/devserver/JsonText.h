#pragma once
// JSON to and from text, the way every answer and stored value of the server is written.
#include <json/json.h>

#include <string>

namespace devserver {

// One line, no indentation.
std::string CompactJson(const Json::Value& value);
// False when text is not JSON.
bool ParseJson(const std::string& text, Json::Value& out);

}  // namespace devserver
