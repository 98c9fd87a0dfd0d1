/*
 * Composes, sends and answers requests to the game server through one shared client object. A form
 * post starts with a block of fixed and per-player fields, gets the request's own pairs appended,
 * and goes to a URL that also carries the encoded player id. Answers return through a callback
 * that looks the client up again, then lead to a retry, a drop or the handler. init() has to run
 * before requests that need the player record, and again after purgeInstance().
 */
#include "server/CServerAPI.h"

#include <cstdint>
#include <memory>

#include <json/reader.h>
#include <json/value.h>

#include "bridges/AnalyticsX.h"
#include "data/CAppDataAccessHelper.h"
#include "data/OutsideJson.h"
#include "data/CBuildConfig.h"
#include "data/CCommonUserData.h"
#include "data/CHmacSha256.h"
#include "data/Utilities.h"
#include "engine/base/Log.h"
#include "engine/network/HttpClient.h"
#include "server/FormEncoding.h"

namespace {

// Fixed texts the game server expects in the block, exactly as written.
const char kUserAgent[] = "Zorvak4Meltu Client v.1.0";
const char kNonce[] = "HMAC-SHA512";
const char kAppIdentifier[] = "MD5";
const char kApiVersion[] = "1.0";
// The coder's output depends on this alphabet, its order, the minimum length and the salt
// together. Changing one of them changes the text for every player id.
const char kPlayerIdAlphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ1234567890";
const uint32_t kPlayerIdMinLength = 8;

const CBuildConfig& Config() {
  CBuildConfig& config = CBuildConfig::Get();
  // A failed load is only logged; the configuration is still returned, so callers get a valid
  // reference in either case.
  if (!config.EnsureLoaded()) engine::log("CServerAPI: no configuration, requests cannot be signed");
  return config;
}

}  // namespace

CServerAPI* CServerAPI::s_pInstance = nullptr;
// Grows by one with each client made and is not reset by purgeInstance(), so the first client is
// generation 1 and a replacement gets 2. A pointer alone would not do, as a new object may sit at
// the old address.
unsigned CServerAPI::s_uGenerations = 0;
bool CServerAPI::s_bToldServerUnreachable = false;

CServerAPI::CServerAPI() : m_uGeneration(++s_uGenerations) {}

CServerAPI* CServerAPI::getInstance() {
  if (!s_pInstance) s_pInstance = new CServerAPI();
  return s_pInstance;
}

void CServerAPI::purgeInstance() {
  delete s_pInstance;
  s_pInstance = nullptr;
}

hashidsxx::Hashids CServerAPI::CreatePlayerIdCoder() {
  return hashidsxx::Hashids(Config().HashidsSalt(), kPlayerIdMinLength, kPlayerIdAlphabet);
}

int CServerAPI::CurrentPlayerID() {
  // Without a record (tools, early start) the player is the new one: id 0.
  CCommonUserData* record = CAppDataAccessHelper::m_pcCommonUserData;
  return record ? record->GetPlayerID() : 0;
}

// Clears out first, so this block has to be written before a request's own pairs are appended.
void CServerAPI::ComposeRequiredParam(std::string& out, const std::string& endpoint, int playerId,
                                      long long clientTime) {
  const std::string hid = CreatePlayerIdCoder().encode(&playerId, &playerId + 1);
  out.clear();
  AppendFormPair(out, "X-AUTH", Config().ApiClient());
  AppendFormPair(out, "user_id", hid);
  AppendFormPair(out, "client_time", clientTime);
  AppendFormPair(out, "user_agent", kUserAgent);
  AppendFormPair(out, "nonce", kNonce);
  AppendFormPair(out, "app_identifier", kAppIdentifier);
  AppendFormPair(out, "api_version", kApiVersion);
  AppendFormPair(out, "api_endpoint", endpoint);
}

std::string CServerAPI::ComposeUrlDistraction(int playerId) {
  // The sign is kept while widening, so -1 becomes 18446744073709551615, while ids from 0 up keep
  // their value.
  const uint64_t wide = static_cast<uint64_t>(static_cast<int64_t>(playerId));
  return CreatePlayerIdCoder().encode(&wide, &wide + 1);
}

void CServerAPI::GenerateRequiredParam(std::string& out, std::string endpoint) {
  // The server does not read a signature of the block, so none is computed.
  ComposeRequiredParam(out, endpoint, CurrentPlayerID(), GetCurrentDateTime());
}

std::string CServerAPI::GenerateUrlDistraction() { return ComposeUrlDistraction(CurrentPlayerID()); }

// Writes the HMAC-SHA256 of data, keyed from the configuration, as 64 lower-case hex digits.
void CServerAPI::GenerateXAuth(const char* data, unsigned length, std::string& out) {
  static const char kHex[] = "0123456789abcdef";
  out.clear();
  const std::string& key = Config().XAuthKey();
  unsigned char tag[32];
  CHmacSha256 hmac;
  hmac.Begin(reinterpret_cast<const unsigned char*>(key.data()), static_cast<unsigned>(key.size()));
  hmac.Update(reinterpret_cast<const unsigned char*>(data), length);
  hmac.End(tag);
  for (unsigned char byte : tag) {
    // The high half comes first: byte 0x3f gives "3f".
    out.push_back(kHex[byte >> 4]);
    out.push_back(kHex[byte & 0x0f]);
  }
}

