#pragma once
// The phone's services on the desktop, in the game's own process and without a Java VM: a
// rewarded video, a Facebook login against the configured Graph endpoint (the development
// server's stand-in), sharing to a file, web pages in the desktop's browser, Play Games answered
// locally, analytics to the log.
//
// The desktop game installs them at launch unless it runs the Java host (--host jvm). Once
// installed, every bridge call (AdMobX, AnalyticsX, FacebookX, GameCenterX, ViralX) comes here
// instead of going to JNI, and is written to standard error as one line "[host] <Bridge>.<method>"
// (never with a token; the ad bridge's frame tick is not written). Answers reach the game through
// the same functions the phone host's natives call (AdMobXHost, GameCenterXHost, ViralXHost,
// FacebookX::OnLogin), on the rendering thread, from the engine's scheduler.
//
// What the player must see (a failed login, where a share was written, a page that could not be
// opened) goes to the notice function the app sets; the services never touch a screen.
//
// Scripted sessions switch the timers off (SetDesktopServicesScripted) and send the host's events
// themselves (DesktopServicesInject); they start no browser either.
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bridges/CDesktopFacebookLogin.h"
#include "bridges/CDesktopRewardedVideo.h"
#include "engine/base/Ref.h"

class CDesktopServices : public engine::Ref {
 public:
  struct SSettings {
    float m_fVideoReadyDelay = 3.0f;  // seconds of game time from a request to a ready video
    float m_fLoginTimeout = 10.0f;    // seconds a login waits for the Graph endpoint
    std::string m_sBrowser = "xdg-open";
    // Shows a short text to the player (may be empty: the text is only logged).
    std::function<void(const std::string& text)> m_fnNotice;
    // Writes what the screen shows as PNG at the path; false when it cannot (no pixels headless).
    std::function<bool(const std::string& path)> m_fnCapture;
  };

  // The settings of this machine: HURUFALL_BROWSER replaces the browser program and
  // HURUFALL_VIDEO_DELAY the video's delay.
  static SSettings DefaultSettings();

  // Installs the services (replacing any installed before) and starts their frame step on the
  // Director's scheduler.
  static void Install(const SSettings& settings);
  static void Uninstall();
  // Null unless installed.
  static CDesktopServices* Get();
  // The bridges' way in: the services when installed (after writing the call's log line), else
  // null and the bridge goes to JNI. A null method writes nothing (the ad bridge's tick).
  static CDesktopServices* Route(const char* bridge, const char* method, const std::string& detail = std::string());

  void SetScripted(bool scripted);
  bool IsScripted() const { return m_bScripted; }
  // video-ready, video-start, video-reward, video-close, login-ok, login-cancel, login-fail.
  bool Inject(const std::string& event, std::string* error);

  // Rewarded video.
  void RequestRewardedVideo() { m_cVideo.Request(); }
  bool IsRewardedVideoReady() const { return m_cVideo.IsReady(); }
  void ShowRewardedVideo();
  void ForgetAds() { m_cVideo.Reset(); }

  // Facebook.
  void FacebookLogin(int64_t handle) { m_cFacebook.Login(handle); }
  void FacebookLogout() { m_cFacebook.Logout(); }
  bool FacebookIsLoggedIn() const { return m_cFacebook.IsLoggedIn(); }
  std::string FacebookAccessToken() const { return m_cFacebook.AccessToken(); }
  std::string FacebookId() const { return m_cFacebook.FacebookId(); }
  void FacebookOpenInviteDialog();

  // Play Games, answered locally: sign-in always works and is answered on the next frame.
  void GamesSignIn();
  void GamesSignOut();
  void GamesReSignIn();
  void GamesSubmitScore(const std::string& leaderboardId, int score);
  void GamesUnlock(const std::string& achievementId);
  void GamesDisplayLeaderboard(const std::string& leaderboardId);
  void GamesDisplayAchievements();
  bool GamesIsSignedIn() const { return m_bGamesSignedIn; }
  int GamesBestScore(const std::string& leaderboardId) const;

  // Sharing: the screen (or, without pixels, a text card) written to the folder the results
  // screen's panels go to; the path is shown to the player. Answers the file written, or empty.
  std::string ShareScore(const std::string& text);
  // Web pages: opens an http or https address in the browser (scripted: only says it would);
  // refuses every other.
  bool OpenWebAddress(const std::string& address);
  void Notice(const std::string& text);

  // The services' frame step (timers, posted answers, ended browsers).
  void Step(float dt);

 private:
  explicit CDesktopServices(const SSettings& settings);
  ~CDesktopServices() override;

  // Runs on the next frame, so an answer never arrives inside the call that asked for it.
  void Post(std::function<void()> work);

  SSettings m_sSettings;
  bool m_bScripted = false;
  CDesktopRewardedVideo m_cVideo;
  CDesktopFacebookLogin m_cFacebook;
  bool m_bGamesSignedIn = false;
  std::map<std::string, int> m_mBestScores;
  std::vector<std::string> m_vUnlocked;
  std::vector<std::function<void()>> m_vPosted;
  std::vector<pid_t> m_vBrowsers;
};

// The scripted sessions' entry points. The event is refused (false, with the reason) when the
// services are not installed or it does not fit; the switch holds for services installed later.
bool DesktopServicesInject(const std::string& event, std::string* error);
void SetDesktopServicesScripted(bool scripted);
