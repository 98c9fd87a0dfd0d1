/*
 * Plays a list of scripted steps against the running game, called once ahead of each frame.
 * BeforeFrame advances the session clock, starts the current step and hands it to RunStep, whose
 * outcome says whether to move on, ask again next frame or stop. Elapsed time and tap pace live in
 * members that are reset when a step starts. Steps act by sending touches, keys or events, and
 * look at the game through CScreenProbe, the round's data or the player record. A failing step
 * leaves its message through Fail, and either way the session's end also ends the Director.
 */
#include "app/CScriptedSession.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "app/CHookAudit.h"
#include "app/CScreenProbe.h"
#include "game/CTransitionHelper.h"
#include "game/RoundTouches.h"
#include "data/CAppDataAccessHelper.h"
#include "data/CBuildConfig.h"
#include "data/CCommonUserData.h"
#include "data/CheckedFile.h"
#include "data/Utilities.h"
#include "engine/base/Log.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/TouchInput.h"
#include "engine/network/HttpClient.h"
#include "engine/platform/Director.h"
#include "engine/platform/FileUtils.h"
#include "game/CPuzzleBoardLayer.h"
#include "game/CPuzzleScene.h"
#include "game/CPuzzleUserData.h"
#include "ui/LayoutGlobals.h"

namespace {

using EKind = SScriptStep::EKind;

// The scripted player's pace: a quick but human tapper.
constexpr double kTapInterval = 0.15;
constexpr double kComicTapInterval = 0.3;
constexpr double kMissLimitSeconds = 30.0;
constexpr double kComicLimitSeconds = 60.0;

// The economy clock while a session runs (read from the HTTP threads too, hence atomics).
std::atomic<long long> g_clockBase{0};
std::atomic<long long> g_gameMillis{0};

// Whole seconds only: 1999 ms of game time still adds 1. The milliseconds are kept apart from the
// base so that fractions of a second add up over many frames instead of being lost.
int SessionClock() { return static_cast<int>(g_clockBase.load() + g_gameMillis.load() / 1000); }

std::string RealText(double v) {
  char buffer[64];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed);
  // to_chars writes no terminating zero, so the string is cut at result.ptr. The fixed format
  // never uses an exponent, and a number too long for the buffer comes out as "0".
  return result.ec == std::errc() ? std::string(buffer, result.ptr) : std::string("0");
}

// A record value as `hftool save show` writes it.
std::string ValueText(const engine::Value& value) {
  switch (value.getType()) {
    case engine::Value::Type::NONE: return "(none)";
    case engine::Value::Type::BOOLEAN: return value.asBool() ? "true" : "false";
    case engine::Value::Type::INTEGER: return std::to_string(value.asInt());
    case engine::Value::Type::FLOAT: return RealText(value.asFloat());
    case engine::Value::Type::DOUBLE: return RealText(value.asDouble());
    case engine::Value::Type::STRING: return value.asString();
    case engine::Value::Type::VECTOR: return "(array)";
    case engine::Value::Type::MAP: return "(dict)";
  }
  return "?";
}

bool SameValue(const engine::Value& value, const std::string& expected) {
  const std::string shown = ValueText(value);
  // The text match comes first and is the only one for booleans and strings: a stored true matches
  // "true" but not "1".
  if (shown == expected) return true;
  const engine::Value::Type type = value.getType();
  if (type == engine::Value::Type::INTEGER || type == engine::Value::Type::FLOAT || type == engine::Value::Type::DOUBLE) {
    char* end = nullptr;
    const double wanted = std::strtod(expected.c_str(), &end);
    // Numbers may be written in another form than ValueText's. An integer 1 matches "1.0", and a
    // float 0.1, which shows as 0.10000000149011612, matches "0.1" because the difference is below
    // 1e-6. The whole text must parse, so "1x" does not match 1.
    return end && *end == '\0' && !expected.empty() && std::fabs(wanted - value.asDouble()) < 1e-6;
  }
  return false;
}


