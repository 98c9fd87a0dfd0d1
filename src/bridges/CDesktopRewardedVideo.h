#pragma once
// The desktop's rewarded video: ready a few seconds of game time after it is requested and, when
// shown, open, start, reward and close as a phone's ad service reports them. Every event goes to
// the game through the same functions the phone host's natives call (AdMobXHost).
//
// Scripted, nothing happens by a timer: the script's host events make the video ready, start it,
// pay it and close it, and an event that does not fit the video's state is refused with a reason.
#include <string>

class CDesktopRewardedVideo {
 public:
  enum class EState { Idle, Loading, Ready, Showing };

  // Moments of a shown video, in seconds after the show.
  static constexpr float OPEN_AT = 0.2f;
  static constexpr float START_AT = 0.6f;
  static constexpr float REWARD_AT = 3.6f;
  static constexpr float CLOSE_AT = 4.0f;
  // What the desktop says it pays; the game pays what it owes whatever this says.
  static constexpr const char* REWARD_TYPE = "coins";
  static constexpr int REWARD_AMOUNT = 25;

  explicit CDesktopRewardedVideo(float readyDelay) : m_fReadyDelay(readyDelay) {}

  void SetScripted(bool scripted) { m_bScripted = scripted; }
  bool IsScripted() const { return m_bScripted; }

  // A request while one loads, one is ready or one is shown changes nothing.
  void Request();
  bool IsReady() const { return m_eState == EState::Ready; }
  // Without a ready video the game hears "failed to load" at once, as from a phone.
  void Show();
  // Game time goes on (the timers; nothing while scripted).
  void Advance(float dt);
  // Forgets everything (the bridge is purged).
  void Reset();

  // The script's events; false with a reason when the video is not in a state the event fits.
  bool InjectReady(std::string* error);
  bool InjectStart(std::string* error);
  bool InjectReward(std::string* error);
  bool InjectClose(std::string* error);

  EState State() const { return m_eState; }

 private:
  void Open();
  void Start();
  void Reward();
  void Close();

  float m_fReadyDelay;
  bool m_bScripted = false;
  EState m_eState = EState::Idle;
  float m_fClock = 0.0f;  // seconds since the request, or since the show
  bool m_bOpened = false;
  bool m_bStarted = false;
  bool m_bRewarded = false;
};
