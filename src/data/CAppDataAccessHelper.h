#pragma once
// Process-wide pointers to the application object and its data, filled once at launch so that
// every part of the game reaches the record without having it passed around.
class CGameApplication;
class CAppData;
class CAppPaths;
class CUserData;
class CCommonUserData;
class CPuzzleUserData;
class CAdsDelegate;

class CAppDataAccessHelper {
 public:
  // Called by the application object with itself and the data object it holds. Defined with the
  // data object (app/CAppData.cpp), the one place that knows what the aggregate holds.
  static void Establish(CGameApplication* pcGameApplication, CAppData* pcAppData);
  // Back to null pointers (after shutdown, between tests).
  static void Clear();

  static CGameApplication* m_pcGameApplication;
  static CAppData* m_pcAppData;
  // The directories of m_pcAppData, for the layers below the app.
  static CAppPaths* m_pcAppPaths;
  static CUserData* m_pcUserData;
  static CCommonUserData* m_pcCommonUserData;
  static CPuzzleUserData* m_pcPuzzleUserData;
  static CAdsDelegate* m_pcAdsDelegate;
};
