#pragma once
// Runs a script of player steps on the launched game: the host calls BeforeFrame() before every
// frame it steps (also while the game is away from the screen, when no game time passes), and the
// session taps, waits and checks as the script says. The first step that does not hold ends the
// session with a message naming its line, the step and what was on the screen instead.
//
// While a session runs, the economy clock follows the game: the wall time at the start, plus the
// game time run since, plus every `clock +S`; so a script means the same headless (where game time
// runs ahead of the real clock) and in a window.
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "app/ScriptSteps.h"
#include "engine/events/Event.h"

struct SScriptedSessionHooks {
  // Writes the screen as PNG; unset where nothing is drawn.
  std::function<bool(const std::string& path)> m_fnScreenshot;
  // Hands an event to the desktop services; false with the reason when it is not known.
  std::function<bool(const std::string& event, std::string* error)> m_fnHostEvent;
  // Presses and releases the named key (see ScriptKeyCode) the way the host's own key events come
  // in; false for a name it does not know. Unset: the engine key goes to the Director directly.
  std::function<bool(const std::string& name)> m_fnKey;
  // The custom events the host dispatches when the app leaves the screen and comes back.
  std::string m_sBackgroundEvent = "hf_enter_background";
  std::string m_sForegroundEvent = "hf_enter_foreground";
};

// The engine key of a script's key name: back, menu, enter, space, a letter (either case) or a
// digit; KEY_NONE for anything else.
engine::KeyCode ScriptKeyCode(const std::string& name);

class CScriptedSession {
 public:
  CScriptedSession(std::vector<SScriptStep> steps, SScriptedSessionHooks hooks);
  ~CScriptedSession();
  CScriptedSession(const CScriptedSession&) = delete;
  CScriptedSession& operator=(const CScriptedSession&) = delete;

  // A frame of `dt` game seconds is about to run (dt is what it will run when the game is on
  // screen). Ends the Director when the script is over.
  void BeforeFrame(float dt);

  bool IsFinished() const { return m_bFinished; }
  bool Succeeded() const { return m_bFinished && m_sFailure.empty(); }
  // "script line N: STEP: what was there", then the list of that moment.
  const std::string& Failure() const { return m_sFailure; }
  // The session did not finish (the game ended first, or the host stopped).
  void EndedEarly();

 private:
  enum class EOutcome { Done, Continue, Failed };

  EOutcome RunStep(const SScriptStep& step, float dt);
  EOutcome Fail(const std::string& why);
  EOutcome NetworkIdle(const SScriptStep& step);
  EOutcome Until(const SScriptStep& step, float dt);
  EOutcome Tap(const SScriptStep& step);
  EOutcome TapAt(const SScriptStep& step);
  EOutcome Drag(const SScriptStep& step, float dt);
  // play and play-keys: taps, or the keyboard alone.
  EOutcome Play(const SScriptStep& step, float dt);
  // A key pressed and released (through the host's hook when it has one); false when unknown.
  bool PressKey(const std::string& name);
  EOutcome Miss(float dt);
  EOutcome Comic(float dt);
  EOutcome Key(const SScriptStep& step);
  EOutcome Expect(const SScriptStep& step);
  EOutcome ExpectRecord(const SScriptStep& step, bool fromDisk);
  void Finish(bool ok);

  std::vector<SScriptStep> m_vSteps;
  SScriptedSessionHooks m_sHooks;
  size_t m_iStep = 0;
  double m_dInStep = 0;    // game seconds spent on the current step
  double m_dSinceTap = 0;  // for the scripted player's pace
  int m_iMissRow = -1;     // the row `miss` lets fall
  int m_iMissExtendState = -1;  // the board's continue state when `miss` began
  int m_iTouchId = 5000;
  int m_iQuietFrames = 0;
  std::chrono::steady_clock::time_point m_tNetworkStart;
  bool m_bStepStarted = false;
  bool m_bFingerDown = false;  // drag: the finger is on the screen
  bool m_bFinished = false;
  std::string m_sFailure;
};
