#pragma once
// What the player record asks of the layers above it. The record knows no bridge, no server
// client and no screen: it calls these, and the application fills them in once at launch
// (CRecordWiring). Unset, a hook does nothing, which is what a tool or a bare test wants.
#include <functional>
#include <string>
#include <vector>

class CCommonUserData;

struct SCommonUserDataHooks {
  // The host services: the record becomes (and stops being) the delegate of the ad service, the
  // screen recorder and Play Games.
  std::function<void(CCommonUserData&)> m_fnAttachServices;
  std::function<void(CCommonUserData&)> m_fnDetachServices;
  std::function<void(const std::string& category, const std::string& action, const std::string& label)> m_fnReportEvent;
  std::function<void()> m_fnShowRewardedVideo;
  std::function<void()> m_fnRequestRewardedVideo;
  std::function<bool()> m_fnIsFacebookLoggedIn;
  std::function<void()> m_fnLogoutFacebook;
  // Starts the host's login; the callback gets its result code.
  std::function<void(std::function<void(int code)>)> m_fnLoginFacebook;
  std::function<void(const std::string& achievementId)> m_fnUnlockAchievement;

  // The game server: the player's account after a login, and item values mirrored to it.
  std::function<void()> m_fnRegisterUser;
  std::function<void(int item, const std::string& json)> m_fnSendItemUser;

  // Announcements for the screens.
  std::function<void(CCommonUserData&, bool coinVideosLeft)> m_fnRewardedVideoReady;
  std::function<void(CCommonUserData&)> m_fnCoinsPaidByVideo;
  std::function<void(CCommonUserData&)> m_fnContinuePaidByVideo;
  std::function<void(CCommonUserData&)> m_fnRewardedVideoClosed;
  std::function<void(CCommonUserData&)> m_fnFacebookLoginStarted;
  std::function<void(CCommonUserData&)> m_fnFacebookLoginEnded;
  std::function<void(CCommonUserData&)> m_fnFacebookLoginChanged;

  // The names of the hooks left empty.
  std::vector<const char*> UnsetHooks() const;
};
