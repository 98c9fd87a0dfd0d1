#pragma once
// Keeps the ad bridge ticking while a banner or a box is on screen, and for three seconds after a
// banner went away (the host finishes its hide animation on those ticks).
#include "engine/scene/Layer.h"

class CAdsLayer : public engine::Layer {
 public:
  static constexpr float TICK_INTERVAL = 0.016667f;
  static constexpr float AFTER_BANNER_SECONDS = 3.0f;

  static CAdsLayer* create();
  bool init() override;
  ~CAdsLayer() override;

  bool BannerStartDisplayAds(bool bottom);
  bool BannerStopDisplayAds();
  bool BoxPauseStartDisplayAds();
  bool BoxPauseStopDisplayAds();
  bool BoxGameOverStartDisplayAds();
  bool BoxGameOverStopDisplayAds();
  bool BoxExitStartDisplayAds();
  bool BoxExitStopDisplayAds();

  void update(float dt) override;

  float m_fTickAccumulator = 0.0f;
  bool m_bBannerShown = false;
  float m_fAfterBannerCountdown = 0.0f;
  bool m_bBoxPauseShown = false;
  bool m_bBoxGameOverShown = false;
  bool m_bBoxExitShown = false;
};
