#pragma once
// A region of a texture shown by a sprite: the rectangle in the texture, whether it is stored
// turned, and how it sits in the untrimmed image.
//
// Pixel values are what sheets give; the point values are those divided by the texture's content
// scale. A rotated frame is stored in the texture turned 90 degrees clockwise: its rectangle keeps
// the frame's own (upright) width and height, and it covers height × width pixels of the texture.
// The offset is the centre of the trimmed rectangle relative to the centre of the original image
// (y up); the original size is the untrimmed image's size.
#include <string>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/base/RefPtr.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Texture2D.h"

namespace engine {

// Texture coordinates of the four corners of a drawn rectangle.
struct QuadUVs {
  Tex2F bl, br, tl, tr;
};

class SpriteFrame : public Ref {
 public:
  // The whole texture.
  static SpriteFrame* createWithTexture(Texture2D* texture);
  // originalSizeInPixels ZERO means the rectangle's size (an untrimmed frame).
  static SpriteFrame* createWithTexture(Texture2D* texture, const Rect& rectInPixels, bool rotated = false,
                                        const Vec2& offsetInPixels = Vec2::ZERO,
                                        const Size& originalSizeInPixels = Size::ZERO);
  // The texture is loaded through the TextureCache.
  static SpriteFrame* create(const std::string& textureFile, const Rect& rectInPixels);

  bool initWithTexture(Texture2D* texture, const Rect& rectInPixels, bool rotated, const Vec2& offsetInPixels,
                       const Size& originalSizeInPixels);

  Texture2D* getTexture() const { return m_texture.get(); }
  const Rect& getRectInPixels() const { return m_rectInPixels; }
  Rect getRect() const;
  bool isRotated() const { return m_rotated; }
  const Vec2& getOffsetInPixels() const { return m_offsetInPixels; }
  Vec2 getOffset() const;
  const Size& getOriginalSizeInPixels() const { return m_originalSizeInPixels; }
  Size getOriginalSize() const;

  // UVs of a part of the frame given in the frame's upright rectangle, in points with the origin at
  // its top-left corner (the whole frame is (0, 0, rect width, rect height)).
  QuadUVs uvsForRegion(const Rect& regionInPoints) const;
  // The same for any texture rectangle (pixels, upright size) stored turned or not.
  static QuadUVs uvsFor(const Texture2D* texture, const Rect& rectInPixels, bool rotated, const Rect& regionInPoints);

  SpriteFrame() = default;

 private:
  float scale() const;

  RefPtr<Texture2D> m_texture;
  Rect m_rectInPixels;
  bool m_rotated = false;
  Vec2 m_offsetInPixels;
  Size m_originalSizeInPixels;
};

}  // namespace engine
