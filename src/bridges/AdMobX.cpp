/*
 * Carries the game's ad calls to the host and the host's reports back to the game. A call on the
 * shared AdMobX goes to a free function, which asks CDesktopServices::Route first and stops there
 * when it gives an object; otherwise the static Java method of the same name is called. Reports
 * come the other way, from the Java natives or the desktop services into AdMobXHost, which passes
 * them to the delegate set on the shared object. That object is created on first use, by a report
 * as well as by a call.
 */
#include "bridges/AdMobX.h"

#include <cmath>

#include "bridges/BridgeCall.h"
#include "bridges/CDesktopServices.h"
#include "engine/jni/JniHelper.h"
#include "ui/LayoutGlobals.h"

namespace {
// The class name in JNI form, with slashes for dots. The natives at the end spell the same package
// and class with underscores, so a renamed Java class needs both changed.
constexpr const char* kClass = "com/korvu/AdMobX/AdMobXBridge";
// Null before the first use and again after a purge.
AdMobX* g_pAdMobX = nullptr;
}  // namespace

// Creates the object on demand and keeps ownership here: callers must not delete the pointer, nor
// hold on to it across purgeAdMobX.
AdMobX* AdMobX::sharedAdMobX() {
  if (!g_pAdMobX) g_pAdMobX = new AdMobX();
  return g_pAdMobX;
}

// The pointer is reset before the host is told, so a report arriving during the teardown finds a
// new object and not the deleted one. A delegate set on the old object does not carry over.
// Purging twice is harmless for the object, since deleting null does nothing, but the host is told
// each time.
void AdMobX::purgeAdMobX() {
  delete g_pAdMobX;
  g_pAdMobX = nullptr;
  destroyAdMobXBridgeJNI();
}

// The setters hand over a pointer into `unitId`, which is good only while that string lives, so
// the receiver has to use or copy it during the call.
void AdMobX::setAdUnitIdBanner(const std::string& unitId) { AdMob_setAdUnitIdBannerJNI(unitId.c_str()); }
void AdMobX::setAdUnitIdBoxPause(const std::string& unitId) { AdMob_setAdUnitIdBoxPauseJNI(unitId.c_str()); }
void AdMobX::setAdUnitIdBoxGameOver(const std::string& unitId) { AdMob_setAdUnitIdBoxGameOverJNI(unitId.c_str()); }
void AdMobX::setAdUnitIdBoxExit(const std::string& unitId) { AdMob_setAdUnitIdBoxExitJNI(unitId.c_str()); }
void AdMobX::setAdUnitIdInterstitial(const std::string& unitId) { AdMob_setAdUnitIdInterstitialJNI(unitId.c_str()); }
void AdMobX::setAdUnitIdRewardedVideo(const std::string& unitId) { AdMob_setAdUnitIdRewardedVideoJNI(unitId.c_str()); }
// Passes the frame's time step on; only the Java host gets to see it.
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
// The answer is asked of the host each time; nothing is cached in this object.
bool AdMobX::isRewardedVideoReady() { return AdMob_isRewardedVideoReadyJNI(); }

