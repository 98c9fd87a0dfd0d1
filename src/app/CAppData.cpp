/*
 * Prepares the app's folders and hands over to the user data: the cache tree is created beside the
 * writable folder, both join the file search list, and only then is the user data established.
 */
#include "app/CAppData.h"

#include <vector>

#include "data/Utilities.h"
#include "engine/platform/FileUtils.h"

void CAppData::Establish() {
  auto* files = engine::FileUtils::getInstance();
  files->purgeCachedEntries();

  m_sWritablePath = files->getWritablePath();
  m_sCachePath = UpOneDirectory(m_sWritablePath) + "cache/";
  MakeDirectoryRecursive(m_sCachePath);

  const char* const subfolders[] = {PROFILE_PICS_DIR, INVITE_PICS_DIR, SCREEN_SHOT_DIR, ADS_BANNER_DIR};
  for (const char* subfolder : subfolders) MakeDirectoryRecursive(m_sCachePath + subfolder);

  // setSearchPaths takes the whole list, so the current entries are fetched first and the new
  // folders go behind them.
  std::vector<std::string> searchPaths = files->getSearchPaths();
  searchPaths.push_back(m_sWritablePath);
  searchPaths.push_back(m_sCachePath);
  for (const char* subfolder : subfolders) searchPaths.push_back(m_sCachePath + subfolder);
  files->setSearchPaths(searchPaths);

  m_cUserData.Establish();
}

void CAppData::PrepareToShutdown() { m_cUserData.PrepareToShutdown(); }