// A value for the record as a script writes it: true/false, an integer (`now`, `now-N` and
// `now+N` counted from the session's wall clock), a real, or else the text itself.
engine::Value ScriptValue(const std::string& text) {
  if (text == "true") return engine::Value(true);
  if (text == "false") return engine::Value(false);
  std::string number = text;
  long long base = 0;
  if (text.rfind("now", 0) == 0) {
    // Read when the step runs, not when the script is loaded, so `now` after a `clock` step
    // already includes that jump.
    base = SessionClock();
    number = text.substr(3);
    if (number.empty()) return engine::Value(static_cast<int>(base));
    // from_chars accepts a leading minus but not a plus, so "+60" must lose its sign while "-60"
    // can stay.
    if (number[0] == '+') number.erase(0, 1);
  }
  long long whole = 0;
  auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), whole);
  if (ec == std::errc() && end == number.data() + number.size()) {
    const long long value = base + whole;
    // The value must fit an int. "3000000000" does not, and falls through to the real number
    // below; "now+3000000000" ends up as plain text, because reals are tried only without a `now`
    // base.
    if (value >= INT32_MIN && value <= INT32_MAX) return engine::Value(static_cast<int>(value));
  }
  if (base == 0) {
    char* stop = nullptr;
    const double real = std::strtod(text.c_str(), &stop);
    // isfinite keeps words that strtod would accept, such as "inf" and "nan", as text.
    if (!text.empty() && stop && *stop == '\0' && std::isfinite(real)) return engine::Value(real);
  }
  return engine::Value(text);
}

std::string PlayingMusic() {
  CTransitionHelper* helper = CTransitionHelper::peekInstance();
  return helper ? helper->PlayingBGMFile() : std::string();
}

}  // namespace

CScriptedSession::CScriptedSession(std::vector<SScriptStep> steps, SScriptedSessionHooks hooks)
    : m_vSteps(std::move(steps)), m_sHooks(std::move(hooks)) {
  // Both counters are set before the source is installed, so the first reader already sees this
  // session's time. They are shared by the whole process: a second session alive at the same time
  // would reset the first one's clock.
  g_clockBase = static_cast<long long>(std::time(nullptr));
  g_gameMillis = 0;
  SetCurrentDateTimeSource(SessionClock);
}

// Takes SessionClock out again, since its counters stop moving once no session feeds them.
CScriptedSession::~CScriptedSession() { SetCurrentDateTimeSource(nullptr); }

void CScriptedSession::EndedEarly() {
  // A session that already ended keeps its own result, whether success or failure.
  if (m_bFinished) return;
  // The last step itself ended the game (the back key on the title quits): the script held.
  if (m_iStep >= m_vSteps.size()) {
    // m_iStep can already be past the end here: a last step that acts is counted as done and
    // returns to give the game its frame, and Finish would come only with the next BeforeFrame.
    m_bFinished = true;
    engine::log("[script] every step held; the game ended with the last one");
    return;
  }
  const std::string where = m_iStep < m_vSteps.size()
                                ? "script line " + std::to_string(m_vSteps[m_iStep].m_iLine) + ": " + m_vSteps[m_iStep].m_sText
                                : std::string("script");
  m_sFailure = where + ": the game ended before the script did";
  m_bFinished = true;
}

void CScriptedSession::Finish(bool ok) {
  // Set before the Director ends, so any further BeforeFrame or EndedEarly call returns at once.
  m_bFinished = true;
  if (ok) engine::log("[script] every step held");
  engine::Director::getInstance()->end();
}

CScriptedSession::EOutcome CScriptedSession::Fail(const std::string& why) {
  // Reads the step at m_iStep, so it must be called before the index moves on and never past the
  // last step. The screen list is taken here, while the scene is still the one that failed the
  // step.
  const SScriptStep& step = m_vSteps[m_iStep];
  m_sFailure = "script line " + std::to_string(step.m_iLine) + ": " + step.m_sText + ": " + why +
               "\non screen:\n" + CScreenProbe::ListText();
  return EOutcome::Failed;
}

