#pragma once
// Salted short-text coding of non-negative integers. The game server decodes what we send with the
// same salt and alphabet, so every step below must match its coder character for character.
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

namespace hashidsxx {

class Hashids {
 public:
  static const char* const DEFAULT_ALPHABET;    // a-z, A-Z, then "1234567890"
  static const char* const DEFAULT_SEPARATORS;  // "cfhistuCFHISTU"
  static constexpr unsigned MIN_ALPHABET_LENGTH = 16;
  // The separator ratio is 3.5 and the guard ratio 12; see the constructor.

  // Throws std::runtime_error("Alphabet must contain at least 16 unique characters") when the
  // alphabet has fewer than 16 characters; the only exception our code ever throws.
  explicit Hashids(const std::string& salt = "", uint32_t min_length = 0,
                   const std::string& alphabet = DEFAULT_ALPHABET);
  virtual ~Hashids() = default;
  Hashids(const Hashids&) = default;
  Hashids(Hashids&&) = default;
  Hashids& operator=(const Hashids&) = default;
  Hashids& operator=(Hashids&&) = default;

  // Encodes a range of integers. Each value is widened to 64 bits the way a cast does (a signed
  // value with its sign), so an int and the same id as uint64_t always give the same text.
  template <typename Iterator>
  std::string encode(Iterator begin, Iterator end) const {
    std::vector<uint64_t> numbers;
    for (; begin != end; ++begin) {
      static_assert(std::is_integral<typename std::decay<decltype(*begin)>::type>::value,
                    "Hashids encodes integers only");
      numbers.push_back(static_cast<uint64_t>(*begin));
    }
    return _encode(numbers);
  }
  std::string encode(const std::vector<uint64_t>& numbers) const { return _encode(numbers); }

  // Never fails: text that no encoding produced decodes to whatever the arithmetic gives, and an
  // empty text (or one made only of guards) to an empty list.
  std::vector<uint64_t> decode(const std::string& text) const;

  const std::string& salt() const { return _salt; }
  const std::string& alphabet() const { return _alphabet; }
  uint32_t min_length() const { return _min_length; }
  const std::string& separators() const { return _separators; }
  const std::string& guards() const { return _guards; }

  // The building blocks, public so their own rules can be checked.
  static std::string& _reorder(std::string& text, const std::string& key);
  static std::string _reorder_norewrite(const std::string& text, const std::string& key);
  static std::string _hash(uint64_t number, const std::string& alphabet);
  static uint64_t _unhash(const std::string& text, const std::string& alphabet);
  static std::vector<std::string> _split(const std::string& text, const std::string& delimiters);
  std::string& _ensure_length(std::string& output, std::string& alphabet, uint32_t lottery_sum) const;

 private:
  std::string _encode(const std::vector<uint64_t>& numbers) const;

  std::string _salt;
  std::string _alphabet;
  uint32_t _min_length;
  std::string _separators;
  std::string _guards;
};

}  // namespace hashidsxx
