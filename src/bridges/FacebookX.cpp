/*
 * Connects the game to a Facebook host for login and to the Graph endpoint for profile, pictures,
 * friends and requests. Host calls go to the desktop services when installed, otherwise to Java; a
 * callback waiting for the host is kept in m_sPendingCallbacks and travels as a number. Graph
 * calls all pass through GraphRequest, whose answers are dropped once the bridge is deleted.
 * Results reach the caller through Answer, sometimes before the asking function has returned.
 */
#include "bridges/FacebookX.h"

#include <json/reader.h>
#include <json/writer.h>

#include <cstdio>
#include <fstream>

#include "bridges/BridgeCall.h"
#include "app/CAppData.h"
#include "bridges/CDesktopServices.h"
#include "data/OutsideJson.h"
#include "data/CAppDataAccessHelper.h"
#include "data/CBuildConfig.h"
#include "data/CCommonUserData.h"
#include "data/Utilities.h"
#include "engine/base/Log.h"
#include "engine/network/HttpClient.h"
#include "engine/platform/FileUtils.h"
#include "server/FormEncoding.h"

namespace {

constexpr const char* kClass = "com/korvu/FacebookX/FacebookXBridge";
constexpr const char* kBoundary = "------------------------7ead7e1901d1b13b";
constexpr int kPictureMaxAge = 259200;  // three days

FacebookX* g_pFacebookX = nullptr;

bool ParseJson(const std::string& text, Json::Value& out) { return ParseOutsideJson(text, out); }

std::string CompactJson(const Json::Value& value) {
  Json::StreamWriterBuilder builder;
  builder["indentation"] = "";
  return Json::writeString(builder, value) + "\n";
}

// A user id becomes a single file name in the picture folder: nothing that could climb out of it
// or name another folder.
bool IsPlainFileName(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (char c : name) {
    // A std::string can hold a NUL, at which the C file functions would cut the path short, so it
    // is refused with the slashes.
    if (c == '/' || c == '\\' || c == '\0') return false;
  }
  return true;
}

// Form encoding writes a space as '+', but in the path of a URL '+' is a plain plus sign, so "a b"
// has to become "a%20b".
std::string PathSegment(const std::string& text) {
  std::string encoded = FormEncode(text);
  std::string out;
  for (char c : encoded) {
    if (c == '+') out += "%20";
    else out += c;
  }
  return out;
}

// The value usually points to a local of the caller, so a callback must copy what it wants to
// keep. An empty callback is passed over.
void Answer(const FacebookX::Callback& callback, ERRORQX::CODE code, const Json::Value* value = nullptr) {
  if (callback) callback(code, value, nullptr);
}

}  // namespace

// The bridge holds this flag and GraphRequest hands out weak references to it, so they expire when
// the bridge is deleted.
FacebookX::FacebookX() : m_pAlive(std::make_shared<bool>(true)) {}

FacebookX::~FacebookX() {
  // Callbacks the host has not answered yet are freed without being run.
  for (Callback* pending : m_sPendingCallbacks) delete pending;
}

FacebookX* FacebookX::sharedFacebookX() {
  if (!g_pFacebookX) g_pFacebookX = new FacebookX();
  return g_pFacebookX;
}

void FacebookX::purgeFacebookX() {
  delete g_pFacebookX;
  g_pFacebookX = nullptr;
}

// ---- host ---------------------------------------------------------------------------------------

bool FacebookX::isLoggedIn() {
  if (CDesktopServices* desktop = CDesktopServices::Route("FacebookX", "isLoggedIn")) return desktop->FacebookIsLoggedIn();
  return bridge::CallStaticBoolean(kClass, "isLoggedIn", "()Z");
}

// Only the method name is logged, never the token.
std::string FacebookX::getAccessToken() {
  if (CDesktopServices* desktop = CDesktopServices::Route("FacebookX", "getAccessToken")) return desktop->FacebookAccessToken();
  return bridge::CallStaticString(kClass, "getAccessToken");
}