void CScriptedSession::BeforeFrame(float dt) {
  if (m_bFinished) return;
  engine::Director* director = engine::Director::getInstance();
  const bool timeRuns = !director->isAnimationStopped();
  // Rounded to whole milliseconds per frame, so a frame of 1/60 s adds 17. With the animation
  // stopped the clock stands still, yet the steps below still receive dt, so a `wait` also runs
  // out while the game is away.
  if (timeRuns) g_gameMillis += static_cast<long long>(std::llround(dt * 1000.0));
  // Steps that only look or set things run one after another in the same frame; a step that
  // acts (a tap, a key) or waits gives the game its frame first.
  for (int guard = 0; guard < 1000 && !m_bFinished; ++guard) {
    if (m_iStep >= m_vSteps.size()) {
      Finish(true);
      return;
    }
    const SScriptStep& step = m_vSteps[m_iStep];
    if (!m_bStepStarted) {
      m_bStepStarted = true;
      m_dInStep = 0;
      m_dSinceTap = kTapInterval;  // the scripted player starts at once
      // -1 means not captured yet; Miss fills both in on its first call.
      m_iMissRow = -1;
      m_iMissExtendState = -1;
      engine::log("[script] line %d: %s", step.m_iLine, step.m_sText.c_str());
    }
    const EOutcome outcome = RunStep(step, dt);
    if (outcome == EOutcome::Failed) {
      engine::log("[script] %s", m_sFailure.c_str());
      m_bFinished = true;
      director->end();
      return;
    }
    // m_bStepStarted stays true, so the next frame asks the same step again with its timers kept.
    if (outcome == EOutcome::Continue) return;
    ++m_iStep;
    // Makes the next pass reset the timers for the new step. `step` still refers to the one just
    // done, and its kind decides below whether the loop goes on.
    m_bStepStarted = false;
    const EKind kind = step.m_eKind;
    // Only the steps that look or set (the expectations, the clock, the record, the list and the
    // screenshot) let the next step run in the same frame; every other step gives the game a frame.
    const bool onlyLooked = kind == EKind::Clock || kind == EKind::Set || kind == EKind::List ||
                            kind == EKind::Screenshot || kind == EKind::ExpectVisible || kind == EKind::ExpectHidden ||
                            kind == EKind::ExpectText || kind == EKind::ExpectNoText || kind == EKind::ExpectRecord ||
                            kind == EKind::ExpectSaved || kind == EKind::ExpectMusic || kind == EKind::ExpectHooks;
    if (!onlyLooked) return;
  }
}

