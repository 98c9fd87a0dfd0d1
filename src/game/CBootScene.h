#pragma once
// The boot logos. While they show, the pack list, the remote configuration and (for a registered
// player) the login go out to the game server; after 3.46 s the comic or the puzzle screen follows.
#include "game/CKeyResponderLayer.h"

class CBootScene : public CKeyResponderLayer {
 public:
  static constexpr float DURATION = 3.46f;
  static constexpr const char* PLIST = "boot.plist";
  static constexpr const char* TEXTURE = "boot.pvr.ccz";

  static CBootScene* create();
  bool init() override;
  static void loadResources();
  static void releaseResources();

  void update(float dt) override;
  float GetTimer() const { return m_fTimer; }

 private:
  float m_fTimer = 0.0f;
};
