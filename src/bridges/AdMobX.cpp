#include "bridges/AdMobX.h"

#include <cmath>

#include "bridges/BridgeCall.h"
#include "engine/jni/JniHelper.h"
#include "ui/LayoutGlobals.h"

namespace {
constexpr const char* kClass = "com/korvu/AdMobX/AdMobXBridge";
AdMobX* g_pAdMobX = nullptr;
}  // namespace

AdMobX* AdMobX::sharedAdMobX() {
  if (!g_pAdMobX) g_pAdMobX = new AdMobX();
  return g_pAdMobX;
}

void AdMobX::purgeAdMobX() {
  delete g_pAdMobX;
  g_pAdMobX = nullptr;
  destroyAdMobXBridgeJNI();
}

void AdMobX::setAdUnitIdBanner(const std::string& unitId) { AdMob_setAdUnitIdBannerJNI(unitId.c_str()); }
void AdMobX::setAdUnitIdBoxPause(const std::string& unitId) { AdMob_setAdUnitIdBoxPauseJNI(unitId.c_str()); }
void AdMobX::setAdUnitIdBoxGameOver(const std::string& unitId) { AdMob_setAdUnitIdBoxGameOverJNI(unitId.c_str()); }
void AdMobX::setAdUnitIdBoxExit(const std::string& unitId) { AdMob_setAdUnitIdBoxExitJNI(unitId.c_str()); }
void AdMobX::setAdUnitIdInterstitial(const std::string& unitId) { AdMob_setAdUnitIdInterstitialJNI(unitId.c_str()); }
void AdMobX::setAdUnitIdRewardedVideo(const std::string& unitId) { AdMob_setAdUnitIdRewardedVideoJNI(unitId.c_str()); }
void AdMobX::update(float dt) { AdMob_updateJNI(dt); }
void AdMobX::showBannerTop() { AdMob_showBannerTopJNI(); }
void AdMobX::showBannerBottom() { AdMob_showBannerBottomJNI(); }
void AdMobX::hideBanner() { AdMob_hideBannerJNI(); }
void AdMobX::showBoxPause() { AdMob_showBoxPauseJNI(); }
void AdMobX::hideBoxPause() { AdMob_hideBoxPauseJNI(); }
void AdMobX::showBoxGameOver() { AdMob_showBoxGameOverJNI(); }
void AdMobX::hideBoxGameOver() { AdMob_hideBoxGameOverJNI(); }
void AdMobX::showBoxExit() { AdMob_showBoxExitJNI(); }
void AdMobX::hideBoxExit() { AdMob_hideBoxExitJNI(); }
void AdMobX::cacheInterstitial() { AdMob_cacheInterstitialJNI(); }
void AdMobX::showInterstitial() { AdMob_showInterstitialJNI(); }
void AdMobX::requestRewardedVideo() { AdMob_requestRewardedVideoJNI(); }
void AdMobX::showRewardedVideo() { AdMob_showRewardedVideoJNI(); }
bool AdMobX::isRewardedVideoReady() { return AdMob_isRewardedVideoReadyJNI(); }