// ---- Sending and receiving ------------------------------------------------------------------

void CServerAPI::init() {
  // The pointer is copied once, so a record that replaces this one later is not seen until init()
  // runs again.
  m_pcCommonUserData = CAppDataAccessHelper::m_pcCommonUserData;
  m_vPendingPackQueue.clear();
  if (!m_pcCommonUserData) engine::log("CServerAPI: init() without a player record; requests stay unsent");
}

// Counts one attempt per request kind and tells whether it may be sent. With a limit of 3, three
// calls return true, and the fourth returns false and sets the count back to 0.
bool CServerAPI::PassAttempt(K_REQUEST request) {
  const int limit = request == K_REQUEST_GET_IP_ADDRESS ? IP_ADDRESS_ATTEMPT_LIMIT : ATTEMPT_LIMIT;
  if (m_aAttempts[request] >= limit) {
    // This ends a chain of retries; the next call from elsewhere may send again.
    m_aAttempts[request] = 0;
    return false;
  }
  ++m_aAttempts[request];
  return true;
}

void CServerAPI::Send(const std::string& url, bool post, const std::string& body, const std::string& tag,
                      ResponseHandler handler) {
  auto request = engine::HttpRequest::create();
  request->setUrl(url);
  request->setRequestType(post ? engine::HttpRequest::Type::POST : engine::HttpRequest::Type::GET);
  if (post) request->setRequestData(body);
  request->setTag(tag);
  // The callback finds the client again rather than holding it: after purgeInstance() (or a new
  // instance in its place) a late answer has nobody to talk to and is dropped.
  const unsigned generation = m_uGeneration;
  request->setResponseCallback([generation, handler, url](engine::HttpClient*, engine::HttpResponse* response) {
    // Runs before the client is looked up, so reachability is tracked even for answers that are
    // then dropped.
    NoteServerReachability(url, response);
    CServerAPI* api = s_pInstance;
    if (api == nullptr || api->m_uGeneration != generation) return;
    handler(*api, response);
  });
  engine::HttpClient::getInstance().send(std::move(request));
}

void CServerAPI::NoteServerReachability(const std::string& url, const engine::HttpResponse* response) {
  const std::string& server = CBuildConfig::Get().ApiBaseUrl();
  // An empty base URL would match the start of every URL, so it is excluded; requests to other
  // hosts say nothing about the game server.
  if (response == nullptr || server.empty() || url.compare(0, server.size(), server) != 0) return;
  // A status code means the server answered, even with an error such as 500. Only a failure with
  // code 0 counts as unreachable.
  if (response->isSucceed() || response->getResponseCode() != 0) {
    s_bToldServerUnreachable = false;  // it answered: a later outage is worth a line again
    return;
  }
  if (s_bToldServerUnreachable) return;
  s_bToldServerUnreachable = true;
  engine::log("hurufall: the game server %s cannot be reached; playing from the packaged question packs "
              "(--verbose shows every request)",
              server.c_str());
}

bool CServerAPI::ParseAnswer(engine::HttpResponse* response, Json::Value& answer) {
  const std::vector<char>& body = response->getResponseData();
  const char* begin = body.data();
  if (!ParseOutsideJson(begin, begin + body.size(), answer)) {
    engine::log("CServerAPI: answer from %s is not JSON; dropped", response->getHttpRequest()->getTag().c_str());
    return false;
  }
  return true;
}

// endpoint, url and query are joined as they are, so path and query must bring their own
// separators. The api_endpoint field holds the address without the player's segment and query.
// retry is called unchecked and must be set, while handle may be empty.
void CServerAPI::PostForm(K_REQUEST request, const std::string& path, const FormPairs& pairs,
                          const std::string& query, RetryHandler retry, AnswerHandler handle) {
  const std::string endpoint = Config().ApiBaseUrl() + path;
  std::string body;
  GenerateRequiredParam(body, endpoint);
  for (const auto& [name, value] : pairs) AppendFormPair(body, name, value);
  const std::string url = endpoint + GenerateUrlDistraction() + query;
  // The tag names the endpoint in log lines; the URL itself carries the player's segment.
  Send(url, true, body, path,
       [request, retry = std::move(retry), handle = std::move(handle)](CServerAPI& api,
                                                                       engine::HttpResponse* response) {
         if (response == nullptr || !response->isSucceed()) {
           retry(api);
           return;
         }
         Json::Value answer;
         // An answer that is not JSON is neither retried nor handled, and the attempt count stays
         // as it is.
         if (!ParseAnswer(response, answer)) return;
         // Reset before the handler runs, so a handler that sends the same kind of request starts
         // with a full set of attempts.
         api.m_aAttempts[request] = 0;
         if (handle) handle(api, answer);
       });
}

// Reads the record without a null check, so init() must have found one before this is called.
CServerAPI::FormPairs CServerAPI::IdentityPairs() const {
  return {{"username", m_pcCommonUserData->GetPlayerFacebookUsername()},
          {"fb_uid", m_pcCommonUserData->GetPlayerFacebookID()}};
}

void CServerAPI::ReportAnalytics(const char* category, const char* action, const char* label) {
  AnalyticsX::sharedAnalyticsX()->reportEvent(category, action, label, "");
}
