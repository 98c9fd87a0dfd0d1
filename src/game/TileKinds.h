#pragma once
// Every kind of falling tile and every kind of challenge row, one row each: what the tile stream,
// the judge, the entity helper and the tutorials know about a kind lives here and nowhere else.
//
// A tile kind says what its tile shows (the sprite frame), from which pack level it falls and
// which tutorial page that level shows once, how the stream decides when the next one comes (its
// countdown rule), and what a tap on it does (a function of the board, the judge). A challenge
// kind says how the tiles of its row are laid out, from which level the rotation holds it, and
// the page that comes with it. README.md ("Adding a special tile kind") walks through adding one.
#include <cstdint>
#include <vector>

#include "game/PuzzleTypes.h"

class CPuzzleBoardLayer;
class CPuzzleUserData;
struct STileEntity;

// When the round arms a kind's countdown at preparation.
enum class K_COUNTDOWN_ARMING {
  NONE,             // the kind has no countdown: the stream places it by other rules
  FROM_INTRO_LEVEL, // packs from the kind's introduction level on (and packs of unknown level)
  EVERY_SPECIAL,    // only where every special is armed: EVERY_SPECIAL_LEVEL on (and unknown)
  HEART_TILE_ROUND, // from the introduction level, in the rounds the record's "HeartTile" allows;
                    // armed after the rest of the schedule, and the record's permission is used up
};

// A countdown value drawn as r % m_iSpread + m_iBase. A spread of 0 means the kind comes once a
// round: after it came its countdown is parked at COUNTDOWN_SPENT.
struct SCountdownDraw {
  int32_t m_iSpread;
  int32_t m_iBase;
};

// How the stream decides when the next tile of a kind comes. Every row of the stream counts the
// countdown down (challenge rows of letters excepted); a special slot takes the due kind of the
// lowest rank, whose countdown then starts again.
struct SCountdownRule {
  int32_t CPuzzleUserData::*m_piCountdown;  // the round's countdown of the kind; null: none
  K_COUNTDOWN_ARMING m_eArming;
  SCountdownDraw m_sFirst;  // armed at preparation
  SCountdownDraw m_sAgain;  // once it came
  int32_t m_iSlotRank;      // 1 goes first when several kinds are due in one special slot
};

// What a tap on a live tile of the kind does; true ends the judging of the touch event.
using FTapEffect = bool (CPuzzleBoardLayer::*)(STileEntity* tile);

struct STileKind {
  const char* m_pcName;
  K_TILE_TYPE m_eType;      // the first type of the kind
  K_TILE_TYPE m_eLastType;  // the last one: the letters are 26 types, every other kind one
  // The sprite frame of its content; in the letters' "%c" stands for the lower-case letter.
  const char* m_pcFrame;
  bool m_bAcrossColumns;  // a wide tile centred on the board (291 x 174), not one of a column
  int32_t m_iIntroLevel;  // the first pack level whose rounds have it
  SCountdownRule m_sCountdown;
  // Shown once, in the first round of a pack of the introduction level.
  K_TUTORIAL_TYPE m_eTutorial;
  FTapEffect m_pfnTap;  // null: a tap does nothing while the round runs
};

// Challenge kinds: the arrangement of one row.
enum class K_SLIDE {
  NONE,
  ANSWER_ACROSS_BOARD,  // the answer tile slides over the whole width
  EVERY_TILE_IN_HALF,   // every tile of the row slides within its half of the board
};

struct SChallengeKind {
  const char* m_pcName;
  K_CHALLENGE_TYPE m_eType;
  // The pack levels whose rotation holds the kind (the rotation keeps this table's order).
  int32_t m_iFirstLevel;
  int32_t m_iLastLevel;
  // Letters beside the answer tile. A row with letters opens its special slot for them and leaves
  // the special countdowns alone.
  int32_t m_iDistractors;
  K_SLIDE m_eSlide;
  bool m_bTwoTaps;        // the answer tile carries a balloon and needs two taps
  bool m_bNoSpecialSlot;  // a special slot due in this row waits for the next one
  // Shown once when the rotation is filled with the kind.
  K_TUTORIAL_TYPE m_eTutorial;
};

class CTileKinds {
 public:
  // From this pack level on every special falls (distractor letters too); a pack whose level is
  // not known (below 1) plays the same way.
  static constexpr int32_t EVERY_SPECIAL_LEVEL = 8;

  // Every tile kind, in the order the round arms their countdowns.
  static const std::vector<STileKind>& All();
  // The kind of a tile type; null for a spent tile and for types no kind has.
  static const STileKind* Find(K_TILE_TYPE type);
  static bool IsLetter(K_TILE_TYPE type);
  // The kinds with a countdown, lowest slot rank first.
  static const std::vector<const STileKind*>& BySlotRank();
  // Whether a round of a pack of this level arms the kind's countdown at preparation.
  static bool ArmsAtLevel(const STileKind& kind, int32_t level);

  // Every challenge kind the rotation takes, front of the longest rotation first.
  static const std::vector<SChallengeKind>& Challenges();
  // The arrangement of a kind; the ordinary row for K_CHALLENGE_TYPE_NONE and unknown kinds.
  static const SChallengeKind& Challenge(K_CHALLENGE_TYPE type);
};
