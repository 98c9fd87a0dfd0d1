#pragma once
// A scripted player for unattended runs: taps through the comic, starts a round of a pack, taps
// the start tile and a number of right letters, then lets a letter fall so the round ends, waits on
// the game-over panel and goes home. Start() hooks it into the Director's frame step, whatever
// loop drives the Director; with endWhenDone it ends the Director once it is home.
#include <string>

#include "engine/base/Ref.h"

class CAutoplayBot : public engine::Ref {
 public:
  enum class EPhase { Waiting, Comic, Title, Round, GameOver, Home, Done };

  explicit CAutoplayBot(int packId = 1, int correctTaps = 12);
  ~CAutoplayBot() override;

  void Start(bool endWhenDone);
  void Stop();
  void Update(float dt);
  bool IsDone() const { return m_ePhase == EPhase::Done; }
  // Done after a round that reached the game-over panel and went home.
  bool Succeeded() const { return IsDone() && !m_bFailed; }
  EPhase GetPhase() const { return m_ePhase; }
  int GetCorrectTaps() const { return m_iTapsMade; }
  static const char* PhaseName(EPhase phase);

  static constexpr float COMIC_TAP_INTERVAL = 0.3f;
  static constexpr float TILE_TAP_INTERVAL = 0.15f;
  static constexpr float GAME_OVER_LINGER = 1.0f;

 private:
  void Enter(EPhase phase);
  bool TapStartTile();
  bool TapExpectedLetter();

  int m_iPackId;
  int m_iCorrectTaps;
  int m_iTapsMade = 0;
  int m_iTouchId = 100;
  EPhase m_ePhase = EPhase::Waiting;
  float m_fPhaseTime = 0.0f;
  float m_fSinceTap = 0.0f;
  bool m_bRoundStarted = false;
  bool m_bEndWhenDone = false;
  bool m_bFailed = false;
  bool m_bScheduled = false;
};
