/*
 * Turns requests to show or hide ads into calls on the shared ad bridge, and feeds that bridge
 * time from the frame update. One flag per kind of ad remembers what is up, so a repeated start or
 * stop returns false without reaching the bridge. The same flags tell update whether the bridge
 * needs ticks.
 */
#include "game/CAdsLayer.h"

#include "bridges/AdMobX.h"

CAdsLayer* CAdsLayer::create() {
  CAdsLayer* layer = new CAdsLayer();
  if (layer->init()) {
    layer->autorelease();
    return layer;
  }
  delete layer;
  return nullptr;
}

bool CAdsLayer::init() {
  if (!engine::Layer::init()) return false;
  scheduleUpdate();
  return true;
}

CAdsLayer::~CAdsLayer() {
  // The banner is held by the shared bridge and not by this layer, so it has to be hidden here or
  // it would outlast the layer.
  if (m_bBannerShown) BannerStopDisplayAds();
}

bool CAdsLayer::BannerStartDisplayAds(bool bottom) {
  if (m_bBannerShown) return false;
  m_bBannerShown = true;
  if (bottom) {
    AdMobX::sharedAdMobX()->showBannerBottom();
  } else {
    AdMobX::sharedAdMobX()->showBannerTop();
  }
  return true;
}

bool CAdsLayer::BannerStopDisplayAds() {
  if (!m_bBannerShown) return false;
  AdMobX::sharedAdMobX()->hideBanner();
  m_bBannerShown = false;
  // Set in full at each real stop; a repeated stop returns earlier and cannot extend it.
  m_fAfterBannerCountdown = AFTER_BANNER_SECONDS;
  return true;
}

namespace {
bool StartBox(bool* shown, void (AdMobX::*show)()) {
  if (*shown) return false;
  *shown = true;
  (AdMobX::sharedAdMobX()->*show)();
  return true;
}
bool StopBox(bool* shown, void (AdMobX::*hide)()) {
  if (!*shown) return false;
  (AdMobX::sharedAdMobX()->*hide)();
  *shown = false;
  return true;
}
}  // namespace

bool CAdsLayer::BoxPauseStartDisplayAds() { return StartBox(&m_bBoxPauseShown, &AdMobX::showBoxPause); }
bool CAdsLayer::BoxPauseStopDisplayAds() { return StopBox(&m_bBoxPauseShown, &AdMobX::hideBoxPause); }
bool CAdsLayer::BoxGameOverStartDisplayAds() { return StartBox(&m_bBoxGameOverShown, &AdMobX::showBoxGameOver); }
bool CAdsLayer::BoxGameOverStopDisplayAds() { return StopBox(&m_bBoxGameOverShown, &AdMobX::hideBoxGameOver); }
bool CAdsLayer::BoxExitStartDisplayAds() { return StartBox(&m_bBoxExitShown, &AdMobX::showBoxExit); }
bool CAdsLayer::BoxExitStopDisplayAds() { return StopBox(&m_bBoxExitShown, &AdMobX::hideBoxExit); }

void CAdsLayer::update(float dt) {
  if (m_bBannerShown || m_bBoxPauseShown || m_bBoxGameOverShown || m_bBoxExitShown) {
    m_fTickAccumulator += dt;
    // At exactly 60 frames a second one dt falls just short of the interval, so two frames are
    // gathered and passed on as about 0.0333 s. The whole sum is handed over, so no time is lost.
    if (m_fTickAccumulator > TICK_INTERVAL) {
      AdMobX::sharedAdMobX()->update(m_fTickAccumulator);
      m_fTickAccumulator = 0.0f;
    }
  }
  if (!m_bBannerShown && m_fAfterBannerCountdown > 0.0f) {
    m_fAfterBannerCountdown -= dt;
    AdMobX::sharedAdMobX()->update(dt);
  }
}
