/*
 * Writes and reads form-encoded text. The encoding side only appends to a caller's string, so a
 * body grows pair by pair through AppendFormPair, with AppendEncoded escaping both halves. The
 * reading side cuts the text at "&" and "=" first and decodes the pieces afterwards, so an escaped
 * "%26" or "%3D" stays inside its value.
 */
#include "server/FormEncoding.h"

namespace {

bool IsKeptAsIs(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '_' || c == '.';
}

void AppendEncoded(std::string& out, const std::string& text) {
  static const char kHex[] = "0123456789ABCDEF";
  // Bytes are read unsigned so that c >> 4 stays within 0 to 15. The byte 0xC3 gives indexes 12
  // and 3, hence "%C3"; as a negative char it would index before kHex.
  for (unsigned char c : text) {
    if (IsKeptAsIs(c)) {
      out.push_back(static_cast<char>(c));
    } else if (c == ' ') {
      out.push_back('+');
    } else {
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 0x0f]);
    }
  }
}

}  // namespace

std::string FormEncode(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  AppendEncoded(out, text);
  return out;
}

void AppendFormPair(std::string& out, const std::string& name, const std::string& value) {
  if (!out.empty()) out.push_back('&');
  AppendEncoded(out, name);
  out.push_back('=');
  AppendEncoded(out, value);
}

void AppendFormPair(std::string& out, const std::string& name, long long value) {
  AppendFormPair(out, name, std::to_string(value));
}

namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

bool FormDecode(const std::string& text, std::string& out) {
  out.clear();
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '+') {
      out.push_back(' ');
    } else if (c == '%') {
      // Both digits must lie inside the text: "%4" has size 2, and 0 + 2 >= 2 fails it. On any
      // false return, out keeps what was decoded so far.
      if (i + 2 >= text.size()) return false;
      const int h = HexValue(text[i + 1]), l = HexValue(text[i + 2]);
      if (h < 0 || l < 0) return false;
      out.push_back(static_cast<char>(h * 16 + l));
      i += 2;
    } else {
      out.push_back(c);
    }
  }
  return true;
}

bool ParseFormPairs(const std::string& text, FormPairs& out) {
  out.clear();
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('&', start);
    if (end == std::string::npos) end = text.size();
    if (end > start) {
      const std::string piece = text.substr(start, end - start);
      const size_t equals = piece.find('=');
      std::string name, value;
      // Without "=", equals is npos and substr takes the whole piece as the name.
      if (!FormDecode(piece.substr(0, equals), name)) return false;
      if (equals != std::string::npos && !FormDecode(piece.substr(equals + 1), value)) return false;
      out.emplace_back(std::move(name), std::move(value));
    }
    start = end + 1;
  }
  return true;
}
