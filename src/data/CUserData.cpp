#include "data/CUserData.h"

void CUserData::Establish() {
  m_cCommonUserData.Establish();
  m_cPuzzleUserData.Establish();
}

void CUserData::LoadAllData() {
  // TODO(catalogue): m_cCommonUserData.LoadCategoryList() comes first once the pack catalogue lands.
  m_cCommonUserData.LoadData();
  m_cPuzzleUserData.TryLoadData();
}

void CUserData::PrepareToShutdown() {
  m_cCommonUserData.PrepareToShutdown();
  m_cPuzzleUserData.PrepareToShutdown();
}