void AdMob_setAdUnitIdBannerJNI(const char* unitId) { bridge::CallStaticVoid(kClass, "setAdUnitIdBanner", "(Ljava/lang/String;)V", unitId); }
void AdMob_setAdUnitIdBoxPauseJNI(const char* unitId) { bridge::CallStaticVoid(kClass, "setAdUnitIdBoxPause", "(Ljava/lang/String;)V", unitId); }
void AdMob_setAdUnitIdBoxGameOverJNI(const char* unitId) { bridge::CallStaticVoid(kClass, "setAdUnitIdBoxGameOver", "(Ljava/lang/String;)V", unitId); }
void AdMob_setAdUnitIdBoxExitJNI(const char* unitId) { bridge::CallStaticVoid(kClass, "setAdUnitIdBoxExit", "(Ljava/lang/String;)V", unitId); }
void AdMob_setAdUnitIdInterstitialJNI(const char* unitId) { bridge::CallStaticVoid(kClass, "setAdUnitIdInterstitial", "(Ljava/lang/String;)V", unitId); }
void AdMob_setAdUnitIdRewardedVideoJNI(const char* unitId) { bridge::CallStaticVoid(kClass, "setAdUnitIdRewardedVideo", "(Ljava/lang/String;)V", unitId); }
void AdMob_updateJNI(float dt) { bridge::CallStaticVoid(kClass, "update", "(F)V", dt); }
void AdMob_showBannerTopJNI() { bridge::CallStaticVoid(kClass, "showBannerTop", "()V"); }
void AdMob_showBannerBottomJNI() { bridge::CallStaticVoid(kClass, "showBannerBottom", "()V"); }
void AdMob_hideBannerJNI() { bridge::CallStaticVoid(kClass, "hideBanner", "()V"); }
void AdMob_showBoxPauseJNI() { bridge::CallStaticVoid(kClass, "showBoxPause", "()V"); }
void AdMob_hideBoxPauseJNI() { bridge::CallStaticVoid(kClass, "hideBoxPause", "()V"); }
void AdMob_showBoxGameOverJNI() { bridge::CallStaticVoid(kClass, "showBoxGameOver", "()V"); }
void AdMob_hideBoxGameOverJNI() { bridge::CallStaticVoid(kClass, "hideBoxGameOver", "()V"); }
void AdMob_showBoxExitJNI() { bridge::CallStaticVoid(kClass, "showBoxExit", "()V"); }
void AdMob_hideBoxExitJNI() { bridge::CallStaticVoid(kClass, "hideBoxExit", "()V"); }
void AdMob_cacheInterstitialJNI() { bridge::CallStaticVoid(kClass, "cacheInterstitial", "()V"); }
void AdMob_showInterstitialJNI() { bridge::CallStaticVoid(kClass, "showInterstitial", "()V"); }
void AdMob_requestRewardedVideoJNI() { bridge::CallStaticVoid(kClass, "requestRewardedVideo", "()V"); }
void AdMob_showRewardedVideoJNI() { bridge::CallStaticVoid(kClass, "showRewardedVideo", "()V"); }
bool AdMob_isRewardedVideoReadyJNI() { return bridge::CallStaticBoolean(kClass, "isRewardedVideoReady", "()Z"); }
void destroyAdMobXBridgeJNI() { bridge::CallStaticVoid(kClass, "destroyAdMobXBridge", "()V"); }

#if defined(HF_HAVE_JNI) && HF_HAVE_JNI
// Events from the host, on the rendering thread. Each one is dropped when nobody listens.
namespace {
AdMobXDelegate* Listener() { return AdMobX::sharedAdMobX()->m_pDelegate; }
}  // namespace

