#pragma once
// application/x-www-form-urlencoded text for request bodies. Every value we send goes through
// here, so no value can close its pair and start a parameter of its own.
#include <string>
#include <utility>
#include <vector>

// Letters, digits, "-", "_" and "." stay as they are, a space becomes "+", every other byte
// (UTF-8 bytes one by one) becomes "%XX" with upper-case hex digits.
std::string FormEncode(const std::string& text);

// Appends name=value, both encoded, with a "&" in front unless out is empty.
void AppendFormPair(std::string& out, const std::string& name, const std::string& value);
void AppendFormPair(std::string& out, const std::string& name, long long value);

// The other direction, for the peers that receive our bodies (the development server).
// "+" becomes a space and "%XX" (either case of hex digit) its byte; false on a "%" that is not
// followed by two hex digits.
bool FormDecode(const std::string& text, std::string& out);

// Splits a body or query ("a=1&b=&c") into its pairs in the order sent, each name and value
// decoded; a pair without "=" has an empty value and empty pieces ("a=1&&b=2") are skipped.
// False when any piece does not decode.
using FormPairs = std::vector<std::pair<std::string, std::string>>;
bool ParseFormPairs(const std::string& text, FormPairs& out);
