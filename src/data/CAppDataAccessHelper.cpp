#include "data/CAppDataAccessHelper.h"

CGameApplication* CAppDataAccessHelper::m_pcGameApplication = nullptr;
CAppData* CAppDataAccessHelper::m_pcAppData = nullptr;
CAppPaths* CAppDataAccessHelper::m_pcAppPaths = nullptr;
CUserData* CAppDataAccessHelper::m_pcUserData = nullptr;
CCommonUserData* CAppDataAccessHelper::m_pcCommonUserData = nullptr;
CPuzzleUserData* CAppDataAccessHelper::m_pcPuzzleUserData = nullptr;
CAdsDelegate* CAppDataAccessHelper::m_pcAdsDelegate = nullptr;

void CAppDataAccessHelper::Clear() {
  m_pcGameApplication = nullptr;
  m_pcAppData = nullptr;
  m_pcAppPaths = nullptr;
  m_pcUserData = nullptr;
  m_pcCommonUserData = nullptr;
  m_pcPuzzleUserData = nullptr;
  m_pcAdsDelegate = nullptr;
}
