#pragma once
// Parsing JSON that comes from outside the game (server answers, the Graph API, the settings
// file). The parser refuses input nested deeper than any answer we read can be, before it
// recurses that far; and whatever it throws (jsoncpp throws past its own error reporting on
// some input) becomes a refused parse, never an exception through the game.
#include <exception>
#include <memory>
#include <string>

#include <json/reader.h>
#include <json/value.h>

// Our answers nest four or five levels; the settings file two.
constexpr int kOutsideJsonMaxDepth = 64;

// True with `out` filled when [begin, end) is one JSON document; false with a short reason in
// `errors` otherwise. `strict` refuses comments, a root that is no object or array and
// trailing text.
inline bool ParseOutsideJson(const char* begin, const char* end, Json::Value& out, std::string* errors = nullptr,
                             bool strict = false) {
  Json::CharReaderBuilder builder;
  if (strict) Json::CharReaderBuilder::strictMode(&builder.settings_);
  builder["collectComments"] = false;
  builder["stackLimit"] = kOutsideJsonMaxDepth;
  std::string reason;
  try {
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value parsed;
    if (!reader->parse(begin, end, &parsed, &reason)) {
      if (errors) *errors = reason;
      return false;
    }
    out.swap(parsed);
    return true;
  } catch (const std::exception& error) {
    if (errors) *errors = error.what();
    return false;
  }
}

inline bool ParseOutsideJson(const std::string& text, Json::Value& out, std::string* errors = nullptr,
                             bool strict = false) {
  return ParseOutsideJson(text.data(), text.data() + text.size(), out, errors, strict);
}
