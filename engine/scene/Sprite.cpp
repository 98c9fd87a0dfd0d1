/*
 * Turns a texture and a rectangle of it into one coloured quad. The setters store the rectangle,
 * its rotation and the trim offset in points, set the content size, and then let
 * updateOffsetPosition place the rectangle inside it. When drawing, draw asks computeQuad, which
 * joins that position with the corners from computeUVs and the colour from vertexColor. The sprite
 * frame is only kept beside these values: changing the texture or rectangle directly drops it, and
 * getSpriteFrame makes a new one.
 */
#include "engine/scene/Sprite.h"

#include "engine/base/Log.h"
#include "engine/scene/DrawCommand.h"
#include "engine/scene/SpriteBatchNode.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/scene/TextureCache.h"

namespace engine {

Sprite* Sprite::create() { return createObject<Sprite>(); }

Sprite* Sprite::create(const std::string& filename) {
  Sprite* s = new (std::nothrow) Sprite();
  return finishCreate(s, s && s->initWithFile(filename));
}

Sprite* Sprite::create(const std::string& filename, const Rect& rect) {
  Sprite* s = new (std::nothrow) Sprite();
  Texture2D* texture = TextureCache::getInstance()->addImage(filename);
  return finishCreate(s, s && texture && s->initWithTexture(texture, rect, false));
}

Sprite* Sprite::createWithTexture(Texture2D* texture) {
  Sprite* s = new (std::nothrow) Sprite();
  return finishCreate(s, s && s->initWithTexture(texture));
}

Sprite* Sprite::createWithTexture(Texture2D* texture, const Rect& rect, bool rotated) {
  Sprite* s = new (std::nothrow) Sprite();
  return finishCreate(s, s && s->initWithTexture(texture, rect, rotated));
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame) {
  Sprite* s = new (std::nothrow) Sprite();
  return finishCreate(s, s && s->initWithSpriteFrame(frame));
}

Sprite* Sprite::createWithSpriteFrameName(const std::string& name) {
  return createWithSpriteFrame(SpriteFrameCache::getInstance()->getSpriteFrameByName(name));
}

bool Sprite::init() {
  if (!Node::init()) return false;
  setAnchorPoint(Vec2::ANCHOR_MIDDLE);
  return true;
}

bool Sprite::initWithFile(const std::string& filename) {
  Texture2D* texture = TextureCache::getInstance()->addImage(filename);
  return texture != nullptr && initWithTexture(texture);
}

bool Sprite::initWithTexture(Texture2D* texture) {
  if (texture == nullptr) return false;
  return initWithTexture(texture, Rect(Vec2::ZERO, texture->getContentSize()), false);
}

bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect, bool rotated) {
  if (texture == nullptr || !init()) return false;
  // The texture goes in first because useDefaultBlend picks the blend from it.
  m_texture = texture;
  useDefaultBlend();
  setTextureRect(rect, rotated, rect.size);
  return true;
}

bool Sprite::initWithSpriteFrame(SpriteFrame* frame) {
  if (frame == nullptr || !init()) return false;
  setSpriteFrame(frame);
  return true;
}

// Follows the texture until setBlendFunc has been called; from then on both the blend and
// m_opacityModifyRGB are left as they are. Having no texture counts as premultiplied, which
// matches the member defaults.
void Sprite::useDefaultBlend() {
  if (m_blendChosen) return;
  bool premultiplied = !m_texture || m_texture->hasPremultipliedAlpha();
  m_blend = premultiplied ? BlendFunc::ALPHA_PREMULTIPLIED : BlendFunc::ALPHA_NON_PREMULTIPLIED;
  m_opacityModifyRGB = premultiplied;
}

void Sprite::setTexture(Texture2D* texture) {
  m_texture = texture;
  m_spriteFrame = nullptr;
  useDefaultBlend();
  if (texture && m_rect.size == Size::ZERO) setTextureRect(Rect(Vec2::ZERO, texture->getContentSize()));
}

void Sprite::setTexture(const std::string& filename) {
  Texture2D* texture = TextureCache::getInstance()->addImage(filename);
  if (texture) setTexture(texture);
}

void Sprite::setTextureRect(const Rect& rect) { setTextureRect(rect, false, rect.size); }

void Sprite::setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize) {
  m_rect = rect;
  m_rectRotated = rotated;
  m_unflippedOffset = Vec2::ZERO;
  m_spriteFrame = nullptr;
  // The content size has to be set before updateOffsetPosition, which centres the rectangle in it.
  setContentSize(untrimmedSize);
  updateOffsetPosition();
}

// Centres the rectangle in the content box, then shifts it by the trim offset, mirrored for each
// flipped axis. With a 100x80 content size, a 60x40 rectangle and an offset of (5, -3) the corner
// lands at (25, 17); flipped in x it lands at (15, 17). The unflipped offset is kept apart so that
// flipping back restores it.
void Sprite::updateOffsetPosition() {
  const Size& content = getContentSize();
  Vec2 offset = m_unflippedOffset;
  if (m_flippedX) offset.x = -offset.x;
  if (m_flippedY) offset.y = -offset.y;
  m_offsetPosition = Vec2((content.width - m_rect.size.width) / 2 + offset.x, (content.height - m_rect.size.height) / 2 + offset.y);
}

