/*
 * Turns Value trees into property-list text and back. Writing goes from plistTextFromRoot into
 * PlistTextWriter, whose value, vector and map methods call each other and append to one string,
 * with the depth setting the tabs. Reading lets pugixml build a document, checks that it has one
 * plist element holding one value, and then has Reader walk that value recursively. Results are
 * built in local values and reach the caller's output only after the checks have passed; a failure
 * is logged and gives false.
 */
#include "engine/base/Plist.h"

#include <charconv>
#include <cstring>
#include <limits>
#include <pugixml.hpp>

#include "engine/base/Log.h"

namespace engine {
namespace {

const char* const kDoctype =
    "plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\"";

// Plain decimal (never exponent notation), shortest text that reads back to the same value.
// The buffer fits the longest fixed form a double can take (about 330 characters for the
// smallest subnormal, 309 digits for the largest finite value).
template <typename Real>
std::string fixedRealText(Real v) {
  char buffer[1100];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed);
  if (result.ec != std::errc()) return "0";
  return std::string(buffer, result.ptr);
}

// The writer puts the text straight into one string, in the layout an XML library's indenting
// writer gives (one tab a level, empty elements as "<name />", an element holding only text on one
// line): building a document tree first cost more than compressing the result.
class PlistTextWriter {
 public:
  std::string text;

  void open(const char* name, int depth) {
    indent(depth);
    text += '<';
    text += name;
    text += ">\n";
  }
  void close(const char* name, int depth) {
    indent(depth);
    text += "</";
    text += name;
    text += ">\n";
  }
  void empty(const char* name, int depth) {
    indent(depth);
    text += '<';
    text += name;
    text += " />\n";
  }
  // An element holding `content`, escaped (even when it is empty, "<key></key>"); a text stops at
  // its first NUL, as C text does.
  void leaf(const char* name, const char* content, int depth) {
    indent(depth);
    text += '<';
    text += name;
    text += '>';
    escaped(content);
    text += "</";
    text += name;
    text += ">\n";
  }

  // Containers come back here for each item they write, one level deeper. The NONE case is reached
  // only for array items, because map skips null entries before calling.
  void value(const Value& value, int depth) {
    switch (value.getType()) {
      case Value::Type::NONE:
        return empty("string", depth);
      case Value::Type::BOOLEAN:
        return empty(value.asBool() ? "true" : "false", depth);
      case Value::Type::INTEGER:
        return leaf("integer", std::to_string(value.asInt()).c_str(), depth);
      // Floats are formatted as floats: 0.1f gives 0.1, while widening it to double first would
      // give 0.10000000149011612.
      case Value::Type::FLOAT:
        return leaf("real", fixedRealText(value.asFloat()).c_str(), depth);
      case Value::Type::DOUBLE:
        return leaf("real", fixedRealText(value.asDouble()).c_str(), depth);
      case Value::Type::STRING: {
        const std::string content = value.asString();
        if (content.empty()) return empty("string", depth);
        return leaf("string", content.c_str(), depth);
      }
      case Value::Type::VECTOR:
        return vector(value.asValueVector(), depth);
      case Value::Type::MAP:
        return map(value.asValueMap(), depth);
    }
  }

  void vector(const ValueVector& items, int depth) {
    if (items.empty()) return empty("array", depth);
    open("array", depth);
    for (const Value& item : items) value(item, depth + 1);
    close("array", depth);
  }

  void map(const ValueMap& entries, int depth) {
    // The opening tag waits for the first entry that is not null. A map that is empty or holds
    // only nulls therefore ends up as a single empty dict element instead of an open and close
    // pair.
    bool any = false;
    for (const auto& entry : entries) {
      if (entry.second.isNull()) continue;
      if (!any) open("dict", depth);
      any = true;
      leaf("key", entry.first.c_str(), depth + 1);
      value(entry.second, depth + 1);
    }
    if (any) {
      close("dict", depth);
    } else {
      empty("dict", depth);
    }
  }

