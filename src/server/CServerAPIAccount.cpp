// The account side of the server client: the public-address lookup, push registration,
// registration and login, the tuning values and the item updates.
#include <algorithm>
#include <cstdint>
#include <string>

#include <json/value.h>

#include "data/CBuildConfig.h"
#include "data/CCommonUserData.h"
#include "data/Utilities.h"
#include "engine/base/Log.h"
#include "engine/network/HttpResponse.h"
#include "engine/platform/UserDefault.h"
#include "server/CServerAPI.h"
#include "server/ServerAnswer.h"

using server_answer::Field;
using server_answer::IsInteger;
using server_answer::ReadDecimalText;
using server_answer::ReadInteger;
using server_answer::ReadText;

namespace {

// Record values read without adding the key when it is missing.
std::string RecordText(const CCommonUserData& record, const char* key) {
  auto found = record.m_mData.find(key);
  return found == record.m_mData.end() ? std::string() : found->second.asString();
}

int RecordInt(const CCommonUserData& record, const char* key) {
  auto found = record.m_mData.find(key);
  return found == record.m_mData.end() ? 0 : found->second.asInt();
}

// An IPv4 or IPv6 address as text: anything else from a lookup service (a page, a huge text)
// is no address to store and send on with the registration.
bool LooksLikeIpAddress(const std::string& ip) {
  if (ip.empty() || ip.size() > 45) return false;
  for (char c : ip) {
    const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    if (!hex && c != '.' && c != ':') return false;
  }
  return true;
}

std::string EchoLookupUrl(const std::string& service) {
  if (service.empty()) return service;
  return service + (service.back() == '/' ? "json" : "/json");
}

}  // namespace

// ---- Public address ---------------------------------------------------------------------------

std::array<std::string, CServerAPI::IP_ADDRESS_URL_COUNT> CServerAPI::IP_ADDRESS_URL() {
  CBuildConfig& config = CBuildConfig::Get();
  config.EnsureLoaded();
  const std::vector<std::string>& echo = config.IpEchoUrls();
  return {config.ApiBaseUrl() + "v1/user/get-ip/23", EchoLookupUrl(echo.size() > 0 ? echo[0] : ""),
          EchoLookupUrl(echo.size() > 1 ? echo[1] : "")};
}

void CServerAPI::TryGetIPAddress() {
  const int stored = engine::UserDefault::getInstance().getIntegerForKey(IP_ADDRESS_TIME_KEY, 0);
  const long long age = static_cast<long long>(GetCurrentDateTime()) - stored;
  if (age >= -IP_ADDRESS_INTERVAL && age <= IP_ADDRESS_INTERVAL) return;
  GetIPAddress();
}

void CServerAPI::GetIPAddress() {
  if (!m_pcCommonUserData || !PassAttempt(K_REQUEST_GET_IP_ADDRESS)) return;
  const std::string url = IP_ADDRESS_URL()[m_iIPAddressIndex];
  m_iIPAddressIndex = (m_iIPAddressIndex + 1) % IP_ADDRESS_URL_COUNT;
  Send(url, false, std::string(), "get-ip", [](CServerAPI& api, engine::HttpResponse* response) {
    // Anything but a text "ip" sends the next lookup, to the next URL.
    Json::Value answer;
    std::string ip;
    if (response == nullptr || !response->isSucceed() || !ParseAnswer(response, answer) ||
        !ReadText(answer, "ip", ip) || !LooksLikeIpAddress(ip)) {
      api.GetIPAddress();
      return;
    }
    api.m_aAttempts[K_REQUEST_GET_IP_ADDRESS] = 0;
    api.m_pcCommonUserData->m_mData["PlayerIPAddress"] = ip;
    api.m_pcCommonUserData->SaveData();
    // Remembered so that the next start within a day does not ask again.
    engine::UserDefault& settings = engine::UserDefault::getInstance();
    settings.setIntegerForKey(IP_ADDRESS_TIME_KEY, GetCurrentDateTime());
    settings.flush();
  });
}

// ---- Push registration ------------------------------------------------------------------------

