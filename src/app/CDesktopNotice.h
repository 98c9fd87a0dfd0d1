#pragma once
// A short text over every screen for a few seconds: what the desktop services tell the player (a
// login that failed, where a share was written, a page being opened). It sits on the root scene,
// above the screens and their dialogs, takes no touch and goes away by itself; a new notice
// replaces the one shown. Each line of the text is a label of its own.
#include <string>

namespace engine {
class Node;
}

class CDesktopNotice {
 public:
  static constexpr int TAG = 9100;
  static constexpr int Z_ORDER = 1000;
  static constexpr float SHOW_SECONDS = 4.0f;
  static constexpr float FADE_SECONDS = 0.3f;

  // On the root scene of the screens (or the running scene before they exist); nothing without
  // either.
  static void Show(const std::string& text);
  // The notice shown now, or null.
  static engine::Node* Current();
};
