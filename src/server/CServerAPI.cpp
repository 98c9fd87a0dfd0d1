#include "server/CServerAPI.h"

#include <cstdint>

#include "data/CAppDataAccessHelper.h"
#include "data/CBuildConfig.h"
#include "data/CCommonUserData.h"
#include "data/CHmacSha256.h"
#include "data/Utilities.h"
#include "engine/base/Log.h"
#include "server/FormEncoding.h"

namespace {

// Fixed texts the game server expects in the block, exactly as written.
const char kUserAgent[] = "Zorvak4Meltu Client v.1.0";
const char kNonce[] = "HMAC-SHA512";
const char kAppIdentifier[] = "MD5";
const char kApiVersion[] = "1.0";
const char kPlayerIdAlphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ1234567890";
const uint32_t kPlayerIdMinLength = 8;

const CBuildConfig& Config() {
  CBuildConfig& config = CBuildConfig::Get();
  if (!config.EnsureLoaded()) engine::log("CServerAPI: no configuration, requests cannot be signed");
  return config;
}

}  // namespace

CServerAPI* CServerAPI::s_pInstance = nullptr;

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
  const uint64_t wide = static_cast<uint64_t>(static_cast<int64_t>(playerId));
  return CreatePlayerIdCoder().encode(&wide, &wide + 1);
}

void CServerAPI::GenerateRequiredParam(std::string& out, std::string endpoint) {
  // The server does not read a signature of the block, so none is computed.
  ComposeRequiredParam(out, endpoint, CurrentPlayerID(), GetCurrentDateTime());
}

std::string CServerAPI::GenerateUrlDistraction() { return ComposeUrlDistraction(CurrentPlayerID()); }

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
    out.push_back(kHex[byte >> 4]);
    out.push_back(kHex[byte & 0x0f]);
  }
}
