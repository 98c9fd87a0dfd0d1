#pragma once
// Question packs as we keep them in the repository: one text file per pack (assets/packs/), turned
// by `hftool pack build` into the same cache files the game downloads from the server.
//
// A pack file:
//
//   # Comment lines start with "#"; blank lines are ignored everywhere.
//   id: 1                      pack id, 1 to PAKET_SOAL_DEFAULT_COUNT (the record keeps results
//                              for exactly these)
//   name: Buah-buahan          shown in the pack list and the play screen
//   description: ...           shown under the name while playing
//   level: 1                   player level that unlocks it, 1 to 99
//   order: 1                   place among the packs of its level, 0 to 999
//   type: 1                    0 to 99; 2 marks a sponsored pack (a promotion row), we use 1 for
//                              the others
//   hashtag: ...               optional, as are promote_name, promote_url, ads_images, ads_url
//   words:
//   apel
//   buah naga
//   kupu-kupu
//
// Header lines are "key: value" and end at the line "words:"; after it comes one answer per line.
// An answer is lower-case a to z, with single spaces or hyphens between its words (the game shows a
// hyphen as a space): at most three words of 2 to 12 letters each. Words of up to nine letters fit
// the question strip whole; longer ones scroll. A pack holds 30 to 999 distinct answers.
#include <string>
#include <vector>

#include "engine/base/Value.h"

constexpr int PACK_MIN_WORDS = 30;
constexpr int PACK_MAX_WORDS = 999;
constexpr int PACK_MAX_LEVEL = 99;
// Rows sort by level * 1000 + order, so an order of 1000 would land among the next level's packs.
constexpr int PACK_MAX_ORDER = 999;
constexpr int PACK_WORD_MIN_LETTERS = 2;
constexpr int PACK_WORD_MAX_LETTERS = 12;
constexpr int PACK_ANSWER_MAX_WORDS = 3;

struct SPackSource {
  std::string m_sFileName;  // for messages
  int m_iId = 0;
  std::string m_sName;
  std::string m_sDescription;
  int m_iLevel = 0;
  int m_iOrderNumber = 0;
  int m_iType = 0;
  std::string m_sHashtag;
  std::string m_sPromoteName;
  std::string m_sPromoteUrl;
  std::string m_sAdsImages;
  std::string m_sAdsUrl;
  std::vector<std::string> m_vWords;  // as written, hyphens kept
  std::vector<int> m_vWordLines;      // the line of each word
};

// Reads one pack file's text. Every problem found is appended to errors as one line,
// "FILE:LINE: what" (or "FILE: what" for something missing); true when there were none.
bool ParsePackSource(const std::string& rsText, const std::string& rsFileName, SPackSource& rsPack,
                     std::vector<std::string>& rvErrors);

// Whether an answer is one the game can ask for; on false, problem says why.
bool CheckPackWord(const std::string& rsWord, std::string& rsProblem);

// The pack's entry in the catalogue map, with every key a server list entry has.
engine::ValueMap PackCatalogueEntry(const SPackSource& rsPack);
// The word file's map: word id (pack id * 1000 + position, from 1) -> {"alphabet", "word"}, where
// "alphabet" holds the answer's distinct letters in alphabetical order.
engine::ValueMap PackWordMap(const SPackSource& rsPack);
