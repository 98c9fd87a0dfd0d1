/*
 * Shows waiting notices one at a time on a dark strip, driven by the frame update. init builds the
 * strip hidden and starts the updates; update ages the current notice, fades it out and then pulls
 * the next from CPlayerNotices. m_fShownFor carries the whole state: negative means idle,
 * otherwise it is the time the notice has been on screen.
 */
#include "data/CPlayerNoticeLayer.h"

#include <algorithm>

#include "data/CPlayerNotices.h"
#include "engine/scene/Label.h"
#include "engine/scene/LayerColor.h"
#include "ui/CCustomUI.h"
#include "ui/LayoutGlobals.h"

namespace {
constexpr uint8_t kStripAlpha = 200;
}

CPlayerNoticeLayer* CPlayerNoticeLayer::create() { return engine::createObject<CPlayerNoticeLayer>(); }

bool CPlayerNoticeLayer::init() {
  if (!engine::Node::init()) return false;
  const float s = CCustomUI::getInstance()->GetContentScale();
  // Divided by the content scale, so a scale of 2 gives a strip 65 units high.
  const float height = 130.0f / s;
  m_pcStrip = engine::LayerColor::create(engine::Color4B(0, 0, 0, kStripAlpha), SCREEN_SIZE_WIDTH, height);
  m_pcStrip->setPosition(engine::Vec2(0.0f, SCREEN_SIZE_HEIGHT - height));
  // Lets the label fade together with the strip, whose opacity is the only one update changes.
  m_pcStrip->setCascadeOpacityEnabled(true);
  m_pcStrip->setVisible(false);
  addChild(m_pcStrip);

  engine::FontDefinition style = CCustomUI::getInstance()->m_fdCartoon24WhiteWide;
  style.alignment = engine::TextHAlignment::CENTER;
  style.vertAlignment = engine::TextVAlignment::CENTER;
  style.dimensions = engine::Size(std::min(SCREEN_SIZE_WIDTH, 600.0f / s), 0.0f);
  m_pcText = CCustomUI::CreateLabel("", style);
  // The strip also works without a label: update checks the pointer, and ShownText then returns an
  // empty string.
  if (m_pcText != nullptr) {
    m_pcText->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    m_pcText->setPosition(engine::Vec2(SCREEN_SIZE_WIDTH / 2.0f, height / 2.0f));
    m_pcStrip->addChild(m_pcText);
  }
  scheduleUpdate();
  return true;
}

void CPlayerNoticeLayer::update(float dt) {
  if (m_fShownFor >= 0.0f) {
    m_fShownFor += dt;
    const float left = SHOW_SECONDS - m_fShownFor;
    if (left > 0.0f) {
      // Stays at 1 until 0.4 seconds are left, then falls in a straight line: with 0.2 left it is
      // 0.5 and the opacity about 100.
      const float fade = std::min(1.0f, left / FADE_SECONDS);
      m_pcStrip->setOpacity(static_cast<uint8_t>(kStripAlpha * fade));
      return;
    }
    // There is no return after this block, so a waiting notice takes over in the same frame.
    m_fShownFor = -1.0f;
    m_pcStrip->setVisible(false);
    if (m_pcText) m_pcText->setString("");
  }
  K_PLAYER_NOTICE notice;
  if (!CPlayerNotices::TakeNext(notice)) return;
  if (m_pcText) m_pcText->setString(CPlayerNotices::Text(notice));
  m_pcStrip->setOpacity(kStripAlpha);
  m_pcStrip->setVisible(true);
  m_fShownFor = 0.0f;
}

std::string CPlayerNoticeLayer::ShownText() const {
  return m_fShownFor >= 0.0f && m_pcText ? m_pcText->getString() : std::string();
}