 private:
  void indent(int depth) { text.append(static_cast<size_t>(depth), '\t'); }
  // Markup characters as entities; other control characters (but tab and line feed) as
  // two-digit character references, and a carriage return as "&#13;", which every reader keeps
  // (a raw one would come back as a line feed).
  void escaped(const char* s) {
    for (; *s != '\0'; ++s) {
      // Unsigned, so that bytes of 128 and up (the parts of a multi-byte UTF-8 character) are not
      // taken for negative numbers below 32; they are copied through unchanged.
      const unsigned char c = static_cast<unsigned char>(*s);
      switch (c) {
        case '&': text += "&amp;"; break;
        case '<': text += "&lt;"; break;
        case '>': text += "&gt;"; break;
        case '\r': text += "&#13;"; break;
        default:
          if (c < 32 && c != '\t' && c != '\n') {
            text += "&#";
            // Two digits are enough because c is below 32 here: character 27 gives 27 / 10 = 2 and
            // 27 % 10 = 7, and character 7 gives 0 and 7.
            text += static_cast<char>('0' + c / 10);
            text += static_cast<char>('0' + c % 10);
            text += ';';
          } else {
            text += static_cast<char>(c);
          }
      }
    }
  }
};

// Takes one root: a non-null vector wins, otherwise map is dereferenced and must not be null. The
// root is written at depth 1, one tab inside the plist element.
std::string plistTextFromRoot(const ValueVector* vector, const ValueMap* map) {
  PlistTextWriter writer;
  writer.text.reserve(4096);
  writer.text += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE ";
  writer.text += kDoctype;
  writer.text += ">\n<plist version=\"1.0\">\n";
  if (vector != nullptr) {
    writer.vector(*vector, 1);
  } else {
    writer.map(*map, 1);
  }
  writer.text += "</plist>\n";
  // The explicit move is needed because a member of a local object is not moved out on return by
  // itself; without it the whole text would be copied.
  return std::move(writer.text);
}


// True for an empty string as well.
bool isBlank(const char* s) {
  for (; *s; ++s) {
    if (*s != ' ' && *s != '\t' && *s != '\n' && *s != '\r') return false;
  }
  return true;
}

// The character data of an element that may hold only text (comments are allowed and skipped).
bool textOf(pugi::xml_node node, std::string& out) {
  // Pieces are joined in document order, so text split by a comment or a CDATA section comes back
  // as one string: ab for a, a comment, then b. On a false return, out may hold the part gathered
  // so far.
  out.clear();
  for (pugi::xml_node child : node.children()) {
    switch (child.type()) {
      case pugi::node_pcdata:
      case pugi::node_cdata: out += child.value(); break;
      case pugi::node_comment:
      case pugi::node_pi: break;
      default: return false;
    }
  }
  return true;
}

std::string trimmed(const std::string& s) {
  size_t begin = s.find_first_not_of(" \t\r\n");
  // Nothing but blanks gives an empty string, which both number parsers below refuse.
  if (begin == std::string::npos) return std::string();
  size_t end = s.find_last_not_of(" \t\r\n");
  return s.substr(begin, end - begin + 1);
}

bool parseInteger(const std::string& raw, Value& out) {
  std::string s = trimmed(raw);
  const char* first = s.data();
  const char* last = s.data() + s.size();
  // from_chars accepts a leading minus but not a plus, so the plus is stepped over here. A lone
  // plus leaves nothing to parse and is refused by the next check.
  if (first != last && *first == '+') ++first;
  if (first == last) return false;
  int64_t v = 0;
  auto result = std::from_chars(first, last, v);
  // The number must use up the whole text: 12.5 stops at the point and is refused, while 42
  // between blanks passes because the blanks were trimmed.
  if (result.ptr != last) return false;
  // Digits beyond the int64 range are all consumed, so the check above lets them through and only
  // the error code tells.
  if (result.ec != std::errc()) return false;
  if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) {
    // Value has no 64-bit integer kind, so 3000000000 becomes the DOUBLE 3000000000.0. A double
    // holds integers exactly up to 2^53; larger ones may be rounded.
    out = Value(static_cast<double>(v));
  } else {
    out = Value(static_cast<int>(v));
  }
  return true;
}

