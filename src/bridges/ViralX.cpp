/*
 * Sends sharing, rating, web page, app and notification requests to the desktop services or to the
 * Java host, and answers what the host asks in return. ViralX methods hand plain C strings to free
 * functions; each of these tries CDesktopServices::Route first and calls the static Java method
 * only when Route gives null. Web addresses given to goToSite are checked before either side sees
 * them. In the other direction, ViralXHost reports ratings and likes to m_pDelegate and supplies
 * picture paths, build settings and scene state, with the exported natives as thin wrappers around
 * it.
 */
#include "bridges/ViralX.h"

#include <cctype>

#include "bridges/BridgeCall.h"
#include "bridges/CDesktopServices.h"
#include "data/CBuildConfig.h"
#include "engine/base/Log.h"
#include "engine/platform/Director.h"
#include "engine/platform/FileUtils.h"

namespace {
constexpr const char* kClass = "com/korvu/ViralX/ViralXBridge";
ViralX* g_pViralX = nullptr;

// Only text is lowered, so prefix must be given in lower case or its capitals can never match. A
// text shorter than the prefix fails; an empty prefix matches everything.
bool StartsWithNoCase(const std::string& text, const char* prefix) {
  size_t i = 0;
  for (; prefix[i]; ++i) {
    if (i >= text.size()) return false;
    // The cast matters for bytes above 127: where char is signed they would be negative, and
    // std::tolower is undefined for such values.
    if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  }
  return true;
}
}  // namespace

ViralX* ViralX::sharedViralX() {
  if (!g_pViralX) g_pViralX = new ViralX();
  return g_pViralX;
}

// The instance goes first, then the host is told. The delegate pointer goes with the instance, so
// whoever listens must register again on the next one.
void ViralX::purgeViralX() {
  delete g_pViralX;
  g_pViralX = nullptr;
  destroyViralXBridgeJNI();
}

bool ViralX::IsWebAddress(const std::string& address) {
  if (StartsWithNoCase(address, "http://")) return address.size() > 7;
  if (StartsWithNoCase(address, "https://")) return address.size() > 8;
  return false;
}

void ViralX::shareScore(const std::string& text) { Viral_shareScoreJNI(text.c_str()); }
void ViralX::goToRate() { Viral_goToRateJNI(); }
void ViralX::goToLike() { Viral_goToLikeJNI(); }
void ViralX::goToPrivacyPolicy() { Viral_goToPrivacyPolicyJNI(); }
void ViralX::goToSite(const std::string& address) {
  // Other schemes, such as "file:" or "intent:", stop here, as does empty text. The log line
  // leaves the address out.
  if (!IsWebAddress(address)) {
    engine::log("ViralX: refused to open an address that is not http or https");
    return;
  }
  Viral_goToSiteJNI(address.c_str());
}
void ViralX::goToMoreGame() { Viral_goToMoreGameJNI(); }
void ViralX::offerToRate() { Viral_offerToRateJNI(); }
void ViralX::offerToLike() { Viral_offerToLikeJNI(); }
bool ViralX::isAppInstalled(const std::string& packageName) { return Viral_isAppInstalledJNI(packageName.c_str()); }
void ViralX::openInAppSheet(const std::string& appId) { Viral_openInAppSheetJNI(appId.c_str()); }
void ViralX::openApp(const std::string& packageName) { Viral_openAppJNI(packageName.c_str()); }
void ViralX::triggerNotification(const std::string& text, int number) {
  Viral_triggerNotificationJNI(text.c_str(), number);
}
void ViralX::askForNotification() {}

void Viral_shareScoreJNI(const char* text) {
  if (CDesktopServices* desktop = CDesktopServices::Route("ViralX", "shareScore")) {
    // Null text becomes an empty string here, since std::string cannot take a null pointer.
    desktop->ShareScore(text ? text : "");
    return;
  }
  bridge::CallStaticVoid(kClass, "shareScore", "(Ljava/lang/String;)V", text);
}
void Viral_goToRateJNI() {
  if (CDesktopServices::Route("ViralX", "goToRate")) return;
  bridge::CallStaticVoid(kClass, "goToRate", "()V");
}
void Viral_goToLikeJNI() {
  if (CDesktopServices::Route("ViralX", "goToLike")) return;
  bridge::CallStaticVoid(kClass, "goToLike", "()V");
}
void Viral_goToPrivacyPolicyJNI() {
  if (CDesktopServices* desktop = CDesktopServices::Route("ViralX", "goToPrivacyPolicy")) {
    // The desktop needs the address handed to it, while the Java method takes no argument; the
    // host can read the same setting through the getPrivacyPolicyUrl native.
    desktop->OpenWebAddress(ViralXHost::getPrivacyPolicyUrl());
    return;
  }
  bridge::CallStaticVoid(kClass, "goToPrivacyPolicy", "()V");
}
void Viral_goToSiteJNI(const char* address) {
  if (CDesktopServices* desktop = CDesktopServices::Route("ViralX", "goToSite")) {
    desktop->OpenWebAddress(address ? address : "");
    return;
  }
  bridge::CallStaticVoid(kClass, "goToSite", "(Ljava/lang/String;)V", address);
}
void Viral_goToMoreGameJNI() {
  // The host's method is goToMoreGames, in the plural, unlike the C++ names. The string must keep
  // that spelling for the lookup to work.
  if (CDesktopServices::Route("ViralX", "goToMoreGames")) return;
  bridge::CallStaticVoid(kClass, "goToMoreGames", "()V");
}
void Viral_offerToRateJNI() {
  if (CDesktopServices::Route("ViralX", "offerToRate")) return;
  bridge::CallStaticVoid(kClass, "offerToRate", "()V");
}
void Viral_offerToLikeJNI() {
  if (CDesktopServices::Route("ViralX", "offerToLike")) return;
  bridge::CallStaticVoid(kClass, "offerToLike", "()V");
}
bool Viral_isAppInstalledJNI(const char* packageName) {
  // The desktop answer is a fixed false, whatever the package name.
  if (CDesktopServices::Route("ViralX", "isAppInstalled")) return false;  // no phone apps here
  return bridge::CallStaticBoolean(kClass, "isAppInstalled", "(Ljava/lang/String;)Z", packageName);
}
void Viral_openInAppSheetJNI(const char* appId) {
  if (CDesktopServices::Route("ViralX", "openInAppSheet")) return;
  bridge::CallStaticVoid(kClass, "openInAppSheet", "(Ljava/lang/String;)V", appId);
}
void Viral_openAppJNI(const char* packageName) {
  if (CDesktopServices::Route("ViralX", "openApp")) return;
  bridge::CallStaticVoid(kClass, "openApp", "(Ljava/lang/String;)V", packageName);
}
void Viral_triggerNotificationJNI(const char* text, int number) {
  // The number comes first: 3 and "Hello" give "3 Hello". The brackets around the null test are
  // needed because + binds tighter than ?:, so without them the condition would be the whole
  // joined string.
  if (CDesktopServices::Route("ViralX", "triggerNotification", std::to_string(number) + " " + (text ? text : ""))) return;
  bridge::CallStaticVoid(kClass, "triggerNotification", "(Ljava/lang/String;I)V", text, number);
}
void destroyViralXBridgeJNI() {
  if (CDesktopServices::Route("ViralX", "destroyViralXBridge")) return;
  bridge::CallStaticVoid(kClass, "destroyViralXBridge", "()V");
}

