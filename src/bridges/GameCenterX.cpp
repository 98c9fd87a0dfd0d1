#include "bridges/GameCenterX.h"

#include "bridges/BridgeCall.h"
#include "data/CAppDataAccessHelper.h"
#include "data/CCommonUserData.h"

namespace {
constexpr const char* kClass = "com/korvu/GameCenterX/GameCenterXBridge";
GameCenterX* g_pGameCenterX = nullptr;
}  // namespace

GameCenterX* GameCenterX::sharedGameCenterX() {
  if (!g_pGameCenterX) g_pGameCenterX = new GameCenterX();
  return g_pGameCenterX;
}

void GameCenterX::purgeGameCenterX() {
  delete g_pGameCenterX;
  g_pGameCenterX = nullptr;
  destroyGameCenterXBridgeJNI();
}

void GameCenterX::setup() { GameCenter_setupJNI(); }
bool GameCenterX::isReady() { return GameCenter_isReadyJNI(); }
void GameCenterX::signIn() { GameCenter_signInJNI(); }
void GameCenterX::signOut() { GameCenter_signOutJNI(); }
void GameCenterX::reSignIn() { GameCenter_reSignInJNI(); }
void GameCenterX::displayGameCenter() { GameCenter_displayGameCenterJNI(); }
void GameCenterX::submitScore(const std::string& leaderboardId, int score) {
  GameCenter_submitScoreJNI(leaderboardId.c_str(), score);
}
void GameCenterX::displayLeaderboard(const std::string& leaderboardId) {
  GameCenter_displayLeaderboardJNI(leaderboardId.c_str());
}
void GameCenterX::unlock(const std::string& achievementId) { GameCenter_unlockJNI(achievementId.c_str()); }
void GameCenterX::displayAchievements() { GameCenter_displayAchievementsJNI(); }

void GameCenter_setupJNI() { bridge::CallStaticVoid(kClass, "setup", "()V"); }
bool GameCenter_isReadyJNI() { return bridge::CallStaticBoolean(kClass, "isReady", "()Z"); }
void GameCenter_signInJNI() { bridge::CallStaticVoid(kClass, "signIn", "()V"); }
void GameCenter_signOutJNI() { bridge::CallStaticVoid(kClass, "signOut", "()V"); }
void GameCenter_reSignInJNI() { bridge::CallStaticVoid(kClass, "reSignIn", "()V"); }
void GameCenter_displayGameCenterJNI() { bridge::CallStaticVoid(kClass, "displayGameCenter", "()V"); }
void GameCenter_submitScoreJNI(const char* leaderboardId, int score) {
  bridge::CallStaticVoid(kClass, "submitScore", "(Ljava/lang/String;I)V", leaderboardId, score);
}
void GameCenter_displayLeaderboardJNI(const char* leaderboardId) {
  bridge::CallStaticVoid(kClass, "displayLeaderboard", "(Ljava/lang/String;)V", leaderboardId);
}
void GameCenter_unlockJNI(const char* achievementId) {
  bridge::CallStaticVoid(kClass, "unlock", "(Ljava/lang/String;)V", achievementId);
}
void GameCenter_displayAchievementsJNI() { bridge::CallStaticVoid(kClass, "displayAchievements", "()V"); }
void destroyGameCenterXBridgeJNI() { bridge::CallStaticVoid(kClass, "destroyGameCenterXBridge", "()V"); }

#if defined(HF_HAVE_JNI) && HF_HAVE_JNI
extern "C" {

JNIEXPORT void JNICALL Java_com_korvu_GameCenterX_GameCenterXBridge_GameCenterOnSignIn(JNIEnv*, jclass,
                                                                                       jboolean success) {
  if (GameCenterXDelegate* d = GameCenterX::sharedGameCenterX()->m_pDelegate) d->onGameCenterSignIn(success != JNI_FALSE);
}

JNIEXPORT void JNICALL Java_com_korvu_GameCenterX_GameCenterXBridge_GameCenterOnSignOut(JNIEnv*, jclass,
                                                                                        jboolean success) {
  if (GameCenterXDelegate* d = GameCenterX::sharedGameCenterX()->m_pDelegate) d->onGameCenterSignOut(success != JNI_FALSE);
}

// The record's own flag: reading a key it lacks adds it (null), which reads false.
JNIEXPORT jboolean JNICALL Java_com_korvu_GameCenterX_GameCenterXBridge_isGameCenterSignedIn(JNIEnv*, jclass) {
  CCommonUserData* record = CAppDataAccessHelper::m_pcCommonUserData;
  if (!record) return JNI_FALSE;
  return record->m_mData["GameCenterSignedIn"].asBool() ? JNI_TRUE : JNI_FALSE;
}

}  // extern "C"
#endif
