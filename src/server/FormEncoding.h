#pragma once
// application/x-www-form-urlencoded text for request bodies. Every value we send goes through
// here, so no value can close its pair and start a parameter of its own.
#include <string>

// Letters, digits, "-", "_" and "." stay as they are, a space becomes "+", every other byte
// (UTF-8 bytes one by one) becomes "%XX" with upper-case hex digits.
std::string FormEncode(const std::string& text);

// Appends name=value, both encoded, with a "&" in front unless out is empty.
void AppendFormPair(std::string& out, const std::string& name, const std::string& value);
void AppendFormPair(std::string& out, const std::string& name, long long value);