CScriptedSession::EOutcome CScriptedSession::RunStep(const SScriptStep& step, float dt) {
  switch (step.m_eKind) {
    case EKind::Wait:
      // The frame's time is added before it runs: with frames of 0.25 s, a wait of 1 s is done on
      // the fourth call, and that fourth frame still runs before the next step. The 1e-9 keeps a
      // sum that rounds just short from costing one frame more.
      m_dInStep += dt;
      // The frame about to run is part of the wait.
      return m_dInStep + 1e-9 >= step.m_dSeconds ? EOutcome::Done : EOutcome::Continue;
    case EKind::NetworkIdle:
      return NetworkIdle(step);
    case EKind::Until:
      return Until(step, dt);
    case EKind::Tap:
      return Tap(step);
    case EKind::TapAt:
      return TapAt(step);
    case EKind::Drag:
      return Drag(step, dt);
    case EKind::Play:
      return Play(step, dt);
    case EKind::PlayKeys:
      return Play(step, dt);
    case EKind::Miss:
      return Miss(dt);
    case EKind::Comic:
      return Comic(dt);
    case EKind::Key:
      return Key(step);
    case EKind::Background:
    case EKind::Foreground: {
      engine::Director* director = engine::Director::getInstance();
      const bool away = step.m_eKind == EKind::Background;
      // As the desktop input does: fingers lifted while away are never reported.
      director->getTouchInput()->cancelAll();
      director->getEventDispatcher()->dispatchCustomEvent(away ? m_sHooks.m_sBackgroundEvent : m_sHooks.m_sForegroundEvent);
      return EOutcome::Done;
    }
    case EKind::Clock:
      // Moves the economy clock alone; no frames run and the step timers do not change. Fractions
      // are rounded, so 1.5 s moves it by 2.
      g_clockBase += static_cast<long long>(std::llround(step.m_dSeconds));
      return EOutcome::Done;
    case EKind::Set: {
      CCommonUserData* common = CAppDataAccessHelper::m_pcCommonUserData;
      if (!common) return Fail("there is no player record");
      // Changes the record in memory, adding the entry if it is missing. Nothing is written to
      // disk here, so an ExpectSaved step sees the new value only after the game has saved.
      common->m_mData[step.m_sName] = ScriptValue(step.m_sValue);
      return EOutcome::Done;
    }
    case EKind::Host: {
      if (!m_sHooks.m_fnHostEvent) return Fail("no desktop services in this game");
      std::string error;
      if (!m_sHooks.m_fnHostEvent(step.m_sName, &error)) return Fail(error.empty() ? "the event was refused" : error);
      return EOutcome::Done;
    }
    case EKind::List:
      std::printf("script line %d: list\n%s", step.m_iLine, CScreenProbe::ListText().c_str());
      // Flushed at once, so the list is out even if the process stops abrupty later on.
      std::fflush(stdout);
      return EOutcome::Done;
    case EKind::Screenshot:
      if (!m_sHooks.m_fnScreenshot) return Fail("nothing is drawn in this run, so there is no screen to write");
      if (!m_sHooks.m_fnScreenshot(step.m_sName)) return Fail("cannot write " + step.m_sName);
      return EOutcome::Done;
    case EKind::ExpectVisible:
    case EKind::ExpectHidden:
    case EKind::ExpectText:
    case EKind::ExpectNoText:
    case EKind::ExpectMusic:
      return Expect(step);
    case EKind::ExpectHooks: {
      const std::vector<std::string> unset = CHookAudit::UnsetHooks();
      if (unset.empty()) return EOutcome::Done;
      std::string names;
      for (const std::string& name : unset) names += (names.empty() ? "" : ", ") + name;
      return Fail("hooks nobody set: " + names);
    }
    case EKind::ExpectRecord:
      return ExpectRecord(step, false);
    case EKind::ExpectSaved:
      return ExpectRecord(step, true);
  }
  return Fail("unknown step");
}

CScriptedSession::EOutcome CScriptedSession::NetworkIdle(const SScriptStep& step) {
  // Answers come in real time while a headless game runs far ahead of it; this step waits on the
  // clock, not on game time, and hands each answer to the game before it counts as idle.
  using Clock = std::chrono::steady_clock;
  // m_dInStep counts calls here rather than seconds; zero marks the first one, which starts the
  // real-time limit.
  if (m_dInStep == 0) m_tNetworkStart = Clock::now();
  m_dInStep += 1;
  const double waited = std::chrono::duration<double>(Clock::now() - m_tNetworkStart).count();
  const bool quiet = engine::HttpClient::getInstance().getInFlightCount() == 0;
  // Two quiet calls in a row are needed, so a frame runs between them in which the game can take
  // an answer and perhaps send a follow-up request. Any request in flight sets the count back to
  // zero.
  if (quiet && ++m_iQuietFrames >= 2) {
    m_iQuietFrames = 0;
    return EOutcome::Done;
  }
  if (!quiet) m_iQuietFrames = 0;
  if (waited > step.m_dSeconds) {
    m_iQuietFrames = 0;
    return Fail("requests still on their way after " + std::to_string(static_cast<int>(step.m_dSeconds)) + " s");
  }
  // A short rest keeps a headless run from spinning through frames at full speed while it waits on
  // the network.
  std::this_thread::sleep_for(std::chrono::milliseconds(2));
  return EOutcome::Continue;
}

CScriptedSession::EOutcome CScriptedSession::Until(const SScriptStep& step, float dt) {
  // Looks before counting time, so a node already there ends the step on its first call. Being
  // visible is not enough: a covered node keeps the step waiting.
  for (const SProbeNode& node : CScreenProbe::FrameNodes(step.m_sName)) {
    if (node.m_bReachable) return EOutcome::Done;
  }
  m_dInStep += dt;
  if (m_dInStep > step.m_dSeconds) {
    char why[96];
    std::snprintf(why, sizeof why, "no %s a tap would reach after %.1f s", step.m_sName.c_str(), step.m_dSeconds);
    return Fail(why);
  }
  return EOutcome::Continue;
}

