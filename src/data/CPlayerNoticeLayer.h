#pragma once
// The strip across the top of the screen that tells the player about their saved progress
// (CPlayerNotices): each notice shows for a few seconds, fades and makes way for the next. It
// sits above every screen and takes no touches, so the game goes on under it.
#include <string>

#include "engine/scene/Node.h"

namespace engine {
class Label;
class LayerColor;
}  // namespace engine

class CPlayerNoticeLayer : public engine::Node {
 public:
  static CPlayerNoticeLayer* create();
  bool init() override;
  void update(float dt) override;

  // The text on screen now ("" when nothing is shown).
  std::string ShownText() const;

  static constexpr float SHOW_SECONDS = 7.0f;
  static constexpr float FADE_SECONDS = 0.4f;

  CPlayerNoticeLayer() = default;

 private:
  engine::LayerColor* m_pcStrip = nullptr;
  engine::Label* m_pcText = nullptr;
  float m_fShownFor = -1.0f;  // negative while nothing is shown
};
