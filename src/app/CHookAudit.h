#pragma once
// Which hooks of the running game are left empty. The app wires every hook struct in one place;
// a hook nobody sets outside tests is a stub, so the scripted sessions check this on every screen
// they reach (`expect hooks`). Each name reads "SStruct.m_fnMember".
#include <string>
#include <vector>

class CHookAudit {
 public:
  // The hooks of the objects alive now: the dialog services, the server client's, the keyboard's
  // screen provider and, on the puzzle screen, its board, HUD, round result and tutorial hooks.
  static std::vector<std::string> UnsetHooks();
};
