// replaced by the save-file work
// Empty bodies so that everything linking the record builds until the save file lands.
#include "data/CCommonUserData.h"

void CCommonUserData::SaveData() {}

void CCommonUserData::LoadData() {}

void CCommonUserData::SaveValueMap(engine::ValueMap& map, const std::string& fileName) {}