CScriptedSession::EOutcome CScriptedSession::Tap(const SScriptStep& step) {
  int seen = 0;
  for (const SProbeNode& node : CScreenProbe::FrameNodes(step.m_sName)) {
    // Only reachable nodes are counted, in drawing order and from 1. With index 2 the first raises
    // `seen` to 1 and is passed over, the second raises it to 2 and is tapped; with index 0 or 1
    // the first is taken.
    if (!node.m_bReachable || ++seen < step.m_iIndex) continue;
    // Each tap uses a fresh touch id, so it cannot be mixed up with an earlier finger.
    roundtouch::TapAt(node.m_vCentre, m_iTouchId++);
    return EOutcome::Done;
  }
  if (seen == 0) return Fail("no " + step.m_sName + " on screen that a tap would reach");
  // With index 3 and two reachable nodes this reads "only 2"; none at all has its own message
  // above.
  return Fail("only " + std::to_string(seen) + " " + step.m_sName + " a tap would reach");
}

CScriptedSession::EOutcome CScriptedSession::TapAt(const SScriptStep& step) {
  const engine::Vec2 point = CScreenProbe::DesignToScene(engine::Vec2(step.m_fX, step.m_fY));
  const engine::Size frame = engine::Director::getInstance()->getFrameSize();
  if (point.x < 0 || point.y < 0 || point.x > frame.width || point.y > frame.height) return Fail("the point is off the screen");
  roundtouch::TapAt(point, m_iTouchId++);
  return EOutcome::Done;
}

CScriptedSession::EOutcome CScriptedSession::Drag(const SScriptStep& step, float dt) {
  const engine::Vec2 from = CScreenProbe::DesignToScene(engine::Vec2(step.m_fX, step.m_fY));
  const engine::Vec2 to = CScreenProbe::DesignToScene(engine::Vec2(step.m_fX2, step.m_fY2));
  const engine::Size frame = engine::Director::getInstance()->getFrameSize();
  for (const engine::Vec2& p : {from, to}) {
    if (p.x < 0 || p.y < 0 || p.x > frame.width || p.y > frame.height) return Fail("the point is off the screen");
  }
  engine::Director* director = engine::Director::getInstance();
  // m_dInStep is still 0 on the second call, because the first returns without adding dt;
  // m_bFingerDown is what keeps the touch from beginning twice.
  if (m_dInStep == 0 && !m_bFingerDown) {
    m_bFingerDown = true;
    director->handleTouchesBegan({engine::TouchPoint{m_iTouchId, from}});
    return EOutcome::Continue;  // the finger rests a frame before it moves, as a real one does
  }
  m_dInStep += dt;
  // A drag of 1 s with frames of 0.25 s puts the finger down on the first call, moves it to 25,
  // 50, 75 and 100 % on the next four, and lifts it on the last of them. A duration of zero jumps
  // to the end on the second call.
  const double share = step.m_dSeconds > 0 ? std::min(1.0, m_dInStep / step.m_dSeconds) : 1.0;
  const engine::Vec2 at(from.x + (to.x - from.x) * static_cast<float>(share), from.y + (to.y - from.y) * static_cast<float>(share));
  director->handleTouchesMoved({engine::TouchPoint{m_iTouchId, at}});
  if (share < 1.0) return EOutcome::Continue;
  // Lifts at `to` itself, not at the interpolated point, so rounding cannot shift the end. The id
  // changes only now, since all the touches of one drag must share it.
  director->handleTouchesEnded({engine::TouchPoint{m_iTouchId, to}});
  m_bFingerDown = false;
  ++m_iTouchId;
  return EOutcome::Done;
}

