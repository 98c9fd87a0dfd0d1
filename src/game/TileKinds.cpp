#include "game/TileKinds.h"

#include <algorithm>
#include <climits>

#include "game/CPuzzleBoardLayer.h"
#include "game/CPuzzleUserData.h"

namespace {

using A = K_COUNTDOWN_ARMING;
constexpr SCountdownDraw kOnce{0, 0};
constexpr SCountdownRule kNoCountdown{nullptr, A::NONE, kOnce, kOnce, 0};

}  // namespace

const std::vector<STileKind>& CTileKinds::All() {
  // The order of the rows is the order in which a round arms the countdowns (and so draws them).
  static const std::vector<STileKind> kinds = {
      // The answer letters fall in every row from level 1; the same letters come as distractors
      // (drawn on an empty tile) only where every special falls.
      {"letter", K_TILE_TYPE_LETTER_A, K_TILE_TYPE_LETTER_Z, "tile_%c.png", false, 1,
       {&CPuzzleUserData::m_iDistractorCountdown, A::EVERY_SPECIAL, {4, 2}, {3, 3}, 7},
       K_TUTORIAL_TYPE_NONE, &CPuzzleBoardLayer::TapLetter},
      {"coin single", K_TILE_TYPE_COIN_SINGLE, K_TILE_TYPE_COIN_SINGLE, "tile_zpecial_coin_single.png", false, 4,
       {&CPuzzleUserData::m_iCoinSingleCountdown, A::FROM_INTRO_LEVEL, {9, 18}, {9, 18}, 4},
       K_TUTORIAL_TYPE_COIN_SINGLE, &CPuzzleBoardLayer::TapCoinSingle},
      {"coin multi", K_TILE_TYPE_COIN_MULTI, K_TILE_TYPE_COIN_MULTI, "tile_zpecial_coin_multi.png", false, 6,
       {&CPuzzleUserData::m_iCoinMultiCountdown, A::FROM_INTRO_LEVEL, {20, 40}, kOnce, 2},
       K_TUTORIAL_TYPE_COIN_MULTI, &CPuzzleBoardLayer::TapCoinMulti},
      {"score single", K_TILE_TYPE_SCORE_SINGLE, K_TILE_TYPE_SCORE_SINGLE, "tile_zpecial_score_single.png", false, 3,
       {&CPuzzleUserData::m_iScoreSingleCountdown, A::FROM_INTRO_LEVEL, {3, 6}, {3, 6}, 5},
       K_TUTORIAL_TYPE_SCORE_SINGLE, &CPuzzleBoardLayer::TapScoreSingle},
      {"score multi", K_TILE_TYPE_SCORE_MULTI, K_TILE_TYPE_SCORE_MULTI, "tile_zpecial_score_multi.png", false, 5,
       {&CPuzzleUserData::m_iScoreMultiCountdown, A::FROM_INTRO_LEVEL, {7, 14}, {7, 14}, 3},
       K_TUTORIAL_TYPE_SCORE_MULTI, &CPuzzleBoardLayer::TapScoreMulti},
      {"bomb", K_TILE_TYPE_BOMB, K_TILE_TYPE_BOMB, "tile_zpecial_bomb.png", false, 7,
       {&CPuzzleUserData::m_iBombCountdown, A::FROM_INTRO_LEVEL, {4, 8}, {4, 8}, 6},
       K_TUTORIAL_TYPE_BOMB, &CPuzzleBoardLayer::TapBomb},
      // The heart page shows at level 2 even in rounds without a heart tile.
      {"heart", K_TILE_TYPE_HEART, K_TILE_TYPE_HEART, "tile_zpecial_heart.png", false, 2,
       {&CPuzzleUserData::m_iHeartCountdown, A::HEART_TILE_ROUND, {10, 10}, kOnce, 1},
       K_TUTORIAL_TYPE_HEART, &CPuzzleBoardLayer::TapHeart},
      // The start and continue tiles are played before the round runs and while the continue is
      // offered (the board looks for them itself); the continue tile is the start tile again.
      {"start", K_TILE_TYPE_START, K_TILE_TYPE_START, "tile_zpecial_start.png", true, 1, kNoCountdown,
       K_TUTORIAL_TYPE_NONE, nullptr},
      {"continue", K_TILE_TYPE_CONTINUE, K_TILE_TYPE_CONTINUE, "tile_zpecial_start.png", true, 1, kNoCountdown,
       K_TUTORIAL_TYPE_NONE, nullptr},
  };
  return kinds;
}

