/*
 * Turns lists of integers into short salted text and back. The constructor divides the alphabet
 * into three sets: digits, separators between numbers, and guards that fence off padding. Encoding
 * puts a lottery character first, then reshuffles the digit alphabet before each number with a key
 * made from that character, the salt and the current alphabet. Decoding reads the lottery
 * character back and repeats the same shuffles in the same order, so a change to any step must be
 * made on both sides.
 */
#include "server/Hashids.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace hashidsxx {

const char* const Hashids::DEFAULT_ALPHABET =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ1234567890";
const char* const Hashids::DEFAULT_SEPARATORS = "cfhistuCFHISTU";

namespace {

// Our salt and alphabets are ASCII, where a byte's code is the same whether read signed or
// unsigned. Reading bytes unsigned keeps every index and divisor below non-negative for any
// other text too, instead of indexing before the start of a string.
inline uint64_t code(char c) { return static_cast<unsigned char>(c); }

}  // namespace

Hashids::Hashids(const std::string& salt, uint32_t min_length, const std::string& alphabet)
    : _salt(salt), _min_length(min_length) {
  for (const char* s = DEFAULT_SEPARATORS; *s; ++s) {
    if (alphabet.find(*s) != std::string::npos) _separators.push_back(*s);
  }
  for (char c : alphabet) {
    if (_separators.find(c) == std::string::npos) _alphabet.push_back(c);
  }
  if (_alphabet.size() + _separators.size() < MIN_ALPHABET_LENGTH) {
    throw std::runtime_error("Alphabet must contain at least 16 unique characters");
  }

  // The separators are shuffled before any top-up, and letters moved below come from the front of
  // the still unshuffled alphabet. Changing this order changes the resulting sets, and with them
  // the encoded text.
  _reorder(_separators, _salt);

  // ceil(length / 3.5), in integers
  size_t min_separators = (2 * _alphabet.size() + 6) / 7;
  // With the default alphabet, 14 separators leave 48 letters and (96 + 6) / 7 = 14, so nothing
  // moves. The guards then take (48 + 11) / 12 = 4 letters, leaving 44 digits.
  if (_separators.empty() || _separators.size() < min_separators) {
    if (min_separators == 1) min_separators = 2;
    if (min_separators > _separators.size()) {
      size_t moved = std::min(min_separators - _separators.size(), _alphabet.size());
      _separators.append(_alphabet, 0, moved);
      _alphabet.erase(0, moved);
    }
  }

  _reorder(_alphabet, _salt);

  size_t guard_count = (_alphabet.size() + 11) / 12;  // ceil(length / 12)
  std::string& guard_source = _alphabet.size() < 3 ? _separators : _alphabet;
  guard_count = std::min(guard_count, guard_source.size());
  _guards = guard_source.substr(0, guard_count);
  // Guards are erased from their source, so a guard found in an encoded text cannot be mistaken
  // for a digit or separator when the input alphabet has no repeats.
  guard_source.erase(0, guard_count);
}

std::string& Hashids::_reorder(std::string& text, const std::string& key) {
  // An empty key would make the modulo below divide by zero, so such text keeps its order.
  if (key.empty() || text.size() < 2) return text;
  uint64_t p = 0, v = 0;
  // A shuffle fixed by the key: i walks down from the end, p cycles through the key and v sums the
  // codes used. For "abc" with key "a" (97), i = 2 gives j = 194 % 2 = 0 and "cba", then i = 1
  // gives j = 0 and "bca".
  for (size_t i = text.size() - 1; i > 0; --i, ++p) {
    p %= key.size();
    uint64_t c = code(key[p]);
    v += c;
    size_t j = static_cast<size_t>((c + p + v) % i);
    std::swap(text[i], text[j]);
  }
  return text;
}

std::string Hashids::_reorder_norewrite(const std::string& text, const std::string& key) {
  std::string copy = text;
  return _reorder(copy, key);
}

std::string Hashids::_hash(uint64_t number, const std::string& alphabet) {
  std::string digits;
  const uint64_t base = alphabet.size();
  // The loop runs at least once, so 0 becomes the alphabet's first character and not an empty
  // string. Digits come out lowest first, hence the reverse: 5 over "abc" yields "cb", then "bc".
  do {
    digits.push_back(alphabet[number % base]);
    number /= base;
  } while (number > 0);
  std::reverse(digits.begin(), digits.end());
  return digits;
}

