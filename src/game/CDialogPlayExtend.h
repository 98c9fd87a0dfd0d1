#pragma once
// The continue offer after the round's first mistake: a five-second countdown, the points the
// next star still needs, a continue button (lit only while a rewarded video is ready) and a close
// button. Continue opens the confirmation (CDialogPlayExtend2); closing, or the countdown running
// out, ends the round.
#include <string>

#include "game/CDialogBase.h"

namespace engine {
class Label;
class Node;
}  // namespace engine

// What the two continue dialogs share: ending the round (no, close, the countdown running out) and
// carrying out the continue once the video has paid.
class CDialogPlayExtendBase : public CDialogBase {
 public:
  static constexpr uint8_t BACKDROP_OPACITY = 220;

  // Ends the round: ignored once the continue is being performed.
  void MCB_Close();
  // The video paid out: the board clears, rewinds and places the continue tile.
  void PerformExtend();
  void OnKeyBack() override { MCB_Close(); }

  bool m_bExtending = false;

 protected:
  static void Report(const std::string& action, const std::string& label);
};

class CDialogPlayExtend : public CDialogPlayExtendBase {
 public:
  static constexpr int TAG = 6;
  static constexpr int Z_ORDER = 6;
  static constexpr float TICK_START = -1.133f;

  static CDialogPlayExtend* createDialog(int mode, int star, int points);
  bool initPlayExtend(int mode, int star, int points);

  // After a rewarded video of the continue kind paid out: PerformExtend on the offer (tag 6) and
  // then on the confirmation (tag 7) found on the screen layer.
  static void PerformExtendOn(engine::Node* screenLayer);
  // A rewarded video became ready: the open offer on the screen layer lights its button.
  static void PokeButtonVideoAdsOn(engine::Node* screenLayer);
  // The video closed: the open offer and confirmation end the round unless the continue is
  // already being performed.
  static void CloseOn(engine::Node* screenLayer);

  void MCB_Extend();
  void MCB_SponsorLink();
  engine::Node* MainButton() const override;  // continue (lit once a video is ready)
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
  engine::Node* MainButton() const override;  // yes, watch the video

  CMenuItemSpriteBounce* m_pcYesButton = nullptr;
  CMenuItemSpriteBounce* m_pcNoButton = nullptr;
};
