// The game-server endpoints: account, configuration, item updates, packs, daily bonus, store and
// messages. Every one of them first passes the common block check.
#include <cstdint>
#include <ctime>
#include <sstream>

#include "data/CSha256.h"
#include "server/CServerAPI.h"
#include "server/FormEncoding.h"
#include "tools/devserver/DevServer.h"
#include "tools/devserver/JsonText.h"

namespace devserver {

namespace {

using Params = std::map<std::string, std::string>;

// Clock reading in whole seconds, widened to 64 bits. Registration, login and the daily bonus all
// use it, so the times they store or send share one scale.
int64_t Now() { return static_cast<int64_t>(std::time(nullptr)); }

// Every number the game sends is a 32-bit one; anything wider is refused, not stored.
bool InGameRange(int64_t value) { return value >= INT32_MIN && value <= INT32_MAX; }

// Takes an optional minus sign followed by digits only, so "+5", " 5", "5.0", "-" and the empty
// text all fail. out is written only on success; updateItem relies on that when it passes fields
// of the player row directly.
bool ParseInteger(const std::string& text, int64_t& out) {
  // The length cap keeps std::stoll from throwing: 18 nines still fit in 64 bits. It counts every
  // character, so a long run of leading zeros is refused too.
  if (text.empty() || text.size() > 18) return false;
  size_t i = text[0] == '-' ? 1 : 0;
  if (i == text.size() || text.find_first_not_of("0123456789", i) != std::string::npos) return false;
  const int64_t value = std::stoll(text);
  // "2147483647" passes, while "2147483648" converts fine but is turned away here.
  if (!InGameRange(value)) return false;
  out = value;
  return true;
}

// A whole-number parameter; an absent optional one gives fallback.
bool IntParam(const Params& params, const char* name, bool required, int64_t fallback, int64_t& out, Reply& error) {
  auto it = params.find(name);
  // The fallback covers absence only. A parameter that is present but empty goes on to
  // ParseInteger and is refused, even when it is optional.
  if (it == params.end()) {
    if (!required) {
      out = fallback;
      return true;
    }
    error = Reply::Error(400, std::string("\"") + name + "\" is missing", name);
    return false;
  }
  if (!ParseInteger(it->second, out)) {
    error = Reply::Error(400, std::string("\"") + name + "\" must be a whole number of 32 bits", name);
    return false;
  }
  return true;
}

// Absent and empty look the same to the caller. Where the difference matters, as in login, the map
// is asked directly.
std::string TextParam(const Params& params, const char* name) {
  auto it = params.find(name);
  return it == params.end() ? std::string() : it->second;
}

// Feeds the text through SHA-256 and spells the digest in lower-case hex, two characters per byte,
// which gives 64 characters.
std::string Sha256Hex(const std::string& text) {
  static const char kHex[] = "0123456789abcdef";
  unsigned char digest[CSha256::DIGEST_SIZE];
  CSha256 sha;
  sha.Update(reinterpret_cast<const unsigned char*>(text.data()), static_cast<unsigned>(text.size()));
  sha.End(digest);
  std::string hex;
  for (unsigned char byte : digest) {
    // High half first: byte 0x3a becomes "3" and then "a".
    hex.push_back(kHex[byte >> 4]);
    hex.push_back(kHex[byte & 0x0f]);
  }
  return hex;
}

// One page of a list: the answer's "data", "page" and "next_page" (0 on the last page, which
// is how the client knows to stop).
Json::Value Page(const Json::Value& all, int64_t page, int pageSize) {
  Json::Value answer;
  // Set before the loop so that a page past the end still answers with an empty array instead of
  // having no "data" at all.
  answer["data"] = Json::Value(Json::arrayValue);
  // Pages count from 1: with 20 entries a page, page 3 starts at index 40. page is 64 bits wide,
  // so the product is worked out in 64 bits as well.
  const int64_t first = (page - 1) * pageSize;
  for (int64_t i = first; i < first + pageSize && i < static_cast<int64_t>(all.size()); ++i) {
    answer["data"].append(all[static_cast<Json::ArrayIndex>(i)]);
  }
  answer["page"] = Json::Int64(page);
  // With 45 entries and 20 a page, page 2 gives 40 < 45 and so names page 3, while page 3 gives 60
  // and so names 0. Exactly 40 entries end at page 2, with no empty page after it.
  answer["next_page"] = Json::Int64(first + pageSize < static_cast<int64_t>(all.size()) ? page + 1 : 0);
  answer["total"] = Json::UInt(all.size());
  return answer;
}

// Reads the page from the target's query string, not from the checked parameters, and takes page 1
// when none is named.
bool PageOf(const httplib::Request& request, int64_t& page, Reply& error) {
  const Params query = QueryOf(request);
  if (!IntParam(query, "page", false, 1, page, error)) return false;
  if (page < 1 || page > 1000000) {
    error = Reply::Error(400, "\"page\" must be 1 or more", "page");
    return false;
  }
  return true;
}

// Store items on offer: what is bought, with what, for how much.
struct SStoreItem {
  // m_iItem is what is bought (1 hearts, 2 coins) and m_iBy what pays for it (1 coins, 2
  // diamonds). The rows of kStore are filled by position, so the order of these fields must not
  // change on its own.
  int m_iId, m_iItem, m_iBy, m_iPrice, m_iAmount, m_iExclusive;
};
// Ids must stay unique, because buyStoreItem settles on the first row whose id matches.
const SStoreItem kStore[] = {
    {1, 1, 1, 100, 5, 0},    // 5 hearts for 100 coins
    {2, 1, 2, 5, 10, 0},     // 10 hearts for 5 diamonds
    {3, 2, 2, 10, 500, 0},   // 500 coins for 10 diamonds
    {4, 2, 2, 50, 3000, 1},  // 3000 coins for 50 diamonds, once
};

// Days are numbered from 1 to this value. showDailyBonus lists them and createDailyBonus refuses a
// day outside them, so both follow a change here.
const int kDailyBonusDays = 7;

}  // namespace

// The pattern is a regular expression that wants exactly one more segment after path, which
// therefore has to end in a slash. With idInPath a run of digits comes before that segment and is
// captured as group 1, which the handler reads from the request's matches.
void DevServer::addGameRoute(const std::string& path, GameHandler handler, bool idInPath) {
  const std::string pattern = "/" + path + (idInPath ? "([0-9]+)/" : "") + "[^/]+";
  // The server keeps this lambda after addGameRoute returns, so it owns a copy of handler; the
  // inner lambda only borrows that copy for the call to serve. The final true marks the route as
  // open to fault injection.
  m_server.Post(pattern, [this, handler](const httplib::Request& req, httplib::Response& res) {
    serve(req, res, [this, &handler](const httplib::Request& r) { return game(r, handler); }, true);
  });
}

// Each route goes through addGameRoute and so through game(), which means a handler added here can
// count on a checked block and a held lock.
void DevServer::addGameRoutes() {
  addGameRoute("v1/user/register/", [this](GameRequest& r) { return registerUser(r); });
  addGameRoute("v1/user/login/", [this](GameRequest& r) { return login(r); });
  addGameRoute("v1/user/config-me/", [this](GameRequest& r) { return config(r); });
  addGameRoute("v1/user/update-item/", [this](GameRequest& r) { return updateItem(r); });
  addGameRoute("v1/gcm/register/", [this](GameRequest& r) { return registerPush(r); });
  addGameRoute("v1/category/show-list/", [this](GameRequest& r) { return packList(r); });
  addGameRoute("v1/category/show-detail/", [this](GameRequest& r) { return packWords(r); });
  addGameRoute("v1/category/buy/", [this](GameRequest& r) { return buyPack(r); });
  addGameRoute("v1/user/show-daily-bonus/", [this](GameRequest& r) { return showDailyBonus(r); });
  // The one route with a number in its path: the day stands between this prefix and the last
  // segment.
  addGameRoute("v1/user/create-daily-bonus/", [this](GameRequest& r) { return createDailyBonus(r); }, true);
  addGameRoute("v1/user/take-daily-bonus/", [this](GameRequest& r) { return takeDailyBonus(r); });
  addGameRoute("v1/store/grab/", [this](GameRequest& r) { return grabStore(r); });
  addGameRoute("v1/store/buy/", [this](GameRequest& r) { return buyStoreItem(r); });
  addGameRoute("v1/message/grab/", [this](GameRequest& r) { return grabMessages(r); });
  addGameRoute("v1/message/read/", [this](GameRequest& r) { return readMessage(r); });
}

// Turns a raw request into a GameRequest and runs the handler on it. The host is needed first
// because the block check takes it as input, and packList later builds banner addresses from it.
Reply DevServer::game(const httplib::Request& request, const GameHandler& handler) {
  const std::string host = request.get_header_value("Host");
  if (host.empty()) return Reply::Error(400, "the request has no Host header");
  GameRequest game{request, CheckCommonBlock(host, RawPathOf(request), request.body), host};
  // Refused before the lock is taken, so a bad block never waits for the database.
  if (!game.m_sBlock.m_bValid) return Reply::Error(401, game.m_sBlock.m_sError, game.m_sBlock.m_sField);
  // Held for the whole handler, so that finding a player, changing the row and saving it cannot
  // interleave with another game request. A std::mutex cannot be locked twice by one thread, so
  // handlers must not lock it again.
  std::lock_guard<std::mutex> lock(m_stateMutex);
  return handler(game);
}

// On true, player holds the stored row; on false, error holds the answer and the caller has to
// return it. Player id 0 means no player, as it does in packList and registerPush.
bool DevServer::requirePlayer(GameRequest& request, PlayerRow& player, Reply& error, bool carriesFacebookId) {
  if (request.m_sBlock.m_iPlayerId == 0 || !m_database.findPlayer(request.m_sBlock.m_iPlayerId, player)) {
    error = Reply::Error(404, "no such player; register first", "user_id");
    return false;
  }
  if (!carriesFacebookId) return true;
  auto it = request.params().find("fb_uid");
  // The comparison applies only when the row has a Facebook id; a row without one passes whatever
  // "fb_uid" says.
  if (!player.m_sFacebookId.empty() && (it == request.params().end() || it->second != player.m_sFacebookId)) {
    error = Reply::Error(403, "\"fb_uid\" is not this player's", "fb_uid");
    return false;
  }
  return true;
}

// Creates an account, or refreshes the profile of one already known by its Facebook id. The two
// cases answer differently: a known player gets an encoded id and the stored progress as strings,
// a new one just a plain numeric id.
Reply DevServer::registerUser(GameRequest& request) {
  const Params& p = request.params();
  const std::string facebookId = TextParam(p, "fb_uid");
  if (facebookId.empty()) return Reply::Error(400, "\"fb_uid\" is missing", "fb_uid");
  // The account is whoever the access token belongs to, not whoever the request says it is.
  GraphUser owner;
  if (!m_graph.userForToken(TextParam(p, "fb_token"), owner) || owner.m_sId != facebookId) {
    return Reply::Error(403, "\"fb_token\" does not belong to \"fb_uid\"", "fb_token");
  }
  Reply error;
  int64_t gcmId = 0;
  if (!IntParam(p, "gcm_id", false, 0, gcmId, error)) return error;

  PlayerRow player;
  // For a known account this fills player with the stored row, so the assignments below replace
  // the profile and leave level, coins and the rest as they were.
  const bool known = m_database.findPlayerByFacebookId(facebookId, player);
  player.m_sFacebookId = facebookId;
  // These profile fields are set unconditionally, so a parameter left out becomes an empty text.
  // login differs: it keeps the stored text in that case.
  player.m_sUsername = TextParam(p, "username");
  player.m_sName = TextParam(p, "name");
  player.m_sGender = TextParam(p, "gender");
  player.m_sEmail = TextParam(p, "email");
  player.m_sBirthdate = TextParam(p, "birthdate");
  player.m_sPictureUrl = TextParam(p, "url_profile_picture");
  // 0 means none was sent, so the push id already on the row survives.
  if (gcmId != 0) player.m_iGcmId = gcmId;

  Json::Value answer;
  if (known) {
    // A returning account: the id comes encoded, with the progress kept here.
    if (!m_database.savePlayer(player)) return Reply::Error(500, "cannot store the player");
    // encode is given a begin and an end, so the id is put into an int and passed as a range of
    // one element.
    const int id = static_cast<int>(player.m_iId);
    answer["id"] = CServerAPI::CreatePlayerIdCoder().encode(&id, &id + 1);
    answer["level"] = std::to_string(player.m_iLevel);
    answer["experience"] = std::to_string(player.m_iExperience);
    answer["coin"] = std::to_string(player.m_iCoin);
    answer["heart"] = std::to_string(player.m_iHeartTime);
    answer["diamond"] = std::to_string(player.m_iDiamond);
    return Reply::Ok(answer);
  }
  player.m_sRegisterIp = TextParam(p, "register_ip");
  // Hearts are kept as a moment in time, not as a count. This one lies 65100 seconds back, which
  // is 18 hours and 5 minutes.
  player.m_iHeartTime = Now() - 65100;  // a full stock of hearts
  if (!m_database.insertPlayer(player)) return Reply::Error(500, "cannot store the player");
  // Has to follow insertPlayer, since the message and the answer both use the id the row holds
  // after the insert.
  m_database.addMessage(player.m_iId, "Selamat datang di hurufall, " + player.m_sName + "!");
  answer["id"] = Json::Int64(player.m_iId);
  return Reply::Ok(answer);
}

// Takes over the progress the client sends: six numbers are required and replace the stored ones,
// while texts and the push id are optional. Nothing is saved until every number has been read.
Reply DevServer::login(GameRequest& request) {
  PlayerRow player;
  Reply error;
  if (!requirePlayer(request, player, error)) return error;
  const Params& p = request.params();
  if (!player.m_sFacebookId.empty()) {
    GraphUser owner;
    if (!m_graph.userForToken(TextParam(p, "fb_token"), owner) || owner.m_sId != player.m_sFacebookId) {
      return Reply::Error(403, "\"fb_token\" does not belong to this player", "fb_token");
    }
  }
  // The numbers are parsed straight into this copy. If one of them fails, the half-filled copy is
  // dropped and the stored row stays as it was.
  PlayerRow updated = player;
  int64_t gcmId = 0;
  // The chain stops at the first failure, so the error names the first bad parameter in this
  // order. An absent "gcm_id" falls back to the stored one.
  if (!IntParam(p, "level", true, 0, updated.m_iLevel, error) ||
      !IntParam(p, "heart", true, 0, updated.m_iHeartTime, error) ||
      !IntParam(p, "coin", true, 0, updated.m_iCoin, error) ||
      !IntParam(p, "diamond", true, 0, updated.m_iDiamond, error) ||
      !IntParam(p, "experience", true, 0, updated.m_iExperience, error) ||
      !IntParam(p, "last_daily_bonus", true, 0, updated.m_iLastDailyBonus, error) ||
      !IntParam(p, "gcm_id", false, player.m_iGcmId, gcmId, error)) {
    return error;
  }
  updated.m_iGcmId = gcmId;
  // Each parameter name is paired with a pointer to the field it fills, so another optional text
  // needs just one more pair.
  for (auto field : {std::make_pair("username", &PlayerRow::m_sUsername), std::make_pair("name", &PlayerRow::m_sName),
                     std::make_pair("gender", &PlayerRow::m_sGender), std::make_pair("email", &PlayerRow::m_sEmail),
                     std::make_pair("birthdate", &PlayerRow::m_sBirthdate),
                     std::make_pair("url_profile_picture", &PlayerRow::m_sPictureUrl)}) {
    // A text that is sent empty clears the field; one that is not sent leaves it alone.
    if (p.count(field.first)) updated.*field.second = p.at(field.first);
  }
  if (!m_database.savePlayer(updated)) return Reply::Error(500, "cannot store the player");
  Json::Value answer;
  answer["status"] = "ok";
  answer["id"] = Json::Int64(updated.m_iId);
  answer["server_time"] = Json::Int64(Now());
  return Reply::Ok(answer);
}

// The answer is the same fixed set for everyone, so no player is looked up and the request goes
// unnamed.
Reply DevServer::config(GameRequest&) {
  Json::Value answer;
  // The member starts out null, and the first append turns it into an array.
  for (int gain : {1, 2, 5, 10}) answer["incremental_exp"].append(gain);
  answer["n_value"] = 100;
  for (const char* text : {"Seru banget main hurufall, ayo ikut main!", "Naik level lagi nih, siapa mau nyusul?"}) {
    answer["string_complete"].append(text);
  }
  for (const char* text : {"Coba kalahkan skorku di hurufall!", "Skorku lagi tinggi nih, berani tanding?"}) {
    answer["string_pamer_score"].append(text);
  }
  return Reply::Ok(answer);
}

// Records the raw update first, then applies it to the pack result or the player row if it can be
// read. Text that is no JSON object, or a type not handled below, is still answered with "ok", but
// with "applied" false.
Reply DevServer::updateItem(GameRequest& request) {
  PlayerRow player;
  Reply error;
  if (!requirePlayer(request, player, error)) return error;
  const Params& p = request.params();
  // -1 stands for no pack; type 1 needs a category of 0 or more before it applies anything.
  int64_t category = -1, type = 0;
  if (!IntParam(p, "category_id", false, -1, category, error) || !IntParam(p, "update_type", true, 0, type, error)) {
    return error;
  }
  // Checked by presence, so an empty value is let through and recorded. It also keeps at() below
  // from throwing.
  if (!p.count("update_value")) return Reply::Error(400, "\"update_value\" is missing", "update_value");
  const std::string& value = p.at("update_value");
  // Kept as it came, whatever it holds; only then read for what it changes.
  if (!m_database.recordItemUpdate(player.m_iId, category, type, value)) {
    return Reply::Error(500, "cannot store the update");
  }

  Json::Value fields;
  bool applied = false;
  std::string refused;  // the field that is there but no 32-bit whole number
  // Reads one field, as a number or as text: {"level": 12} and {"level": "12"} both give 12. An
  // absent field returns false quietly, while one that is there but unusable, such as 12.5, is
  // also noted in refused.
  auto number = [&fields, &refused](const char* name, int64_t& out) {
    if (!fields.isMember(name)) return false;
    const Json::Value& v = fields[name];
    if (v.isString() && ParseInteger(v.asString(), out)) return true;
    // The type is tested as well because isInt() alone also accepts a real such as 12.0.
    if ((v.type() == Json::intValue || v.type() == Json::uintValue) && v.isInt()) {
      out = v.asInt();
      return true;
    }
    if (refused.empty()) refused = name;
    return false;
  };
  // The object test has to come before number() is used, since isMember() may not be called on an
  // array or a plain value.
  if (ParseJson(value, fields) && fields.isObject()) {
    int64_t a = 0, b = 0;
    switch (type) {
      case 1:
        // raisePackResult is reached only when both numbers were read, so a bad "star" cannot
        // leave a score stored without it.
        applied = category >= 0 && number("score", a) && number("star", b) &&
                  m_database.raisePackResult(player.m_iId, category, a, b);
        break;
      // This and the cases below write straight into the player row in memory; it reaches the
      // database only in the save further down.
      case 2: applied = number("level", player.m_iLevel); break;
      case 3: applied = number("experience", player.m_iExperience); break;
      case 4: applied = number("heart", player.m_iHeartTime); break;
      case 5: applied = number("coin", player.m_iCoin); break;
      default: break;
    }
    // Stands before the save, so a refused field changes no progress, though the raw update stays
    // recorded.
    if (!refused.empty()) {
      return Reply::Error(400, "\"" + refused + "\" in \"update_value\" must be a whole number of 32 bits", "update_value");
    }
    // Type 1 is left out because raisePackResult works on the database itself and the player row
    // has not changed.
    if (applied && type != 1 && !m_database.savePlayer(player)) return Reply::Error(500, "cannot store the player");
  }
  Json::Value answer;
  answer["status"] = "ok";
  answer["applied"] = applied;
  return Reply::Ok(answer);
}

// Works without an account: a token sent with no known player is registered under player 0. The
// database is given the hash of the token, not the token itself.
Reply DevServer::registerPush(GameRequest& request) {
  const Params& p = request.params();
  const std::string token = TextParam(p, "gcm_token");
  if (token.empty()) return Reply::Error(400, "\"gcm_token\" is missing", "gcm_token");
  PlayerRow player;
  const bool known = request.m_sBlock.m_iPlayerId != 0 && m_database.findPlayer(request.m_sBlock.m_iPlayerId, player);
  const int64_t id = m_database.registerPushToken(Sha256Hex(token), TextParam(p, "os_type"), known ? player.m_iId : 0);
  if (id == 0) return Reply::Error(500, "cannot store the push token");
  if (known) {
    // Kept on the row so that a later login without "gcm_id" falls back to it.
    player.m_iGcmId = id;
    m_database.savePlayer(player);
  }
  Json::Value answer;
  answer["id_gcm"] = Json::Int64(id);
  return Reply::Ok(answer);
}

Reply DevServer::packList(GameRequest& request) {
  int64_t page = 1;
  Reply error;
  if (!PageOf(request.m_rRequest, page, error)) return error;
  // Pack id to the pair of score and star. It stays empty without a player, and the entries then
  // carry no "detail_user".
  std::map<int64_t, std::pair<int64_t, int64_t>> results;
  if (request.m_sBlock.m_iPlayerId != 0) results = m_database.packResults(request.m_sBlock.m_iPlayerId);

  Json::Value all(Json::arrayValue);
  // The whole list is built before Page cuts it, so that "total" and "next_page" count every pack.
  for (const SPackSource& pack : m_packs.packs()) {
    Json::Value entry;
    entry["id"] = pack.m_iId;
    entry["name"] = pack.m_sName;
    entry["description"] = pack.m_sDescription;
    entry["level"] = std::to_string(pack.m_iLevel);
    entry["order_number"] = std::to_string(pack.m_iOrderNumber);
    entry["hashtag"] = pack.m_sHashtag;
    entry["promote_name"] = pack.m_sPromoteName;
    entry["promote_url"] = pack.m_sPromoteUrl;
    // A bare file name is one of our banners; a full address is passed on as it is.
    const std::string& image = pack.m_sAdsImages;
    // compare() looks at no more characters than the name has, so short and empty names are fine.
    // A bare "a.png" becomes /banners/a.png on the host the client itself used.
    const bool isUrl = image.compare(0, 7, "http://") == 0 || image.compare(0, 8, "https://") == 0;
    entry["ads_images"] = image.empty() || isUrl ? image : "http://" + request.m_sHost + "/banners/" + image;
    entry["ads_url"] = pack.m_sAdsUrl;
    entry["type"] = std::to_string(pack.m_iType);
    auto result = results.find(pack.m_iId);
    if (result != results.end()) {
      entry["detail_user"]["score"] = std::to_string(result->second.first);
      entry["detail_user"]["star"] = std::to_string(result->second.second);
    }
    all.append(entry);
  }
  return Reply::Ok(Page(all, page, m_sOptions.m_iPageSize));
}

Reply DevServer::packWords(GameRequest& request) {
  int64_t page = 1, id = 0;
  Reply error;
  if (!PageOf(request.m_rRequest, page, error) || !IntParam(request.params(), "category_id", true, 0, id, error)) {
    return error;
  }
  // The range is tested before the cast to int, and an id outside it ends in the same 404 as an
  // unknown pack.
  const SPackSource* pack = id > 0 && id < INT32_MAX ? m_packs.find(static_cast<int>(id)) : nullptr;
  if (!pack) return Reply::Error(404, "no such pack", "category_id");
  Json::Value all(Json::arrayValue);
  // The map's key becomes "id_word". at() throws on a missing key, so every word must have both
  // "alphabet" and "word".
  for (const auto& word : PackWordMap(*pack)) {
    Json::Value entry;
    entry["id_word"] = word.first;
    entry["alphabet"] = word.second.asValueMap().at("alphabet").asString();
    entry["word"] = word.second.asValueMap().at("word").asString();
    all.append(entry);
  }
  return Reply::Ok(Page(all, page, m_sOptions.m_iPageSize));
}

// Checks the player and the pack, then writes a purchase record of kind "category" that holds the
// ids as compact JSON. Store purchases use the same table call with kind "store".
Reply DevServer::buyPack(GameRequest& request) {
  PlayerRow player;
  Reply error;
  int64_t id = 0, price = 0;
  if (!requirePlayer(request, player, error) || !IntParam(request.params(), "category_id", true, 0, id, error) ||
      !IntParam(request.params(), "category_id_price", true, 0, price, error)) {
    return error;
  }
  // The order matters: find() is given the narrowed id only after both range tests have passed.
  if (id <= 0 || id >= INT32_MAX || !m_packs.find(static_cast<int>(id))) {
    return Reply::Error(404, "no such pack", "category_id");
  }
  Json::Value details;
  details["category_id"] = Json::Int64(id);
  details["category_id_price"] = Json::Int64(price);
  Json::Value answer;
  answer["status"] = "ok";
  answer["purchase_id"] = Json::Int64(m_database.recordPurchase(player.m_iId, "category", CompactJson(details)));
  return Reply::Ok(answer);
}

Reply DevServer::showDailyBonus(GameRequest& request) {
  PlayerRow player;
  Reply error;
  if (!requirePlayer(request, player, error)) return error;
  Json::Value answer;
  for (int day = 1; day <= kDailyBonusDays; ++day) {
    Json::Value bonus;
    bonus["daily_bonus_id"] = day;
    bonus["day"] = std::to_string(day);
    // Days 1 to 6 give 20, 40 and so on up to 120 coins; day 7 gives 5 diamonds.
    bonus["reward"] = day == kDailyBonusDays ? "diamond" : "coin";
    bonus["value"] = std::to_string(day == kDailyBonusDays ? 5 : day * 20);
    answer["data"].append(bonus);
  }
  answer["taken"] = m_database.dailyBonuses(player.m_iId);
  answer["last_daily_bonus"] = std::to_string(player.m_iLastDailyBonus);
  return Reply::Ok(answer);
}

// First of two steps: it opens an entry for the day and returns its id, which the client sends
// back to takeDailyBonus as "trdailybonususer_id" together with the day.
Reply DevServer::createDailyBonus(GameRequest& request) {
  PlayerRow player;
  Reply error;
  if (!requirePlayer(request, player, error)) return error;
  int64_t day = 0;
  // The route lets any run of digits through, so day 0, day 8 and numbers too long to parse are
  // turned away here.
  if (!ParseInteger(request.m_rRequest.matches[1], day) || day < 1 || day > kDailyBonusDays) {
    return Reply::Error(404, "no such daily bonus");
  }
  Json::Value answer;
  answer["trdailybonususer_id"] = Json::Int64(m_database.createDailyBonus(player.m_iId, day));
  answer["daily_bonus_id"] = Json::Int64(day);
  return Reply::Ok(answer);
}

Reply DevServer::takeDailyBonus(GameRequest& request) {
  PlayerRow player;
  Reply error;
  int64_t entry = 0, day = 0;
  if (!requirePlayer(request, player, error) ||
      !IntParam(request.params(), "trdailybonususer_id", true, 0, entry, error) ||
      !IntParam(request.params(), "daily_bonus_id", true, 0, day, error)) {
    return error;
  }
  // The database judges player, entry and day together. Only TAKEN goes on, so a repeated request
  // gets 409 and does not move the time of the last bonus.
  switch (m_database.takeDailyBonus(player.m_iId, entry, day)) {
    case TakeResult::NOT_FOUND: return Reply::Error(404, "no such daily bonus for this player");
    case TakeResult::ALREADY_TAKEN: return Reply::Error(409, "this daily bonus was taken already");
    case TakeResult::TAKEN: break;
  }
  player.m_iLastDailyBonus = Now();
  m_database.savePlayer(player);
  Json::Value answer;
  answer["status"] = "ok";
  answer["daily_bonus_id"] = Json::Int64(day);
  return Reply::Ok(answer);
}

Reply DevServer::grabStore(GameRequest& request) {
  PlayerRow player;
  Reply error;
  int64_t item = 0, by = 0, exclusive = 0;
  // The false is there because this call does not carry "fb_uid"; the player still has to exist.
  if (!requirePlayer(request, player, error, false) || !IntParam(request.params(), "purchase_item", true, 0, item, error) ||
      !IntParam(request.params(), "purchase_by", true, 0, by, error) ||
      !IntParam(request.params(), "purchase_exclusive", true, 0, exclusive, error)) {
    return error;
  }
  Json::Value answer;
  answer["data"] = Json::Value(Json::arrayValue);
  for (const SStoreItem& offer : kStore) {
    // 0 matches any item or payment, but "purchase_exclusive" has no such wildcard. Item 1,
    // payment 0 and exclusive 0 give offers 1 and 2; item 2 with the same rest gives offer 3
    // alone.
    if ((item != 0 && offer.m_iItem != item) || (by != 0 && offer.m_iBy != by) || offer.m_iExclusive != exclusive) {
      continue;
    }
    Json::Value entry;
    entry["purchase_id"] = offer.m_iId;
    entry["purchase_item"] = std::to_string(offer.m_iItem);
    entry["purchase_by"] = std::to_string(offer.m_iBy);
    entry["price"] = std::to_string(offer.m_iPrice);
    entry["amount"] = std::to_string(offer.m_iAmount);
    entry["exclusive"] = std::to_string(offer.m_iExclusive);
    answer["data"].append(entry);
  }
  return Reply::Ok(answer);
}

Reply DevServer::buyStoreItem(GameRequest& request) {
  PlayerRow player;
  Reply error;
  int64_t id = 0, item = 0, by = 0;
  if (!requirePlayer(request, player, error) || !IntParam(request.params(), "purchase_id", true, 0, id, error) ||
      !IntParam(request.params(), "purchase_item", true, 0, item, error) ||
      !IntParam(request.params(), "purchase_by", true, 0, by, error)) {
    return error;
  }
  for (const SStoreItem& offer : kStore) {
    if (offer.m_iId != id) continue;
    // The id is known at this point, so a mismatch is a 400 and not a 404. Offer 3 has to come
    // with item 2 and payment 2.
    if (offer.m_iItem != item || offer.m_iBy != by) {
      return Reply::Error(400, "the item or the payment does not match the offer", "purchase_item");
    }
    Json::Value details;
    details["purchase_id"] = Json::Int64(id);
    details["purchase_item"] = Json::Int64(item);
    details["purchase_by"] = Json::Int64(by);
    Json::Value answer;
    answer["status"] = "ok";
    // This is the id of the new purchase record, not the offer id the client sent under the same
    // name.
    answer["purchase_id"] = Json::Int64(m_database.recordPurchase(player.m_iId, "store", CompactJson(details)));
    answer["amount"] = std::to_string(offer.m_iAmount);
    return Reply::Ok(answer);
  }
  return Reply::Error(404, "no such offer", "purchase_id");
}

Reply DevServer::grabMessages(GameRequest& request) {
  PlayerRow player;
  Reply error;
  if (!requirePlayer(request, player, error)) return error;
  Json::Value answer;
  answer["data"] = m_database.messages(player.m_iId);
  return Reply::Ok(answer);
}

// Accepts two forms: a comma-separated list in "message_i3d", or one message with an explicit
// status. When the list is present, the other parameters are not read.
Reply DevServer::readMessage(GameRequest& request) {
  PlayerRow player;
  Reply error;
  if (!requirePlayer(request, player, error)) return error;
  const Params& p = request.params();
  Json::Value answer;
  answer["status"] = "ok";
  if (p.count("message_i3d")) {
    // A list of ids marked read at once; ids that are not this player's are passed over.
    int updated = 0;
    std::istringstream list(p.at("message_i3d"));
    std::string piece;
    // "4,7" gives two ids and a trailing comma adds none, but "4,,7" has an empty piece and is
    // refused. An empty list runs no round and answers with 0 updated.
    while (std::getline(list, piece, ',')) {
      int64_t id = 0;
      if (!ParseInteger(piece, id)) return Reply::Error(400, "\"message_i3d\" must list whole numbers", "message_i3d");
      if (m_database.setMessageStatus(player.m_iId, id, 1)) ++updated;
    }
    answer["updated"] = updated;
    return Reply::Ok(answer);
  }
  int64_t id = 0, status = 0;
  if (!IntParam(p, "id_message", true, 0, id, error) || !IntParam(p, "status_message", true, 0, status, error)) {
    return error;
  }
  // Unlike in the list form, a message that cannot be updated for this player is an error here.
  if (!m_database.setMessageStatus(player.m_iId, id, status)) return Reply::Error(404, "no such message", "id_message");
  answer["updated"] = 1;
  return Reply::Ok(answer);
}

}  // namespace devserver
