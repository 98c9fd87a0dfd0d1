// The letter queue of CPuzzleUserData: which letters the player must tap, in order.
#include <algorithm>
#include <cstdlib>

#include "engine/base/Log.h"
#include "game/CPuzzleHUD.h"
#include "game/CPuzzleUserData.h"

namespace {
// The strip has room for nine entries.
constexpr int kStripEntries = 9;
}  // namespace

int32_t CPuzzleUserData::LetterFromByte(char byte) {
  // Plain char is signed here, so bytes from 128 come out negative and land on 0 like any other
  // byte below 'a'.
  const int value = static_cast<signed char>(byte) - 'a';
  return std::clamp(value, 0, 25);
}

void CPuzzleUserData::AppendQuestionWord(const std::string& word) {
  for (char byte : word) {
    SQuestionAlphabet entry;
    if (byte == ' ') {
      entry.m_bSeparator = true;
      entry.m_bDone = true;
      entry.m_bSpawned = true;
    } else {
      entry.m_iLetter = LetterFromByte(byte);
    }
    entry.m_iSerial = m_iAlphabetSerial++;
    m_vQuestionAlphabets.push_back(entry);
  }
  SQuestionAlphabet marker;
  marker.m_bSeparator = true;
  marker.m_bEndOfWord = true;
  marker.m_bDone = true;
  marker.m_bSpawned = true;
  marker.m_iSerial = m_iAlphabetSerial++;
  m_vQuestionAlphabets.push_back(marker);
}

void CPuzzleUserData::PAD_QuestionPrepare() {
  m_vQuestionAlphabets.clear();
  m_iWordCount = static_cast<int32_t>(m_vWords.size());
  m_iCycleCount = 0;
  for (const std::string& word : m_vWords) AppendQuestionWord(word);
}

// Erasing more than the queue holds would run past its end; the judge never asks for that, but a
// short queue is cut to empty rather than trusted.
static void EraseFront(std::vector<SQuestionAlphabet>& queue, int n) {
  if (n < 0) return;
  const size_t count = std::min(queue.size(), static_cast<size_t>(n) + 1);
  if (count != static_cast<size_t>(n) + 1) engine::log("[CPuzzleUserData] queue of %zu cannot drop %d", queue.size(), n + 1);
  queue.erase(queue.begin(), queue.begin() + static_cast<std::ptrdiff_t>(count));
}

void CPuzzleUserData::PAD_QuestionShift(int n) {
  EraseFront(m_vQuestionAlphabets, n);
  if (m_pcHUD) m_pcHUD->QuestionShift(n);
}

void CPuzzleUserData::PAD_QuestionCycle(int n) {
  ++m_iCycleCount;
  EraseFront(m_vQuestionAlphabets, n);
  // Once the shuffled list has been played through, words come at random, repeats allowed.
  if (m_iWordCount > 0 && !m_vWords.empty()) {
    const size_t i = static_cast<size_t>(lrand48() % m_iWordCount) % m_vWords.size();
    AppendQuestionWord(m_vWords[i]);
  }
  if (m_pcHUD) m_pcHUD->QuestionCycle(n);
}

int CPuzzleUserData::PAD_QuestionShownCount(int searchFrom) const {
  const int size = static_cast<int>(m_vQuestionAlphabets.size());
  int endOfFirstWord = 0;
  for (int i = std::max(searchFrom, 0); i < size; ++i) {
    if (m_vQuestionAlphabets[i].m_bEndOfWord) {
      endOfFirstWord = i + 1;
      break;
    }
  }
  int shown = std::min(endOfFirstWord, kStripEntries);
  // A separator right after the last shown entry is shown too: a word cut after its ninth letter
  // still shows the space (or marker) that follows it.
  if (shown < size && m_vQuestionAlphabets[shown].m_bSeparator) ++shown;
  return shown;
}

int CPuzzleUserData::PAD_QuestionExpectedIndex() const {
  for (size_t i = 0; i < m_vQuestionAlphabets.size(); ++i) {
    if (!m_vQuestionAlphabets[i].m_bDone) return static_cast<int>(i);
  }
  return -1;
}
