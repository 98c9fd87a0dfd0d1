#pragma once
// The two directories everything else hangs off. The writable directory holds the save file and
// the pack cache; the cache directory beside it ("<parent of writable>/cache/") holds downloaded
// and rendered pictures. The application's data object lays them out; the record, the server
// client and the bridges only read them (through CAppDataAccessHelper::m_pcAppPaths).
#include <string>

class CAppPaths {
 public:
  // Subfolders of the cache directory.
  static constexpr const char* PROFILE_PICS_DIR = "profile_pics/";
  static constexpr const char* INVITE_PICS_DIR = "invite_pics/";
  static constexpr const char* SCREEN_SHOT_DIR = "screen_shot/";
  static constexpr const char* ADS_BANNER_DIR = "ads_banner/";

  // Both end with "/"; empty before the application data is established.
  const std::string& GetWritablePath() const { return m_sWritablePath; }
  const std::string& GetCachePath() const { return m_sCachePath; }

  std::string m_sWritablePath;
  std::string m_sCachePath;
};
