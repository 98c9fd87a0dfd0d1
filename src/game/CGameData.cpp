/*
 * Keeps one instance, built and initialised by the first getInstance and deleted by purgeInstance,
 * with no data inside.
 */
#include "game/CGameData.h"

namespace {
CGameData* g_pcGameData = nullptr;
}  // namespace

CGameData* CGameData::getInstance() {
  if (!g_pcGameData) {
    g_pcGameData = new CGameData();
    g_pcGameData->init();
  }
  return g_pcGameData;
}

void CGameData::purgeInstance() {
  delete g_pcGameData;
  g_pcGameData = nullptr;
}

bool CGameData::init() { return true; }
