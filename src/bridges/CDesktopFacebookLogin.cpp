/*
 * Runs a Facebook login from the game's request to its answer. Login queues the handle, picks a
 * token and, unless scripted, sends a profile request; the response, the time-out in Advance or an
 * injected result then ends the wait. All of these endings meet in Finish, which settles the state
 * before it answers the queued handles. The waiting flag and the attempt number keep late
 * responses from ending a login twice.
 */
#include "bridges/CDesktopFacebookLogin.h"

#include <json/reader.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "bridges/FacebookX.h"
#include "data/CAppDataAccessHelper.h"
#include "data/CBuildConfig.h"
#include "data/CCommonUserData.h"
#include "engine/base/Log.h"
#include "engine/network/HttpClient.h"
#include "server/FormEncoding.h"

namespace {

// Returns false so that a caller can refuse in one statement; error may be null.
bool Refuse(std::string* error, const char* reason) {
  if (error) *error = reason;
  return false;
}

// 128 bits from the system's entropy source, as hex.
std::string FreshToken() {
  std::random_device source;
  std::string token = "desktop-";
  // Eight hex digits and the terminating zero. Four rounds after the eight-character prefix give a
  // token of 40 characters.
  char part[9];
  for (int i = 0; i < 4; ++i) {
    std::snprintf(part, sizeof part, "%08x", static_cast<unsigned>(source()));
    token += part;
  }
  return token;
}

// The profile id of a Graph answer; empty when the answer is not a profile.
std::string ProfileId(const std::string& body) {
  Json::CharReaderBuilder builder;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  Json::Value value;
  std::string errors;
  if (!reader->parse(body.data(), body.data() + body.size(), &value, &errors)) return std::string();
  // The object test must come first, because indexing an array or a number by name is an error in
  // JsonCpp. A numeric id counts as no profile.
  if (!value.isObject() || !value["id"].isString()) return std::string();
  return value["id"].asString();
}

}  // namespace

CDesktopFacebookLogin::CDesktopFacebookLogin(float timeoutSeconds, Notice notice)
    : m_fTimeout(timeoutSeconds), m_fnNotice(std::move(notice)), m_pAlive(std::make_shared<bool>(true)) {}

CDesktopFacebookLogin::~CDesktopFacebookLogin() = default;

std::string CDesktopFacebookLogin::ChooseToken() const {
  if (CCommonUserData* record = CAppDataAccessHelper::m_pcCommonUserData) {
    std::string kept = record->GetPlayerFacebookToken();
    if (!kept.empty()) return kept;
  }
  const char* chosen = std::getenv("HURUFALL_FACEBOOK_TOKEN");
  if (chosen && *chosen) return chosen;
  return FreshToken();
}

void CDesktopFacebookLogin::Login(int64_t handle) {
  // A second tap while one waits joins it: answering the first on its own would take down the
  // wait cover the second has just put up.
  m_bWaiting = true;
  // Joining also restarts the clock and outdates the request already sent. With a time-out of 10
  // seconds, a second login at 8 seconds moves the limit to 18, and only the newer request's
  // response counts.
  m_vHandles.push_back(handle);
  m_fWaited = 0.0f;
  ++m_uAttempt;
  m_sToken = ChooseToken();
  if (!m_bScripted) AskGraph();
}

// Token and id stay stored, but their accessors answer empty while this flag is off. A login still
// waiting is not cancelled.
void CDesktopFacebookLogin::Logout() { m_bLoggedIn = false; }

void CDesktopFacebookLogin::AskGraph() {
  CBuildConfig::Get().EnsureLoaded();
  std::string url = CBuildConfig::Get().GraphApiUrl();
  while (!url.empty() && url.back() == '/') url.pop_back();
  // The base has lost its trailing slashes by now, so exactly one precedes "me". Encoding keeps a
  // '&' or '+' in the token from changing the query.
  url += "/me?access_token=" + FormEncode(m_sToken) + "&fields=id";
  auto request = engine::HttpRequest::create();
  request->setUrl(url);
  request->setRequestType(engine::HttpRequest::Type::GET);
  // The callback holds a raw this, and m_pAlive dies with the object, so the expired() test has to
  // stand before any member is read.
  std::weak_ptr<bool> alive = m_pAlive;
  const unsigned attempt = m_uAttempt;
  request->setResponseCallback([this, alive, attempt](engine::HttpClient*, engine::HttpResponse* response) {
    // Gone, or an answer to a login that has ended already (timed out, say).
    if (alive.expired() || !m_bWaiting || attempt != m_uAttempt) return;
    // Code 0 means that no server answered; an HTTP error or a body without an id is reported as a
    // refusal instead.
    if (!response || response->getResponseCode() == 0) return Finish(false, MESSAGE_NO_ANSWER);
    std::string id = response->isSucceed() ? ProfileId(response->getResponseDataString()) : std::string();
    if (id.empty()) return Finish(false, MESSAGE_REFUSED);
    m_sFacebookId = id;
    Finish(true, nullptr);
  });
  engine::HttpClient::getInstance().send(request);
}

void CDesktopFacebookLogin::Advance(float dt) {
  if (!m_bWaiting || m_bScripted) return;
  m_fWaited += dt;
  if (m_fWaited >= m_fTimeout) Finish(false, MESSAGE_NO_ANSWER);
}

void CDesktopFacebookLogin::Finish(bool loggedIn, const char* message) {
  m_bWaiting = false;
  m_bLoggedIn = loggedIn;
  if (!loggedIn) m_sFacebookId.clear();
  if (message && m_fnNotice) m_fnNotice(message);
  // The handles are moved out and the state is set before anyone is told: a handler may start a
  // new login from OnLogin, which then fills the emptied list instead of changing the one being
  // walked.
  std::vector<int64_t> handles;
  handles.swap(m_vHandles);
  for (int64_t handle : handles) {
    FacebookX::sharedFacebookX()->OnLogin(handle, loggedIn ? ERRORQX::SUCCESS : ERRORQX::LOGIN_FAILED);
  }
}

// This also works while a Graph request is under way, since its later response finds the wait over
// or a newer attempt number.
bool CDesktopFacebookLogin::InjectOk(std::string* error) {
  if (!m_bWaiting) return Refuse(error, "no Facebook login is waiting");
  // The id is the Graph's; without an answer from it the game's profile fetch decides.
  m_sFacebookId.clear();
  Finish(true, nullptr);
  return true;
}

bool CDesktopFacebookLogin::InjectCancel(std::string* error) {
  if (!m_bWaiting) return Refuse(error, "no Facebook login is waiting");
  Finish(false, MESSAGE_CANCELLED);
  return true;
}

bool CDesktopFacebookLogin::InjectFail(std::string* error) {
  if (!m_bWaiting) return Refuse(error, "no Facebook login is waiting");
  Finish(false, MESSAGE_FAILED);
  return true;
}
