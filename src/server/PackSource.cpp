/*
 * Reads a pack's text file, checks it and builds the two maps made from it. ParsePackSource goes
 * line by line through two states, header keys and then answers, and collects problems instead of
 * stopping at the first. Header keys are driven by the kHeaderKeys table, and answers go through
 * CheckPackWord and a search for repeats. PackCatalogueEntry and PackWordMap do no checks of their
 * own, so they expect a pack that parsed without errors.
 */
#include "server/PackSource.h"

#include <algorithm>
#include <map>
#include <set>

#include "data/CCommonUserData.h"

using engine::ValueMap;

namespace {

// The carriage return is among the blanks, so files with Windows line ends parse the same as
// others.
const char* const kBlanks = " \t\r\n\v\f";

std::string Trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string::npos) return std::string();
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

bool IsLetter(char c) { return c >= 'a' && c <= 'z'; }
bool IsSeparator(char c) { return c == ' ' || c == '-'; }

// Whole decimal numbers within [min, max]; no sign, no blanks.
bool ParseNumber(const std::string& text, int min, int max, int& out) {
  // Nine digits are at most 999999999, which fits an int, so stoi cannot throw for range. Leading
  // zeros are accepted, and out is left alone on failure.
  if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos) return false;
  const int value = std::stoi(text);
  if (value < min || value > max) return false;
  out = value;
  return true;
}

// Texts end up in XML and on labels: valid UTF-8 without control characters.
bool IsPrintableUtf8(const std::string& text) {
  for (size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    size_t length;
    unsigned int codePoint;
    if (c < 0x80) {
      if (c < 0x20 || c == 0x7f) return false;
      ++i;
      // The lead byte's top bits give the sequence length and its low bits start the code point.
      // Stray continuation bytes match none of these patterns and are refused.
      continue;
    } else if ((c & 0xe0) == 0xc0) {
      length = 2, codePoint = c & 0x1f;
    } else if ((c & 0xf0) == 0xe0) {
      length = 3, codePoint = c & 0x0f;
    } else if ((c & 0xf8) == 0xf0) {
      length = 4, codePoint = c & 0x07;
    } else {
      return false;
    }
    if (i + length > text.size()) return false;
    for (size_t k = 1; k < length; ++k) {
      const unsigned char next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xc0) != 0x80) return false;
      // Each continuation byte adds six bits: C3 A9 gives 0x03 << 6 | 0x29 = 0xE9.
      codePoint = (codePoint << 6) | (next & 0x3f);
    }
    static const unsigned int kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    // kSmallest is indexed by length and refuses overlong forms: C0 AF decodes to 0x2F, which is
    // below 0x80 and belongs in one byte. Surrogates and values past the end of Unicode are
    // refused too.
    if (codePoint < kSmallest[length] || codePoint > 0x10ffff || (codePoint >= 0xd800 && codePoint <= 0xdfff)) {
      return false;
    }
    if (codePoint >= 0x80 && codePoint < 0xa0) return false;  // C1 controls
    i += length;
  }
  return true;
}

// NUMBER and REQUIRED_TEXT keys must appear in the file; a TEXT key may be missing or empty.
enum class Field { TEXT, REQUIRED_TEXT, NUMBER };

// One row of the header table. The member pointer that fits m_eField must be set, because the
// parser follows it without a null check; the limits count only for NUMBER.
struct SHeaderKey {
  const char* m_pName;
  Field m_eField;
  int m_iMin, m_iMax;
  std::string SPackSource::*m_pText;
  int SPackSource::*m_pNumber;
};

// A row here is enough for a key to be parsed, but it reaches the catalogue only if
// PackCatalogueEntry copies it as well.
const SHeaderKey kHeaderKeys[] = {
    {"id", Field::NUMBER, 1, PAKET_SOAL_DEFAULT_COUNT, nullptr, &SPackSource::m_iId},
    {"name", Field::REQUIRED_TEXT, 0, 0, &SPackSource::m_sName, nullptr},
    {"description", Field::REQUIRED_TEXT, 0, 0, &SPackSource::m_sDescription, nullptr},
    {"level", Field::NUMBER, 1, PACK_MAX_LEVEL, nullptr, &SPackSource::m_iLevel},
    {"order", Field::NUMBER, 0, PACK_MAX_ORDER, nullptr, &SPackSource::m_iOrderNumber},
    {"type", Field::NUMBER, 0, 99, nullptr, &SPackSource::m_iType},
    {"hashtag", Field::TEXT, 0, 0, &SPackSource::m_sHashtag, nullptr},
    {"promote_name", Field::TEXT, 0, 0, &SPackSource::m_sPromoteName, nullptr},
    {"promote_url", Field::TEXT, 0, 0, &SPackSource::m_sPromoteUrl, nullptr},
    {"ads_images", Field::TEXT, 0, 0, &SPackSource::m_sAdsImages, nullptr},
    {"ads_url", Field::TEXT, 0, 0, &SPackSource::m_sAdsUrl, nullptr},
};