std::string FacebookX::getFBId() {
  if (CDesktopServices* desktop = CDesktopServices::Route("FacebookX", "getFBId")) return desktop->FacebookId();
  return bridge::CallStaticString(kClass, "getFBId");
}

void FacebookX::logout() {
  // The desktop services come first: once they are installed, the Java call below is not reached.
  if (CDesktopServices* desktop = CDesktopServices::Route("FacebookX", "logout")) return desktop->FacebookLogout();
  bridge::CallStaticVoid(kClass, "logout", "()V");
}

void FacebookX::openInviteDialog() {
  if (CDesktopServices* desktop = CDesktopServices::Route("FacebookX", "openInviteDialog")) {
    return desktop->FacebookOpenInviteDialog();
  }
  bridge::CallStaticVoid(kClass, "openInviteDialog", "()V");
}

// The host needs a plain number, so the callback is copied to the heap and its address becomes the
// handle. The set owns the copy until TakeFromHost removes it.
int64_t FacebookX::KeepForHost(const Callback& callback) {
  Callback* copy = new Callback(callback);
  m_sPendingCallbacks.insert(copy);
  return static_cast<int64_t>(reinterpret_cast<intptr_t>(copy));
}

std::unique_ptr<FacebookX::Callback> FacebookX::TakeFromHost(int64_t handle) {
  Callback* copy = reinterpret_cast<Callback*>(static_cast<intptr_t>(handle));
  // The number from the host is only looked up, not followed, until the set confirms it. A second
  // answer with the same handle finds nothing and gets null.
  auto it = m_sPendingCallbacks.find(copy);
  if (it == m_sPendingCallbacks.end()) {
    engine::log("FacebookX: the host answered with a handle it was not given; ignored");
    return nullptr;
  }
  // Removed from the set before ownership passes on, otherwise the destructor would free the copy
  // a second time.
  m_sPendingCallbacks.erase(it);
  return std::unique_ptr<Callback>(copy);
}

void FacebookX::login(const Callback& callback) {
  // Registered before the host is called, so an answer given during the call already finds its
  // handle.
  int64_t handle = KeepForHost(callback);
  if (CDesktopServices* desktop = CDesktopServices::Route("FacebookX", "login")) {
    desktop->FacebookLogin(handle);
    return;
  }
  if (!bridge::CallStaticVoid(kClass, "login", "(J)V", handle)) {
    // Nobody will ever answer: take the copy back at once.
    TakeFromHost(handle);
  }
}

void FacebookX::OnLogin(int64_t handle, int code) {
  std::unique_ptr<Callback> callback = TakeFromHost(handle);
  if (!callback) return;
  // Without the user record fetchUserProfile would return without answering, so this case is
  // settled here and the caller still hears back.
  if (!CAppDataAccessHelper::m_pcCommonUserData) {
    Answer(*callback, ERRORQX::SUCCESS);
    return;
  }
  // The profile may arrive long after this function ends, so the lambda needs its own copy of the
  // callback.
  Callback done = std::move(*callback);
  fetchUserProfile([this, done](ERRORQX::CODE result, const Json::Value* profile, void*) {
    if (result == ERRORQX::SUCCESS) {
      // The record is filled and saved before the answer, so the caller can read the new player
      // data from inside its callback.
      ProcessProfileData(ERRORQX::SUCCESS, profile);
      Answer(done, ERRORQX::SUCCESS);
    } else {
      // A login whose profile cannot be had is undone, whatever the cause. If the host left no
      // session, fetchUserProfile reports NOT_LOGGED_IN and the caller still sees LOGIN_FAILED.
      logout();
      Answer(done, ERRORQX::LOGIN_FAILED);
    }
  });
}

void FacebookX::sendRequests(EREQUEST_TYPE type, const std::string& text1, const std::string& text2,
                             const Callback& callback) {
  int64_t handle = KeepForHost(callback);
  // The desktop has no game requests: answered as a phone host without the method is.
  const bool desktop = CDesktopServices::Route("FacebookX", "sendRequest") != nullptr;
  if (desktop || !bridge::CallStaticVoid(kClass, "sendRequest", "(JILjava/lang/String;Ljava/lang/String;)V", handle,
                              static_cast<int>(type), text1, text2)) {
    // The kept copy is freed first and the caller's own callback is answered, before sendRequests
    // returns.
    TakeFromHost(handle);
    Answer(callback, ERRORQX::INVALID_REQUEST);
  }
}

