#pragma once
// What the dialogs of a round share: a full-screen layer that swallows every touch, cascades its
// opacity and colour, fades in over 0.133 s above a black backdrop, and closes by fading out and
// removing itself. Each loads its sprite sheet when it is made and unloads it when it goes. The
// services they call (sound, analytics, music, ads) are wired once by the application.
#include <functional>
#include <string>

#include "engine/scene/Layer.h"

namespace engine {
class Node;
}
class CMenuItemSpriteBounce;
class CPuzzleBoardLayer;
class CPuzzleHUD;

// A hook left empty is not called, except the sound, which then goes straight to the engine.
struct SPlayDialogServices {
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

class CPlayDialog : public engine::Layer {
 public:
  static constexpr float FADE_TIME = 0.133f;
  static SPlayDialogServices s_sServices;

  // The back key: each dialog's close (or continue) button.
  virtual void OnKeyBack() = 0;
  virtual void OnKeyMenu() {}

 protected:
  // `sheet` without extension ("ui_mistake"); empty when the dialog uses loaded frames only.
  bool initPlayDialog(const std::string& sheet, uint8_t backdropOpacity);
  ~CPlayDialog() override;

  void PlaySound(const std::string& file);
  void Report(const std::string& category, const std::string& action, const std::string& label);
  void FadeOutAndRemove();
  // A bouncy button (0.75, 1) of a sprite frame.
  static CMenuItemSpriteBounce* CreateButton(const char* frame, std::function<void()> action);
  // The board and HUD of the running puzzle scene, or null.
  static CPuzzleBoardLayer* RunningBoard();
  static CPuzzleHUD* RunningHUD();

  engine::Node* m_pcCentre = nullptr;  // at the dialog's centre; content hangs here
  float m_fScale = 1.0f;                // the content scale factor

 private:
  std::string m_sSheet;
};