// Same steps as parseInteger, but the result is a DOUBLE whatever its size. Exponent notation is
// accepted on reading although the writer does not produce it: 1e3 gives 1000.
bool parseReal(const std::string& raw, Value& out) {
  std::string s = trimmed(raw);
  const char* first = s.data();
  const char* last = s.data() + s.size();
  if (first != last && *first == '+') ++first;
  if (first == last) return false;
  double v = 0;
  auto result = std::from_chars(first, last, v);
  if (result.ptr != last) return false;
  // Out of range for a double is refused like any other text that is not a number.
  if (result.ec != std::errc()) return false;
  out = Value(v);
  return true;
}

// Converts one element and everything below it. read picks the conversion by element name and
// calls readDict or readArray, which call read again for their children. A false result passes
// straight up through the callers, and the reason stays in error(). Use a fresh Reader for each
// document, as m_error is not reset.
class Reader {
 public:
  bool read(pugi::xml_node node, Value& out, int depth) {
    // The top value has depth 1, so 256 nested levels are accepted and the 257th is refused.
    // Checking before going deeper bounds the recursion, and with it the stack that a hostile or
    // broken document can use.
    if (depth > kMaxPlistDepth) return fail("nesting deeper than %d levels", kMaxPlistDepth);
    const char* name = node.name();
    std::string text;
    if (std::strcmp(name, "dict") == 0) return readDict(node, out, depth);
    if (std::strcmp(name, "array") == 0) return readArray(node, out, depth);
    if (std::strcmp(name, "true") == 0) {
      out = Value(true);
      return true;
    }
    if (std::strcmp(name, "false") == 0) {
      out = Value(false);
      return true;
    }
    // Dicts and arrays have returned by now, since they do hold elements; what remains must be
    // plain text.
    if (!textOf(node, text)) return fail("<%s> holds elements", name);
    if (std::strcmp(name, "string") == 0) {
      out = Value(std::move(text));
      return true;
    }
    if (std::strcmp(name, "integer") == 0) {
      return parseInteger(text, out) || fail("<integer> is not a decimal number");
    }
    if (std::strcmp(name, "real") == 0) {
      return parseReal(text, out) || fail("<real> is not a number");
    }
    return fail("unsupported element <%s>", name);
  }

  template <typename... Args>
  bool fail(const char* format, Args... args) {
    // Only the first message is kept, so the cause nearest to the problem is the one reported.
    if (m_error.empty()) {
      char buffer[160];
      // Longer messages, for instance with a very long element name, are cut to fit the buffer.
      std::snprintf(buffer, sizeof buffer, format, args...);
      m_error = buffer;
    }
    return false;
  }
  // Chosen over the template for calls without arguments, so a plain message is printed as text
  // and not interpreted as a format.
  bool fail(const char* message) { return fail("%s", message); }

  const std::string& error() const { return m_error; }

 private:
  // Element children only; text other than blanks between them is an error.
  bool forEachElement(pugi::xml_node node, const char* where, std::vector<pugi::xml_node>& out) {
    // Appends to out in document order, which readDict relies on to pair keys with values. Nodes
    // that are neither elements nor text are skipped.
    for (pugi::xml_node child : node.children()) {
      if (child.type() == pugi::node_element) {
        out.push_back(child);
      } else if ((child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) &&
                 !isBlank(child.value())) {
        return fail("text inside <%s>", where);
      }
    }
    return true;
  }

  bool readDict(pugi::xml_node node, Value& out, int depth) {
    std::vector<pugi::xml_node> children;
    if (!forEachElement(node, "dict", children)) return false;
    ValueMap map;
    // Children come in pairs, the key at i and its value at i + 1. With three children the second
    // round has i = 2 and finds no index 3, so the dict is refused.
    for (size_t i = 0; i < children.size(); i += 2) {
      if (std::strcmp(children[i].name(), "key") != 0) return fail("<%s> where a key belongs", children[i].name());
      if (i + 1 >= children.size()) return fail("key without a value");
      std::string key;
      if (!textOf(children[i], key)) return fail("<key> holds elements");
      Value item;
      if (!read(children[i + 1], item, depth + 1)) return false;
      // Assigning through operator[] is what lets a later duplicate replace the earlier value; an
      // insert would keep the first.
      map[key] = std::move(item);
    }
    out = Value(std::move(map));
    return true;
  }