void FacebookX::OnSendRequests(int64_t handle, int code) {
  std::unique_ptr<Callback> callback = TakeFromHost(handle);
  // The host's number is passed on as an ERRORQX::CODE without translation, so both sides must use
  // the same values.
  if (callback) Answer(*callback, static_cast<ERRORQX::CODE>(code));
}

// ---- Graph --------------------------------------------------------------------------------------

std::string FacebookX::TokenQuery() { return FormEncode(getAccessToken()); }

// The path carries its own leading slash and query. Slashes at the end of the configured base are
// removed first, so a base ending in "/" joined with "/me" has one slash between them. An empty
// path, used by the batch call, leaves the base untouched. On failure onAnswer gets false and an
// empty body.
void FacebookX::GraphRequest(const std::string& path, bool post, const std::string& body,
                             const std::vector<std::string>& headers,
                             std::function<void(bool ok, const std::string& body)> onAnswer) {
  CBuildConfig::Get().EnsureLoaded();
  std::string url = CBuildConfig::Get().GraphApiUrl();
  if (!path.empty()) {
    while (!url.empty() && url.back() == '/') url.pop_back();
    url += path;
  }
  auto request = engine::HttpRequest::create();
  request->setUrl(url);
  request->setRequestType(post ? engine::HttpRequest::Type::POST : engine::HttpRequest::Type::GET);
  if (post) request->setRequestData(body);
  if (!headers.empty()) request->setHeaders(headers);
  // The callers' lambdas hold a bare this, and this check is what keeps them from running on a
  // deleted bridge. A bridge created after a purge has a flag of its own, so it does not receive
  // the old one's answers.
  std::weak_ptr<bool> alive = m_pAlive;
  request->setResponseCallback([alive, onAnswer](engine::HttpClient*, engine::HttpResponse* response) {
    if (alive.expired()) return;  // the bridge went away while the answer was on its way
    bool ok = response && response->isSucceed();
    onAnswer(ok, ok ? response->getResponseDataString() : std::string());
  });
  engine::HttpClient::getInstance().send(request);
}

void FacebookX::fetchUserProfile(const Callback& callback) {
  // Returns without any answer when there is no user record or no callback, so a caller that needs
  // an answer must check the record first, as OnLogin does.
  if (!CAppDataAccessHelper::m_pcCommonUserData || !callback) return;
  if (!isLoggedIn()) {
    Answer(callback, ERRORQX::NOT_LOGGED_IN);
    return;
  }
  GraphRequest("/me?access_token=" + TokenQuery() + "&fields=id,name,email,gender,picture,birthday", false, "", {},
               [callback](bool ok, const std::string& body) {
                 if (!ok) return Answer(callback, ERRORQX::NETWORK_FAILED);
                 Json::Value profile;
                 if (!ParseJson(body, profile)) return Answer(callback, ERRORQX::PARSE_FAILED);
                 // The profile lives only until this lambda ends, so the callback has to use or
                 // copy it at once.
                 Answer(callback, ERRORQX::SUCCESS, &profile);
               });
}

bool FacebookX::ParseFacebookUser(const Json::Value& value, SFacebookUser& user) {
  if (!value.isObject()) return true;
  // A field is written only when it is present and a string; otherwise the user's earlier value
  // stays.
  auto text = [&value](const char* key, std::string& into) {
    if (value.isMember(key) && value[key].isString()) into = value[key].asString();
  };
  text("id", user.id);
  text("name", user.name);
  text("email", user.email);
  text("birthday", user.birthday);
  if (value.isMember("gender") && value["gender"].isString()) {
    user.gender = value["gender"].asString();
    // Only the first letter is kept: "female" becomes "f".
    if (user.gender.size() > 1) user.gender.resize(1);
  }
  // Each level is checked before the next is opened, because JsonCpp treats looking up a name in a
  // string or number as an error.
  if (value.isMember("picture") && value["picture"].isObject() && value["picture"].isMember("data") &&
      value["picture"]["data"].isObject() && value["picture"]["data"].isMember("url") &&
      value["picture"]["data"]["url"].isString()) {
    user.pictureUrl = value["picture"]["data"]["url"].asString();
  }
  return true;
}

