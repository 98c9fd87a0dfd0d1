/*
 * Draws a cropped piece of a sprite as a single quad. The percentage, midpoint and change rate are
 * turned by barInterval into one shown interval per axis, which getVisibleRect scales to the
 * content box. On each draw that box is cut to the sprite's drawn area, and lerpVertex picks
 * matching positions and texture coordinates from the sprite's full quad, so the picture is
 * cropped, not squeezed.
 */
#include "engine/scene/ProgressTimer.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/DrawCommand.h"

namespace engine {
namespace {

// The shown interval [lo, hi] of one axis (fractions of the sprite).
void barInterval(float midpoint, float rate, float alpha, float& lo, float& hi) {
  // Midpoint 0, rate 1, alpha 0.4: the share 0.4 gives -0.2..0.2, which slides to 0..0.4. Sliding,
  // unlike cutting, keeps the share's full length. With rate 0 the share is 1 whatever alpha is.
  float share = (1.0f - rate) + rate * alpha;
  lo = midpoint - share / 2;
  hi = midpoint + share / 2;
  if (lo < 0.0f) {
    hi -= lo;
    lo = 0.0f;
  }
  if (hi > 1.0f) {
    lo -= hi - 1.0f;
    hi = 1.0f;
  }
  // The share is at most 1, so only rounding in the slide above can leave lo just under 0.
  lo = std::max(lo, 0.0f);
}

// Blends along the bottom and top edges by s, then between them by t. Working from the corners
// alone, it carries over any flip or rotation already in the quad.
Vertex lerpVertex(const Quad& q, float s, float t) {
  auto mix = [](const Vec2& a, const Vec2& b, float k) { return a + (b - a) * k; };
  auto mixUV = [](const Tex2F& a, const Tex2F& b, float k) { return Tex2F{a.u + (b.u - a.u) * k, a.v + (b.v - a.v) * k}; };
  Vertex v;
  v.position = mix(mix(q.bl.position, q.br.position, s), mix(q.tl.position, q.tr.position, s), t);
  v.texCoords = mixUV(mixUV(q.bl.texCoords, q.br.texCoords, s), mixUV(q.tl.texCoords, q.tr.texCoords, s), t);
  v.color = q.bl.color;
  return v;
}

}  // namespace

ProgressTimer* ProgressTimer::create(Sprite* sprite) {
  ProgressTimer* p = new (std::nothrow) ProgressTimer();
  return finishCreate(p, p && p->initWithSprite(sprite));
}

bool ProgressTimer::initWithSprite(Sprite* sprite) {
  if (sprite == nullptr || !Node::init()) return false;
  setAnchorPoint(Vec2::ANCHOR_MIDDLE);
  setSprite(sprite);
  return true;
}

void ProgressTimer::setSprite(Sprite* sprite) {
  m_sprite = sprite;
  // The size is copied here, so call setSprite again if the sprite's own size changes later.
  setContentSize(sprite ? sprite->getContentSize() : Size::ZERO);
}

void ProgressTimer::setMidpoint(const Vec2& midpoint) {
  m_midpoint = Vec2(std::clamp(midpoint.x, 0.0f, 1.0f), std::clamp(midpoint.y, 0.0f, 1.0f));
}

void ProgressTimer::setBarChangeRate(const Vec2& rate) {
  m_barChangeRate = Vec2(std::clamp(rate.x, 0.0f, 1.0f), std::clamp(rate.y, 0.0f, 1.0f));
}

void ProgressTimer::setPercentage(float percentage) {
  // NaN is tested first because its comparisons are all false and clamp would let it through.
  m_percentage = std::isnan(percentage) ? 0.0f : std::clamp(percentage, 0.0f, 100.0f);
}

Rect ProgressTimer::getVisibleRect() const {
  const Size& size = getContentSize();
  float alpha = m_percentage / 100.0f;
  float x0, x1, y0, y1;
  barInterval(m_midpoint.x, m_barChangeRate.x, alpha, x0, x1);
  barInterval(m_midpoint.y, m_barChangeRate.y, alpha, y0, y1);
  return Rect(x0 * size.width, y0 * size.height, (x1 - x0) * size.width, (y1 - y0) * size.height);
}

void ProgressTimer::draw(Renderer* renderer, const AffineTransform& transform) {
  if (!m_sprite || !m_sprite->getTexture()) return;
  // The shown part of the content box, cut down to where the sprite's picture is.
  Rect visible = getVisibleRect();
  Rect drawn = m_sprite->getDrawnRect();
  float x0 = std::max(visible.getMinX(), drawn.getMinX()), x1 = std::min(visible.getMaxX(), drawn.getMaxX());
  float y0 = std::max(visible.getMinY(), drawn.getMinY()), y1 = std::min(visible.getMaxY(), drawn.getMaxY());
  // Passing this also means the drawn area has a width and height above zero, which the divisions
  // in s and t rely on.
  if (x1 <= x0 || y1 <= y0) return;

  Quad full = m_sprite->computeQuad(transform);
  auto s = [&](float x) { return (x - drawn.getMinX()) / drawn.size.width; };
  auto t = [&](float y) { return (y - drawn.getMinY()) / drawn.size.height; };
  Color4B spriteColor(m_sprite->getColor(), m_sprite->getOpacity());
  Color4B own = Sprite::vertexColorOf(this, m_sprite->isOpacityModifyRGB());
  // The two colours multiply per channel, rounding down: 128 with 128 gives 64.
  Color4B color(static_cast<uint8_t>(own.r * spriteColor.r / 255), static_cast<uint8_t>(own.g * spriteColor.g / 255),
                static_cast<uint8_t>(own.b * spriteColor.b / 255), static_cast<uint8_t>(own.a * spriteColor.a / 255));
  Vertex bl = lerpVertex(full, s(x0), t(y0)), br = lerpVertex(full, s(x1), t(y0));
  Vertex tl = lerpVertex(full, s(x0), t(y1)), tr = lerpVertex(full, s(x1), t(y1));
  bl.color = br.color = tl.color = tr.color = color;

  RenderCommand& command = sharedDrawCommand();
  beginDrawCommand(command, this, RenderCommandType::Quads, transform, m_sprite->getBlendFunc(), m_sprite->getTexture()->getHandle());
  command.addQuad(bl, br, tl, tr);
  renderer->submit(command);
}

}  // namespace engine
