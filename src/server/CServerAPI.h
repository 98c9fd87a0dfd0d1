#pragma once
// The game-server client. Every operation sends one asynchronous request and handles its answer on
// the main thread (the engine's HTTP client posts every response there). Nothing is shown to the
// player when the server is away: a transport failure sends the same operation again, and each
// operation's attempt counter bounds how often that happens in a row.
//
// Every request carries the common parameter block built here and ends its URL with the player's
// encoded id; the endpoint operations append their own pairs to the block with AppendFormPair
// (server/FormEncoding.h), so no value from the record can start a parameter of its own.
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "server/Hashids.h"

class CCommonUserData;

namespace Json {
class Value;
}
namespace engine {
class HttpResponse;
}

class CServerAPI {
 public:
  // The operations that keep an attempt counter, one counter each.
  enum K_REQUEST {
    K_REQUEST_GET_IP_ADDRESS,
    K_REQUEST_REGISTER_GCM,
    K_REQUEST_REGISTER_USER,
    K_REQUEST_LOGIN,
    K_REQUEST_GET_CONFIG,
    K_REQUEST_UPDATE_ITEM_USER,
    K_REQUEST_SHOW_CATEGORY_LIST,
    K_REQUEST_SHOW_CATEGORY_DETAIL,
    K_REQUEST_GRAB_MESSAGE,
    K_REQUEST_READ_MESSAGE,
    K_REQUEST_UPDATE_MESSAGE_STATUS,
    K_REQUEST_GRAB_ITEM_USER,
    K_REQUEST_BUY_STORE_ITEM,
    K_REQUEST_SHOW_DAILY_BONUS,
    K_REQUEST_CREATE_DAILY_BONUS,
    K_REQUEST_TAKE_DAILY_BONUS,
    K_REQUEST_BUY_CATEGORY,
    K_REQUEST_COUNT
  };
  // Sends in a row before an operation gives up (the next call then sends nothing and starts
  // the count again).
  static constexpr int IP_ADDRESS_ATTEMPT_LIMIT = 10;
  static constexpr int ATTEMPT_LIMIT = 5;
  // The IP lookup walks these in turn; the first one is our own server.
  static constexpr int IP_ADDRESS_URL_COUNT = 3;
  // A successful lookup is remembered here, so the next start within a day asks nobody.
  static constexpr const char* IP_ADDRESS_TIME_KEY = "GetIPAddressTime";
  static constexpr int IP_ADDRESS_INTERVAL = 86400;
  // Word files and banners younger than this are not downloaded again.
  static constexpr int CACHE_FILE_MAX_AGE = 259200;

  // Created on first use, deleted by purgeInstance() at shutdown. Answers still on their way when
  // the client is purged are dropped, never handed to a later instance.
  static CServerAPI* getInstance();
  static void purgeInstance();
  static CServerAPI* peekInstance() { return s_pInstance; }

  // Binds the client to the player record (CAppDataAccessHelper::m_pcCommonUserData) and empties
  // the pending pack queue. Operations called before it do nothing.
  void init();

  // ---- Request signing --------------------------------------------------------------------
  // Replaces out with the common block for the current player and clock. endpoint is the
  // request URL without its last path segment and query (base URL + endpoint path).
  void GenerateRequiredParam(std::string& out, std::string endpoint);
  // The player's encoded id, appended to the endpoint to form the request URL.
  std::string GenerateUrlDistraction();
  // Clears out, then writes the HMAC-SHA-256 of the length bytes at data, keyed with the X-Auth
  // key text, as 64 lowercase hex digits.
  void GenerateXAuth(const char* data, unsigned length, std::string& out);

  // The same block and URL segment for an explicit player id and client time; the operator's
  // tool signs for any player with these.
  static void ComposeRequiredParam(std::string& out, const std::string& endpoint, int playerId,
                                   long long clientTime);
  static std::string ComposeUrlDistraction(int playerId);
  // The coder the game server shares with us: configured salt, minimum length 8, our alphabet.
  static hashidsxx::Hashids CreatePlayerIdCoder();

  // ---- Account, configuration and items --------------------------------------------------
  // The public address of the device: asks the lookup URLs in turn until one answers an "ip".
  void GetIPAddress();
  // GetIPAddress unless a lookup succeeded within the last day.
  void TryGetIPAddress();
  void RegisterGCM();
  void RegisterUser();
  void Login();
  void GetConfig();
  // category -1 sends no "category_id" at all.
  void UpdateItemUser(int category, int type, std::string value);

