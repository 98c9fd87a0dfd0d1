#include "app/CUserData.h"

void CUserData::Establish() {
  m_cCommonUserData.Establish();
  m_cPuzzleUserData.Establish();
}

void CUserData::LoadAllData() {
  // The pack catalogue before the record; the first screens need both.
  m_cCommonUserData.LoadCategoryList();
  m_cCommonUserData.LoadData();
  m_cPuzzleUserData.TryLoadData();
}

void CUserData::PrepareToShutdown() {
  m_cCommonUserData.PrepareToShutdown();
  m_cPuzzleUserData.PrepareToShutdown();
}
