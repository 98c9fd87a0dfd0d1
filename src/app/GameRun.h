#pragma once
// Runs the game from launch to exit for the game binary. The binary keeps its options and its
// backend: it sets the Director up (renderer, frame size), the search paths, the writable path,
// the build configuration and the audio backend, then hands over here.
#include <functional>
#include <string>
#include <vector>

#include "app/CScriptedSession.h"
#include "app/ScriptSteps.h"

struct SGameRunOptions {
  // Let the scripted player play one round and go home, then end (a built-in script).
  bool m_bAutoplay = false;
  int m_iAutoplayPack = 1;
  // Player steps to run on the game; the game ends when they are done.
  bool m_bScript = false;
  std::vector<SScriptStep> m_vScript;
  // What the session needs of the binary (screenshots, the desktop services).
  SScriptedSessionHooks m_sScriptHooks;
  // Installs a function the host calls before every frame it steps (also while the game is away
  // from the screen); hosts that step on their own must provide it for scripts.
  std::function<void(std::function<void(float)>)> m_fnSetBeforeFrame;
  // Custom events the host dispatches when the app goes to the background and comes back.
  std::string m_sBackgroundEvent = "hf_enter_background";
  std::string m_sForegroundEvent = "hf_enter_foreground";

  // For RunGame's own loop (hosts that have none, like the tests):
  // seconds of game time to run (0 runs until the game ends or the script is done),
  double m_dSeconds = 0.0;
  // the backend's part of a frame (input, presenting), returning false to quit; may be empty,
  std::function<bool()> m_fnFrame;
  float m_fFrameStep = 1.0f / 60.0f;
};

// Launches the game, runs `hostLoop` (the backend's loop stepping the Director until it ends),
// then terminates the game. Returns the loop's code, or 1 when the script (or the autoplay) did
// not hold; the reason is printed on standard error.
int RunGameInHost(const SGameRunOptions& options, const std::function<int()>& hostLoop);

// The same with a plain loop of fixed steps.
int RunGame(const SGameRunOptions& options);