// ---- what the host reports and asks ----------------------------------------------------------
// The phone host's natives and the desktop services both come through these.
namespace ViralXHost {

// The report goes nowhere when no delegate is set. Asking for the singleton also creates it if
// needed, so a report may arrive before the game has used the bridge.
void ViralOnRated() {
  if (ViralXDelegate* d = ViralX::sharedViralX()->m_pDelegate) d->onViralRated();
}

void ViralOnLiked() {
  if (ViralXDelegate* d = ViralX::sharedViralX()->m_pDelegate) d->onViralLiked();
}

// The files the results screen renders its panels into; the path is answered whether or not the
// picture exists yet.
std::string getScreenShotPanelScore() {
  // The folder is joined without a separator, so this relies on getWritablePath() ending in one.
  // The results screen must write to this same path for the host to find the picture.
  return engine::FileUtils::getInstance()->getWritablePath() + "screen_shot/panel_score.png";
}

std::string getScreenShotPanelTitle() {
  return engine::FileUtils::getInstance()->getWritablePath() + "screen_shot/panel_title.png";
}

std::string getAndroidAppId() {
  // Loading is requested before each read because the host may ask before the game has touched the
  // build settings.
  CBuildConfig::Get().EnsureLoaded();
  return CBuildConfig::Get().StoreAppId();
}

std::string getPrivacyPolicyUrl() {
  CBuildConfig::Get().EnsureLoaded();
  return CBuildConfig::Get().PrivacyPolicyUrl();
}

// True once the first screen is up.
bool isSceneReady() {
  // A missing director and a director without a running scene both answer false, so the host can
  // ask at any point during startup.
  engine::Director* director = engine::Director::peekInstance();
  return director && director->getRunningScene();
}

}  // namespace ViralXHost

#if defined(HF_HAVE_JNI) && HF_HAVE_JNI
namespace {
// Shared by the natives that return text, so the conversion from std::string to a Java string is
// kept in one place.
jstring NewJavaText(JNIEnv* env, const std::string& text) { return engine::JniHelper::newStringUTF8(env, text); }
}  // namespace

extern "C" {

// The exported names encode the Java package, class and method. Renaming either side alone breaks
// the link, which shows up only when the host calls the method.
JNIEXPORT void JNICALL Java_com_korvu_ViralX_ViralXBridge_ViralOnRated(JNIEnv*, jclass) { ViralXHost::ViralOnRated(); }

JNIEXPORT void JNICALL Java_com_korvu_ViralX_ViralXBridge_ViralOnLiked(JNIEnv*, jclass) { ViralXHost::ViralOnLiked(); }

JNIEXPORT jstring JNICALL Java_com_korvu_ViralX_ViralXBridge_getScreenShotPanelScore(JNIEnv* env, jclass) {
  return NewJavaText(env, ViralXHost::getScreenShotPanelScore());
}

JNIEXPORT jstring JNICALL Java_com_korvu_ViralX_ViralXBridge_getScreenShotPanelTitle(JNIEnv* env, jclass) {
  return NewJavaText(env, ViralXHost::getScreenShotPanelTitle());
}

JNIEXPORT jstring JNICALL Java_com_korvu_ViralX_ViralXBridge_getAndroidAppId(JNIEnv* env, jclass) {
  return NewJavaText(env, ViralXHost::getAndroidAppId());
}

JNIEXPORT jstring JNICALL Java_com_korvu_ViralX_ViralXBridge_getPrivacyPolicyUrl(JNIEnv* env, jclass) {
  return NewJavaText(env, ViralXHost::getPrivacyPolicyUrl());
}

JNIEXPORT jboolean JNICALL Java_com_korvu_ViralX_ViralXBridge_isSceneReady(JNIEnv*, jclass) {
  // Maps the C++ bool to the JNI constants, as jboolean is a separate integer type.
  return ViralXHost::isSceneReady() ? JNI_TRUE : JNI_FALSE;
}

}  // extern "C"
#endif
