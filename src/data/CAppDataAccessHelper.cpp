/*
 * Defines the shared pointers and fills them from one data object. Establish stores its two
 * arguments and walks down from the data object to the record's parts; Clear takes the same path
 * with nulls.
 */
#include "data/CAppDataAccessHelper.h"

#include "app/CAppData.h"

CGameApplication* CAppDataAccessHelper::m_pcGameApplication = nullptr;
CAppData* CAppDataAccessHelper::m_pcAppData = nullptr;
CUserData* CAppDataAccessHelper::m_pcUserData = nullptr;
CCommonUserData* CAppDataAccessHelper::m_pcCommonUserData = nullptr;
CPuzzleUserData* CAppDataAccessHelper::m_pcPuzzleUserData = nullptr;
CAdsDelegate* CAppDataAccessHelper::m_pcAdsDelegate = nullptr;

void CAppDataAccessHelper::Establish(CGameApplication* pcGameApplication, CAppData* pcAppData) {
  m_pcGameApplication = pcGameApplication;
  m_pcAppData = pcAppData;
  // These four point at members inside the data object, so they last only as long as it does.
  m_pcUserData = pcAppData ? &pcAppData->m_cUserData : nullptr;
  m_pcCommonUserData = m_pcUserData ? &m_pcUserData->m_cCommonUserData : nullptr;
  m_pcPuzzleUserData = m_pcUserData ? &m_pcUserData->m_cPuzzleUserData : nullptr;
  m_pcAdsDelegate = m_pcUserData ? &m_pcUserData->m_cAdsDelegate : nullptr;
}

void CAppDataAccessHelper::Clear() { Establish(nullptr, nullptr); }
