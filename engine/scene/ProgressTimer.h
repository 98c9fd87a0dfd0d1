#pragma once
// A bar that shows part of a sprite: the level bar of the title screen.
//
// Bar geometry: along each axis the shown share is (1 - rate) + rate × percentage / 100 of the
// sprite, placed around the midpoint and kept inside the sprite. Midpoint (0, 0.5) with rate
// (1, 0) grows from the left edge to the right; midpoint (1, y) grows from the right.
#include "engine/base/RefPtr.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"

namespace engine {

class ProgressTimer : public Node {
 public:
  enum class Type { BAR };

  static ProgressTimer* create(Sprite* sprite);
  bool initWithSprite(Sprite* sprite);

  // The sprite is held, not made a child; its frame, flips and colour are what is drawn.
  void setSprite(Sprite* sprite);
  Sprite* getSprite() const { return m_sprite.get(); }
  void setType(Type type) { m_type = type; }
  Type getType() const { return m_type; }
  void setMidpoint(const Vec2& midpoint);
  const Vec2& getMidpoint() const { return m_midpoint; }
  void setBarChangeRate(const Vec2& rate);
  const Vec2& getBarChangeRate() const { return m_barChangeRate; }

  // Clamped to 0..100 (NaN counts as 0).
  void setPercentage(float percentage);
  float getPercentage() const { return m_percentage; }

  // The part of the content box shown now (points, bottom-left origin).
  Rect getVisibleRect() const;

  void draw(Renderer* renderer, const AffineTransform& transform) override;

  ProgressTimer() = default;

 private:
  RefPtr<Sprite> m_sprite;
  Type m_type = Type::BAR;
  Vec2 m_midpoint{0.5f, 0.5f};
  Vec2 m_barChangeRate{1.0f, 1.0f};
  float m_percentage = 0.0f;
};

}  // namespace engine