void CServerAPI::RegisterGCM() {
  if (!m_pcCommonUserData || !PassAttempt(K_REQUEST_REGISTER_GCM)) return;
  const FormPairs pairs = {{"gcm_token", RecordText(*m_pcCommonUserData, "PlayerGCMToken")},
                           {"os_type", RecordText(*m_pcCommonUserData, "PlayerOSType")}};
  PostForm(
      K_REQUEST_REGISTER_GCM, "v1/gcm/register/", pairs, std::string(),
      [](CServerAPI& api) {
        api.ReportAnalytics("gcm", "register", "failed");
        api.RegisterGCM();
      },
      [](CServerAPI& api, const Json::Value& answer) { api.HandleRegisterGCM(answer); });
}

void CServerAPI::HandleRegisterGCM(const Json::Value& answer) {
  int id = 0;
  if (!ReadInteger(answer, "id_gcm", id)) {
    ReportAnalytics("gcm", "register", "failed");
    return;
  }
  m_pcCommonUserData->m_mData["PlayerGCMID"] = id;
  m_pcCommonUserData->SaveData();
  ReportAnalytics("gcm", "register", "success");
}

// ---- Registration and login -------------------------------------------------------------------

CServerAPI::FormPairs CServerAPI::RegistrationPairs() const {
  const CCommonUserData& record = *m_pcCommonUserData;
  return {{"gcm_id", std::to_string(record.GetPlayerGCMID())},
          {"username", record.GetPlayerFacebookUsername()},
          {"name", record.GetPlayerFacebookName()},
          {"gender", record.GetPlayerFacebookGender()},
          {"email", record.GetPlayerFacebookEmail()},
          {"birthdate", record.GetPlayerFacebookBirthdate()},
          {"url_profile_picture", record.GetPlayerFacebookAvatarUrl()},
          {"register_ip", record.GetPlayerIPAddress()},
          {"fb_token", record.GetPlayerFacebookToken()},
          {"fb_uid", record.GetPlayerFacebookID()}};
}

void CServerAPI::RegisterUser() {
  if (!m_pcCommonUserData || !PassAttempt(K_REQUEST_REGISTER_USER)) return;
  PostForm(
      K_REQUEST_REGISTER_USER, "v1/user/register/", RegistrationPairs(), std::string(),
      [](CServerAPI& api) { api.RegisterUser(); },
      [](CServerAPI& api, const Json::Value& answer) { api.HandleRegisterUser(answer); });
}

void CServerAPI::HandleRegisterUser(const Json::Value& answer) {
  CCommonUserData& record = *m_pcCommonUserData;

  // A new account: the server only tells us its number, and learns our coins in return.
  int id = 0;
  if (ReadInteger(answer, "id", id)) {
    // 0 is "not registered": an answer that says so (or less) is no account, and would cut the
    // player off from the server.
    if (id <= 0) {
      engine::log("CServerAPI: registration answered id %d; kept ours", id);
      return;
    }
    record.SetPlayerID(id);
    record.SaveData();
    UpdateItemUser(0, 5, "{\"coin\":\"" + std::to_string(record.GetPlayerCoin()) + "\"}");
    return;
  }

  // An existing account: the id comes encoded, with the progress kept at the server.
  std::string encodedId;
  if (ReadText(answer, "id", encodedId)) {
    // Any text decodes to some number; only one that encodes back to the same text is an id.
    const hashidsxx::Hashids coder = CreatePlayerIdCoder();
    const std::vector<uint64_t> decoded = coder.decode(encodedId);
    if (!decoded.empty() && decoded.front() > 0 && decoded.front() <= INT32_MAX && coder.encode(decoded) == encodedId) {
      record.SetPlayerID(static_cast<int32_t>(decoded.front()));
    } else {
      engine::log("CServerAPI: registration answered an id that is no player id; kept ours");
    }
  }
  using server_answer::Clamp;
  int value = 0;
  if (ReadDecimalText(answer, "level", value)) record.SetPlayerLevel(Clamp(value, 1, EXP_TABLE_SIZE));
  if (ReadDecimalText(answer, "experience", value)) {
    // Never below the floor of the level we hold; enough experience may raise the level, never
    // lower it.
    const int level = record.GetPlayerLevel();
    const int exp = std::max(Clamp(value, 0, server_answer::kMaxExperience), record.GetExpTotalFromLevel(level - 1));
    const int expLevel = record.GetLevelFromExp(exp);
    if (expLevel > level) record.SetPlayerLevel(expLevel);
    record.m_mData["PlayerExp"] = exp;
  }
  if (ReadDecimalText(answer, "coin", value)) record.m_mData["PlayerCoin"] = Clamp(value, 0, server_answer::kMaxCount);
  // Any heart time is a stock (the economy counts ages in 64 bits and a future one as empty).
  if (ReadDecimalText(answer, "heart", value)) record.m_mData["PlayerHeartTime"] = value;
  if (ReadDecimalText(answer, "diamond", value)) {
    record.m_mData["PlayerDiamond"] = Clamp(value, 0, server_answer::kMaxCount);
  }
  ShowCategoryList(1);
  record.SaveData();
}