// The key that plays the round on: `1` for the start tile and, after a paid continue, for the
// continue tile (they lie across the columns), else the letter of the expected tile once it shows;
// empty while there is none.
static std::string ExpectedKey(const CPuzzleBoardLayer& board, const CPuzzleUserData& model) {
  // Checked before the letters: while the round waits for its start or continue tile, no letter
  // would be the right key.
  if (!board.m_bPlaying || board.m_iExtendState == 1) return "1";
  for (const STileEntity* tile : model.m_vTileEntities) {
    engine::Vec2 centre;
    if (!tile->m_bAnswer || tile->m_iRow != model.m_iExpectedRow || tile->m_eType < K_TILE_TYPE_LETTER_A ||
        tile->m_eType > K_TILE_TYPE_LETTER_Z || !roundtouch::TileCentreOnScreen(tile, &centre)) {
      continue;
    }
    // The letter is the offset from K_TILE_TYPE_LETTER_A, so an offset of 2 gives 'c'. This needs
    // the letter types to be consecutive.
    return std::string(1, static_cast<char>('a' + (tile->m_eType - K_TILE_TYPE_LETTER_A)));
  }
  return std::string();
}

CScriptedSession::EOutcome CScriptedSession::Play(const SScriptStep& step, float dt) {
  const bool keys = step.m_eKind == EKind::PlayKeys;
  m_dInStep += dt;
  m_dSinceTap += dt;
  // `play S FRAME` plays until FRAME comes where a tap would reach it (a distractor, say).
  if (!step.m_sName.empty()) {
    for (const SProbeNode& node : CScreenProbe::FrameNodes(step.m_sName)) {
      if (node.m_bReachable) return EOutcome::Done;
    }
    // With a frame named, running out of time is a failure; without one, it is how the step ends
    // normally.
    if (m_dInStep >= step.m_dSeconds) {
      char why[128];
      std::snprintf(why, sizeof why, "no %s a tap would reach after %.1f s of play", step.m_sName.c_str(),
                    step.m_dSeconds);
      return Fail(why);
    }
  } else if (m_dInStep >= step.m_dSeconds) {
    return EOutcome::Done;
  }
  CPuzzleScene* scene = roundtouch::RunningPuzzleScene();
  CPuzzleBoardLayer* board = scene ? scene->GetPuzzleBoardLayer() : nullptr;
  CPuzzleUserData* model = CAppDataAccessHelper::m_pcPuzzleUserData;
  // A board can only come from a scene, so `scene` needs no null check of its own below. The time
  // limit was tested first, so a step whose time is up is done even if the round has gone.
  if (!board || !model) return Fail("there is no round to play");
  if (m_dSinceTap < kTapInterval || scene->IsPlayTriggered()) return EOutcome::Continue;
  // A tutorial page stops the round until it is read: the player turns it (a tap, or Enter) and
  // plays on.
  for (const char* button : {"ui_tutorial_button_lanjut.png", "ui_tutorial_button_oke.png"}) {
    for (const SProbeNode& node : CScreenProbe::FrameNodes(button)) {
      // The button is looked for in the keyboard mode as well, where it only tells that a page is
      // open. Returning after the turn keeps a tile from being played in the same frame.
      if (!node.m_bReachable) continue;
      if (keys) {
        PressKey("enter");
      } else {
        roundtouch::TapAt(node.m_vCentre, m_iTouchId++);
      }
      m_dSinceTap = 0;
      return EOutcome::Continue;
    }
  }
  if (keys) {
    const std::string key = ExpectedKey(*board, *model);
    // An empty key means the expected tile does not show yet. The pace timer is then left alone,
    // so the next frame tries again at once.
    if (!key.empty() && !board->m_bGameOver) {
      PressKey(key);
      m_dSinceTap = 0;
    }
    return EOutcome::Continue;
  }
  // After a paid continue the round waits for its continue tile, as it waits for the start tile.
  const bool tapped = !board->m_bPlaying             ? roundtouch::TapStartTile(m_iTouchId)
                      : board->m_iExtendState == 1 ? roundtouch::TapContinueTile(m_iTouchId)
                                                   : roundtouch::TapExpectedTile(m_iTouchId);
  // The id and the pace timer move only when a tile was really tapped; otherwise the same id is
  // tried again on the next frame.
  if (tapped) {
    ++m_iTouchId;
    m_dSinceTap = 0;
  }
  return EOutcome::Continue;
}

