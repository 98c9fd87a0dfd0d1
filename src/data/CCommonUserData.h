#pragma once
// The player record. Everything the game remembers between runs lives in one value map, m_mData;
// the other fields are state of the running game (the round just ended, the experience tables,
// share texts, the rewarded video in flight, the pack catalogue being loaded).
//
// It is also the receiver of three host services: the ad service, the screen recorder and Play
// Games. Held by value inside CUserData; reached through CAppDataAccessHelper::m_pcCommonUserData.
#include <cstdint>
#include <string>
#include <vector>

#include "data/AdMobXDelegate.h"
#include "data/EveryplayXDelegate.h"
#include "data/GameCenterXDelegate.h"
#include "engine/base/Value.h"

class CPuzzleHUD;

// The reward owed for the rewarded video being shown.
enum K_VIDEO_REWARD : int32_t {
  K_VIDEO_REWARD_NONE = -1,
  K_VIDEO_REWARD_COIN = 0,    // 25 coins
  K_VIDEO_REWARD_EXTEND = 1,  // the lost round continues
};

// Question packs a new record holds results for: "1" to "39".
constexpr int PAKET_SOAL_DEFAULT_COUNT = 39;
// Rounds and experience.
constexpr int EXP_TABLE_SIZE = 10;

class CCommonUserData : public AdMobXDelegate, public EveryplayXDelegate, public GameCenterXDelegate {
 public:
  // Builds a complete new-player record (ResetData, then DestroyContent).
  CCommonUserData();
  ~CCommonUserData();
  CCommonUserData(const CCommonUserData&) = delete;
  CCommonUserData& operator=(const CCommonUserData&) = delete;

  // Lifecycle.
  void Establish();
  void PrepareToShutdown();
  void DestroyContent();
  void UpdateUD(float dt);

  // Fills m_mData with the defaults of a new player and reseeds the game's random generator.
  void ResetData();

  // The save file; defined with the file format. SaveData writes nothing when the save file was
  // there but could not be read, or when another run holds the data folder (IsSavingAllowed).
  void SaveData();
  void LoadData();
  bool IsSavingAllowed() const;
  void SaveValueMap(engine::ValueMap& map, const std::string& fileName);

  // The pack cache files, in the writable directory and among the packaged resources alike.
  static constexpr const char* CATEGORY_LIST_FILE_NAME = "category_list.bin";
  static std::string CategoryDetailFileName(int packId);  // "category_detail_<id>.bin"

  // The pack catalogue and the word files: the copy in the writable directory first, the packaged
  // one among the resources when that is missing or unusable. Nonzero on success.
  // LoadCategoryList replaces m_mCategoryList and leaves it as it was when neither copy reads.
  int LoadCategoryList();
  // Appends the file's answers: lower case, hyphens turned into spaces, trimmed.
  int LoadWords(std::vector<std::string>& words, std::string fileName);
  // 1 when the text differs from the stored list, or when no stored list can be read; else 0.
  int IsCategoryListChanged(std::string& text);

  // Settings and services.
  bool IsSettingBGM() const;
  void SetSettingBGM(bool on);
  bool IsSettingSFX() const;
  void SetSettingSFX(bool on);
  void SetGameCenterSignedIn(bool signedIn);
  void SetGameCenterAutoSign(bool autoSign);

  // Player.
  int GetPlayerID() const;
  void SetPlayerID(int id);
  int GetPlayerGCMID() const;
  int GetPlayerLevel() const;
  void SetPlayerLevel(int level);
  int GetPlayerCoin() const;
  // No lower bound (the callers check prices); the sum saturates at the int32 limits instead of
  // wrapping round to the other sign.
  void ModifyPlayerCoin(int delta);
  int GetPlayerHeartTime() const;
  int GetPlayerHeartBonus() const;
  void ModifyPlayerHeartBonus(int delta);
  int GetRewardedVideoCount() const;
  std::string GetPlayerFacebookID() const;
  std::string GetPlayerFacebookToken() const;
  std::string GetPlayerFacebookUsername() const;
  std::string GetPlayerFacebookName() const;
  std::string GetPlayerFacebookGender() const;
  std::string GetPlayerFacebookEmail() const;
  std::string GetPlayerFacebookBirthdate() const;
  std::string GetPlayerFacebookAvatarUrl() const;
  std::string GetPlayerIPAddress() const;

  // Best results per question pack. A pack the record has no entry for reads as 0 (and is not
  // added by reading); writing creates its entry.
  int PaketSoalStarGet(int n) const;
  int PaketSoalScoreGet(int n) const;
  void PaketSoalStarSet(int n, int value);
  void PaketSoalScoreSet(int n, int value);
  int PaketSoalTotalStarGet() const;
  int PaketSoalTotalScoreGet() const;
  bool PaketSoalAny3Stars() const;

  // Levels and experience.
  void GenerateExpTable();
  int GetLevelFromExp(int exp) const;
  int GetExpTotalFromLevel(int level) const;
  int GetExpRequiredFromLevel(int level) const;

  // Facebook: logs out when logged in, otherwise logs in behind a wait cover; a login with an
  // account new to this record pays 300 coins once.
  void PokeLoginFacebook();
  // What happens when the host's login has ended with code.
  void OnFacebookLoginDone(int code);

  // Rewarded videos: start one for a reward; end the coin-video period once it is over.
  void RewardedVideoTrigger(K_VIDEO_REWARD reward);
  void CheckRewardedVideoTimer();
  void AdMobRewardedVideoDidReceiveAd() override;
  void AdMobRewardedVideoDidOpen() override;
  void AdMobRewardedVideoDidStartPlaying() override;
  void AdMobRewardedVideoDidClose() override;
  void AdMobRewardedVideoDidReward(const char* rewardType, int amount) override;

  // Service callbacks.
  void onEveryplayThumbnailReadyAtFilePath(const char* path) override;
  void onGameCenterSignIn(bool success) override;
  void onGameCenterSignOut(bool success) override;

  // The round just ended.
  int32_t m_iLastScore = 0;
  int32_t m_iLastBestScore = 0;
  bool m_bLastNewBest = false;
  int32_t m_iLastStars = 0;
  bool m_bLevelUp = false;
  int32_t m_iLevelBefore = 0;
  int32_t m_iLevelAfter = 0;
  bool m_bExitToTitle = false;

  // The persistent record.
  engine::ValueMap m_mData;

  // LoadData found a save file it could not open or read (not a damaged one).
  bool m_bSaveFileUnreadable = false;

  CPuzzleHUD* m_pcHUD = nullptr;
  std::string m_sPrevFacebookID;
  std::vector<int32_t> m_vExpTotal;
  std::vector<int32_t> m_vExpRequired;
  std::vector<std::string> m_vShareTextsComplete;
  std::vector<std::string> m_vShareTextsBrag;
  std::vector<std::string> m_vThumbnailPaths;
  float m_fThumbnailTimer = 0.0f;
  bool m_bVideoStarted = false;
  K_VIDEO_REWARD m_eVideoReward = K_VIDEO_REWARD_NONE;
  engine::ValueMap m_mCategoryListStaging;
  engine::ValueMap m_mCategoryList;
  engine::ValueMap m_mWordsStaging;

 private:
  // Where the save file and the pack cache live: the application's writable directory, or the
  // engine's before the application data is set up.
  static std::string WritableDirectory();
  static const std::vector<unsigned char>& CatalogueKey();

  const engine::Value& Read(const char* key) const;
  const engine::Value& PaketSoalField(int n, const char* field) const;
  void PaketSoalFieldSet(int n, const char* field, int value);
};