void FacebookX::ProcessProfileData(ERRORQX::CODE code, const Json::Value* value) {
  CCommonUserData* record = CAppDataAccessHelper::m_pcCommonUserData;
  if (code != ERRORQX::SUCCESS || !value || !record) return;
  ParseFacebookUser(*value, m_sUser);
  // The username is the display name with each space turned into a dot, so "A B C" gives "A.B.C".
  std::string username = m_sUser.name;
  for (char& c : username) {
    if (c == ' ') c = '.';
  }
  record->m_mData["PlayerFacebookToken"] = getAccessToken();
  record->m_mData["PlayerFacebookID"] = m_sUser.id;
  record->m_mData["PlayerFacebookName"] = m_sUser.name;
  record->m_mData["PlayerFacebookUsername"] = username;
  record->m_mData["PlayerFacebookGender"] = m_sUser.gender;
  record->m_mData["PlayerFacebookEmail"] = m_sUser.email;
  record->m_mData["PlayerFacebookBirthdate"] = m_sUser.birthday;
  record->m_mData["PlayerFacebookAvatarUrl"] = m_sUser.pictureUrl;
  // Saved once, after all the fields are set, so the stored record does not mix old and new ones.
  record->SaveData();
}

void FacebookX::recoverGame(const Callback& callback) {
  if (!isLoggedIn()) Answer(callback, ERRORQX::NOT_LOGGED_IN);
}

std::string FacebookX::ProfilePictureFolder() {
  std::string cache;
  if (CAppDataAccessHelper::m_pcAppData) cache = CAppDataAccessHelper::m_pcAppData->GetCachePath();
  // Without a cache path from the app data, a "cache/" folder beside the writable folder is used.
  // The parts are simply joined, so GetCachePath has to end in a slash.
  if (cache.empty()) cache = UpOneDirectory(engine::FileUtils::getInstance()->getWritablePath()) + "cache/";
  return cache + "fb_profiles/";
}

void FacebookX::fetchProfilePicture(const std::string& id, int width, int height, const Callback& callback) {
  // A size that is not positive, or no callback, ends the call without an answer; later failures
  // are reported.
  if (width <= 0 || height <= 0 || !callback) return;
  if (!IsPlainFileName(id)) {
    engine::log("FacebookX: a profile picture needs a plain user id");
    return Answer(callback, ERRORQX::INVALID_REQUEST);
  }
  std::string folder = ProfilePictureFolder();
  if (!MakeDirectoryRecursive(folder)) return Answer(callback, ERRORQX::STORAGE_FAILED);
  // The file is named by the user id alone, so the size asked for plays no part in finding a
  // cached picture.
  std::string path = folder + id;
  Json::Value answer(Json::objectValue);
  answer["path"] = path;
  // A picture that is still fresh is answered at once, before this function returns and with no
  // request.
  if (!NeedToDownloadFile(path, kPictureMaxAge)) return Answer(callback, ERRORQX::SUCCESS, &answer);

  // Two positive ints take at most 10 digits each, so the text needs at most 44 bytes with its end
  // mark.
  char query[96];
  std::snprintf(query, sizeof query, "/picture?width=%d&height=%d", width, height);
  GraphRequest("/" + PathSegment(id) + query, false, "", {}, [callback, path, answer](bool ok, const std::string& body) {
    if (!ok) return Answer(callback, ERRORQX::NETWORK_FAILED);
    // Written beside the final name and moved over it, so a half-written picture is never taken
    // for a fresh one.
    std::string part = path + ".part";
    {
      std::ofstream out(part, std::ios::binary | std::ios::trunc);
      out.write(body.data(), static_cast<std::streamsize>(body.size()));
      if (!out.good()) {
        std::remove(part.c_str());
        return Answer(callback, ERRORQX::STORAGE_FAILED);
      }
    }
    // On POSIX a rename replaces an existing file in one step, so a reader finds either the old
    // picture or the new one.
    if (std::rename(part.c_str(), path.c_str()) != 0) {
      std::remove(part.c_str());
      return Answer(callback, ERRORQX::STORAGE_FAILED);
    }
    Answer(callback, ERRORQX::SUCCESS, &answer);
  });
}

