#pragma once
// What every dialog of play shares: a full-screen layer that claims every touch, cascades its
// opacity, fades in over a black backdrop and fades out again before removing itself, with its
// own sprite sheet loaded for as long as it lives. The back key comes in through OnKeyBack.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "game/CKeyResponderLayer.h"

namespace engine {
class LayerColor;
class Node;
class Sprite;
}  // namespace engine
class CMenuItemSpriteBounce;
class CPuzzleBoardLayer;
class CPuzzleHUD;

// The services the dialogs call. Each empty entry goes to the game's own service (the sound and
// music through the transition helper, videos through the record and the ad bridge, links and
// shares through the viral bridge, events through the analytics bridge, item changes through the
// server client, the interstitial through the transition helper); tests set them to watch.
struct SDialogServices {
  std::function<void(const std::string& file)> m_fnSoundEffect;
  std::function<void()> m_fnMusicSilent;
  std::function<bool()> m_fnIsRewardedVideoReady;
  // Starts the video whose reward is the continue (its reward then calls PerformExtend).
  std::function<void()> m_fnRewardedVideoExtend;
  std::function<void(const std::string& url)> m_fnGoToSite;
  std::function<void(const std::string& text)> m_fnShareScore;
  std::function<void(const std::string& category, const std::string& action, const std::string& label,
                     const std::string& value)>
      m_fnAnalyticsEvent;
  std::function<void(int category, int type, const std::string& value)> m_fnUpdateItemUser;
  std::function<void(const std::string& placement, bool show)> m_fnInterstitialShow;

  // The names of the members left empty.
  std::vector<const char*> UnsetHooks() const;
};

class CDialogBase : public CKeyResponderLayer {
 public:
  static constexpr float FADE_DURATION = 0.133f;
  static constexpr const char* TAP_SOUND = "se_ui_tap.mp3";

  static SDialogServices s_sServices;

  static void PlaySound(const std::string& file);
  static void ReportEvent(const std::string& category, const std::string& action, const std::string& label,
                          const std::string& value = "");
  static void MusicSilent();
  static bool IsRewardedVideoReady();
  static void RewardedVideoExtend();
  static void GoToSite(const std::string& url);
  static void ShareScore(const std::string& text);
  static void UpdateItemUser(int category, int type, const std::string& value);
  static void InterstitialShow(const std::string& placement, bool show);
  // The board and HUD of the puzzle scene when it is the one running, else null.
  static CPuzzleBoardLayer* RunningBoard();
  static CPuzzleHUD* RunningHUD();
  // A bouncy button (0.75, 1) over a frame.
  static CMenuItemSpriteBounce* BounceButton(const std::string& frameName, std::function<void()> action);

  bool IsClosing() const { return m_bClosing; }
  bool IsLeaving() const override { return m_bClosing; }

 protected:
  CDialogBase() = default;
  ~CDialogBase() override;
  // `sheet` is the sheet's name without ".plist" (null: the dialog uses frames already loaded).
  bool initDialog(const char* sheet, uint8_t backdropOpacity);
  // Fades out, runs `then` (if any) and removes the dialog; only the first call counts.
  bool FadeOutAndRemove(std::function<void()> then = {});

  engine::Node* m_pcCentre = nullptr;  // placed at the screen's centre; content hangs off it
  engine::LayerColor* m_pcBackdrop = nullptr;
  float m_fScale = 1.0f;               // content scale factor s
  bool m_bClosing = false;

 private:
  std::string m_sSheet;
};