// The pattern of all these functions: a non-null result from Route means the desktop has taken the
// call, and Java must not be called as well. Only the two names go to Route, so the unit id itself
// reaches Java alone.
void AdMob_setAdUnitIdBannerJNI(const char* unitId) {
  if (CDesktopServices::Route("AdMobX", "setAdUnitIdBanner")) return;
  // The signature says one String in and void out. It must match the Java method exactly, because
  // JNI looks a method up by name and signature together.
  bridge::CallStaticVoid(kClass, "setAdUnitIdBanner", "(Ljava/lang/String;)V", unitId);
}
void AdMob_setAdUnitIdBoxPauseJNI(const char* unitId) {
  if (CDesktopServices::Route("AdMobX", "setAdUnitIdBoxPause")) return;
  bridge::CallStaticVoid(kClass, "setAdUnitIdBoxPause", "(Ljava/lang/String;)V", unitId);
}
void AdMob_setAdUnitIdBoxGameOverJNI(const char* unitId) {
  if (CDesktopServices::Route("AdMobX", "setAdUnitIdBoxGameOver")) return;
  bridge::CallStaticVoid(kClass, "setAdUnitIdBoxGameOver", "(Ljava/lang/String;)V", unitId);
}
void AdMob_setAdUnitIdBoxExitJNI(const char* unitId) {
  if (CDesktopServices::Route("AdMobX", "setAdUnitIdBoxExit")) return;
  bridge::CallStaticVoid(kClass, "setAdUnitIdBoxExit", "(Ljava/lang/String;)V", unitId);
}
// Sets the id and nothing more; loading and showing an interstitial are separate calls further
// down.
void AdMob_setAdUnitIdInterstitialJNI(const char* unitId) {
  if (CDesktopServices::Route("AdMobX", "setAdUnitIdInterstitial")) return;
  bridge::CallStaticVoid(kClass, "setAdUnitIdInterstitial", "(Ljava/lang/String;)V", unitId);
}
void AdMob_setAdUnitIdRewardedVideoJNI(const char* unitId) {
  if (CDesktopServices::Route("AdMobX", "setAdUnitIdRewardedVideo")) return;
  bridge::CallStaticVoid(kClass, "setAdUnitIdRewardedVideo", "(Ljava/lang/String;)V", unitId);
}
void AdMob_updateJNI(float dt) {
  // Route gets no method name here, unlike in the other functions.
  if (CDesktopServices::Route("AdMobX", nullptr)) return;  // the desktop keeps its own time
  // "F" is the JNI code for a float, the type of `dt`.
  bridge::CallStaticVoid(kClass, "update", "(F)V", dt);
}
// The show and hide calls take no arguments, hence "()V". On the desktop they end with Route, as
// the object it returns is used only as a yes or no.
void AdMob_showBannerTopJNI() {
  if (CDesktopServices::Route("AdMobX", "showBannerTop")) return;
  bridge::CallStaticVoid(kClass, "showBannerTop", "()V");
}
void AdMob_showBannerBottomJNI() {
  if (CDesktopServices::Route("AdMobX", "showBannerBottom")) return;
  bridge::CallStaticVoid(kClass, "showBannerBottom", "()V");
}
// One call hides the banner whether it was shown at the top or at the bottom.
void AdMob_hideBannerJNI() {
  if (CDesktopServices::Route("AdMobX", "hideBanner")) return;
  bridge::CallStaticVoid(kClass, "hideBanner", "()V");
}
// The pause, game-over and exit boxes each have their own show and hide pair. Nothing here hides
// one box when another is shown, so the caller has to pair the calls.
void AdMob_showBoxPauseJNI() {
  if (CDesktopServices::Route("AdMobX", "showBoxPause")) return;
  bridge::CallStaticVoid(kClass, "showBoxPause", "()V");
}
void AdMob_hideBoxPauseJNI() {
  if (CDesktopServices::Route("AdMobX", "hideBoxPause")) return;
  bridge::CallStaticVoid(kClass, "hideBoxPause", "()V");
}
void AdMob_showBoxGameOverJNI() {
  if (CDesktopServices::Route("AdMobX", "showBoxGameOver")) return;
  bridge::CallStaticVoid(kClass, "showBoxGameOver", "()V");
}
void AdMob_hideBoxGameOverJNI() {
  if (CDesktopServices::Route("AdMobX", "hideBoxGameOver")) return;
  bridge::CallStaticVoid(kClass, "hideBoxGameOver", "()V");
}
void AdMob_showBoxExitJNI() {
  if (CDesktopServices::Route("AdMobX", "showBoxExit")) return;
  bridge::CallStaticVoid(kClass, "showBoxExit", "()V");
}
void AdMob_hideBoxExitJNI() {
  if (CDesktopServices::Route("AdMobX", "hideBoxExit")) return;
  bridge::CallStaticVoid(kClass, "hideBoxExit", "()V");
}
// Caching and showing are two requests, and no state is kept between them here. Whether an
// interstitial has arrived comes back through the AdMobXHost reports.
void AdMob_cacheInterstitialJNI() {
  if (CDesktopServices::Route("AdMobX", "cacheInterstitial")) return;
  bridge::CallStaticVoid(kClass, "cacheInterstitial", "()V");
}
void AdMob_showInterstitialJNI() {
  if (CDesktopServices::Route("AdMobX", "showInterstitial")) return;
  bridge::CallStaticVoid(kClass, "showInterstitial", "()V");
}
// Here the desktop object does real work after Route, unlike with the banners and boxes. Returning
// the call's result from a void function is valid C++ as long as that call is void too.
void AdMob_requestRewardedVideoJNI() {
  if (CDesktopServices* desktop = CDesktopServices::Route("AdMobX", "requestRewardedVideo")) return desktop->RequestRewardedVideo();
  bridge::CallStaticVoid(kClass, "requestRewardedVideo", "()V");
}
// Does not check for a loaded video; a caller that needs to know asks isRewardedVideoReady first.
void AdMob_showRewardedVideoJNI() {
  if (CDesktopServices* desktop = CDesktopServices::Route("AdMobX", "showRewardedVideo")) return desktop->ShowRewardedVideo();
  bridge::CallStaticVoid(kClass, "showRewardedVideo", "()V");
}
bool AdMob_isRewardedVideoReadyJNI() {
  if (CDesktopServices* desktop = CDesktopServices::Route("AdMobX", "isRewardedVideoReady")) return desktop->IsRewardedVideoReady();
  // "Z" is the JNI code for a boolean result, so this goes through the boolean call and not the
  // void one.
  return bridge::CallStaticBoolean(kClass, "isRewardedVideoReady", "()Z");
}
// The last step of purgeAdMobX. On the desktop ForgetAds takes the place of the Java method.
void destroyAdMobXBridgeJNI() {
  if (CDesktopServices* desktop = CDesktopServices::Route("AdMobX", "destroyAdMobXBridge")) return desktop->ForgetAds();
  bridge::CallStaticVoid(kClass, "destroyAdMobXBridge", "()V");
}

