// The pack catalogue and the word files, as the game reads them: the copy in the writable
// directory (what the last download stored) first, and the copy packaged with the game when that
// one is missing or fails its check, so that a fresh install or a damaged cache still plays.
#include <climits>
#include <string>
#include <vector>

#include "data/BinaryFraming.h"
#include "data/CCommonUserData.h"
#include "data/CInputHashCheckZipStreams.h"
#include "data/CheckedFile.h"
#include "engine/base/Plist.h"
#include "engine/platform/FileUtils.h"

using engine::Value;
using engine::ValueMap;

namespace {

const unsigned int kChunkSize = 256;

// The framed text of the writable copy; false when there is none or it does not read.
bool ReadWritableText(const std::string& path, const std::vector<unsigned char>& key, std::string& text) {
  // A missing file is the normal case on a fresh install: no need for the stream layer's complaint.
  if (!engine::FileUtils::getInstance()->isFileExist(path)) return false;
  return ReadCheckedTextFile(path, key, text);
}

// The framed text of the packaged copy, found through the search paths and checked in memory.
bool ReadPackagedText(const std::string& fileName, const std::string& writablePath,
                      const std::vector<unsigned char>& key, std::string& text) {
  engine::FileUtils* files = engine::FileUtils::getInstance();
  const std::string path = files->fullPathForFilename(fileName);
  // The writable directory is on the search paths too; the file found there is not a second copy.
  if (path.empty() || path == writablePath) return false;
  std::string bytes;
  if (!files->getContents(path, bytes) || bytes.size() > UINT_MAX) return false;
  SHashCheckInfo info{kChunkSize, key.data(), static_cast<unsigned int>(key.size()), nullptr};
  CInputHashCheckZipMemoryStream stream(reinterpret_cast<const unsigned char*>(bytes.data()),
                                        static_cast<unsigned int>(bytes.size()), info);
  return stream.IsValid() && ReadStringFromBinary(stream, text);
}

bool ReadPackFileMap(const std::string& fileName, const std::string& writablePath,
                     const std::vector<unsigned char>& key, ValueMap& map) {
  std::string text;
  if (ReadWritableText(writablePath, key, text) && engine::valueMapFromPlistText(text, map)) return true;
  text.clear();
  return ReadPackagedText(fileName, writablePath, key, text) && engine::valueMapFromPlistText(text, map);
}

std::string AnswerFromStoredWord(std::string word) {
  for (char& c : word) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c == '-') c = ' ';
  }
  const char* const blanks = " \t\r\n\v\f";
  const size_t first = word.find_first_not_of(blanks);
  if (first == std::string::npos) return std::string();
  return word.substr(first, word.find_last_not_of(blanks) - first + 1);
}

}  // namespace

std::string CCommonUserData::CategoryDetailFileName(int packId) {
  return "category_detail_" + std::to_string(packId) + ".bin";
}

int CCommonUserData::LoadCategoryList() {
  ValueMap list;
  if (!ReadPackFileMap(CATEGORY_LIST_FILE_NAME, WritableDirectory() + CATEGORY_LIST_FILE_NAME, CatalogueKey(), list)) {
    return 0;
  }
  m_mCategoryList = std::move(list);
  return 1;
}

int CCommonUserData::LoadWords(std::vector<std::string>& words, std::string fileName) {
  ValueMap map;
  if (!ReadPackFileMap(fileName, WritableDirectory() + fileName, CatalogueKey(), map)) return 0;
  for (const auto& [id, value] : map) {
    if (value.getType() != Value::Type::MAP) continue;
    const ValueMap& entry = value.asValueMap();
    auto word = entry.find("word");
    std::string answer = AnswerFromStoredWord(word == entry.end() ? std::string() : word->second.asString());
    // A blank answer would give the round a word without a single letter to tap, and the strip
    // would wait for it for ever.
    if (!answer.empty()) words.push_back(std::move(answer));
  }
  return 1;
}

int CCommonUserData::IsCategoryListChanged(std::string& text) {
  const std::string writablePath = WritableDirectory() + CATEGORY_LIST_FILE_NAME;
  std::string stored;
  if (ReadWritableText(writablePath, CatalogueKey(), stored)) return stored != text ? 1 : 0;
  stored.clear();
  if (ReadPackagedText(CATEGORY_LIST_FILE_NAME, writablePath, CatalogueKey(), stored) && stored == text) return 0;
  return 1;
}
