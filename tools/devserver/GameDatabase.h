#pragma once
// What the development server remembers: players, their item updates, pack results, push
// registrations, daily bonuses, purchases and messages, in one SQLite file. Access tokens are
// never stored, and push tokens only as their SHA-256.
#include <sqlite3.h>
#include <json/json.h>

#include <cstdint>
#include <map>
#include <string>
#include <utility>

namespace devserver {

struct PlayerRow {
  int64_t m_iId = 0;
  std::string m_sFacebookId, m_sUsername, m_sName, m_sGender, m_sEmail, m_sBirthdate, m_sPictureUrl, m_sRegisterIp;
  int64_t m_iGcmId = 0;
  int64_t m_iLevel = 1, m_iExperience = 0, m_iHeartTime = 0, m_iCoin = 0, m_iDiamond = 0, m_iLastDailyBonus = 0;
};

enum class TakeResult { TAKEN, ALREADY_TAKEN, NOT_FOUND };

class GameDatabase {
 public:
  GameDatabase() = default;
  ~GameDatabase();
  GameDatabase(const GameDatabase&) = delete;
  GameDatabase& operator=(const GameDatabase&) = delete;

  // Opens (or creates) the file and its tables; ":memory:" keeps everything in memory.
  bool open(const std::string& path);

  bool findPlayer(int64_t id, PlayerRow& out);
  bool findPlayerByFacebookId(const std::string& facebookId, PlayerRow& out);
  // Inserts a new player and fills in its id.
  bool insertPlayer(PlayerRow& player);
  // Writes every field of an existing player.
  bool savePlayer(const PlayerRow& player);

  // category < 0 is stored as NULL (the update named no pack).
  bool recordItemUpdate(int64_t playerId, int64_t category, int64_t type, const std::string& value);
  // Keeps the best score and the most stars ever reported for the pack.
  bool raisePackResult(int64_t playerId, int64_t category, int64_t score, int64_t stars);
  std::map<int64_t, std::pair<int64_t, int64_t>> packResults(int64_t playerId);  // pack -> (score, stars)

  // Same token, same id; 0 on failure.
  int64_t registerPushToken(const std::string& tokenSha256, const std::string& osType, int64_t playerId);

  int64_t createDailyBonus(int64_t playerId, int64_t dailyBonusId);
  TakeResult takeDailyBonus(int64_t playerId, int64_t entryId, int64_t dailyBonusId);
  Json::Value dailyBonuses(int64_t playerId);

  int64_t recordPurchase(int64_t playerId, const std::string& kind, const std::string& details);

  int64_t addMessage(int64_t playerId, const std::string& text);
  Json::Value messages(int64_t playerId);
  bool setMessageStatus(int64_t playerId, int64_t messageId, int64_t status);

  // For the inspection endpoints.
  Json::Value allPlayers();
  Json::Value allItemUpdates();

 private:
  bool exec(const char* sql);

  sqlite3* m_db = nullptr;
};

}  // namespace devserver