// ---- what the host reports ------------------------------------------------------------------
// The phone host's natives below and the desktop services both come through these, so the game
// sees the same calls whichever host answers. Each is dropped when nobody listens.
namespace {
// Going through sharedAdMobX means the object is never null, even for a report that comes after a
// purge. The delegate is read anew for each report, so a change takes effect with the next one.
AdMobXDelegate* Listener() { return AdMobX::sharedAdMobX()->m_pDelegate; }
}  // namespace

namespace AdMobXHost {

// The delegate is fetched once and held in `d`, so the test and the call use the same pointer.
void AdMobBannerDidReceiveAd() {
  if (AdMobXDelegate* d = Listener()) d->AdMobBannerDidReceiveAd();
}

// A null error becomes an empty string, so the delegate gets a valid text in either case.
void AdMobBannerDidFailToReceiveAdWithError(const char* error) {
  if (AdMobXDelegate* d = Listener()) d->AdMobBannerDidFailToReceiveAdWithError(error ? error : "");
}

void AdMobBannerWillPresentScreen() {
  if (AdMobXDelegate* d = Listener()) d->AdMobBannerWillPresentScreen();
}

void AdMobBannerWillDismissScreen() {
  if (AdMobXDelegate* d = Listener()) d->AdMobBannerWillDismissScreen();
}

void AdMobBannerWillLeaveApplication() {
  if (AdMobXDelegate* d = Listener()) d->AdMobBannerWillLeaveApplication();
}

// The interstitial reports mirror the banner ones but reach separate delegate methods, so the
// listener can tell the two kinds of ad apart.
void AdMobInterstitialDidReceiveAd() {
  if (AdMobXDelegate* d = Listener()) d->AdMobInterstitialDidReceiveAd();
}

// Null is turned into an empty string here as well, since callers other than the natives may have
// no text.
void AdMobInterstitialDidFailToReceiveAdWithError(const char* error) {
  if (AdMobXDelegate* d = Listener()) d->AdMobInterstitialDidFailToReceiveAdWithError(error ? error : "");
}

void AdMobInterstitialWillPresentScreen() {
  if (AdMobXDelegate* d = Listener()) d->AdMobInterstitialWillPresentScreen();
}

void AdMobInterstitialWillDismissScreen() {
  if (AdMobXDelegate* d = Listener()) d->AdMobInterstitialWillDismissScreen();
}

void AdMobInterstitialWillLeaveApplication() {
  if (AdMobXDelegate* d = Listener()) d->AdMobInterstitialWillLeaveApplication();
}

// From here on the reports concern the rewarded video. They are passed on in the order in which
// the host makes them; nothing is queued or reordered.
void AdMobRewardedVideoDidReceiveAd() {
  if (AdMobXDelegate* d = Listener()) d->AdMobRewardedVideoDidReceiveAd();
}

void AdMobRewardedVideoDidOpen() {
  if (AdMobXDelegate* d = Listener()) d->AdMobRewardedVideoDidOpen();
}

void AdMobRewardedVideoDidStartPlaying() {
  if (AdMobXDelegate* d = Listener()) d->AdMobRewardedVideoDidStartPlaying();
}

// Closing and rewarding are separate reports, and this layer remembers neither. A listener that
// needs both has to keep that state itself.
void AdMobRewardedVideoDidClose() {
  if (AdMobXDelegate* d = Listener()) d->AdMobRewardedVideoDidClose();
}

void AdMobRewardedVideoWillLeaveApplication() {
  if (AdMobXDelegate* d = Listener()) d->AdMobRewardedVideoWillLeaveApplication();
}

// The amount goes through unchanged, zero included; a null type arrives as an empty string.
void AdMobRewardedVideoDidReward(const char* rewardType, int amount) {
  if (AdMobXDelegate* d = Listener()) d->AdMobRewardedVideoDidReward(rewardType ? rewardType : "", amount);
}

void AdMobRewardedVideoDidFailToLoadWithError(const char* error) {
  if (AdMobXDelegate* d = Listener()) d->AdMobRewardedVideoDidFailToLoadWithError(error ? error : "");
}

// Drops the fraction: 50.9 gives 50 and -3.7 gives -3, where rounding down would give -4.
int getDesignPivotBottom() { return static_cast<int>(std::trunc(DESIGN_PIVOT_BOTTOM)); }
int getDesignAdMobHeight() { return static_cast<int>(std::trunc(ADMOB_BANNER_HEIGHT)); }

}  // namespace AdMobXHost

