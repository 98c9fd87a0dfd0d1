#pragma once
// The player-data aggregate: the record, the round model and the ads delegate, in that order.
// Each lifecycle step is forwarded to the members in member order.
#include "bridges/CAdsDelegate.h"
#include "data/CCommonUserData.h"
#include "game/CPuzzleUserData.h"

class CUserData {
 public:
  void Establish();
  void LoadAllData();
  void PrepareToShutdown();

  CCommonUserData m_cCommonUserData;
  CPuzzleUserData m_cPuzzleUserData;
  CAdsDelegate m_cAdsDelegate;
};
