// The save file "dat1.bin": the whole record as a property list, framed, compressed and sealed
// with the save key (see CheckedFile.h), plus the repairs of records written by older versions.
#include <string>

#include "app/CAppData.h"
#include "data/CAppDataAccessHelper.h"
#include "data/CBuildConfig.h"
#include "data/CCommonUserData.h"
#include "data/CheckedFile.h"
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

void CCommonUserData::SaveData() {
  // Nothing to tell the caller: a save that fails leaves the previous file as it was, and the
  // writer has logged why.
  WriteCheckedValueMapFile(WritableDirectory() + kSaveFileName, SaveKey(), m_mData);
}

void CCommonUserData::SaveValueMap(engine::ValueMap& map, const std::string& fileName) {
  WriteCheckedValueMapFile(WritableDirectory() + fileName, CatalogueKey(), map);
}

void CCommonUserData::LoadData() {
  const std::string path = WritableDirectory() + kSaveFileName;
  // First launch: keep the new-player record this object was built with.
  if (!engine::FileUtils::getInstance()->isFileExist(path)) return;

  // A file that cannot be used (damaged, edited, another key, not a property list) means a new
  // record; the file itself stays until the next save replaces it.
  engine::ValueMap loaded;
  if (ReadCheckedValueMapFile(path, SaveKey(), loaded)) {
    m_mData = std::move(loaded);
  } else {
    engine::log("Save file %s is unusable; starting a new record", path.c_str());
    ResetData();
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
