#include "tools/devserver/JsonText.h"

#include <memory>

#include "data/OutsideJson.h"

namespace devserver {

std::string CompactJson(const Json::Value& value) {
  Json::StreamWriterBuilder builder;
  builder["indentation"] = "";
  return Json::writeString(builder, value);
}

// Bodies come from whoever connects: the same depth limit and no exception as in the game.
bool ParseJson(const std::string& text, Json::Value& out) { return ParseOutsideJson(text, out); }

}  // namespace devserver
