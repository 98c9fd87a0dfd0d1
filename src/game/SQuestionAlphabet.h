#pragma once
// One entry of the letter queue: a letter to tap, or a separator (a space between the words of an
// answer, or the end marker after every answer). Separators are born done and spawned: they are
// never tapped and never fall.
#include <cstdint>

#include "engine/base/Geometry.h"

namespace engine {
class Label;
}

struct SQuestionAlphabet {
  int32_t m_iLetter = -1;  // 0..25 for "a".."z"; -1 for a separator
  bool m_bSeparator = false;
  bool m_bEndOfWord = false;
  bool m_bDone = false;
  bool m_bSpawned = false;
  bool m_bAnswered = false;
  engine::Label* m_pcLabel = nullptr;  // its label in the question strip; null while not shown
  engine::Vec2 m_vLabelPos;
  int32_t m_iSerial = 0;  // unique within the round
};
