/*
 * Runs a small state machine once a frame: it looks at which screen the game is showing, waits on
 * two clocks and makes the taps and calls that carry a round from start to end. Start hangs Update
 * on the Director's scheduler, and Stop or the destructor takes it off again. Phase changes go
 * through Enter, which restarts both clocks, so waits count from the entry into a phase or from a
 * later tap. Done is reached by going home and also by a round that never started; m_bFailed tells
 * the two apart.
 */
#include "app/CAutoplayBot.h"

#include "game/CKeyResponderLayer.h"
#include "game/CKeypadLayer.h"
#include "app/RoundTouches.h"
#include "game/CTransitionHelper.h"
#include "data/CAppDataAccessHelper.h"
#include "engine/base/Log.h"
#include "engine/platform/Director.h"
#include "engine/platform/Scheduler.h"
#include "engine/scene/Node.h"
#include "game/CPuzzleBoardLayer.h"
#include "game/CPuzzleScene.h"
#include "game/CPuzzleUserData.h"
#include "ui/LayoutGlobals.h"

namespace {
CPuzzleScene* PuzzleScene() { return roundtouch::RunningPuzzleScene(); }
void Tap(const engine::Vec2& point, int id) { roundtouch::TapAt(point, id); }
}  // namespace

CAutoplayBot::CAutoplayBot(int packId, int correctTaps) : m_iPackId(packId), m_iCorrectTaps(correctTaps) {}

CAutoplayBot::~CAutoplayBot() { Stop(); }

void CAutoplayBot::Start(bool endWhenDone) {
  m_bEndWhenDone = endWhenDone;
  // After every node's step, so it sees the frame the game has just made.
  engine::Director::getInstance()->getScheduler()->scheduleUpdate(this, 1000, false, [this](float dt) { Update(dt); });
  m_bScheduled = true;
}

// The scheduled callback holds a bare this, so it must be gone before the bot is destroyed. The
// flag makes a repeated Stop, or one without a Start, do nothing.
void CAutoplayBot::Stop() {
  if (!m_bScheduled) return;
  m_bScheduled = false;
  if (engine::Director* director = engine::Director::peekInstance()) director->getScheduler()->unscheduleUpdate(this);
}

const char* CAutoplayBot::PhaseName(EPhase phase) {
  switch (phase) {
    case EPhase::Waiting: return "waiting";
    case EPhase::Comic: return "comic";
    case EPhase::Title: return "title";
    case EPhase::Round: return "round";
    case EPhase::GameOver: return "game over";
    case EPhase::Home: return "home";
    case EPhase::Done: return "done";
  }
  return "?";
}

void CAutoplayBot::Enter(EPhase phase) {
  engine::log("[autoplay] %s", PhaseName(phase));
  m_ePhase = phase;
  m_fPhaseTime = 0.0f;
  m_fSinceTap = 0.0f;
  // A failed run ends the Director too, so an unattended process does not hang on a round that
  // never started.
  if (phase == EPhase::Done && m_bEndWhenDone) engine::Director::getInstance()->end();
}

void CAutoplayBot::Update(float dt) {
  m_fPhaseTime += dt;
  m_fSinceTap += dt;
  CTransitionHelper* helper = CTransitionHelper::peekInstance();
  if (!helper || m_ePhase == EPhase::Done) return;
  CPuzzleScene* scene = PuzzleScene();

  switch (m_ePhase) {
    case EPhase::Waiting:
      if (helper->GetCurrentScene() == K_SCENE_COMIC) Enter(EPhase::Comic);
      if (scene && !scene->IsTitleTriggered()) Enter(EPhase::Title);
      break;
    case EPhase::Comic:
      if (scene) {
        Enter(EPhase::Title);
      } else if (helper->GetCurrentScene() == K_SCENE_COMIC && m_fSinceTap >= COMIC_TAP_INTERVAL) {
        m_fSinceTap = 0.0f;
        Tap(engine::Vec2(SCREEN_SIZE_WIDTH / 2, SCREEN_SIZE_HEIGHT / 2), m_iTouchId++);
      }
      break;
    case EPhase::Title:
      if (!scene || m_fPhaseTime < 0.5f) break;
      scene->TriggerToPlay(K_GAME_MODE_FALLING_LETTER, m_iPackId);
      m_bRoundStarted = false;
      m_iTapsMade = 0;
      Enter(EPhase::Round);
      break;
    case EPhase::Round: {
      if (!scene) break;
      if (scene->IsGameOverShown()) {
        Enter(EPhase::GameOver);
        break;
      }
      CPuzzleBoardLayer* board = scene->GetPuzzleBoardLayer();
      // This one gate spaces dialog keys, the start tile and letter taps alike: 0.15 s is about
      // nine frames at 60 a second.
      if (!board || scene->IsPlayTriggered() || m_fSinceTap < TILE_TAP_INTERVAL) break;
      // A dialog over the round (tutorial pages, the continue offer) takes the back key as a
      // player would give it: pages close, the offer is declined and the round ends.
      if (auto* dialog = dynamic_cast<CKeyResponderLayer*>(CKeypadLayer::FindTopDialog(scene))) {
        m_fSinceTap = 0.0f;
        dialog->OnKeyBack();
        break;
      }
      if (!board->m_bPlaying) {
        // A missed tap leaves m_fSinceTap running, so the start tile is tried again on the next
        // frame until it is hit or 5 s of the phase have passed. Once hit, m_bRoundStarted keeps
        // the bot from tapping it again when play stops, and rules out the timeout.
        if (!m_bRoundStarted && m_fPhaseTime > 0.6f && TapStartTile()) m_bRoundStarted = true;
        if (m_fPhaseTime > 5.0f && !m_bRoundStarted) {
          engine::log("[autoplay] the round did not start (pack %d)", m_iPackId);
          m_bFailed = true;
          Enter(EPhase::Done);
        }
        break;
      }
      // Enough right letters: the bot stops tapping and the next letter falls off the board.
      if (m_iTapsMade < m_iCorrectTaps && TapExpectedLetter()) ++m_iTapsMade;
      break;
    }
    case EPhase::GameOver:
      if (scene && m_fPhaseTime >= GAME_OVER_LINGER) {
        scene->TriggerTitleScreen();
        Enter(EPhase::Home);
      }
      break;
    case EPhase::Home:
      if (scene && !scene->IsTitleTriggered() && CAppDataAccessHelper::m_pcPuzzleUserData->m_bTitleScreen) {
        Enter(EPhase::Done);
      }
      break;
    case EPhase::Done:
      break;
  }
}

// The touch id moves on only after a hit, so successful taps do not share an id.
bool CAutoplayBot::TapStartTile() {
  if (!roundtouch::TapStartTile(m_iTouchId)) return false;
  ++m_iTouchId;
  m_fSinceTap = 0.0f;
  return true;
}

bool CAutoplayBot::TapExpectedLetter() {
  if (!roundtouch::TapExpectedTile(m_iTouchId)) return false;
  ++m_iTouchId;
  m_fSinceTap = 0.0f;
  return true;
}