void FacebookX::fetchFriends(const Callback& callback) {
  if (!isLoggedIn()) return Answer(callback, ERRORQX::NOT_LOGGED_IN);
  // A list already filled is answered from memory. The callback gets no value and reads the
  // friends from the bridge; an empty list is fetched again on the next call.
  if (!m_vFriends.empty()) return Answer(callback, ERRORQX::SUCCESS);
  GraphRequest("/me/friends?access_token=" + TokenQuery(), false, "", {}, [this, callback](bool ok, const std::string& body) {
    if (!ok) return Answer(callback, ERRORQX::NETWORK_FAILED);
    Json::Value answer;
    if (!ParseJson(body, answer)) return Answer(callback, ERRORQX::FRIENDS_PARSE_FAILED);
    // Cleared when the answer arrives, not when it is asked for: two calls made while the list was
    // empty both get here, and without this the friends would be listed twice.
    m_vFriends.clear();
    if (!answer.isObject() || !answer["data"].isArray()) return Answer(callback, ERRORQX::BAD_RESPONSE);
    for (const Json::Value& friendValue : answer["data"]) {
      SFacebookUser user;
      ParseFacebookUser(friendValue, user);
      m_vFriends.push_back(user);
    }
    Answer(callback, ERRORQX::SUCCESS);
  });
}

void FacebookX::getRequests(const Callback& callback) {
  if (!isLoggedIn()) return Answer(callback, ERRORQX::NOT_LOGGED_IN);
  // Shared, because the list has to live on from one page's answer to the next and then through
  // the batch call.
  auto collected = std::make_shared<Json::Value>(Json::arrayValue);
  GraphRequest("/me/apprequests?access_token=" + TokenQuery(), false, "", {},
               [this, callback, collected](bool ok, const std::string& body) {
                 if (!ok) return Answer(callback, ERRORQX::NETWORK_FAILED);
                 processGetAppRequestResult(callback, collected, &body);
               });
}

void FacebookX::processGetAppRequestResult(const Callback& callback, std::shared_ptr<Json::Value> collected,
                                           const std::string* answerText) {
  // Takes one page: adds its requests to the list, then either asks for the next page, whose
  // answer comes back here, or passes the whole list to acceptRequests.
  if (!collected || !answerText) return Answer(callback, ERRORQX::INVALID_REQUEST);
  Json::Value answer;
  if (!ParseJson(*answerText, answer) || !answer.isObject() || !answer["data"].isArray()) {
    return Answer(callback, ERRORQX::BAD_RESPONSE);
  }
  for (const Json::Value& request : answer["data"]) {
    // A missing member reads as null, so these type checks also catch absent ones. One malformed
    // request ends the whole run with BAD_RESPONSE, before any request is deleted.
    if (!request.isObject() || !request["id"].isString() || !request["from"].isObject()) {
      return Answer(callback, ERRORQX::BAD_RESPONSE);
    }
    // Only the id and the sender are kept; the callback of getRequests sees nothing else of a
    // request.
    Json::Value kept(Json::objectValue);
    kept["id"] = request["id"];
    kept["from"] = request["from"];
    collected->append(kept);
  }
  const Json::Value& paging = answer["paging"];
  // A page without requests ends the walk even when it names a next page.
  if (answer["data"].size() > 0 && paging.isObject() && paging["next"].isString()) {
    std::string next = paging["next"].asString();
    GraphRequest("/me/apprequests?access_token=" + TokenQuery() + "&next=" + FormEncode(next), false, "", {},
                 [this, callback, collected](bool ok, const std::string& body) {
                   if (!ok) return Answer(callback, ERRORQX::NETWORK_FAILED);
                   processGetAppRequestResult(callback, collected, &body);
                 });
    return;
  }
  acceptRequests(collected, callback);
}

