#pragma once
// The Play Games bridge ("com/korvu/GameCenterX/GameCenterXBridge"): sign-in, the leaderboard and
// achievements live in the host; the sign-in and sign-out results come back through the natives
// to m_pDelegate (the player record installs itself when it is established).
#include <string>

#include "data/GameCenterXDelegate.h"

class GameCenterX {
 public:
  static GameCenterX* sharedGameCenterX();
  // Deletes the singleton, then tells the host to let go of its side.
  static void purgeGameCenterX();

  void setup();
  // False when the host lacks the method.
  bool isReady();
  void signIn();
  void signOut();
  void reSignIn();
  void displayGameCenter();
  void submitScore(const std::string& leaderboardId, int score);
  void displayLeaderboard(const std::string& leaderboardId);
  void unlock(const std::string& achievementId);
  void displayAchievements();

  GameCenterXDelegate* m_pDelegate = nullptr;

 private:
  GameCenterX() = default;
  ~GameCenterX() = default;
  GameCenterX(const GameCenterX&) = delete;
  GameCenterX& operator=(const GameCenterX&) = delete;
};

void GameCenter_setupJNI();
bool GameCenter_isReadyJNI();
void GameCenter_signInJNI();
void GameCenter_signOutJNI();
void GameCenter_reSignInJNI();
void GameCenter_displayGameCenterJNI();
void GameCenter_submitScoreJNI(const char* leaderboardId, int score);
void GameCenter_displayLeaderboardJNI(const char* leaderboardId);
void GameCenter_unlockJNI(const char* achievementId);
void GameCenter_displayAchievementsJNI();
void destroyGameCenterXBridgeJNI();

// What the host reports (the natives of the phone host and the desktop services both call these).
namespace GameCenterXHost {
void GameCenterOnSignIn(bool success);
void GameCenterOnSignOut(bool success);
// The player record's "GameCenterSignedIn" (false without a record).
bool isGameCenterSignedIn();
}  // namespace GameCenterXHost