  bool readArray(pugi::xml_node node, Value& out, int depth) {
    std::vector<pugi::xml_node> children;
    if (!forEachElement(node, "array", children)) return false;
    ValueVector vector;
    vector.reserve(children.size());
    for (pugi::xml_node child : children) {
      Value item;
      if (!read(child, item, depth + 1)) return false;
      vector.push_back(std::move(item));
    }
    out = Value(std::move(vector));
    return true;
  }

  std::string m_error;
};

}  // namespace

// A root that is neither a vector nor a map is written as an empty dict, because the const
// asValueMap gives an empty map for other kinds.
std::string plistTextFromValue(const Value& root) {
  if (root.getType() == Value::Type::VECTOR) return plistTextFromRoot(&root.asValueVector(), nullptr);
  return plistTextFromRoot(nullptr, &root.asValueMap());
}

std::string plistTextFromValueMap(const ValueMap& map) { return plistTextFromRoot(nullptr, &map); }

std::string plistTextFromValueVector(const ValueVector& vector) { return plistTextFromRoot(&vector, nullptr); }

bool valueFromPlistText(const std::string& text, Value& out) {
  pugi::xml_document doc;
  // The extra flag keeps blank text when it is the only content of an element, so a string of two
  // spaces survives. Blanks between elements are still dropped by the parser.
  pugi::xml_parse_result parsed =
      doc.load_buffer(text.data(), text.size(), pugi::parse_default | pugi::parse_ws_pcdata_single);
  if (!parsed) {
    log("plist: malformed XML (%s at offset %lld)", parsed.description(), static_cast<long long>(parsed.offset));
    return false;
  }
  // The parser accepts several elements side by side at the top, so the single root has to be
  // enforced here.
  pugi::xml_node plist;
  for (pugi::xml_node child : doc.children()) {
    if (child.type() == pugi::node_element) {
      if (plist) {
        log("plist: more than one root element");
        return false;
      }
      plist = child;
    } else if (child.type() == pugi::node_pcdata && !isBlank(child.value())) {
      log("plist: text outside the root element");
      return false;
    }
  }
  if (!plist || std::strcmp(plist.name(), "plist") != 0) {
    log("plist: the root element is not <plist>");
    return false;
  }
  // The plist element must hold one value. Only its element children are looked at, and the first
  // one is kept while the loop goes on to detect a second.
  pugi::xml_node top;
  for (pugi::xml_node child : plist.children()) {
    if (child.type() == pugi::node_element) {
      if (top) {
        log("plist: <plist> holds more than one value");
        return false;
      }
      top = child;
    }
  }
  if (!top) {
    log("plist: <plist> is empty");
    return false;
  }
  Reader reader;
  // Read into a local so that a failure halfway through a nested value leaves out as it was.
  Value value;
  if (!reader.read(top, value, 1)) {
    log("plist: %s", reader.error().c_str());
    return false;
  }
  out = std::move(value);
  return true;
}

namespace {
// Reads the text and checks the kind of its top value before anything is handed out.
bool readTopValue(const std::string& text, Value::Type type, const char* element, Value& value) {
  if (!valueFromPlistText(text, value)) return false;
  // The kind has to match before the callers use the mutable accessors, which would silently turn
  // another kind into an empty container and report success.
  if (value.getType() != type) {
    log("plist: the top value is not <%s>", element);
    return false;
  }
  return true;
}
}  // namespace

bool valueMapFromPlistText(const std::string& text, ValueMap& out) {
  Value value;
  if (!readTopValue(text, Value::Type::MAP, "dict", value)) return false;
  // The container is moved out of the local value, replacing whatever out held, so a large
  // document is not copied.
  out = std::move(value.asValueMap());
  return true;
}

bool valueVectorFromPlistText(const std::string& text, ValueVector& out) {
  Value value;
  if (!readTopValue(text, Value::Type::VECTOR, "array", value)) return false;
  out = std::move(value.asValueVector());
  return true;
}

}  // namespace engine