  // ---- Pack catalogue ---------------------------------------------------------------------
  void ShowCategoryList(int page);
  void ShowCategoryDetail(int id, int page);
  // Starts the word download of the next queued pack whose word file needs it; packs with a
  // fresh file are dropped from the queue without a request.
  void QueuingCategoryDetail();
  // Downloads the banner image of the catalogue entry under key into the banner folder, unless a
  // file younger than three days is there. Keys that are not plain file names and URLs other than
  // http and https are refused.
  void DownloadAdsBanner(const char* key);

  // ---- Daily bonus, store and messages (answers are parsed and not used) ------------------
  void GrabMessage();
  void ReadMessage(int id, int status);
  void UpdateMessageStatus(int unused);
  void GrabItemUser(int item, int by, int exclusive);
  void BuyStoreItem(int id, int item, int by);
  void ShowDailyBonus();
  void CreateDailyBonus(int n);
  void TakeDailyBonus(int a, int b);
  void BuyCategory(int id, int price);

  // ---- Hooks set by the screens -----------------------------------------------------------
  // Runs after a changed pack list was stored and loaded. The puzzle scene sets it to refresh its
  // HUD's pack list when it is the scene being shown; unset, nothing else happens.
  void SetCategoryListChangedHook(std::function<void()> hook) { m_fnCategoryListChanged = std::move(hook); }
  bool HasCategoryListChangedHook() const { return static_cast<bool>(m_fnCategoryListChanged); }

  // ---- State, for the operator's tool and tests -------------------------------------------
  const std::vector<int>& GetPendingPackQueue() const { return m_vPendingPackQueue; }
  int GetAttemptCount(K_REQUEST request) const { return m_aAttempts[request]; }
  int GetIPAddressIndex() const { return m_iIPAddressIndex; }
  // The lookup URLs in the order they are asked.
  static std::array<std::string, IP_ADDRESS_URL_COUNT> IP_ADDRESS_URL();

 private:
  using FormPairs = std::vector<std::pair<std::string, std::string>>;
  using AnswerHandler = std::function<void(CServerAPI& api, const Json::Value& answer)>;
  using RetryHandler = std::function<void(CServerAPI& api)>;

  CServerAPI();
  ~CServerAPI() = default;
  CServerAPI(const CServerAPI&) = delete;
  CServerAPI& operator=(const CServerAPI&) = delete;

  static int CurrentPlayerID();

  // Counts one send of the operation; false (and the count back to 0) when its limit is reached.
  bool PassAttempt(K_REQUEST request);
  // Builds and sends one POST: common block for base URL + path, then pairs; URL = endpoint +
  // player segment + query. retry runs on a transport failure, handle on a parsed answer (after
  // the attempt counter was cleared).
  void PostForm(K_REQUEST request, const std::string& path, const FormPairs& pairs,
                const std::string& query, RetryHandler retry, AnswerHandler handle);
  // The "username" and "fb_uid" pairs most endpoints start with.
  FormPairs IdentityPairs() const;
  // The ten registration pairs, shared by RegisterUser and Login.
  FormPairs RegistrationPairs() const;
  // Hands the response on the main thread to this client, if it is still the live one.
  using ResponseHandler = std::function<void(CServerAPI& api, engine::HttpResponse* response)>;
  void Send(const std::string& url, bool post, const std::string& body, const std::string& tag,
            ResponseHandler handler);
  static bool ParseAnswer(engine::HttpResponse* response, Json::Value& answer);

  void HandleRegisterGCM(const Json::Value& answer);
  void HandleRegisterUser(const Json::Value& answer);
  void HandleGetConfig(const Json::Value& answer);
  void HandleCategoryListPage(int page, const Json::Value& answer);
  void HandleCategoryDetailPage(int id, int page, const Json::Value& answer);
  // False when the pack's word file is fresh and no request is needed.
  bool StartCategoryDetail(int id, int page);
  void ReportAnalytics(const char* category, const char* action, const char* label);

  // Says once, in one line, that the game server cannot be reached (a request to it got no HTTP
  // answer at all), and again only after it has answered in between. The failed attempts
  // themselves are the HTTP client's detail lines (--verbose).
  static void NoteServerReachability(const std::string& url, const engine::HttpResponse* response);

  static CServerAPI* s_pInstance;
  static unsigned s_uGenerations;
  static bool s_bToldServerUnreachable;

  unsigned m_uGeneration = 0;
  CCommonUserData* m_pcCommonUserData = nullptr;
  std::vector<int> m_vPendingPackQueue;
  std::array<int, K_REQUEST_COUNT> m_aAttempts{};
  int m_iIPAddressIndex = 0;
  std::function<void()> m_fnCategoryListChanged;
};