#if defined(HF_HAVE_JNI) && HF_HAVE_JNI
// The phone host's natives, on the rendering thread.
extern "C" {

// The JVM finds a native by this exported name, made of the package, class and method, and extern
// "C" keeps the compiler from altering it. Natives without a string can forward at once, because
// the delegate test happens in AdMobXHost.
JNIEXPORT void JNICALL Java_com_korvu_AdMobX_AdMobXBridge_AdMobBannerDidReceiveAd(JNIEnv*, jclass) { AdMobXHost::AdMobBannerDidReceiveAd(); }

// The delegate is tested before the conversion, so no string is built for a report that would be
// dropped. `text` is a local that outlives the forwarded call, which keeps the pointer from
// c_str() valid for the delegate.
JNIEXPORT void JNICALL Java_com_korvu_AdMobX_AdMobXBridge_AdMobBannerDidFailToReceiveAdWithError(JNIEnv* env, jclass, jstring error) {
  if (!AdMobX::sharedAdMobX()->m_pDelegate) return;
  std::string text = engine::JniHelper::jstring2string(env, error);
  AdMobXHost::AdMobBannerDidFailToReceiveAdWithError(text.c_str());
}

JNIEXPORT void JNICALL Java_com_korvu_AdMobX_AdMobXBridge_AdMobBannerWillPresentScreen(JNIEnv*, jclass) { AdMobXHost::AdMobBannerWillPresentScreen(); }

JNIEXPORT void JNICALL Java_com_korvu_AdMobX_AdMobXBridge_AdMobBannerWillDismissScreen(JNIEnv*, jclass) { AdMobXHost::AdMobBannerWillDismissScreen(); }

JNIEXPORT void JNICALL Java_com_korvu_AdMobX_AdMobXBridge_AdMobBannerWillLeaveApplication(JNIEnv*, jclass) { AdMobXHost::AdMobBannerWillLeaveApplication(); }

JNIEXPORT void JNICALL Java_com_korvu_AdMobX_AdMobXBridge_AdMobInterstitialDidReceiveAd(JNIEnv*, jclass) { AdMobXHost::AdMobInterstitialDidReceiveAd(); }

// Same order as for the banner error: test for a listener, convert, forward.
JNIEXPORT void JNICALL Java_com_korvu_AdMobX_AdMobXBridge_AdMobInterstitialDidFailToReceiveAdWithError(JNIEnv* env, jclass, jstring error) {
  if (!AdMobX::sharedAdMobX()->m_pDelegate) return;
  std::string text = engine::JniHelper::jstring2string(env, error);
  AdMobXHost::AdMobInterstitialDidFailToReceiveAdWithError(text.c_str());
}

JNIEXPORT void JNICALL Java_com_korvu_AdMobX_AdMobXBridge_AdMobInterstitialWillPresentScreen(JNIEnv*, jclass) { AdMobXHost::AdMobInterstitialWillPresentScreen(); }

JNIEXPORT void JNICALL Java_com_korvu_AdMobX_AdMobXBridge_AdMobInterstitialWillDismissScreen(JNIEnv*, jclass) { AdMobXHost::AdMobInterstitialWillDismissScreen(); }

JNIEXPORT void JNICALL Java_com_korvu_AdMobX_AdMobXBridge_AdMobInterstitialWillLeaveApplication(JNIEnv*, jclass) { AdMobXHost::AdMobInterstitialWillLeaveApplication(); }

JNIEXPORT void JNICALL Java_com_korvu_AdMobX_AdMobXBridge_AdMobRewardedVideoDidReceiveAd(JNIEnv*, jclass) { AdMobXHost::AdMobRewardedVideoDidReceiveAd(); }

JNIEXPORT void JNICALL Java_com_korvu_AdMobX_AdMobXBridge_AdMobRewardedVideoDidOpen(JNIEnv*, jclass) { AdMobXHost::AdMobRewardedVideoDidOpen(); }

JNIEXPORT void JNICALL Java_com_korvu_AdMobX_AdMobXBridge_AdMobRewardedVideoDidStartPlaying(JNIEnv*, jclass) { AdMobXHost::AdMobRewardedVideoDidStartPlaying(); }

JNIEXPORT void JNICALL Java_com_korvu_AdMobX_AdMobXBridge_AdMobRewardedVideoDidClose(JNIEnv*, jclass) { AdMobXHost::AdMobRewardedVideoDidClose(); }

JNIEXPORT void JNICALL Java_com_korvu_AdMobX_AdMobXBridge_AdMobRewardedVideoWillLeaveApplication(JNIEnv*, jclass) { AdMobXHost::AdMobRewardedVideoWillLeaveApplication(); }

// The reward type is converted only when somebody listens; the jint amount is cast to the plain
// int that AdMobXHost takes.
JNIEXPORT void JNICALL Java_com_korvu_AdMobX_AdMobXBridge_AdMobRewardedVideoDidReward(JNIEnv* env, jclass, jstring type, jint amount) {
  if (!AdMobX::sharedAdMobX()->m_pDelegate) return;
  std::string text = engine::JniHelper::jstring2string(env, type);
  AdMobXHost::AdMobRewardedVideoDidReward(text.c_str(), static_cast<int>(amount));
}

// The Java string must be converted within this call, since a local reference such as `error` is
// valid only until the native returns.
JNIEXPORT void JNICALL Java_com_korvu_AdMobX_AdMobXBridge_AdMobRewardedVideoDidFailToLoadWithError(JNIEnv* env, jclass, jstring error) {
  if (!AdMobX::sharedAdMobX()->m_pDelegate) return;
  std::string text = engine::JniHelper::jstring2string(env, error);
  AdMobXHost::AdMobRewardedVideoDidFailToLoadWithError(text.c_str());
}

// Whole pixels, truncated toward zero, for placing and sizing a bottom banner.
JNIEXPORT jint JNICALL Java_com_korvu_AdMobX_AdMobXBridge_getDesignPivotBottom(JNIEnv*, jclass) {
  return static_cast<jint>(AdMobXHost::getDesignPivotBottom());
}

// Shares its value with the desktop side through AdMobXHost, so both hosts work with the same
// whole number.
JNIEXPORT jint JNICALL Java_com_korvu_AdMobX_AdMobXBridge_getDesignAdMobHeight(JNIEnv*, jclass) {
  return static_cast<jint>(AdMobXHost::getDesignAdMobHeight());
}

}  // extern "C"
#endif