CScriptedSession::EOutcome CScriptedSession::Miss(float dt) {
  m_dInStep += dt;
  CPuzzleScene* scene = roundtouch::RunningPuzzleScene();
  CPuzzleBoardLayer* board = scene ? scene->GetPuzzleBoardLayer() : nullptr;
  CPuzzleUserData* model = CAppDataAccessHelper::m_pcPuzzleUserData;
  if (!board || !model || !board->m_bPlaying) return Fail("there is no round being played");
  // Remembers where the round stood on the first call, since the end is recognised by change: with
  // row 7 stored, an expected row of 8 ends the step. The step itself sends no input and lets the
  // tile fall.
  if (m_iMissRow < 0) {
    m_iMissRow = model->m_iExpectedRow;
    m_iMissExtendState = board->m_iExtendState;
  }
  // The tile is gone past the bottom once the round stops on it (a mistake, the continue offer
  // on its way, the end) or has moved on to another row. The step ends there, so that what
  // follows can act on the offer while its countdown runs.
  const bool offered = board->m_iExtendState != m_iMissExtendState;
  if (board->m_bGameOver || offered || model->m_iExpectedRow != m_iMissRow || scene->HUDIsPaused()) {
    return EOutcome::Done;
  }
  if (m_dInStep > kMissLimitSeconds) return Fail("the expected tile did not fall past the bottom");
  return EOutcome::Continue;
}

CScriptedSession::EOutcome CScriptedSession::Comic(float dt) {
  m_dInStep += dt;
  m_dSinceTap += dt;
  CTransitionHelper* helper = CTransitionHelper::peekInstance();
  // Without a helper there is no current scene to ask, so the step waits; the time spent already
  // counts towards the limit.
  if (!helper) return EOutcome::Continue;
  const K_SCENE current = helper->GetCurrentScene();
  // Both must hold: the helper naming the puzzle scene and that scene actually running. It is
  // tested before the limit, so a title that arrives on the last frame still counts.
  if (current == K_SCENE_PUZZLE && roundtouch::RunningPuzzleScene()) return EOutcome::Done;
  if (m_dInStep > kComicLimitSeconds) return Fail("the title did not come after the boot screen and the comic");
  // Taps go to the middle of the screen and only while the comic is the current scene, at most one
  // per kComicTapInterval, so the boot screen gets none.
  if (current == K_SCENE_COMIC && m_dSinceTap >= kComicTapInterval) {
    m_dSinceTap = 0;
    roundtouch::TapAt(engine::Vec2(SCREEN_SIZE_WIDTH / 2, SCREEN_SIZE_HEIGHT / 2), m_iTouchId++);
  }
  return EOutcome::Continue;
}

engine::KeyCode ScriptKeyCode(const std::string& name) {
  using engine::KeyCode;
  if (name == "back") return KeyCode::KEY_BACK;
  if (name == "menu") return KeyCode::KEY_MENU;
  if (name == "enter") return KeyCode::KEY_RETURN;
  if (name == "space") return KeyCode::KEY_SPACE;
  // Also turns away the empty name before name[0] is read.
  if (name.size() != 1) return KeyCode::KEY_NONE;
  const char c = name[0];
  // Adds the letter's offset to KEY_A, so both 'c' and 'C' give KEY_A + 2. This and the digits
  // need the engine's key codes to be consecutive.
  if (c >= 'a' && c <= 'z') return static_cast<KeyCode>(static_cast<int>(KeyCode::KEY_A) + (c - 'a'));
  if (c >= 'A' && c <= 'Z') return static_cast<KeyCode>(static_cast<int>(KeyCode::KEY_A) + (c - 'A'));
  if (c >= '0' && c <= '9') return static_cast<KeyCode>(static_cast<int>(KeyCode::KEY_0) + (c - '0'));
  return KeyCode::KEY_NONE;
}

