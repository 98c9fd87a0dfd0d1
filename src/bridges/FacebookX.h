#pragma once
// The Facebook bridge. Login, logout, the login state and the access token belong to the host
// ("com/korvu/FacebookX/FacebookXBridge"); the profile and the other Graph operations are fetched
// here, from the configured Graph API endpoint, with the host's access token. The token is never
// written to a log line.
//
// Every operation answers through a callback (code, JSON value or null, opaque pointer), on the
// rendering thread. Callbacks of HTTP answers that arrive after purgeFacebookX() are dropped.
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <json/value.h>

namespace ERRORQX {
enum CODE : int32_t {
  SUCCESS = 200,
  INVALID_REQUEST = 201,       // the host method is missing, or an answer or argument is absent
  STORAGE_FAILED = 300,        // the picture folder could not be made (or the picture not written)
  PARSE_FAILED = 302,          // an answer is not JSON
  BAD_RESPONSE = 303,          // an answer has an unexpected form
  FRIENDS_PARSE_FAILED = 304,  // the friends answer is not JSON
  NOT_LOGGED_IN = 305,
  NETWORK_FAILED = 306,        // the request got no answer
  LOGIN_FAILED = 307,          // the login did not end with a stored profile
};
}  // namespace ERRORQX

class FacebookX {
 public:
  struct SFacebookUser {
    std::string id;
    std::string name;
    std::string gender;  // one character
    std::string email;
    std::string birthday;
    std::string pictureUrl;
  };

  // Kinds of game request; only the host gives them meaning.
  enum EREQUEST_TYPE : int32_t {
    EREQUEST_INVITE = 0,
    EREQUEST_GIFT = 1,
    EREQUEST_ASK = 2,
  };

  using Callback = std::function<void(ERRORQX::CODE code, const Json::Value* value, void* userData)>;

  static FacebookX* sharedFacebookX();
  static void purgeFacebookX();

  // Host state (false / empty when the host lacks the method).
  bool isLoggedIn();
  std::string getAccessToken();
  std::string getFBId();
  void logout();
  void openInviteDialog();

  // Starts the host's login with a heap copy of the callback; the host hands its address back to
  // OnLogin. Without the host method nothing happens and the callback is never called.
  void login(const Callback& callback);
  // The host's answer to login: the code it sends is not used, the profile fetch decides.
  void OnLogin(int64_t handle, int code);

  void fetchUserProfile(const Callback& callback);
  // Copies the fields the value has into user; always true.
  static bool ParseFacebookUser(const Json::Value& value, SFacebookUser& user);
  // Stores a fetched profile in the player record and saves it.
  void ProcessProfileData(ERRORQX::CODE code, const Json::Value* value);

  void recoverGame(const Callback& callback);
  void sendRequests(EREQUEST_TYPE type, const std::string& text1, const std::string& text2,
                    const Callback& callback);
  void OnSendRequests(int64_t handle, int code);

  // Downloads the picture of a user into the cache's "fb_profiles/" folder (kept for three days).
  // An id that is not a plain file name is refused with INVALID_REQUEST, so the file written can
  // never land outside that folder.
  void fetchProfilePicture(const std::string& id, int width, int height, const Callback& callback);
  void fetchFriends(const Callback& callback);
  void getRequests(const Callback& callback);
  void processGetAppRequestResult(const Callback& callback, std::shared_ptr<Json::Value> collected,
                                  const std::string* answer);
  void acceptRequests(std::shared_ptr<Json::Value> list, const Callback& callback);

  // The folder fetchProfilePicture writes into (ends with "/").
  static std::string ProfilePictureFolder();

  std::vector<SFacebookUser> m_vFriends;
  SFacebookUser m_sUser;

 private:
  FacebookX();
  ~FacebookX();
  FacebookX(const FacebookX&) = delete;
  FacebookX& operator=(const FacebookX&) = delete;

  // Heap copies handed to the host; each is freed exactly once, when its answer comes (or when
  // the bridge goes). A handle the host invents or repeats is ignored.
  int64_t KeepForHost(const Callback& callback);
  std::unique_ptr<Callback> TakeFromHost(int64_t handle);

  // GET (or POST) on the Graph API endpoint; the answer reaches onAnswer only while this bridge
  // is alive. path starts with "/" (empty: the endpoint itself).
  void GraphRequest(const std::string& path, bool post, const std::string& body, const std::vector<std::string>& headers,
                    std::function<void(bool ok, const std::string& body)> onAnswer);
  std::string TokenQuery();

  std::set<Callback*> m_sPendingCallbacks;
  std::shared_ptr<bool> m_pAlive;
};