void CServerAPI::Login() {
  if (!m_pcCommonUserData || !PassAttempt(K_REQUEST_LOGIN)) return;
  const CCommonUserData& record = *m_pcCommonUserData;
  FormPairs pairs = RegistrationPairs();
  pairs.insert(pairs.end(), {{"level", std::to_string(record.GetPlayerLevel())},
                             {"heart", std::to_string(record.GetPlayerHeartTime())},
                             {"coin", std::to_string(record.GetPlayerCoin())},
                             {"diamond", std::to_string(RecordInt(record, "PlayerDiamond"))},
                             {"experience", std::to_string(RecordInt(record, "PlayerExp"))},
                             {"last_daily_bonus", std::to_string(RecordInt(record, "PlayerLastDailyBonus"))}});
  PostForm(K_REQUEST_LOGIN, "v1/user/login/", pairs, std::string(), [](CServerAPI& api) { api.Login(); },
           nullptr);
}

// ---- Configuration ----------------------------------------------------------------------------

void CServerAPI::GetConfig() {
  if (!m_pcCommonUserData || !PassAttempt(K_REQUEST_GET_CONFIG)) return;
  PostForm(
      K_REQUEST_GET_CONFIG, "v1/user/config-me/", IdentityPairs(), std::string(),
      [](CServerAPI& api) { api.GetConfig(); },
      [](CServerAPI& api, const Json::Value& answer) { api.HandleGetConfig(answer); });
}

void CServerAPI::HandleGetConfig(const Json::Value& answer) {
  CCommonUserData& record = *m_pcCommonUserData;

  const Json::Value* gains = Field(answer, "incremental_exp");
  if (gains != nullptr && gains->isArray()) {
    static const char* const kGainKeys[] = {"ExpGain0", "ExpGain1", "ExpGain2", "ExpGain3"};
    for (Json::ArrayIndex i = 0; i < 4 && i < gains->size(); ++i) {
      int gain = 0;
      if (server_answer::NumberToInt((*gains)[i], gain)) {
        record.m_mData[kGainKeys[i]] = server_answer::Clamp(gain, 0, server_answer::kMaxExpGain);
      }
    }
  }
  int n = 0;
  if (ReadInteger(answer, "n_value", n)) {
    record.m_mData["ExpValueN"] = server_answer::Clamp(n, server_answer::kMinExpValueN, server_answer::kMaxExpValueN);
  }

  auto refill = [&answer](const char* name, std::vector<std::string>& texts) {
    texts.clear();
    const Json::Value* list = Field(answer, name);
    if (list == nullptr || !list->isArray()) return;
    for (const Json::Value& text : *list) {
      if (text.isString()) texts.push_back(text.asString());
    }
  };
  refill("string_complete", record.m_vShareTextsComplete);
  refill("string_pamer_score", record.m_vShareTextsBrag);

  record.GenerateExpTable();
}

// ---- Item updates -----------------------------------------------------------------------------

void CServerAPI::UpdateItemUser(int category, int type, std::string value) {
  if (!m_pcCommonUserData || !PassAttempt(K_REQUEST_UPDATE_ITEM_USER)) return;
  FormPairs pairs = IdentityPairs();
  if (category != -1) pairs.emplace_back("category_id", std::to_string(category));
  pairs.emplace_back("update_type", std::to_string(type));
  pairs.emplace_back("update_value", value);
  PostForm(
      K_REQUEST_UPDATE_ITEM_USER, "v1/user/update-item/", pairs, std::string(),
      [category, type, value](CServerAPI& api) { api.UpdateItemUser(category, type, value); }, nullptr);
}
