#pragma once
// The application's data object: the player-data aggregate and the two directories everything
// else hangs off. The writable directory holds the save file and the pack cache; the cache
// directory beside it ("<parent of writable>/cache/") holds downloaded and rendered pictures.
#include <string>

#include "app/CUserData.h"

class CAppData {
 public:
  // Subfolders of the cache directory.
  static constexpr const char* PROFILE_PICS_DIR = "profile_pics/";
  static constexpr const char* INVITE_PICS_DIR = "invite_pics/";
  static constexpr const char* SCREEN_SHOT_DIR = "screen_shot/";
  static constexpr const char* ADS_BANNER_DIR = "ads_banner/";

  // Lays out the directories, appends them to the engine's search paths (writable, cache, then
  // the four subfolders) and establishes the player data. A directory that cannot be made is
  // skipped; the game still runs, it only loses what would have gone there.
  void Establish();
  void PrepareToShutdown();

  // Both end with "/"; empty before Establish.
  const std::string& GetWritablePath() const { return m_sWritablePath; }
  const std::string& GetCachePath() const { return m_sCachePath; }

  CUserData m_cUserData;
  std::string m_sWritablePath;
  std::string m_sCachePath;
};
