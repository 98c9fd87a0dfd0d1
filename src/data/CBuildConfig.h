#pragma once
// The build's configuration values (server address, keys, salts, service ids), read from
// assets/config/hurufall.json or the file given with --config. Nothing of it is a literal in code,
// and none of the keys is ever written to a log.
#include <string>
#include <vector>

class CBuildConfig {
 public:
  static CBuildConfig& Get();

  // Reads a configuration file; false (with a log line naming the file, never a value) when it
  // cannot be read, is not JSON, or lacks a value or has one of the wrong form.
  bool LoadFromFile(const std::string& path);
  // Looks for the packaged file (config/hurufall.json among the program's resources, see
  // engine::ResourceFolders, then assets/config under the working directory) unless a file was
  // loaded already.
  bool EnsureLoaded();
  bool IsLoaded() const { return m_bLoaded; }

  const std::string& ApiBaseUrl() const { return m_sApiBaseUrl; }          // ends with "/"
  const std::string& ApiClient() const { return m_sApiClient; }            // 12 lowercase letters
  const std::string& XAuthKey() const { return m_sXAuthKey; }              // 66 hex characters, used as text
  const std::string& HashidsSalt() const { return m_sHashidsSalt; }        // 32 hex characters
  const std::vector<unsigned char>& SaveKey() const { return m_aSaveKey; }            // 32 bytes
  const std::vector<unsigned char>& CatalogueKey() const { return m_aCatalogueKey; }  // 32 bytes
  const std::vector<unsigned char>& TextureArchiveKey() const { return m_aTextureArchiveKey; }
  const std::vector<std::string>& IpEchoUrls() const { return m_vIpEchoUrls; }
  const std::string& GraphApiUrl() const { return m_sGraphApiUrl; }
  const std::string& AdMobUnitId() const { return m_sAdMobUnitId; }
  const std::string& RecordingClientId() const { return m_sRecordingClientId; }
  const std::string& RecordingClientSecret() const { return m_sRecordingClientSecret; }
  const std::string& RecordingRedirectUri() const { return m_sRecordingRedirectUri; }
  const std::string& GpgsLeaderboardId() const { return m_sGpgsLeaderboardId; }
  const std::vector<std::string>& GpgsAchievementIds() const { return m_vGpgsAchievementIds; }
  const std::string& StoreAppId() const { return m_sStoreAppId; }
  const std::string& PrivacyPolicyUrl() const { return m_sPrivacyPolicyUrl; }
  const std::string& SocialPageUrl() const { return m_sSocialPageUrl; }

  // Tests point the game at a loopback server by changing single values after loading.
  void SetApiBaseUrl(const std::string& url) { m_sApiBaseUrl = url; }
  void SetIpEchoUrls(const std::vector<std::string>& urls) { m_vIpEchoUrls = urls; }
  void SetGraphApiUrl(const std::string& url) { m_sGraphApiUrl = url; }

 private:
  bool m_bLoaded = false;
  std::string m_sApiBaseUrl, m_sApiClient, m_sXAuthKey, m_sHashidsSalt;
  std::vector<unsigned char> m_aSaveKey, m_aCatalogueKey, m_aTextureArchiveKey;
  std::vector<std::string> m_vIpEchoUrls;
  std::string m_sGraphApiUrl, m_sAdMobUnitId;
  std::string m_sRecordingClientId, m_sRecordingClientSecret, m_sRecordingRedirectUri;
  std::string m_sGpgsLeaderboardId;
  std::vector<std::string> m_vGpgsAchievementIds;
  std::string m_sStoreAppId, m_sPrivacyPolicyUrl, m_sSocialPageUrl;
};
