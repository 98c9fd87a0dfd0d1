#pragma once
// The continue offer after the round's first mistake: a five-second countdown, the points the
// next star still needs, a continue button (lit only while a rewarded video is ready) and a close
// button. Continue opens the confirmation (CDialogPlayExtend2); closing, or the countdown running
// out, ends the round.
#include <functional>
#include <string>

#include "engine/scene/Layer.h"

namespace engine {
class Label;
class LayerColor;
class Menu;
class Node;
}  // namespace engine
class CMenuItemSpriteBounce;
class CPuzzleBoardLayer;

// The services both continue dialogs use, wired once by the application. A hook left empty is
// not called, except the sound, which then goes straight to the engine's player.
struct SPlayExtendServices {
  std::function<void(const std::string& file)> m_fnSoundEffect;
  std::function<void()> m_fnMusicSilent;
  std::function<bool()> m_fnIsRewardedVideoReady;
  // Starts the video whose reward is the continue (the reward later calls PerformExtend).
  std::function<void()> m_fnRewardedVideoExtend;
  std::function<void(const std::string& url)> m_fnGoToSite;
  std::function<void(const std::string& category, const std::string& action, const std::string& label,
                     const std::string& value)>
      m_fnAnalyticsEvent;
};

// What the two continue dialogs share: the full-screen touch-swallowing layer over a dark
// backdrop, the fade in and out, the board they act on and the services above.
class CDialogPlayExtendBase : public engine::Layer {
 public:
  static SPlayExtendServices s_sServices;

  // Ends the round ("no"/"close"): ignored once the continue is being performed.
  void MCB_Close();
  // The video paid out: the board clears, rewinds and places the continue tile.
  void PerformExtend();
  void onKeyBack() { MCB_Close(); }

  bool m_bExtending = false;

 protected:
  bool initDialog(const char* sheet);
  ~CDialogPlayExtendBase() override;
  void PlaySound(const std::string& file);
  void Report(const std::string& action, const std::string& label);
  void FadeOutAndRemove();
  // The board of the running puzzle scene, or null.
  static CPuzzleBoardLayer* RunningBoard();
  engine::Node* m_pcCentre = nullptr;  // children are placed relative to the dialog's centre
  float m_fScale = 1.0f;

 private:
  std::string m_sSheet;
};

class CDialogPlayExtend : public CDialogPlayExtendBase {
 public:
  static constexpr int TAG = 6;
  static constexpr int Z_ORDER = 6;
  static constexpr float TICK_START = -1.133f;

  static CDialogPlayExtend* createDialog(int mode, int star, int points);
  bool initDialog(int mode, int star, int points);

  // After a rewarded video of the continue kind paid out: PerformExtend on the offer (tag 6) and
  // then on the confirmation (tag 7) found on the screen layer.
  static void PerformExtendOn(engine::Node* screenLayer);

  void MCB_Extend();
  void MCB_SponsorLink();
  // A rewarded video became available while the offer is open.
  void PokeButtonVideoAds();
  void update(float dt) override;

  float m_fTickTimer = TICK_START;
  int m_iCountdown = 5;
  engine::Label* m_pcCountdownLabel = nullptr;
  engine::Label* m_pcNoVideoLabel = nullptr;
  CMenuItemSpriteBounce* m_pcContinueButton = nullptr;
  CMenuItemSpriteBounce* m_pcCloseButton = nullptr;
  std::string m_sSponsorUrl;
  // The target line: the star sprites and the texts laid out on the frame.
  int m_iStarSprites = 0;
  std::string m_sTargetText;

 private:
  void CreateTargetLine(engine::Node* frame, int star, int points);
};

class CDialogPlayExtend2 : public CDialogPlayExtendBase {
 public:
  static constexpr int TAG = 7;
  static constexpr int Z_ORDER = 7;

  static CDialogPlayExtend2* create();
  bool init() override;

  void MCB_Extend();

  CMenuItemSpriteBounce* m_pcYesButton = nullptr;
  CMenuItemSpriteBounce* m_pcNoButton = nullptr;
};