bool CScriptedSession::PressKey(const std::string& name) {
  // A host hook takes over completely, including which names it knows; ScriptKeyCode is not asked
  // then.
  if (m_sHooks.m_fnKey) return m_sHooks.m_fnKey(name);
  const engine::KeyCode code = ScriptKeyCode(name);
  if (code == engine::KeyCode::KEY_NONE) return false;
  engine::Director* director = engine::Director::getInstance();
  director->handleKeyPressed(code);
  // Pressed and released within one call, so no frame runs while the key is down.
  director->handleKeyReleased(code);
  return true;
}

CScriptedSession::EOutcome CScriptedSession::Key(const SScriptStep& step) {
  if (!PressKey(step.m_sName)) return Fail("unknown key \"" + step.m_sName + "\"");
  return EOutcome::Done;
}

CScriptedSession::EOutcome CScriptedSession::Expect(const SScriptStep& step) {
  switch (step.m_eKind) {
    case EKind::ExpectVisible:
      // Reachability is not asked for: a node covered by another still counts as on screen, unlike
      // in Tap and Until.
      if (!CScreenProbe::FrameNodes(step.m_sName).empty()) return EOutcome::Done;
      return Fail(step.m_sName + " is not on screen");
    case EKind::ExpectHidden:
      if (CScreenProbe::FrameNodes(step.m_sName).empty()) return EOutcome::Done;
      return Fail(step.m_sName + " is on screen");
    case EKind::ExpectText:
    case EKind::ExpectNoText: {
      bool shown = false;
      for (const SProbeLabel& label : CScreenProbe::Labels()) {
        // A script line holds no line break: a label's breaks read as spaces, as `list` shows them.
        std::string text = label.m_sText;
        for (char& c : text) {
          if (c == '\n') c = ' ';
        }
        // The whole text must match, upper and lower case included: "Level 3" does not match a
        // label reading "Level 30".
        if (text == step.m_sName) shown = true;
      }
      if (step.m_eKind == EKind::ExpectText) {
        return shown ? EOutcome::Done : Fail("no label shows \"" + step.m_sName + "\"");
      }
      return shown ? Fail("a label shows \"" + step.m_sName + "\"") : EOutcome::Done;
    }
    case EKind::ExpectMusic: {
      const std::string playing = PlayingMusic();
      // PlayingMusic gives an empty string when there is no helper, so "none" holds in that case
      // too.
      const std::string wanted = step.m_sName == "none" ? std::string() : step.m_sName;
      if (playing == wanted) return EOutcome::Done;
      return Fail("the music is " + (playing.empty() ? std::string("none") : playing));
    }
    default:
      return Fail("unknown expectation");
  }
}

CScriptedSession::EOutcome CScriptedSession::ExpectRecord(const SScriptStep& step, bool fromDisk) {
  // Declared outside the branch because `record` may point to it until the function returns.
  engine::ValueMap saved;
  const engine::ValueMap* record = nullptr;
  if (fromDisk) {
    const std::string path = engine::FileUtils::getInstance()->getWritablePath() + "dat1.bin";
    // The file is read anew for every check, so the answer is what was last saved, not what the
    // game holds in memory.
    if (!ReadCheckedValueMapFile(path, CBuildConfig::Get().SaveKey(), saved)) return Fail("cannot read the save file " + path);
    record = &saved;
  } else {
    CCommonUserData* common = CAppDataAccessHelper::m_pcCommonUserData;
    if (!common) return Fail("there is no player record");
    record = &common->m_mData;
  }
  auto it = record->find(step.m_sName);
  if (it == record->end()) {
    // "(none)" is how a script expects an entry to be missing; it also matches an entry whose
    // value is of type NONE, since ValueText writes that the same way.
    if (step.m_sValue == "(none)") return EOutcome::Done;
    return Fail(step.m_sName + " is not in the record");
  }
  // The expected text is taken as written: `now` has a meaning in a Set step but not here.
  if (SameValue(it->second, step.m_sValue)) return EOutcome::Done;
  return Fail(step.m_sName + " is " + ValueText(it->second));
}