extern "C" {

JNIEXPORT void JNICALL Java_com_korvu_AdMobX_AdMobXBridge_AdMobBannerDidReceiveAd(JNIEnv*, jclass) {
  if (AdMobXDelegate* d = Listener()) d->AdMobBannerDidReceiveAd();
}

JNIEXPORT void JNICALL Java_com_korvu_AdMobX_AdMobXBridge_AdMobBannerDidFailToReceiveAdWithError(JNIEnv* env, jclass, jstring error) {
  AdMobXDelegate* d = Listener();
  if (!d) return;
  std::string text = engine::JniHelper::jstring2string(env, error);
  d->AdMobBannerDidFailToReceiveAdWithError(text.c_str());
}

JNIEXPORT void JNICALL Java_com_korvu_AdMobX_AdMobXBridge_AdMobBannerWillPresentScreen(JNIEnv*, jclass) {
  if (AdMobXDelegate* d = Listener()) d->AdMobBannerWillPresentScreen();
}

JNIEXPORT void JNICALL Java_com_korvu_AdMobX_AdMobXBridge_AdMobBannerWillDismissScreen(JNIEnv*, jclass) {
  if (AdMobXDelegate* d = Listener()) d->AdMobBannerWillDismissScreen();
}

JNIEXPORT void JNICALL Java_com_korvu_AdMobX_AdMobXBridge_AdMobBannerWillLeaveApplication(JNIEnv*, jclass) {
  if (AdMobXDelegate* d = Listener()) d->AdMobBannerWillLeaveApplication();
}

JNIEXPORT void JNICALL Java_com_korvu_AdMobX_AdMobXBridge_AdMobInterstitialDidReceiveAd(JNIEnv*, jclass) {
  if (AdMobXDelegate* d = Listener()) d->AdMobInterstitialDidReceiveAd();
}

JNIEXPORT void JNICALL Java_com_korvu_AdMobX_AdMobXBridge_AdMobInterstitialDidFailToReceiveAdWithError(JNIEnv* env, jclass, jstring error) {
  AdMobXDelegate* d = Listener();
  if (!d) return;
  std::string text = engine::JniHelper::jstring2string(env, error);
  d->AdMobInterstitialDidFailToReceiveAdWithError(text.c_str());
}

JNIEXPORT void JNICALL Java_com_korvu_AdMobX_AdMobXBridge_AdMobInterstitialWillPresentScreen(JNIEnv*, jclass) {
  if (AdMobXDelegate* d = Listener()) d->AdMobInterstitialWillPresentScreen();
}

JNIEXPORT void JNICALL Java_com_korvu_AdMobX_AdMobXBridge_AdMobInterstitialWillDismissScreen(JNIEnv*, jclass) {
  if (AdMobXDelegate* d = Listener()) d->AdMobInterstitialWillDismissScreen();
}

JNIEXPORT void JNICALL Java_com_korvu_AdMobX_AdMobXBridge_AdMobInterstitialWillLeaveApplication(JNIEnv*, jclass) {
  if (AdMobXDelegate* d = Listener()) d->AdMobInterstitialWillLeaveApplication();
}

JNIEXPORT void JNICALL Java_com_korvu_AdMobX_AdMobXBridge_AdMobRewardedVideoDidReceiveAd(JNIEnv*, jclass) {
  if (AdMobXDelegate* d = Listener()) d->AdMobRewardedVideoDidReceiveAd();
}

JNIEXPORT void JNICALL Java_com_korvu_AdMobX_AdMobXBridge_AdMobRewardedVideoDidOpen(JNIEnv*, jclass) {
  if (AdMobXDelegate* d = Listener()) d->AdMobRewardedVideoDidOpen();
}

JNIEXPORT void JNICALL Java_com_korvu_AdMobX_AdMobXBridge_AdMobRewardedVideoDidStartPlaying(JNIEnv*, jclass) {
  if (AdMobXDelegate* d = Listener()) d->AdMobRewardedVideoDidStartPlaying();
}

JNIEXPORT void JNICALL Java_com_korvu_AdMobX_AdMobXBridge_AdMobRewardedVideoDidClose(JNIEnv*, jclass) {
  if (AdMobXDelegate* d = Listener()) d->AdMobRewardedVideoDidClose();
}

JNIEXPORT void JNICALL Java_com_korvu_AdMobX_AdMobXBridge_AdMobRewardedVideoWillLeaveApplication(JNIEnv*, jclass) {
  if (AdMobXDelegate* d = Listener()) d->AdMobRewardedVideoWillLeaveApplication();
}

JNIEXPORT void JNICALL Java_com_korvu_AdMobX_AdMobXBridge_AdMobRewardedVideoDidReward(JNIEnv* env, jclass, jstring type, jint amount) {
  AdMobXDelegate* d = Listener();
  if (!d) return;
  std::string text = engine::JniHelper::jstring2string(env, type);
  d->AdMobRewardedVideoDidReward(text.c_str(), static_cast<int>(amount));
}

JNIEXPORT void JNICALL Java_com_korvu_AdMobX_AdMobXBridge_AdMobRewardedVideoDidFailToLoadWithError(JNIEnv* env, jclass, jstring error) {
  AdMobXDelegate* d = Listener();
  if (!d) return;
  std::string text = engine::JniHelper::jstring2string(env, error);
  d->AdMobRewardedVideoDidFailToLoadWithError(text.c_str());
}

// Whole pixels, truncated toward zero, for placing and sizing a bottom banner.
JNIEXPORT jint JNICALL Java_com_korvu_AdMobX_AdMobXBridge_getDesignPivotBottom(JNIEnv*, jclass) {
  return static_cast<jint>(std::trunc(DESIGN_PIVOT_BOTTOM));
}

JNIEXPORT jint JNICALL Java_com_korvu_AdMobX_AdMobXBridge_getDesignAdMobHeight(JNIEnv*, jclass) {
  return static_cast<jint>(std::trunc(ADMOB_BANNER_HEIGHT));
}

}  // extern "C"
#endif
