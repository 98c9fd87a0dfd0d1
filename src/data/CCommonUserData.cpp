/*
 * Keeps the player's record as a map from text keys to values, with typed accessors over it.
 * ResetData fills in a new player's values, and the getters look keys up through Read. Changes to
 * level, coins, bonus hearts and pack results are stored first and then announced through one
 * notifier shared by all records. Services are reached through a shared set of hooks, each tested
 * before its call, so a record also works with none installed.
 */
#include "data/CCommonUserData.h"

#include <cstdlib>
#include <limits>

#include "data/CHeartEconomy.h"
#include "data/CTutorialPages.h"
#include "data/Utilities.h"

using engine::Value;
using engine::ValueMap;

namespace {

// Brings a 64-bit result back into the int range by stopping at the nearer limit.
int ClampToInt32(int64_t v) {
  if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int>(v);
}

// Added in 64 bits because signed int overflow is undefined: 2147483600 + 100 gives 2147483647
// instead of wrapping to a negative amount.
int SaturatingAdd(int a, int b) { return ClampToInt32(static_cast<int64_t>(a) + b); }

// ResetData blanks these keys, and each has a getter below that spells the same text. A key
// renamed only here would leave its getter reading an absent entry.
const char* const kFacebookKeys[] = {
    "PlayerFacebookID",     "PlayerFacebookToken", "PlayerFacebookUsername",  "PlayerFacebookName",
    "PlayerFacebookGender", "PlayerFacebookEmail", "PlayerFacebookBirthdate", "PlayerFacebookAvatarUrl",
};

}  // namespace

CCommonUserData::CCommonUserData() {
  // Both calls are needed: ResetData fills the map and the last results but leaves the thumbnail
  // and video state alone, which DestroyContent sets. A later ResetData by itself keeps that state
  // too.
  ResetData();
  DestroyContent();
}

CCommonUserData::~CCommonUserData() {
  DestroyContent();
  // The bridges outlive records in tests and tools; never leave them pointing at a dead one.
  if (Hooks().m_fnDetachServices) Hooks().m_fnDetachServices(*this);
}

SCommonUserDataHooks& CCommonUserData::Hooks() {
  // One set serves all records. Being local to the function, it is built on first use, so a hook
  // can be installed during start-up whatever the order in which files are initialised.
  static SCommonUserDataHooks hooks;
  return hooks;
}

CRecordNotifier& CCommonUserData::Changes() {
  static CRecordNotifier notifier;
  return notifier;
}

// The notifier is shared, so the record is passed along to tell listeners whose value changed.
void CCommonUserData::Announce(ERecordChange change) const { Changes().Announce(*this, change); }

void CCommonUserData::Establish() {
  // The constructor does not call this, so a record stays unattached until its owner does. The
  // destructor calls the detach hook either way, so that hook must cope with a record that was
  // never attached.
  if (Hooks().m_fnAttachServices) Hooks().m_fnAttachServices(*this);
}

void CCommonUserData::PrepareToShutdown() {}

void CCommonUserData::DestroyContent() {
  m_vThumbnailPaths.clear();
  m_fThumbnailTimer = -1.0f;
  m_eVideoReward = K_VIDEO_REWARD_NONE;
  m_bVideoStarted = false;
}

void CCommonUserData::UpdateUD(float dt) {}

