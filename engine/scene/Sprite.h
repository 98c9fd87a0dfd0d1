#pragma once
// A textured rectangle: a sprite frame (or a texture rectangle) drawn as one quad with the node's
// transform, colour and opacity.
//
// The content size is the frame's original (untrimmed) size; the trimmed rectangle is drawn at
// its offset inside it. Flipping mirrors the picture inside the content box. Textures with
// premultiplied alpha (everything loaded through the TextureCache) blend with (ONE,
// ONE_MINUS_SRC_ALPHA) and fold opacity into the vertex colour.
//
// A sprite inside a SpriteBatchNode draws nothing itself; the batch node submits its quad.
#include <string>

#include "engine/actions/Animation.h"
#include "engine/base/RefPtr.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Node.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/Texture2D.h"

namespace engine {

class SpriteBatchNode;

// The four corners of a drawn quad, in world coordinates.
struct Quad {
  Vertex bl, br, tl, tr;
};

class Sprite : public Node, public AnimationFrameTarget {
 public:
  // An empty sprite (no texture, zero size).
  static Sprite* create();
  // An image file (PNG, JPEG or texture archive) through the TextureCache; null when it fails.
  static Sprite* create(const std::string& filename);
  // Part of an image file; the rectangle in points.
  static Sprite* create(const std::string& filename, const Rect& rect);
  static Sprite* createWithTexture(Texture2D* texture);
  static Sprite* createWithTexture(Texture2D* texture, const Rect& rect, bool rotated = false);
  static Sprite* createWithSpriteFrame(SpriteFrame* frame);
  // A frame of the SpriteFrameCache; null when there is no such frame.
  static Sprite* createWithSpriteFrameName(const std::string& name);

  bool init() override;
  bool initWithFile(const std::string& filename);
  bool initWithTexture(Texture2D* texture);
  bool initWithTexture(Texture2D* texture, const Rect& rect, bool rotated);
  bool initWithSpriteFrame(SpriteFrame* frame);

  // --- picture ------------------------------------------------------------------------------
  // Keeps the rectangle; a sprite with no rectangle yet takes the whole texture.
  void setTexture(Texture2D* texture);
  void setTexture(const std::string& filename);
  Texture2D* getTexture() const { return m_texture.get(); }
  // The rectangle in points; the content size becomes `untrimmedSize` (or the rectangle's size).
  void setTextureRect(const Rect& rect);
  void setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize);
  const Rect& getTextureRect() const { return m_rect; }
  bool isTextureRectRotated() const { return m_rectRotated; }
  // Where the trimmed rectangle's bottom-left corner sits in the content box.
  const Vec2& getOffsetPosition() const { return m_offsetPosition; }

  void setSpriteFrame(SpriteFrame* frame);
  // A frame of the SpriteFrameCache; an unknown name leaves the sprite as it is.
  void setSpriteFrame(const std::string& name);
  // The frame shown now (made from the texture rectangle when the sprite was not given one).
  SpriteFrame* getSpriteFrame() const;
  bool isFrameDisplayed(SpriteFrame* frame) const;

  // For Animate: `frame` must be a SpriteFrame.
  void setDisplayFrame(Ref* frame) override;
  Ref* getDisplayFrame() const override { return getSpriteFrame(); }

  void setFlippedX(bool flipped);
  bool isFlippedX() const { return m_flippedX; }
  void setFlippedY(bool flipped);
  bool isFlippedY() const { return m_flippedY; }

  void setBlendFunc(const BlendFunc& blend);
  const BlendFunc& getBlendFunc() const { return m_blend; }
  bool isOpacityModifyRGB() const override { return m_opacityModifyRGB; }
  void setOpacityModifyRGB(bool modify) override { m_opacityModifyRGB = modify; }

  // --- drawing ------------------------------------------------------------------------------
  // The quad as drawn with `transform` (this node's node-to-world transform).
  Quad computeQuad(const AffineTransform& transform) const;
  // The colour every vertex gets: displayed colour and opacity (opacity folded in for
  // premultiplied textures).
  Color4B vertexColor() const { return vertexColorOf(this, m_opacityModifyRGB); }
  // The same for any node: with `opacityModifyRGB` the colour is multiplied by the opacity.
  static Color4B vertexColorOf(const Node* node, bool opacityModifyRGB);
  // UVs of the corners of the drawn rectangle (flips applied).
  QuadUVs computeUVs() const;
  // The drawn rectangle in the content box (points).
  Rect getDrawnRect() const { return Rect(m_offsetPosition, m_rect.size); }

  void draw(Renderer* renderer, const AffineTransform& transform) override;

  SpriteBatchNode* getBatchNode() const { return m_batchNode; }
  // Set by SpriteBatchNode when the sprite joins or leaves it.
  void setBatchNode(SpriteBatchNode* batchNode) { m_batchNode = batchNode; }

  Sprite() = default;

 private:
  void updateOffsetPosition();
  void useDefaultBlend();

  RefPtr<Texture2D> m_texture;
  Rect m_rect;  // points
  bool m_rectRotated = false;
  Vec2 m_unflippedOffset;  // points
  Vec2 m_offsetPosition;
  bool m_flippedX = false;
  bool m_flippedY = false;
  BlendFunc m_blend = BlendFunc::ALPHA_PREMULTIPLIED;
  bool m_blendChosen = false;
  bool m_opacityModifyRGB = true;
  mutable RefPtr<SpriteFrame> m_spriteFrame;
  SpriteBatchNode* m_batchNode = nullptr;  // not retained: it is our ancestor
};

}  // namespace engine
