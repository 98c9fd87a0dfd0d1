#pragma once
// The settling of a finished round: stars, the pack's best score and stars, experience and level
// (a level change refills the hearts), the coins of the round, Play Games, the game server and a
// save of the record. The board marks the round over and hands it here (its settle hook); the
// panel the HUD then shows reads the round-result fields of the record.
#include <functional>
#include <string>
#include <vector>

class CCommonUserData;
class CPuzzleBoardLayer;
class CPuzzleUserData;

// The services a result is reported to. A hook left empty is not called.
struct SRoundResultHooks {
  // Mirrors an item change to the game server (category, type, JSON value).
  std::function<void(int category, int type, const std::string& value)> m_fnUpdateItemUser;
  std::function<void(const std::string& leaderboardId, int score)> m_fnSubmitScore;
  std::function<void(const std::string& achievementId)> m_fnUnlockAchievement;
  // The puzzle scene's game-over step (only while the puzzle scene runs).
  std::function<void(float delay)> m_fnScenePokeGameOver;

  // The names of the members left empty.
  std::vector<const char*> UnsetHooks() const;
};

class CPuzzleRoundResult {
 public:
  // Score thresholds of the first, second and third star.
  static constexpr int STAR_SCORES[3] = {50, 150, 300};
  // Where each achievement sits in the configured list of achievement ids.
  enum K_ACHIEVEMENT { K_ACHIEVEMENT_THREE_STARS = 0, K_ACHIEVEMENT_THIRTY_STARS, K_ACHIEVEMENT_LEVEL_3, K_ACHIEVEMENT_LEVEL_10 };
  // Hearts are full when their time lies this far back (30 hearts of 2100 s).
  static constexpr int FULL_HEART_AGE = 63000;

  static int StarsForScore(int score);

  // Writes the result of the round into the record, reports it and saves the record; then the
  // board's tiles fade out and the scene is told (after `delay`). The board may be null.
  static void SettleRound(CCommonUserData& record, CPuzzleUserData& model, CPuzzleBoardLayer* board,
                          const SRoundResultHooks& hooks, float delay);
};
