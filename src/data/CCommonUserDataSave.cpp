// The save file "dat1.bin": the whole record as a property list, framed, compressed and sealed
// with the save key (see CheckedFile.h), plus the repairs of records written by older versions.
#include <string>

#include "app/CAppData.h"
#include "data/CAppDataAccessHelper.h"
#include "data/CBuildConfig.h"
#include "data/CCommonUserData.h"
#include "data/CDataFolderLock.h"
#include "data/CPlayerNotices.h"
#include "data/CheckedFile.h"
#include "data/Utilities.h"
#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"

namespace {
const char* const kSaveFileName = "dat1.bin";

const std::vector<unsigned char>& SaveKey() {
  CBuildConfig::Get().EnsureLoaded();
  return CBuildConfig::Get().SaveKey();
}
}  // namespace

std::string CCommonUserData::WritableDirectory() {
  const CAppData* app = CAppDataAccessHelper::m_pcAppData;
  if (app != nullptr && !app->GetWritablePath().empty()) return app->GetWritablePath();
  return engine::FileUtils::getInstance()->getWritablePath();
}

const std::vector<unsigned char>& CCommonUserData::CatalogueKey() {
  CBuildConfig::Get().EnsureLoaded();
  return CBuildConfig::Get().CatalogueKey();
}

bool CCommonUserData::IsSavingAllowed() const {
  return !m_bSaveFileUnreadable && CDataFolderLock::ProcessMaySave();
}

void CCommonUserData::SaveData() {
  // A save file we could not read is the player's progress all the same: it is never replaced
  // by this run's record. Neither is the file of another run using the same folder.
  if (!IsSavingAllowed()) return;
  // Nothing to tell the caller: a save that fails leaves the previous file as it was, and the
  // writer has logged why. The player is told once, since progress since launch would be lost.
  if (!WriteCheckedValueMapFile(WritableDirectory() + kSaveFileName, SaveKey(), m_mData)) {
    CPlayerNotices::Post(K_PLAYER_NOTICE::SAVE_FAILED);
  }
}

void CCommonUserData::SaveValueMap(engine::ValueMap& map, const std::string& fileName) {
  if (!CDataFolderLock::ProcessMaySave()) return;
  WriteCheckedValueMapFile(WritableDirectory() + fileName, CatalogueKey(), map);
}

void CCommonUserData::LoadData() {
  const std::string path = WritableDirectory() + kSaveFileName;
  m_bSaveFileUnreadable = false;

  engine::ValueMap loaded;
  std::string reason;
  switch (ReadCheckedValueMapFileStatus(path, SaveKey(), loaded, &reason)) {
    case ECheckedRead::MISSING:
      // First launch: keep the new-player record this object was built with.
      return;
    case ECheckedRead::OK:
      m_mData = std::move(loaded);
      break;
    case ECheckedRead::UNREADABLE:
      // Not damage: the file may hold everything the player earned and read again once its
      // permissions or the disk are mended. This run plays a new record and saves none of it.
      engine::log("Save file %s cannot be read (%s); playing without saving", path.c_str(), reason.c_str());
      m_bSaveFileUnreadable = true;
      CPlayerNotices::Post(K_PLAYER_NOTICE::SAVE_UNREADABLE);
      ResetData();
      break;
    case ECheckedRead::DAMAGED:
      // Damaged, edited, another key, not a property list: a new record, as always, but the old
      // file is kept beside it first, so a later save never destroys the only copy.
      engine::log("Save file %s is unusable; starting a new record", path.c_str());
      if (IsSavingAllowed()) KeepDamagedCopy(path, GetCurrentDateTime());
      CPlayerNotices::Post(K_PLAYER_NOTICE::SAVE_DAMAGED);
      ResetData();
      break;
  }

  // Records from before the challenge rows and the automatic Play Games sign-in.
  for (const char* key : {"TutorialChallenge2Tiles", "TutorialChallenge3Tiles", "TutorialChallenge4Tiles"}) {
    if (m_mData.find(key) == m_mData.end()) m_mData[key] = false;
  }
  if (m_mData.find("GameCenterAutoSign") == m_mData.end()) {
    // Looked up without operator[], which would add an empty "GameCenterSignedIn".
    auto signedIn = m_mData.find("GameCenterSignedIn");
    m_mData["GameCenterAutoSign"] = !(signedIn != m_mData.end() && signedIn->second.asBool());
  }
  // "ExpValueN" may differ from the one the tables were built with.
  GenerateExpTable();
}
