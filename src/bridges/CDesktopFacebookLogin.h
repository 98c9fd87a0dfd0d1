#pragma once
// The desktop's Facebook login: a development account that the configured Graph endpoint (the
// development server's Graph stand-in) must accept. A login asks that endpoint for the account's
// profile; when it answers, the player is logged in, otherwise the login fails with a message to
// the player (no answer within the time-out counts as a failure). Either way the game hears it
// through FacebookX::OnLogin, the function the phone host's LoginCallback native calls, so the
// game's own continuation removes its wait cover.
//
// The account's access token is the one the player record keeps from an earlier login (so logging
// in again is the same account), else HURUFALL_FACEBOOK_TOKEN, else a fresh random one. It is never
// written to a log or shown.
//
// Scripted, the login waits for the script's login-ok, login-cancel or login-fail instead.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CDesktopFacebookLogin {
 public:
  using Notice = std::function<void(const std::string& text)>;

  static constexpr const char* MESSAGE_NO_ANSWER = "Login Facebook gagal: layanan Facebook tidak menjawab.";
  static constexpr const char* MESSAGE_REFUSED = "Login Facebook gagal: akun tidak diterima.";
  static constexpr const char* MESSAGE_CANCELLED = "Login Facebook dibatalkan.";
  static constexpr const char* MESSAGE_FAILED = "Login Facebook gagal.";

  CDesktopFacebookLogin(float timeoutSeconds, Notice notice);
  ~CDesktopFacebookLogin();
  CDesktopFacebookLogin(const CDesktopFacebookLogin&) = delete;
  CDesktopFacebookLogin& operator=(const CDesktopFacebookLogin&) = delete;

  void SetScripted(bool scripted) { m_bScripted = scripted; }

  // Starts a login for the game's callback handle. A login started while one waits joins it: the
  // one answer goes to every handle, oldest first, so none is left without one.
  void Login(int64_t handle);
  void Logout();
  bool IsLoggedIn() const { return m_bLoggedIn; }
  bool IsWaiting() const { return m_bWaiting; }
  std::string AccessToken() const { return m_bLoggedIn ? m_sToken : std::string(); }
  std::string FacebookId() const { return m_bLoggedIn ? m_sFacebookId : std::string(); }

  // Game time goes on: the time-out of a login that waits for the Graph endpoint.
  void Advance(float dt);

  bool InjectOk(std::string* error);
  bool InjectCancel(std::string* error);
  bool InjectFail(std::string* error);

 private:
  void AskGraph();
  // Ends the waiting login: logged in or not, the message (if any) shown, the game told.
  void Finish(bool loggedIn, const char* message);
  std::string ChooseToken() const;

  float m_fTimeout;
  Notice m_fnNotice;
  bool m_bScripted = false;
  bool m_bLoggedIn = false;
  bool m_bWaiting = false;
  std::vector<int64_t> m_vHandles;
  float m_fWaited = 0.0f;
  unsigned m_uAttempt = 0;  // answers of an earlier attempt are dropped
  std::string m_sToken;
  std::string m_sFacebookId;
  std::shared_ptr<bool> m_pAlive;
};