void Sprite::setSpriteFrame(SpriteFrame* frame) {
  if (frame == nullptr) return;
  RefPtr<SpriteFrame> keep(frame);  // the old frame may be the only holder of this one's texture
  m_texture = frame->getTexture();
  useDefaultBlend();
  m_rect = frame->getRect();
  m_rectRotated = frame->isRotated();
  m_unflippedOffset = frame->getOffset();
  setContentSize(frame->getOriginalSize());
  updateOffsetPosition();
  m_spriteFrame = frame;
}

void Sprite::setSpriteFrame(const std::string& name) {
  SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
  if (frame) setSpriteFrame(frame);
}

// Builds the frame on first request and keeps it, which is why the member is mutable. SpriteFrame
// takes pixels, so the point values are multiplied by the content scale: at scale 2 a 32x16
// rectangle becomes 64x32. Null when there is neither a frame nor a texture.
SpriteFrame* Sprite::getSpriteFrame() const {
  if (!m_spriteFrame && m_texture) {
    float s = m_texture->getContentScale();
    m_spriteFrame = SpriteFrame::createWithTexture(m_texture.get(), Rect(m_rect.origin * s, m_rect.size * s), m_rectRotated,
                                                   m_unflippedOffset * s, getContentSize() * s);
  }
  return m_spriteFrame.get();
}

// Compares what is shown, not the frame objects, so two frames cutting the same region both match;
// offset and original size play no part.
bool Sprite::isFrameDisplayed(SpriteFrame* frame) const {
  return frame != nullptr && frame->getTexture() == m_texture.get() && frame->getRect() == m_rect &&
         frame->isRotated() == m_rectRotated;
}

void Sprite::setDisplayFrame(Ref* frame) {
  SpriteFrame* spriteFrame = dynamic_cast<SpriteFrame*>(frame);
  // The cast gives null for a null pointer as well as for another type; either way the picture
  // stays.
  if (spriteFrame == nullptr) {
    engine::log("Sprite: asked to show something that is not a sprite frame");
    return;
  }
  setSpriteFrame(spriteFrame);
}

void Sprite::setFlippedX(bool flipped) {
  m_flippedX = flipped;
  updateOffsetPosition();
}

void Sprite::setFlippedY(bool flipped) {
  m_flippedY = flipped;
  updateOffsetPosition();
}

void Sprite::setBlendFunc(const BlendFunc& blend) {
  m_blend = blend;
  m_blendChosen = true;
}

Color4B Sprite::vertexColorOf(const Node* node, bool opacityModifyRGB) {
  Color4B c(node->getDisplayedColor(), node->getDisplayedOpacity());
  if (opacityModifyRGB) {
    // Integer arithmetic that rounds down: red 200 at opacity 128 becomes 200 * 128 / 255 = 100.
    c.r = static_cast<uint8_t>(c.r * c.a / 255);
    c.g = static_cast<uint8_t>(c.g * c.a / 255);
    c.b = static_cast<uint8_t>(c.b * c.a / 255);
  }
  return c;
}

QuadUVs Sprite::computeUVs() const {
  QuadUVs uv;
  if (m_texture) {
    // The texture rectangle is passed in pixels, but the region stays in points because uvsFor
    // scales it itself. Flips then only swap corners.
    float s = m_texture->getContentScale();
    uv = SpriteFrame::uvsFor(m_texture.get(), Rect(m_rect.origin * s, m_rect.size * s), m_rectRotated,
                             Rect(Vec2::ZERO, m_rect.size));
  }
  if (m_flippedX) {
    std::swap(uv.bl, uv.br);
    std::swap(uv.tl, uv.tr);
  }
  if (m_flippedY) {
    std::swap(uv.bl, uv.tl);
    std::swap(uv.br, uv.tr);
  }
  return uv;
}

Quad Sprite::computeQuad(const AffineTransform& transform) const {
  Quad q;
  float x0 = m_offsetPosition.x, y0 = m_offsetPosition.y;
  float x1 = x0 + m_rect.size.width, y1 = y0 + m_rect.size.height;
  QuadUVs uv = computeUVs();
  Color4B color = vertexColor();
  auto corner = [&](Vertex& v, float x, float y, const Tex2F& t) {
    v.position = transform.apply(Vec2(x, y));
    v.color = color;
    v.texCoords = t;
  };
  corner(q.bl, x0, y0, uv.bl);
  corner(q.br, x1, y0, uv.br);
  corner(q.tl, x0, y1, uv.tl);
  corner(q.tr, x1, y1, uv.tr);
  return q;
}

void Sprite::draw(Renderer* renderer, const AffineTransform& transform) {
  // A batched sprite stops here because its batch node's appendSprite already adds the quad;
  // submitting it again would draw it twice.
  if (m_batchNode != nullptr || !m_texture || m_rect.size.width <= 0 || m_rect.size.height <= 0) return;
  RenderCommand& command = sharedDrawCommand();
  beginDrawCommand(command, this, RenderCommandType::Quads, transform, m_blend, m_texture->getHandle());
  Quad q = computeQuad(transform);
  command.addQuad(q.bl, q.br, q.tl, q.tr);
  renderer->submit(command);
}

}  // namespace engine
