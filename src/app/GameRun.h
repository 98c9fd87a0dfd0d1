#pragma once
// Runs the game from launch to exit for the game binary. The binary keeps its options and its
// backend: it sets the Director up (renderer, frame size), the search paths, the writable path,
// the build configuration and the audio backend, then hands over here.
#include <functional>

struct SGameRunOptions {
  // Seconds of game time to run; 0 runs until the game ends (or the autoplay is done).
  double m_dSeconds = 0.0;
  // Let the scripted player play one round and go home, then stop.
  bool m_bAutoplay = false;
  int m_iAutoplayPack = 1;
  // The backend's part of a frame (input, presenting); returning false quits. May be empty.
  std::function<bool()> m_fnFrame;
  // Called once after launch with the running scene in place (screenshots, extra setup).
  std::function<void()> m_fnAfterLaunch;
  float m_fFrameStep = 1.0f / 60.0f;
};

// 0 on a normal end; 1 when the autoplay did not reach its end before the time ran out.
int RunGame(const SGameRunOptions& options);