// Writes to the map directly and announces nothing itself, so code that shows these values has to
// refresh them after a reset.
void CCommonUserData::ResetData() {
  // Read once, so that the heart origin and the video timer start from the same moment.
  const int now = GetCurrentDateTime();
  // Reseeds the process-wide drand48 generator, so a reset also restarts the sequence for other
  // code drawing from it.
  srand48(now);

  // Any key that is not set again below is gone after a reset.
  m_mData.clear();
  m_mData["GameCenterSignedIn"] = false;
  m_mData["GameCenterAutoSign"] = true;
  m_mData["SettingSFX"] = true;
  m_mData["SettingBGM"] = true;
  m_mData["SettingNotification"] = true;
  m_mData["SettingLanguage"] = 0;
  m_mData["TotalPlayGlobal"] = 0;
  // Nothing shown yet: neither the opening comic nor any tutorial page.
  m_mData["TutorialComic"] = false;
  for (const STutorialPage& page : CTutorialPages::All()) m_mData[page.m_pcFlag] = false;
  m_mData["PlayerID"] = 0;
  m_mData["PlayerOSType"] = "Win32";
  // Stored as a text although GetPlayerGCMID reads it as an integer; keep the type in mind when
  // writing this key.
  m_mData["PlayerGCMID"] = "-1";
  m_mData["PlayerGCMToken"] = "-1";
  m_mData["PlayerIPAddress"] = "0.0.0.0";
  for (const char* key : kFacebookKeys) m_mData[key] = "";
  m_mData["PlayerLevel"] = 1;
  m_mData["PlayerExp"] = 0;
  m_mData["PlayerHeartTime"] = CHeartEconomy::NewPlayerOrigin(now);
  m_mData["PlayerHeartBonus"] = 0;
  m_mData["PlayerCoin"] = 0;
  m_mData["PlayerDiamond"] = 0;
  m_mData["PlayerLastDailyBonus"] = 0;
  // Written as a 32-bit real here (later writes store integers); the saved value is that real.
  m_mData["RewardedVideoTimer"] = static_cast<float>(now);
  m_mData["RewardedVideoCount"] = 6;
  m_mData["HeartTile"] = true;
  m_mData["ExpValueN"] = 100;
  m_mData["ExpGain0"] = 1;
  m_mData["ExpGain1"] = 2;
  m_mData["ExpGain2"] = 5;
  m_mData["ExpGain3"] = 10;

  ValueMap packs;
  // Packs are keyed by their number written as text, counting from 1. PaketSoalField builds its
  // key in the same way, so the two must change together.
  for (int n = 1; n <= PAKET_SOAL_DEFAULT_COUNT; ++n) {
    packs[std::to_string(n)] = ValueMap{{"Star", Value(0)}, {"Score", Value(0)}};
  }
  m_mData["PaketSoal"] = std::move(packs);

  // These are plain members that clearing the map does not touch, so each is reset by hand.
  m_iLastScore = 0;
  m_iLastBestScore = 0;
  m_bLastNewBest = false;
  m_iLastStars = 0;
  m_bLevelUp = false;
  m_iLevelBefore = 0;
  m_iLevelAfter = 0;
  m_bExitToTitle = false;

  GenerateExpTable();

  m_vShareTextsComplete = {
      "walah seru juga nih gamenya si zubo! yuk main juga gaes!",
      "asik asik! mau main lagi ahh biar cepet naik level!",
      "si Zubo ngeselin nih!",
  };
  m_vShareTextsBrag = {
      "kalo cuma tap-tap doang sih gua jagonya!",
      "ayo sini lu yang mau kalahin level gua, lawan gua yuk!",
  };
}

// A missing key gives the shared null value and is not inserted, as the map's operator[] would do.
// The reference may point into the record, so do not hold it across ResetData, which empties the
// map.
const Value& CCommonUserData::Read(const char* key) const {
  auto it = m_mData.find(key);
  return it == m_mData.end() ? Value::Null : it->second;
}

bool CCommonUserData::IsSettingBGM() const { return Read("SettingBGM").asBool(); }
// Changes the map only: unlike the level and coin setters, this one and the other setting and
// sign-in setters neither announce nor save.
void CCommonUserData::SetSettingBGM(bool on) { m_mData["SettingBGM"] = on; }
bool CCommonUserData::IsSettingSFX() const { return Read("SettingSFX").asBool(); }
void CCommonUserData::SetSettingSFX(bool on) { m_mData["SettingSFX"] = on; }
void CCommonUserData::SetGameCenterSignedIn(bool signedIn) { m_mData["GameCenterSignedIn"] = signedIn; }
void CCommonUserData::SetGameCenterAutoSign(bool autoSign) { m_mData["GameCenterAutoSign"] = autoSign; }

int CCommonUserData::GetPlayerID() const { return Read("PlayerID").asInt(); }
void CCommonUserData::SetPlayerID(int id) { m_mData["PlayerID"] = id; }
int CCommonUserData::GetPlayerGCMID() const { return Read("PlayerGCMID").asInt(); }
int CCommonUserData::GetPlayerLevel() const { return Read("PlayerLevel").asInt(); }
void CCommonUserData::SetPlayerLevel(int level) {
  // Stored before the announcement, so a listener that reads the level back gets the new one.
  m_mData["PlayerLevel"] = level;
  Announce(ERecordChange::Level);
}
int CCommonUserData::GetPlayerCoin() const { return Read("PlayerCoin").asInt(); }
// The sum is limited to the int range but not held at zero: 5 coins changed by -8 store -3, so a
// caller that spends has to check the balance first.
void CCommonUserData::ModifyPlayerCoin(int delta) {
  m_mData["PlayerCoin"] = SaturatingAdd(GetPlayerCoin(), delta);
  Announce(ERecordChange::Coins);
}
int CCommonUserData::GetPlayerHeartTime() const { return Read("PlayerHeartTime").asInt(); }
int CCommonUserData::GetPlayerHeartBonus() const { return Read("PlayerHeartBonus").asInt(); }
void CCommonUserData::ModifyPlayerHeartBonus(int delta) {
  m_mData["PlayerHeartBonus"] = SaturatingAdd(GetPlayerHeartBonus(), delta);
  Announce(ERecordChange::Hearts);
}
int CCommonUserData::GetRewardedVideoCount() const { return Read("RewardedVideoCount").asInt(); }

