#pragma once
// The static game data singleton, created at start-up. The level tables the game plays by are the
// player data's, so there is nothing for it to set up.
class CGameData {
 public:
  static CGameData* getInstance();
  static void purgeInstance();
  bool init();

 private:
  CGameData() = default;
};
