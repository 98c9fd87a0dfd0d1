/*
 * Keeps the server's players, progress, bonuses, purchases and messages in SQLite through one
 * connection. open() must succeed first, as it sets the handle the other methods use and creates
 * the tables. Each method then prepares its own statement, binds the values as parameters and
 * either runs it or steps through its rows. Players travel as PlayerRow, whose column order is
 * shared by the reading and binding helpers, while the listing methods build JSON directly.
 * Methods that return a new row's id answer 0 on failure, which is no valid id because the
 * numbering starts at 1.
 */
#include "tools/devserver/GameDatabase.h"

#include <ctime>

#include "engine/base/Log.h"
#include "tools/devserver/SqliteStatement.h"

namespace devserver {

namespace {

// Runs on each open. IF NOT EXISTS leaves present tables as they are, so a column added here does
// not reach an existing file. The key of pack_results and the UNIQUE token are needed by the ON
// CONFLICT clauses below, which SQLite rejects without them.
const char kSchema[] = R"sql(
PRAGMA foreign_keys = ON;
CREATE TABLE IF NOT EXISTS players (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  fb_uid TEXT NOT NULL DEFAULT '',
  username TEXT NOT NULL DEFAULT '', name TEXT NOT NULL DEFAULT '', gender TEXT NOT NULL DEFAULT '',
  email TEXT NOT NULL DEFAULT '', birthdate TEXT NOT NULL DEFAULT '',
  url_profile_picture TEXT NOT NULL DEFAULT '', register_ip TEXT NOT NULL DEFAULT '',
  gcm_id INTEGER NOT NULL DEFAULT 0,
  level INTEGER NOT NULL DEFAULT 1, experience INTEGER NOT NULL DEFAULT 0, heart INTEGER NOT NULL DEFAULT 0,
  coin INTEGER NOT NULL DEFAULT 0, diamond INTEGER NOT NULL DEFAULT 0, last_daily_bonus INTEGER NOT NULL DEFAULT 0,
  created_at INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS players_fb_uid ON players (fb_uid);
CREATE TABLE IF NOT EXISTS item_updates (
  id INTEGER PRIMARY KEY AUTOINCREMENT, player_id INTEGER NOT NULL, category_id INTEGER,
  update_type INTEGER NOT NULL, update_value TEXT NOT NULL, received_at INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS pack_results (
  player_id INTEGER NOT NULL, category_id INTEGER NOT NULL, score INTEGER NOT NULL, star INTEGER NOT NULL,
  PRIMARY KEY (player_id, category_id));
CREATE TABLE IF NOT EXISTS push_tokens (
  id INTEGER PRIMARY KEY AUTOINCREMENT, token_sha256 TEXT NOT NULL UNIQUE, os_type TEXT NOT NULL,
  player_id INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS daily_bonus_user (
  id INTEGER PRIMARY KEY AUTOINCREMENT, player_id INTEGER NOT NULL, daily_bonus_id INTEGER NOT NULL,
  created_at INTEGER NOT NULL, taken_at INTEGER);
CREATE TABLE IF NOT EXISTS purchases (
  id INTEGER PRIMARY KEY AUTOINCREMENT, player_id INTEGER NOT NULL, kind TEXT NOT NULL, details TEXT NOT NULL,
  created_at INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS messages (
  id INTEGER PRIMARY KEY AUTOINCREMENT, player_id INTEGER NOT NULL, text TEXT NOT NULL,
  status INTEGER NOT NULL DEFAULT 0, created_at INTEGER NOT NULL);
)sql";

// The order is a contract: ReadPlayer reads by these positions, and BindPlayerFields and the
// INSERT and UPDATE texts follow the same sequence. A new column has to go into all of them.
const char kPlayerColumns[] =
    "id, fb_uid, username, name, gender, email, birthdate, url_profile_picture, register_ip, gcm_id, level, "
    "experience, heart, coin, diamond, last_daily_bonus";

int64_t Now() { return static_cast<int64_t>(std::time(nullptr)); }

void ReadPlayer(const SqliteStatement& row, PlayerRow& out) {
  out.m_iId = row.integer(0);
  out.m_sFacebookId = row.text(1);
  out.m_sUsername = row.text(2);
  out.m_sName = row.text(3);
  out.m_sGender = row.text(4);
  out.m_sEmail = row.text(5);
  out.m_sBirthdate = row.text(6);
  out.m_sPictureUrl = row.text(7);
  out.m_sRegisterIp = row.text(8);
  out.m_iGcmId = row.integer(9);
  out.m_iLevel = row.integer(10);
  out.m_iExperience = row.integer(11);
  out.m_iHeartTime = row.integer(12);
  out.m_iCoin = row.integer(13);
  out.m_iDiamond = row.integer(14);
  out.m_iLastDailyBonus = row.integer(15);
}

// Binds the fields after the id, in kPlayerColumns order, from parameter 1.
void BindPlayerFields(SqliteStatement& s, const PlayerRow& p) {
  // As the id takes column 0 in ReadPlayer, the numbers here equal the column numbers there: coin
  // is 13 in both. Parameter 16 is left to the caller, which binds the creation time on insert and
  // the id on update.
  s.bind(1, p.m_sFacebookId).bind(2, p.m_sUsername).bind(3, p.m_sName).bind(4, p.m_sGender).bind(5, p.m_sEmail);
  s.bind(6, p.m_sBirthdate).bind(7, p.m_sPictureUrl).bind(8, p.m_sRegisterIp).bind(9, p.m_iGcmId);
  s.bind(10, p.m_iLevel).bind(11, p.m_iExperience).bind(12, p.m_iHeartTime).bind(13, p.m_iCoin);
  s.bind(14, p.m_iDiamond).bind(15, p.m_iLastDailyBonus);
}

}  // namespace

// sqlite3_close accepts null, which is what a failed open leaves in m_db.
GameDatabase::~GameDatabase() { sqlite3_close(m_db); }

bool GameDatabase::exec(const char* sql) {
  char* error = nullptr;
  // Runs the statements of the text in turn and stops at the first that fails; those before it
  // keep their effect. The error text is allocated by SQLite and must go back through
  // sqlite3_free.
  if (sqlite3_exec(m_db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
    engine::log("devserver: database: %s", error ? error : "failed");
    sqlite3_free(error);
    return false;
  }
  return true;
}

bool GameDatabase::open(const std::string& path) {
  if (sqlite3_open(path.c_str(), &m_db) != SQLITE_OK) {
    // Even a failed open usually yields a handle. It holds the error message, so it is read first
    // and closed after; clearing m_db then keeps the destructor from closing it again.
    engine::log("devserver: cannot open the database %s: %s", path.c_str(), m_db ? sqlite3_errmsg(m_db) : "");
    sqlite3_close(m_db);
    m_db = nullptr;
    return false;
  }
  // Waits up to two seconds for a lock held by another connection instead of failing at once.
  sqlite3_busy_timeout(m_db, 2000);
  return exec(kSchema);
}

// Returns false and leaves out untouched when no player has this id.
bool GameDatabase::findPlayer(int64_t id, PlayerRow& out) {
  SqliteStatement s(m_db, (std::string("SELECT ") + kPlayerColumns + " FROM players WHERE id = ?1").c_str());
  s.bind(1, id);
  if (!s.next()) return false;
  ReadPlayer(s, out);
  return true;
}

bool GameDatabase::findPlayerByFacebookId(const std::string& facebookId, PlayerRow& out) {
  // Players without a Facebook account store an empty fb_uid, so an empty search would match the
  // first of them.
  if (facebookId.empty()) return false;
  // The index on fb_uid is not unique. Should several players share an id, the oldest row is
  // chosen each time.
  SqliteStatement s(m_db, (std::string("SELECT ") + kPlayerColumns +
                           " FROM players WHERE fb_uid = ?1 ORDER BY id LIMIT 1").c_str());
  s.bind(1, facebookId);
  if (!s.next()) return false;
  ReadPlayer(s, out);
  return true;
}

// The id in player is ignored on the way in and filled with the new one on success.
bool GameDatabase::insertPlayer(PlayerRow& player) {
  SqliteStatement s(m_db,
                    "INSERT INTO players (fb_uid, username, name, gender, email, birthdate, url_profile_picture, "
                    "register_ip, gcm_id, level, experience, heart, coin, diamond, last_daily_bonus, created_at) "
                    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16)");
  BindPlayerFields(s, player);
  s.bind(16, Now());
  if (!s.run()) return false;
  // Has to be read before the next insert on this connection, which would replace it.
  player.m_iId = sqlite3_last_insert_rowid(m_db);
  return true;
}

// Writes each field of the row, so the caller should change a row it has read and not a fresh one,
// whose defaults would overwrite the stored values. The creation time stays as it was.
bool GameDatabase::savePlayer(const PlayerRow& player) {
  SqliteStatement s(m_db,
                    "UPDATE players SET fb_uid = ?1, username = ?2, name = ?3, gender = ?4, email = ?5, "
                    "birthdate = ?6, url_profile_picture = ?7, register_ip = ?8, gcm_id = ?9, level = ?10, "
                    "experience = ?11, heart = ?12, coin = ?13, diamond = ?14, last_daily_bonus = ?15 "
                    "WHERE id = ?16");
  BindPlayerFields(s, player);
  s.bind(16, player.m_iId);
  return s.run();
}

bool GameDatabase::recordItemUpdate(int64_t playerId, int64_t category, int64_t type, const std::string& value) {
  SqliteStatement s(m_db,
                    "INSERT INTO item_updates (player_id, category_id, update_type, update_value, received_at) "
                    "VALUES (?1, ?2, ?3, ?4, ?5)");
  s.bind(1, playerId);
  // A negative category means none and is stored as NULL, which allItemUpdates gives back as JSON
  // null. Category 0 is an ordinary value.
  if (category < 0) {
    s.bindNull(2);
  } else {
    s.bind(2, category);
  }
  s.bind(3, type).bind(4, value).bind(5, Now());
  return s.run();
}

bool GameDatabase::raisePackResult(int64_t playerId, int64_t category, int64_t score, int64_t stars) {
  // "excluded" is the row that could not be inserted. Score and stars are raised separately: with
  // 300 and 2 stored, a new 250 and 3 leaves 300 and 3, so the pair may come from two different
  // games.
  SqliteStatement s(m_db,
                    "INSERT INTO pack_results (player_id, category_id, score, star) VALUES (?1, ?2, ?3, ?4) "
                    "ON CONFLICT (player_id, category_id) DO UPDATE SET score = max(score, excluded.score), "
                    "star = max(star, excluded.star)");
  s.bind(1, playerId).bind(2, category).bind(3, score).bind(4, stars);
  return s.run();
}

// Maps each category to its score and stars, in that order. The table's key allows one row per
// category, so no entry overwrites another.
std::map<int64_t, std::pair<int64_t, int64_t>> GameDatabase::packResults(int64_t playerId) {
  std::map<int64_t, std::pair<int64_t, int64_t>> results;
  SqliteStatement s(m_db, "SELECT category_id, score, star FROM pack_results WHERE player_id = ?1");
  s.bind(1, playerId);
  while (s.next()) results[s.integer(0)] = {s.integer(1), s.integer(2)};
  return results;
}

// A token known already keeps its id and moves to the given player, so it belongs to one player at
// a time.
int64_t GameDatabase::registerPushToken(const std::string& tokenSha256, const std::string& osType, int64_t playerId) {
  SqliteStatement s(m_db,
                    "INSERT INTO push_tokens (token_sha256, os_type, player_id) VALUES (?1, ?2, ?3) "
                    "ON CONFLICT (token_sha256) DO UPDATE SET os_type = excluded.os_type, "
                    "player_id = excluded.player_id");
  s.bind(1, tokenSha256).bind(2, osType).bind(3, playerId);
  if (!s.run()) return 0;
  // The id is looked up because sqlite3_last_insert_rowid doesn't change when the conflict branch
  // updates a row.
  SqliteStatement id(m_db, "SELECT id FROM push_tokens WHERE token_sha256 = ?1");
  id.bind(1, tokenSha256);
  return id.next() ? id.integer(0) : 0;
}

// Adds a new entry on each call, even for a bonus the player already has. taken_at stays NULL
// until takeDailyBonus sets it.
int64_t GameDatabase::createDailyBonus(int64_t playerId, int64_t dailyBonusId) {
  SqliteStatement s(m_db, "INSERT INTO daily_bonus_user (player_id, daily_bonus_id, created_at) VALUES (?1, ?2, ?3)");
  s.bind(1, playerId).bind(2, dailyBonusId).bind(3, Now());
  return s.run() ? sqlite3_last_insert_rowid(m_db) : 0;
}

TakeResult GameDatabase::takeDailyBonus(int64_t playerId, int64_t entryId, int64_t dailyBonusId) {
  // The entry must match the player and the bonus as well as its id, so one player can't take
  // another's entry.
  SqliteStatement find(m_db,
                       "SELECT taken_at FROM daily_bonus_user WHERE id = ?1 AND player_id = ?2 AND "
                       "daily_bonus_id = ?3");
  find.bind(1, entryId).bind(2, playerId).bind(3, dailyBonusId);
  if (!find.next()) return TakeResult::NOT_FOUND;
  // A time in taken_at marks the entry as used, so a second call stops here and the first time is
  // kept.
  if (!find.isNull(0)) return TakeResult::ALREADY_TAKEN;
  SqliteStatement take(m_db, "UPDATE daily_bonus_user SET taken_at = ?1 WHERE id = ?2");
  take.bind(1, Now()).bind(2, entryId);
  return take.run() ? TakeResult::TAKEN : TakeResult::NOT_FOUND;
}

Json::Value GameDatabase::dailyBonuses(int64_t playerId) {
  // Starting from an array makes a player without entries answer [] and not null.
  Json::Value list(Json::arrayValue);
  SqliteStatement s(m_db,
                    "SELECT id, daily_bonus_id, created_at, taken_at FROM daily_bonus_user WHERE player_id = ?1 "
                    "ORDER BY id");
  s.bind(1, playerId);
  while (s.next()) {
    Json::Value entry;
    entry["trdailybonususer_id"] = Json::Int64(s.integer(0));
    entry["daily_bonus_id"] = Json::Int64(s.integer(1));
    // The time goes out as text while the ids are numbers; a client that reads these types depends
    // on the difference.
    entry["created_at"] = std::to_string(s.integer(2));
    entry["taken"] = !s.isNull(3);
    list.append(entry);
  }
  return list;
}

int64_t GameDatabase::recordPurchase(int64_t playerId, const std::string& kind, const std::string& details) {
  SqliteStatement s(m_db, "INSERT INTO purchases (player_id, kind, details, created_at) VALUES (?1, ?2, ?3, ?4)");
  s.bind(1, playerId).bind(2, kind).bind(3, details).bind(4, Now());
  return s.run() ? sqlite3_last_insert_rowid(m_db) : 0;
}

// The status is not given, so the message starts at the schema's default of 0.
int64_t GameDatabase::addMessage(int64_t playerId, const std::string& text) {
  SqliteStatement s(m_db, "INSERT INTO messages (player_id, text, created_at) VALUES (?1, ?2, ?3)");
  s.bind(1, playerId).bind(2, text).bind(3, Now());
  return s.run() ? sqlite3_last_insert_rowid(m_db) : 0;
}

Json::Value GameDatabase::messages(int64_t playerId) {
  Json::Value list(Json::arrayValue);
  SqliteStatement s(m_db, "SELECT id, text, status, created_at FROM messages WHERE player_id = ?1 ORDER BY id");
  s.bind(1, playerId);
  while (s.next()) {
    Json::Value entry;
    entry["id_message"] = Json::Int64(s.integer(0));
    entry["message"] = s.text(1);
    entry["status_message"] = std::to_string(s.integer(2));
    entry["created_at"] = std::to_string(s.integer(3));
    list.append(entry);
  }
  return list;
}

bool GameDatabase::setMessageStatus(int64_t playerId, int64_t messageId, int64_t status) {
  SqliteStatement s(m_db, "UPDATE messages SET status = ?1 WHERE id = ?2 AND player_id = ?3");
  s.bind(1, status).bind(2, messageId).bind(3, playerId);
  // An UPDATE that matches nothing is still a success to SQLite, so the count of changed rows
  // shows whether this player has the message. Setting the status it already has counts as a
  // change and returns true.
  return s.run() && sqlite3_changes(m_db) > 0;
}

// The keys are the column names, so m_iHeartTime appears as "heart". DevServer::graphFriends reads
// "fb_uid" and "name" from these rows, which must keep their names and stay strings.
Json::Value GameDatabase::allPlayers() {
  Json::Value list(Json::arrayValue);
  SqliteStatement s(m_db, (std::string("SELECT ") + kPlayerColumns + " FROM players ORDER BY id").c_str());
  while (s.next()) {
    PlayerRow p;
    ReadPlayer(s, p);
    Json::Value row;
    row["id"] = Json::Int64(p.m_iId);
    row["fb_uid"] = p.m_sFacebookId;
    row["username"] = p.m_sUsername;
    row["name"] = p.m_sName;
    row["gender"] = p.m_sGender;
    row["email"] = p.m_sEmail;
    row["birthdate"] = p.m_sBirthdate;
    row["url_profile_picture"] = p.m_sPictureUrl;
    row["register_ip"] = p.m_sRegisterIp;
    row["gcm_id"] = Json::Int64(p.m_iGcmId);
    row["level"] = Json::Int64(p.m_iLevel);
    row["experience"] = Json::Int64(p.m_iExperience);
    row["heart"] = Json::Int64(p.m_iHeartTime);
    row["coin"] = Json::Int64(p.m_iCoin);
    row["diamond"] = Json::Int64(p.m_iDiamond);
    row["last_daily_bonus"] = Json::Int64(p.m_iLastDailyBonus);
    list.append(row);
  }
  return list;
}

Json::Value GameDatabase::allItemUpdates() {
  Json::Value list(Json::arrayValue);
  SqliteStatement s(m_db,
                    "SELECT id, player_id, category_id, update_type, update_value FROM item_updates ORDER BY id");
  while (s.next()) {
    Json::Value row;
    row["id"] = Json::Int64(s.integer(0));
    row["player_id"] = Json::Int64(s.integer(1));
    // JSON null keeps an update without a category apart from one for category 0.
    row["category_id"] = s.isNull(2) ? Json::Value() : Json::Value(Json::Int64(s.integer(2)));
    row["update_type"] = Json::Int64(s.integer(3));
    row["update_value"] = s.text(4);
    list.append(row);
  }
  return list;
}

}  // namespace devserver