std::string CCommonUserData::GetPlayerFacebookID() const { return Read("PlayerFacebookID").asString(); }
std::string CCommonUserData::GetPlayerFacebookToken() const { return Read("PlayerFacebookToken").asString(); }
std::string CCommonUserData::GetPlayerFacebookUsername() const { return Read("PlayerFacebookUsername").asString(); }
std::string CCommonUserData::GetPlayerFacebookName() const { return Read("PlayerFacebookName").asString(); }
std::string CCommonUserData::GetPlayerFacebookGender() const { return Read("PlayerFacebookGender").asString(); }
std::string CCommonUserData::GetPlayerFacebookEmail() const { return Read("PlayerFacebookEmail").asString(); }
std::string CCommonUserData::GetPlayerFacebookBirthdate() const { return Read("PlayerFacebookBirthdate").asString(); }
std::string CCommonUserData::GetPlayerFacebookAvatarUrl() const { return Read("PlayerFacebookAvatarUrl").asString(); }
std::string CCommonUserData::GetPlayerIPAddress() const { return Read("PlayerIPAddress").asString(); }

// Looks up the pack, then the field in it. A missing pack and a missing field both end in the null
// value, so callers cannot tell them apart, and neither lookup adds an entry.
const Value& CCommonUserData::PaketSoalField(int n, const char* field) const {
  const ValueMap& packs = Read("PaketSoal").asValueMap();
  auto pack = packs.find(std::to_string(n));
  if (pack == packs.end()) return Value::Null;
  const ValueMap& entry = pack->second.asValueMap();
  auto it = entry.find(field);
  return it == entry.end() ? Value::Null : it->second;
}

// Each call announces by itself. Storing the stars and then the score of one pack notifies twice,
// and at the first notice the score is still the old one.
void CCommonUserData::PaketSoalFieldSet(int n, const char* field, int value) {
  m_mData["PaketSoal"].asValueMap()[std::to_string(n)].asValueMap()[field] = value;
  Announce(ERecordChange::PackResults);
}

int CCommonUserData::PaketSoalStarGet(int n) const { return PaketSoalField(n, "Star").asInt(); }
int CCommonUserData::PaketSoalScoreGet(int n) const { return PaketSoalField(n, "Score").asInt(); }
void CCommonUserData::PaketSoalStarSet(int n, int value) { PaketSoalFieldSet(n, "Star", value); }
void CCommonUserData::PaketSoalScoreSet(int n, int value) { PaketSoalFieldSet(n, "Score", value); }

namespace {
// Sums one field over every entry that is a map; other entries are skipped.
int SumPackField(const ValueMap& packs, const char* field) {
  // Summed in 64 bits and limited once at the end, so the order of the packs does not matter:
  // 2147483647, 1 and -1 give 2147483647, while limiting at each step would give 2147483646.
  int64_t total = 0;
  for (const auto& pack : packs) {
    if (pack.second.getType() != Value::Type::MAP) continue;
    auto it = pack.second.asValueMap().find(field);
    if (it != pack.second.asValueMap().end()) total += it->second.asInt();
  }
  return ClampToInt32(total);
}
}  // namespace

int CCommonUserData::PaketSoalTotalStarGet() const { return SumPackField(Read("PaketSoal").asValueMap(), "Star"); }
int CCommonUserData::PaketSoalTotalScoreGet() const { return SumPackField(Read("PaketSoal").asValueMap(), "Score"); }

// Stops at the first pack whose stars equal exactly 3; with no packs the answer is false.
bool CCommonUserData::PaketSoalAny3Stars() const {
  for (const auto& pack : Read("PaketSoal").asValueMap()) {
    if (pack.second.getType() != Value::Type::MAP) continue;
    auto it = pack.second.asValueMap().find("Star");
    if (it != pack.second.asValueMap().end() && it->second.asInt() == 3) return true;
  }
  return false;
}

void CCommonUserData::onEveryplayThumbnailReadyAtFilePath(const char* path) {
  if (!path) return;  // a host that passes no path has nothing to show
  m_vThumbnailPaths.push_back(path);
  // Set afresh on each arrival and not added to: two paths in quick succession leave it at 5, not
  // 10.
  m_fThumbnailTimer = 5.0f;
}

void CCommonUserData::onGameCenterSignIn(bool success) {
  if (Hooks().m_fnReportEvent) Hooks().m_fnReportEvent("gamecenter", "signin", "success");
  m_mData["GameCenterSignedIn"] = true;
  m_mData["GameCenterAutoSign"] = false;
  // Called after both keys are set, so one save carries the pair.
  SaveData();
}

void CCommonUserData::onGameCenterSignOut(bool success) {
  if (Hooks().m_fnReportEvent) Hooks().m_fnReportEvent("gamecenter", "signout", "success");
  m_mData["GameCenterSignedIn"] = false;
  // An explicit sign-out also stops the title screen from signing in again by itself.
  m_mData["GameCenterAutoSign"] = false;
  SaveData();
}