const SHeaderKey* FindHeaderKey(const std::string& name) {
  for (const SHeaderKey& key : kHeaderKeys) {
    if (name == key.m_pName) return &key;
  }
  return nullptr;
}

// How the game will see the answer: hyphens read as spaces.
std::string AsAnswer(std::string word) {
  // "kupu-kupu" and "kupu kupu" become the same text, so the second of them counts as a repeat.
  std::replace(word.begin(), word.end(), '-', ' ');
  return word;
}

}  // namespace

bool CheckPackWord(const std::string& rsWord, std::string& rsProblem) {
  if (rsWord.empty()) {
    rsProblem = "empty answer";
    return false;
  }
  for (char c : rsWord) {
    // Capitals are tested ahead of the general letter test, which would otherwise catch them with
    // a less helpful message.
    if (c >= 'A' && c <= 'Z') {
      rsProblem = std::string("capital letter '") + c + "' (answers are written in lower case)";
      return false;
    }
    if (!IsLetter(c) && !IsSeparator(c)) {
      rsProblem = "only the letters a to z, spaces and hyphens may appear in an answer";
      return false;
    }
  }
  if (IsSeparator(rsWord.front()) || IsSeparator(rsWord.back())) {
    rsProblem = "an answer begins and ends with a letter";
    return false;
  }
  int words = 0;
  // Here start always stands where a word should begin. The first character is known to be a
  // letter, so a separator at this point must follow another one. "buah naga" gives the part 0 to
  // 4, then start 5 and the part 5 to 9.
  for (size_t start = 0; start < rsWord.size();) {
    if (IsSeparator(rsWord[start])) {
      rsProblem = "two spaces or hyphens in a row";
      return false;
    }
    size_t end = start;
    while (end < rsWord.size() && IsLetter(rsWord[end])) ++end;
    const std::string part = rsWord.substr(start, end - start);
    if (static_cast<int>(part.size()) < PACK_WORD_MIN_LETTERS) {
      rsProblem = "\"" + part + "\" is shorter than " + std::to_string(PACK_WORD_MIN_LETTERS) + " letters";
      return false;
    }
    if (static_cast<int>(part.size()) > PACK_WORD_MAX_LETTERS) {
      rsProblem = "\"" + part + "\" is longer than " + std::to_string(PACK_WORD_MAX_LETTERS) + " letters";
      return false;
    }
    if (++words > PACK_ANSWER_MAX_WORDS) {
      rsProblem = "more than " + std::to_string(PACK_ANSWER_MAX_WORDS) + " words in one answer";
      return false;
    }
    // Steps over exactly one separator, leaving a second one for the check at the top of the loop
    // to find.
    start = end < rsWord.size() ? end + 1 : end;
  }
  return true;
}

