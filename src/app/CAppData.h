#pragma once
// The application's data object: the player-data aggregate and the two directories everything
// else hangs off (CAppPaths, which the layers below read).
#include <string>

#include "app/CUserData.h"
#include "data/CAppPaths.h"

class CAppData : public CAppPaths {
 public:
  // Lays out the directories, appends them to the engine's search paths (writable, cache, then
  // the four subfolders) and establishes the player data. A directory that cannot be made is
  // skipped; the game still runs, it only loses what would have gone there.
  void Establish();
  void PrepareToShutdown();

  CUserData m_cUserData;
};
