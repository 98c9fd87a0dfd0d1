#include "server/FormEncoding.h"

namespace {

bool IsKeptAsIs(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '_' || c == '.';
}

void AppendEncoded(std::string& out, const std::string& text) {
  static const char kHex[] = "0123456789ABCDEF";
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
