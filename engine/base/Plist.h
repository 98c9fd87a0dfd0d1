#pragma once
// XML property lists: the text form of a value map in the save file and the pack cache files.
//
// Written: XML declaration (version 1.0, UTF-8), the standard property-list DOCTYPE,
// <plist version="1.0"> around one dict or array; texts as <string>, integers as <integer>
// (decimal), reals as <real> in plain decimal notation, shortest text that reads back to the same
// value (a float reads back as the same float), booleans as <true/> / <false/>. Maps are ordered by
// key, so equal maps give equal text. A value of kind NONE has no property-list form: a map entry
// holding one is left out (it reads back as absent, which the accessors treat the same), and in an
// array it is written as an empty string so the positions of the others stay put.
//
// Read: the same elements; reals come back as DOUBLE, integers as INTEGER (an integer outside the
// int32 range but inside int64 comes back as DOUBLE rather than wrapping). Malformed XML, an unknown
// element, a key without a value, text that is not a number in <integer> or <real> (or one beyond
// int64 / the range of a double), or nesting deeper than
// kMaxPlistDepth makes the read fail (false, one log line, `out` untouched). Element order inside a
// dict and whitespace between elements do not matter; a repeated key keeps its last value.
#include <string>

#include "engine/base/Value.h"

namespace engine {

constexpr int kMaxPlistDepth = 256;

std::string plistTextFromValue(const Value& root);  // root must be a map or a vector
std::string plistTextFromValueMap(const ValueMap& map);
std::string plistTextFromValueVector(const ValueVector& vector);

// Accepts any root the format allows (dict, array or a single scalar).
bool valueFromPlistText(const std::string& text, Value& out);
// The root must be a dict.
bool valueMapFromPlistText(const std::string& text, ValueMap& out);
// The root must be an array.
bool valueVectorFromPlistText(const std::string& text, ValueVector& out);

}  // namespace engine