// Sends one DELETE for each collected request, all in a single batch post. The operations stand in
// the same order as the list, which is how the results are matched to it later.
void FacebookX::acceptRequests(std::shared_ptr<Json::Value> list, const Callback& callback) {
  if (!list) return Answer(callback, ERRORQX::INVALID_REQUEST);
  Json::Value batch(Json::arrayValue);
  for (const Json::Value& element : *list) {
    if (!element.isObject() || !element["id"].isString()) return Answer(callback, ERRORQX::BAD_RESPONSE);
    Json::Value operation(Json::objectValue);
    operation["method"] = "DELETE";
    operation["relative_url"] = element["id"];
    batch.append(operation);
  }
  // With nothing to delete, no post is made and the caller gets success with the empty list.
  if (batch.empty()) return Answer(callback, ERRORQX::SUCCESS, list.get());

  // The same text must stand in the header and in the body. In the body each use has "--" in
  // front, and the last one has "--" behind it too, which marks the end.
  const std::string boundary = kBoundary;
  std::string body;
  body += "\r\n--" + boundary + "\r\n";
  body += "Content-Disposition: form-data; name=\"access_token\"\r\n\r\n";
  body += getAccessToken();
  body += "\r\n--" + boundary + "\r\n";
  body += "Content-Disposition: form-data; name=\"batch\"\r\n\r\n";
  body += CompactJson(batch);
  body += "--" + boundary + "--\r\n";
  // Taken as a number because the batch is gone when the answer arrives.
  const Json::ArrayIndex size = batch.size();
  GraphRequest("", true, body, {"Content-Type: multipart/form-data; boundary=" + boundary},
               [callback, list, size](bool ok, const std::string& text) {
                 if (!ok) return Answer(callback, ERRORQX::NETWORK_FAILED);
                 Json::Value answer;
                 if (!ParseJson(text, answer)) return Answer(callback, ERRORQX::PARSE_FAILED);
                 // Results are matched by position alone, so a different count makes them useless
                 // and the list is left unchanged.
                 if (!answer.isArray() || answer.size() != size) return Answer(callback, ERRORQX::BAD_RESPONSE);
                 for (Json::ArrayIndex i = 0; i < size; ++i) {
                   const Json::Value& result = answer[i];
                   bool done = result.isObject() && result["code"].isInt() && result["code"].asInt() == 200;
                   // A failed entry becomes null and is not removed, so the indexes keep matching
                   // the answer. Codes 200, 404, 200 leave the first and third entries and a null
                   // between them. The call as a whole still reports SUCCESS, so the callback must
                   // skip nulls.
                   if (!done) (*list)[i] = Json::Value();
                 }
                 Answer(callback, ERRORQX::SUCCESS, list.get());
               });
}

#if defined(HF_HAVE_JNI) && HF_HAVE_JNI
extern "C" {

// The Java machine finds this function by its name, which spells out the package, class and
// method, so renaming any of them on one side breaks the link.
JNIEXPORT void JNICALL Java_com_korvu_FacebookX_FacebookXBridge_LoginCallback(JNIEnv*, jclass, jlong handle,
                                                                                jint code) {
  // If the bridge was purged in the meantime, this makes a new one with nothing pending, and the
  // late handle is logged and ignored.
  FacebookX::sharedFacebookX()->OnLogin(static_cast<int64_t>(handle), static_cast<int>(code));
}

JNIEXPORT void JNICALL Java_com_korvu_FacebookX_FacebookXBridge_SendRequestCallback(JNIEnv*, jclass, jlong handle,
                                                                                      jint code) {
  FacebookX::sharedFacebookX()->OnSendRequests(static_cast<int64_t>(handle), static_cast<int>(code));
}

}  // extern "C"
#endif
