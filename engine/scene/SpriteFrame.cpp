/*
 * Describes a texture region in pixels and hands it out in points, dividing by the texture's
 * content scale on each read. The static uvsFor does the coordinate work for frames and for
 * sprites that have only a rectangle, turning a region of the upright picture into texture
 * coordinates.
 */
#include "engine/scene/SpriteFrame.h"

#include "engine/scene/TextureCache.h"

namespace engine {

SpriteFrame* SpriteFrame::createWithTexture(Texture2D* texture) {
  if (texture == nullptr) return nullptr;
  return createWithTexture(texture, Rect(Vec2::ZERO, texture->getContentSizeInPixels()));
}

SpriteFrame* SpriteFrame::createWithTexture(Texture2D* texture, const Rect& rectInPixels, bool rotated,
                                            const Vec2& offsetInPixels, const Size& originalSizeInPixels) {
  SpriteFrame* f = new (std::nothrow) SpriteFrame();
  return finishCreate(f, f && f->initWithTexture(texture, rectInPixels, rotated, offsetInPixels, originalSizeInPixels));
}

SpriteFrame* SpriteFrame::create(const std::string& textureFile, const Rect& rectInPixels) {
  return createWithTexture(TextureCache::getInstance()->addImage(textureFile), rectInPixels);
}

bool SpriteFrame::initWithTexture(Texture2D* texture, const Rect& rectInPixels, bool rotated, const Vec2& offsetInPixels,
                                  const Size& originalSizeInPixels) {
  // Negative sizes are refused, but an empty rectangle is accepted.
  if (texture == nullptr || rectInPixels.size.width < 0 || rectInPixels.size.height < 0) return false;
  m_texture = texture;
  m_rectInPixels = rectInPixels;
  m_rotated = rotated;
  m_offsetInPixels = offsetInPixels;
  m_originalSizeInPixels = originalSizeInPixels == Size::ZERO ? rectInPixels.size : originalSizeInPixels;
  return true;
}

// Without a texture the scale is 1, so the getters never divide by a missing value.
float SpriteFrame::scale() const { return m_texture ? m_texture->getContentScale() : 1.0f; }

Rect SpriteFrame::getRect() const {
  float s = scale();
  return Rect(m_rectInPixels.origin / s, m_rectInPixels.size / s);
}

Vec2 SpriteFrame::getOffset() const { return m_offsetInPixels / scale(); }

Size SpriteFrame::getOriginalSize() const { return m_originalSizeInPixels / scale(); }

QuadUVs SpriteFrame::uvsForRegion(const Rect& regionInPoints) const {
  return uvsFor(m_texture.get(), m_rectInPixels, m_rotated, regionInPoints);
}

QuadUVs SpriteFrame::uvsFor(const Texture2D* texture, const Rect& R, bool rotated, const Rect& regionInPoints) {
  QuadUVs uv;
  if (texture == nullptr || texture->getPixelsWide() <= 0 || texture->getPixelsHigh() <= 0) return uv;
  float s = texture->getContentScale();
  float W = static_cast<float>(texture->getPixelsWide());
  float H = static_cast<float>(texture->getPixelsHigh());
  float rx = regionInPoints.origin.x * s, ry = regionInPoints.origin.y * s;
  float rw = regionInPoints.size.width * s, rh = regionInPoints.size.height * s;
  auto at = [&](float x, float y) { return Tex2F{x / W, y / H}; };
  if (!rotated) {
    // The texture's y runs downwards, so the bottom corners take the larger y. At scale 1, a whole
    // 30x40 frame at (10, 20) in a 100x100 texture gives bl (0.1, 0.6) and tr (0.4, 0.2).
    float left = R.origin.x + rx, top = R.origin.y + ry;
    uv.bl = at(left, top + rh);
    uv.br = at(left + rw, top + rh);
    uv.tl = at(left, top);
    uv.tr = at(left + rw, top);
  } else {
    // Stored turned clockwise: the upright point (u, v) from the top-left sits at
    // (x + height - v, y + u) in the texture.
    float x = R.origin.x + R.size.height, y = R.origin.y;
    // The same 30x40 frame stored turned has x = 50 and y = 20, so in pixels bl is (10, 20), br
    // (10, 50), tl (50, 20) and tr (50, 50): 40 wide and 30 high in the texture.
    uv.bl = at(x - ry - rh, y + rx);
    uv.br = at(x - ry - rh, y + rx + rw);
    uv.tl = at(x - ry, y + rx);
    uv.tr = at(x - ry, y + rx + rw);
  }
  return uv;
}

}  // namespace engine
