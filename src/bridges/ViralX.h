#pragma once
// The sharing bridge ("com/korvu/ViralX/ViralXBridge"): sharing a score, rating and liking,
// opening web pages and other apps, local notifications.
#include <string>

#include "bridges/ViralXDelegate.h"

class ViralX {
 public:
  static ViralX* sharedViralX();
  // Deletes the singleton, then tells the host to let go of its side.
  static void purgeViralX();

  void shareScore(const std::string& text);
  void goToRate();
  void goToLike();
  void goToPrivacyPolicy();
  // Opens web addresses only: anything but an http or https address is refused here, so a pack's
  // link or a server text can never make the host start another kind of handler.
  void goToSite(const std::string& address);
  void goToMoreGame();
  void offerToRate();
  void offerToLike();
  // False when the host lacks the method.
  bool isAppInstalled(const std::string& packageName);
  void openInAppSheet(const std::string& appId);
  void openApp(const std::string& packageName);
  void triggerNotification(const std::string& text, int number);
  // Nothing to ask on this platform.
  void askForNotification();

  // True for an http:// or https:// address with something after the scheme (scheme in any case).
  static bool IsWebAddress(const std::string& address);

  ViralXDelegate* m_pDelegate = nullptr;

 private:
  ViralX() = default;
  ~ViralX() = default;
  ViralX(const ViralX&) = delete;
  ViralX& operator=(const ViralX&) = delete;
};

void Viral_shareScoreJNI(const char* text);
void Viral_goToRateJNI();
void Viral_goToLikeJNI();
void Viral_goToPrivacyPolicyJNI();
void Viral_goToSiteJNI(const char* address);
void Viral_goToMoreGameJNI();
void Viral_offerToRateJNI();
void Viral_offerToLikeJNI();
bool Viral_isAppInstalledJNI(const char* packageName);
void Viral_openInAppSheetJNI(const char* appId);
void Viral_openAppJNI(const char* packageName);
void Viral_triggerNotificationJNI(const char* text, int number);
void destroyViralXBridgeJNI();

// What the host reports and asks (the natives of the phone host and the desktop services both
// call these).
namespace ViralXHost {
void ViralOnRated();
void ViralOnLiked();
std::string getScreenShotPanelScore();
std::string getScreenShotPanelTitle();
std::string getAndroidAppId();
std::string getPrivacyPolicyUrl();
bool isSceneReady();
}  // namespace ViralXHost