uint64_t Hashids::_unhash(const std::string& text, const std::string& alphabet) {
  // Horner's rule gives the same sum of digit × base^position, modulo 2^64, as the power form.
  // A character outside the alphabet counts as the digit one past the last.
  uint64_t number = 0;
  const uint64_t base = alphabet.size();
  for (char c : text) {
    size_t index = alphabet.find(c);
    if (index == std::string::npos) index = alphabet.size();
    number = number * base + index;
  }
  return number;
}

std::vector<std::string> Hashids::_split(const std::string& text, const std::string& delimiters) {
  std::vector<std::string> parts;
  std::string current;
  for (char c : text) {
    if (delimiters.find(c) != std::string::npos) {
      parts.push_back(current);
      current.clear();
    } else {
      current.push_back(c);
    }
  }
  // A leading delimiter yields an empty first part, but a trailing one adds nothing. decode relies
  // on the former: a guard in front puts the id at index 1.
  if (!current.empty()) parts.push_back(current);
  return parts;
}

std::string& Hashids::_ensure_length(std::string& output, std::string& alphabet,
                                     uint32_t lottery_sum) const {
  if (_guards.empty() || output.empty()) return output;
  // The index is computed before the insertion, so output[0] is still the lottery character. After
  // it everything has moved by one, and output[2] below is the character that followed the
  // lottery.
  output.insert(output.begin(), _guards[(lottery_sum + code(output[0])) % _guards.size()]);
  if (output.size() < _min_length && output.size() > 2) {
    output.push_back(_guards[(lottery_sum + code(output[2])) % _guards.size()]);
  }

  const size_t half = alphabet.size() / 2;
  while (output.size() < _min_length) {
    alphabet = _reorder_norewrite(alphabet, alphabet);
    // Padding goes outside the guards, so decode can split it off. The cut removes no more than
    // the padding on either side: 20 characters with 44 letters become 64, and for a minimum of 30
    // the cut starts at 17, before the original text at 22.
    output = alphabet.substr(half) + output + alphabet.substr(0, half);
    if (output.size() > _min_length) {
      size_t excess = output.size() - _min_length;
      output = output.substr(excess / 2, _min_length);
    }
  }
  return output;
}

std::string Hashids::_encode(const std::vector<uint64_t>& numbers) const {
  if (numbers.empty()) return "";

  std::string alphabet = _alphabet;
  uint32_t lottery_sum = 0;
  for (size_t i = 0; i < numbers.size(); ++i) {
    lottery_sum += static_cast<uint32_t>(numbers[i] % (i + 100));
  }

  const char lottery = _alphabet[lottery_sum % _alphabet.size()];
  std::string output(1, lottery);
  std::string buffer;
  for (size_t i = 0; i < numbers.size(); ++i) {
    buffer.assign(1, lottery);
    buffer += _salt;
    buffer += alphabet;
    // The shuffled alphabet carries over to the next number, so each number's digits depend on its
    // position as well as on the lottery and salt.
    _reorder(alphabet, buffer);
    std::string last = _hash(numbers[i], alphabet);
    output += last;
    // An alphabet holding a NUL byte could make the divisor 0; leave the number whole then.
    uint64_t divisor = code(last[0]) + i;
    uint64_t n = divisor ? numbers[i] % divisor : numbers[i];
    output.push_back(_separators[n % _separators.size()]);
  }
  // A separator was added after every number; the last one has nothing to separate.
  output.pop_back();

  if (output.size() < _min_length) _ensure_length(output, alphabet, lottery_sum);
  return output;
}

std::vector<uint64_t> Hashids::decode(const std::string& text) const {
  std::vector<uint64_t> result;
  std::vector<std::string> parts = _split(text, _guards);
  if (parts.empty()) return result;

  std::string id = parts.size() >= 2 ? parts[1] : parts[0];
  if (id.empty()) return result;

  const char lottery = id[0];
  id.erase(0, 1);
  std::string alphabet = _alphabet;
  std::string buffer;
  for (const std::string& piece : _split(id, _separators)) {
    buffer.assign(1, lottery);
    buffer += _salt;
    buffer += alphabet;
    // The shuffle reads one key character fewer than the alphabet has, so cutting the key to the
    // alphabet's length gives the same result as the full key in _encode.
    buffer.resize(alphabet.size());
    _reorder(alphabet, buffer);
    result.push_back(_unhash(piece, alphabet));
  }
  return result;
}

}  // namespace hashidsxx