bool ParsePackSource(const std::string& rsText, const std::string& rsFileName, SPackSource& rsPack,
                     std::vector<std::string>& rvErrors) {
  // The error list may already hold entries from other packs, so success is judged by whether it
  // grew during this call.
  const size_t errorsBefore = rvErrors.size();
  rsPack = SPackSource();
  rsPack.m_sFileName = rsFileName;
  auto error = [&](int line, const std::string& what) {
    rvErrors.push_back(rsFileName + (line > 0 ? ":" + std::to_string(line) : std::string()) + ": " + what);
  };

  std::set<std::string> seenKeys;
  std::map<std::string, int> answerLines;  // answer as the game sees it -> its line
  bool inWords = false;
  int lineNumber = 0;
  for (size_t start = 0; start <= rsText.size();) {
    size_t end = rsText.find('\n', start);
    if (end == std::string::npos) end = rsText.size();
    const std::string line = Trimmed(rsText.substr(start, end - start));
    // Counted before blank and comment lines are skipped, so messages carry the line's real place
    // in the file.
    ++lineNumber;
    start = end + 1;
    // Only a "#" at the start of the trimmed line makes a comment; later in a header line it is
    // part of the value, as a hashtag needs.
    if (line.empty() || line[0] == '#') continue;

    if (inWords) {
      std::string problem;
      if (!CheckPackWord(line, problem)) {
        error(lineNumber, problem);
        continue;
      }
      // emplace keeps the entry already there, so every later repeat is reported against the first
      // accepted line.
      auto [it, added] = answerLines.emplace(AsAnswer(line), lineNumber);
      if (!added) {
        error(lineNumber, "\"" + line + "\" repeats the answer of line " + std::to_string(it->second));
        continue;
      }
      // The two vectors grow together: m_vWordLines[i] is the line of m_vWords[i].
      rsPack.m_vWords.push_back(line);
      rsPack.m_vWordLines.push_back(lineNumber);
      continue;
    }

    // Only the first colon splits the line, so a URL keeps its own colons in the value.
    const size_t colon = line.find(':');
    if (colon == std::string::npos) {
      error(lineNumber, "expected \"key: value\" or \"words:\" before the answers");
      continue;
    }
    const std::string name = Trimmed(line.substr(0, colon));
    const std::string value = Trimmed(line.substr(colon + 1));
    if (name == "words") {
      if (!value.empty()) error(lineNumber, "the answers start on the line after \"words:\"");
      // Set even when text follows "words:", so that one mistake does not make every answer below
      // it fail as a header line.
      inWords = true;
      continue;
    }
    const SHeaderKey* key = FindHeaderKey(name);
    if (key == nullptr) {
      error(lineNumber, "unknown key \"" + name + "\"");
      continue;
    }
    // The key is recorded before its value is checked. A bad value is therefore reported once, and
    // not again as missing at the end.
    if (!seenKeys.insert(name).second) {
      error(lineNumber, "\"" + name + "\" is given twice");
      continue;
    }
    if (key->m_eField == Field::NUMBER) {
      if (!ParseNumber(value, key->m_iMin, key->m_iMax, rsPack.*(key->m_pNumber))) {
        error(lineNumber, "\"" + name + "\" must be a whole number from " + std::to_string(key->m_iMin) + " to " +
                              std::to_string(key->m_iMax));
      }
    } else if (!IsPrintableUtf8(value)) {
      error(lineNumber, "\"" + name + "\" must be UTF-8 text without control characters");
    } else if (key->m_eField == Field::REQUIRED_TEXT && value.empty()) {
      error(lineNumber, "\"" + name + "\" is empty");
    } else {
      rsPack.*(key->m_pText) = value;
    }
  }

  for (const SHeaderKey& key : kHeaderKeys) {
    if (key.m_eField != Field::TEXT && seenKeys.count(key.m_pName) == 0) {
      error(0, std::string("missing \"") + key.m_pName + ":\"");
    }
  }
  if (!inWords) {
    // The counts below cover accepted answers only. Thirty lines with one bad answer give that
    // line's error and also "29 answers".
    error(0, "missing the line \"words:\" and the answers after it");
  } else if (static_cast<int>(rsPack.m_vWords.size()) < PACK_MIN_WORDS) {
    error(0, std::to_string(rsPack.m_vWords.size()) + " answers; a pack needs at least " +
                 std::to_string(PACK_MIN_WORDS));
  } else if (static_cast<int>(rsPack.m_vWords.size()) > PACK_MAX_WORDS) {
    error(0, std::to_string(rsPack.m_vWords.size()) + " answers; a pack holds at most " +
                 std::to_string(PACK_MAX_WORDS));
  }
  return rvErrors.size() == errorsBefore;
}

// The pack id is not part of the entry, so a caller has to carry it separately.
ValueMap PackCatalogueEntry(const SPackSource& rsPack) {
  ValueMap entry;
  entry["name"] = rsPack.m_sName;
  entry["description"] = rsPack.m_sDescription;
  entry["level"] = rsPack.m_iLevel;
  entry["order_number"] = rsPack.m_iOrderNumber;
  entry["hashtag"] = rsPack.m_sHashtag;
  entry["promote_name"] = rsPack.m_sPromoteName;
  entry["promote_url"] = rsPack.m_sPromoteUrl;
  entry["ads_images"] = rsPack.m_sAdsImages;
  entry["ads_url"] = rsPack.m_sAdsUrl;
  entry["type"] = rsPack.m_iType;
  return entry;
}

ValueMap PackWordMap(const SPackSource& rsPack) {
  ValueMap words;
  for (size_t i = 0; i < rsPack.m_vWords.size(); ++i) {
    const std::string& word = rsPack.m_vWords[i];
    std::string letters;
    // The set drops repeats and sorts, and the letter test removes spaces and hyphens: "buah naga"
    // gives "abghnu".
    for (char c : std::set<char>(word.begin(), word.end())) {
      if (IsLetter(c)) letters += c;
    }
    ValueMap entry;
    entry["alphabet"] = letters;
    entry["word"] = word;
    // The first word of pack 2 gets "2001". Ids stay distinct between packs only up to
    // PACK_MAX_WORDS: a 1001st word in pack 1 would also be "2001".
    words[std::to_string(rsPack.m_iId * 1000 + static_cast<int>(i) + 1)] = std::move(entry);
  }
  return words;
}
