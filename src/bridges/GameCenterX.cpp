/*
 * Passes sign-in, score, leaderboard and achievement requests to one of two back ends and brings
 * sign-in results back. A GameCenterX method calls its free function, which first offers the call
 * to CDesktopServices::Route; a non-null answer ends it on the desktop side, otherwise it goes to
 * the Java class by method name and signature. Results travel the other way, through
 * GameCenterXHost to m_pDelegate. That pointer lives on the singleton, so a purge drops it and it
 * must be set again on the next instance.
 */
#include "bridges/GameCenterX.h"

#include "bridges/BridgeCall.h"
#include "bridges/CDesktopServices.h"
#include "data/CAppDataAccessHelper.h"
#include "data/CCommonUserData.h"

namespace {
// JNI wants slashes in a class name. The exported functions further down spell the same path with
// underscores, so a rename has to change both.
constexpr const char* kClass = "com/korvu/GameCenterX/GameCenterXBridge";
GameCenterX* g_pGameCenterX = nullptr;
}  // namespace

// Built on first use. After a purge the next call makes a new instance, whose m_pDelegate starts
// as null.
GameCenterX* GameCenterX::sharedGameCenterX() {
  if (!g_pGameCenterX) g_pGameCenterX = new GameCenterX();
  return g_pGameCenterX;
}

void GameCenterX::purgeGameCenterX() {
  delete g_pGameCenterX;
  // Cleared so that sharedGameCenterX() does not return the deleted object. A second purge deletes
  // null, which does nothing, but still sends the destroy call.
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

void GameCenter_setupJNI() {
  if (CDesktopServices::Route("GameCenterX", "setup")) return;
  bridge::CallStaticVoid(kClass, "setup", "()V");
}
bool GameCenter_isReadyJNI() {
  // On the desktop the answer is true at once, without asking the service; on the phone the host
  // decides.
  if (CDesktopServices::Route("GameCenterX", "isReady")) return true;
  return bridge::CallStaticBoolean(kClass, "isReady", "()Z");
}
void GameCenter_signInJNI() {
  // Returning the void call ends the function here, so a request handled on the desktop never
  // reaches the Java side too.
  if (CDesktopServices* desktop = CDesktopServices::Route("GameCenterX", "signIn")) return desktop->GamesSignIn();
  bridge::CallStaticVoid(kClass, "signIn", "()V");
}
void GameCenter_signOutJNI() {
  if (CDesktopServices* desktop = CDesktopServices::Route("GameCenterX", "signOut")) return desktop->GamesSignOut();
  bridge::CallStaticVoid(kClass, "signOut", "()V");
}
void GameCenter_reSignInJNI() {
  if (CDesktopServices* desktop = CDesktopServices::Route("GameCenterX", "reSignIn")) return desktop->GamesReSignIn();
  bridge::CallStaticVoid(kClass, "reSignIn", "()V");
}
void GameCenter_displayGameCenterJNI() {
  if (CDesktopServices::Route("GameCenterX", "displayGameCenter")) return;
  bridge::CallStaticVoid(kClass, "displayGameCenter", "()V");
}
void GameCenter_submitScoreJNI(const char* leaderboardId, int score) {
  // A std::string may not be built from a null pointer, so the desktop side gets empty text for a
  // null id.
  const std::string board = leaderboardId ? leaderboardId : "";
  // Id and score are joined with a space for Route: board "main" and score 1200 give "main 1200".
  if (CDesktopServices* desktop = CDesktopServices::Route("GameCenterX", "submitScore", board + " " + std::to_string(score))) {
    return desktop->GamesSubmitScore(board, score);
  }
  // The signature has to match the arguments in order, a String and then an int (I), with V for no
  // result; JNI finds a method by name and signature together.
  bridge::CallStaticVoid(kClass, "submitScore", "(Ljava/lang/String;I)V", leaderboardId, score);
}
void GameCenter_displayLeaderboardJNI(const char* leaderboardId) {
  if (CDesktopServices* desktop = CDesktopServices::Route("GameCenterX", "displayLeaderboard")) {
    return desktop->GamesDisplayLeaderboard(leaderboardId ? leaderboardId : "");
  }
  bridge::CallStaticVoid(kClass, "displayLeaderboard", "(Ljava/lang/String;)V", leaderboardId);
}
void GameCenter_unlockJNI(const char* achievementId) {
  const std::string achievement = achievementId ? achievementId : "";
  if (CDesktopServices* desktop = CDesktopServices::Route("GameCenterX", "unlock", achievement)) {
    return desktop->GamesUnlock(achievement);
  }
  bridge::CallStaticVoid(kClass, "unlock", "(Ljava/lang/String;)V", achievementId);
}
void GameCenter_displayAchievementsJNI() {
  if (CDesktopServices* desktop = CDesktopServices::Route("GameCenterX", "displayAchievements")) {
    return desktop->GamesDisplayAchievements();
  }
  bridge::CallStaticVoid(kClass, "displayAchievements", "()V");
}
void destroyGameCenterXBridgeJNI() {
  if (CDesktopServices::Route("GameCenterX", "destroyGameCenterXBridge")) return;
  bridge::CallStaticVoid(kClass, "destroyGameCenterXBridge", "()V");
}

// ---- what the host reports ------------------------------------------------------------------
// The phone host's natives and the desktop services both come through these.
namespace GameCenterXHost {

// With no delegate the result is dropped. That includes a report after a purge, since the lookup
// then creates an instance without one.
void GameCenterOnSignIn(bool success) {
  if (GameCenterXDelegate* d = GameCenterX::sharedGameCenterX()->m_pDelegate) d->onGameCenterSignIn(success);
}

void GameCenterOnSignOut(bool success) {
  if (GameCenterXDelegate* d = GameCenterX::sharedGameCenterX()->m_pDelegate) d->onGameCenterSignOut(success);
}

// The record's own flag: reading a key it lacks adds it (null), which reads false.
bool isGameCenterSignedIn() {
  // The record is tested first because the host may ask before one exists; the answer is then
  // false.
  CCommonUserData* record = CAppDataAccessHelper::m_pcCommonUserData;
  return record && record->m_mData["GameCenterSignedIn"].asBool();
}

}  // namespace GameCenterXHost

#if defined(HF_HAVE_JNI) && HF_HAVE_JNI
extern "C" {

// The VM finds this function by its name, built from package, class and method, so it must stay in
// step with the Java declaration.
JNIEXPORT void JNICALL Java_com_korvu_GameCenterX_GameCenterXBridge_GameCenterOnSignIn(JNIEnv*, jclass,
                                                                                       jboolean success) {
  GameCenterXHost::GameCenterOnSignIn(success != JNI_FALSE);
}

JNIEXPORT void JNICALL Java_com_korvu_GameCenterX_GameCenterXBridge_GameCenterOnSignOut(JNIEnv*, jclass,
                                                                                        jboolean success) {
  GameCenterXHost::GameCenterOnSignOut(success != JNI_FALSE);
}

JNIEXPORT jboolean JNICALL Java_com_korvu_GameCenterX_GameCenterXBridge_isGameCenterSignedIn(JNIEnv*, jclass) {
  return GameCenterXHost::isGameCenterSignedIn() ? JNI_TRUE : JNI_FALSE;
}

}  // extern "C"
#endif
