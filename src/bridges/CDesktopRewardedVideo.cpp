/*
 * Plays a pretend rewarded video as a small state machine: Idle, Loading, Ready, Showing and back
 * to Idle. Advance moves it by one clock, which Request and Show each set back to zero; the Inject
 * functions move it by hand instead. State and flags change before the matching AdMobXHost event
 * goes out, because the game may call straight back in from that event.
 */
#include "bridges/CDesktopRewardedVideo.h"

#include "bridges/AdMobX.h"

namespace {
bool Refuse(std::string* error, const char* reason) {
  if (error) *error = reason;
  return false;
}
}  // namespace

void CDesktopRewardedVideo::Request() {
  if (m_eState != EState::Idle) return;
  m_eState = EState::Loading;
  m_fClock = 0.0f;
}

void CDesktopRewardedVideo::Show() {
  // A refused show leaves the state as it was, so a video that is loading or showing carries on.
  if (m_eState != EState::Ready) {
    AdMobXHost::AdMobRewardedVideoDidFailToLoadWithError("no video is ready");
    return;
  }
  m_eState = EState::Showing;
  m_fClock = 0.0f;
  m_bOpened = m_bStarted = m_bRewarded = false;
}

void CDesktopRewardedVideo::Advance(float dt) {
  if (m_bScripted || m_eState == EState::Idle || m_eState == EState::Ready) return;
  m_fClock += dt;
  if (m_eState == EState::Loading) {
    // With a delay of 3 s and frames of 0.5 s, the sixth frame makes the video ready.
    if (m_fClock >= m_fReadyDelay) {
      m_eState = EState::Ready;
      AdMobXHost::AdMobRewardedVideoDidReceiveAd();
    }
    return;
  }
  // A long frame may pass several moments: they still come one after the other, in order.
  if (!m_bOpened && m_fClock >= OPEN_AT) Open();
  // The state is asked again before each step because the event just sent may have led to Reset,
  // after which nothing more may be reported.
  if (m_eState == EState::Showing && !m_bStarted && m_fClock >= START_AT) Start();
  if (m_eState == EState::Showing && !m_bRewarded && m_fClock >= REWARD_AT) Reward();
  if (m_eState == EState::Showing && m_fClock >= CLOSE_AT) Close();
}

void CDesktopRewardedVideo::Reset() {
  m_eState = EState::Idle;
  m_fClock = 0.0f;
  m_bOpened = m_bStarted = m_bRewarded = false;
}

void CDesktopRewardedVideo::Open() {
  m_bOpened = true;
  AdMobXHost::AdMobRewardedVideoDidOpen();
}

void CDesktopRewardedVideo::Start() {
  m_bStarted = true;
  AdMobXHost::AdMobRewardedVideoDidStartPlaying();
}

void CDesktopRewardedVideo::Reward() {
  m_bRewarded = true;
  AdMobXHost::AdMobRewardedVideoDidReward(REWARD_TYPE, REWARD_AMOUNT);
}

void CDesktopRewardedVideo::Close() {
  // Idle first: the game asks for the next video from inside the close event.
  m_eState = EState::Idle;
  AdMobXHost::AdMobRewardedVideoDidClose();
}

bool CDesktopRewardedVideo::InjectReady(std::string* error) {
  switch (m_eState) {
    case EState::Idle:
      return Refuse(error, "no rewarded video was requested");
    case EState::Showing:
      return Refuse(error, "a rewarded video is being shown");
    case EState::Ready:
      return true;  // already ready: the game heard it once
    case EState::Loading:
      break;
  }
  m_eState = EState::Ready;
  AdMobXHost::AdMobRewardedVideoDidReceiveAd();
  return true;
}

bool CDesktopRewardedVideo::InjectStart(std::string* error) {
  if (m_eState != EState::Showing) return Refuse(error, "no rewarded video is being shown");
  if (m_bStarted) return Refuse(error, "the rewarded video has started already");
  // The game must hear the open before the start, so a missing open is sent here first.
  if (!m_bOpened) Open();
  if (m_eState == EState::Showing) Start();
  return true;
}

bool CDesktopRewardedVideo::InjectReward(std::string* error) {
  if (m_eState != EState::Showing) return Refuse(error, "no rewarded video is being shown");
  if (!m_bStarted) return Refuse(error, "the rewarded video has not started");
  if (m_bRewarded) return Refuse(error, "the rewarded video has paid already");
  Reward();
  return true;
}

// Closing is allowed before the start or the reward; the game then hears the close with no reward.
bool CDesktopRewardedVideo::InjectClose(std::string* error) {
  if (m_eState != EState::Showing) return Refuse(error, "no rewarded video is being shown");
  Close();
  return true;
}