const std::vector<SChallengeKind>& CTileKinds::Challenges() {
  // Each level from 2 to 8 brings the row above the previous level's first into its rotation;
  // from level 24 (and below 1) only the two-tap row is left.
  static const std::vector<SChallengeKind> challenges = {
      {"sliding two-tap", K_CHALLENGE_TYPE_SLIDING_TWO_TAP, 8, 23, 0, K_SLIDE::ANSWER_ACROSS_BOARD, true, false,
       K_TUTORIAL_TYPE_NONE},
      {"four letters", K_CHALLENGE_TYPE_4TILES, 7, 23, 3, K_SLIDE::NONE, false, false, K_TUTORIAL_TYPE_CHALLENGE_4TILES},
      {"plain", K_CHALLENGE_TYPE_PLAIN, 6, 23, 0, K_SLIDE::NONE, false, false, K_TUTORIAL_TYPE_NONE},
      {"three letters", K_CHALLENGE_TYPE_3TILES, 5, 23, 2, K_SLIDE::NONE, false, false, K_TUTORIAL_TYPE_CHALLENGE_3TILES},
      {"two letters in halves", K_CHALLENGE_TYPE_2TILES_SLIDING, 4, 23, 1, K_SLIDE::EVERY_TILE_IN_HALF, false, false,
       K_TUTORIAL_TYPE_NONE},
      {"sliding", K_CHALLENGE_TYPE_SLIDING, 3, 23, 0, K_SLIDE::ANSWER_ACROSS_BOARD, false, true, K_TUTORIAL_TYPE_NONE},
      {"two letters", K_CHALLENGE_TYPE_2TILES, 2, 23, 1, K_SLIDE::NONE, false, false, K_TUTORIAL_TYPE_CHALLENGE_2TILES},
      // Every rotation ends with it, so every first round explains how to play.
      {"two taps", K_CHALLENGE_TYPE_TWO_TAP, INT32_MIN, INT32_MAX, 0, K_SLIDE::NONE, true, false,
       K_TUTORIAL_TYPE_HOW_TO_PLAY},
  };
  return challenges;
}

const SChallengeKind& CTileKinds::Challenge(K_CHALLENGE_TYPE type) {
  static const SChallengeKind ordinary = {"ordinary", K_CHALLENGE_TYPE_NONE, 1, 0, 0, K_SLIDE::NONE, false, false,
                                          K_TUTORIAL_TYPE_NONE};
  for (const SChallengeKind& kind : Challenges()) {
    if (kind.m_eType == type) return kind;
  }
  return ordinary;
}

const STileKind* CTileKinds::Find(K_TILE_TYPE type) {
  for (const STileKind& kind : All()) {
    if (type >= kind.m_eType && type <= kind.m_eLastType) return &kind;
  }
  return nullptr;
}

bool CTileKinds::IsLetter(K_TILE_TYPE type) { return type >= K_TILE_TYPE_LETTER_A && type <= K_TILE_TYPE_LETTER_Z; }

const std::vector<const STileKind*>& CTileKinds::BySlotRank() {
  static const std::vector<const STileKind*> ranked = [] {
    std::vector<const STileKind*> out;
    for (const STileKind& kind : All()) {
      if (kind.m_sCountdown.m_piCountdown) out.push_back(&kind);
    }
    std::stable_sort(out.begin(), out.end(), [](const STileKind* a, const STileKind* b) {
      return a->m_sCountdown.m_iSlotRank < b->m_sCountdown.m_iSlotRank;
    });
    return out;
  }();
  return ranked;
}

bool CTileKinds::ArmsAtLevel(const STileKind& kind, int32_t level) {
  switch (kind.m_sCountdown.m_eArming) {
    case A::NONE: return false;
    case A::FROM_INTRO_LEVEL: return level < 1 || level >= kind.m_iIntroLevel;
    case A::EVERY_SPECIAL: return level < 1 || level >= EVERY_SPECIAL_LEVEL;
    case A::HEART_TILE_ROUND: return level >= kind.m_iIntroLevel;
  }
  return false;
}
