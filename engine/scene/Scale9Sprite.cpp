/*
 * Stretches a frame over the node's content size at draw time. The geometry comes from the frame,
 * the raw cap insets and the content size: draw() calls computeSlices(), which takes bounded
 * insets from effectiveInsets() and pairs source cells with destination cells. The cells are
 * worked out again at each draw, so a new frame, size or inset needs no update call. Blending
 * follows the frame's texture until a caller picks a blend function.
 */
#include "engine/scene/Scale9Sprite.h"

#include <algorithm>

#include "engine/scene/DrawCommand.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/scene/TextureCache.h"

namespace engine {

Scale9Sprite* Scale9Sprite::create() { return createObject<Scale9Sprite>(); }

Scale9Sprite* Scale9Sprite::create(const std::string& filename, const Rect& capInsets) {
  Texture2D* texture = TextureCache::getInstance()->addImage(filename);
  return texture ? createWithSpriteFrame(SpriteFrame::createWithTexture(texture), capInsets) : nullptr;
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets) {
  Scale9Sprite* s = new (std::nothrow) Scale9Sprite();
  return finishCreate(s, s && s->initWithSpriteFrame(frame, capInsets));
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrameName(const std::string& name, const Rect& capInsets) {
  return createWithSpriteFrame(SpriteFrameCache::getInstance()->getSpriteFrameByName(name), capInsets);
}

bool Scale9Sprite::init() {
  if (!Node::init()) return false;
  setAnchorPoint(Vec2::ANCHOR_MIDDLE);
  return true;
}

bool Scale9Sprite::initWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets) {
  if (frame == nullptr || !init()) return false;
  m_capInsets = capInsets;
  setSpriteFrame(frame);
  return true;
}

void Scale9Sprite::setSpriteFrame(SpriteFrame* frame) {
  if (frame == nullptr) return;
  // A size given before the first frame does not count: only a nonzero size held alongside an
  // earlier frame survives the swap.
  bool hadSize = m_frame && getContentSize() != Size::ZERO;
  m_frame = frame;
  if (!m_blendChosen) {
    bool premultiplied = frame->getTexture()->hasPremultipliedAlpha();
    m_blend = premultiplied ? BlendFunc::ALPHA_PREMULTIPLIED : BlendFunc::ALPHA_NON_PREMULTIPLIED;
    m_opacityModifyRGB = premultiplied;
  }
  if (!hadSize) setContentSize(getOriginalSize());
}

void Scale9Sprite::setCapInsets(const Rect& capInsets) { m_capInsets = capInsets; }

Size Scale9Sprite::getOriginalSize() const { return m_frame ? m_frame->getRect().size : Size::ZERO; }

void Scale9Sprite::setBlendFunc(const BlendFunc& blend) {
  m_blend = blend;
  // From here on, changing the frame leaves both the blend function and the opacity mode alone.
  m_blendChosen = true;
}

Rect Scale9Sprite::effectiveInsets() const {
  Size original = getOriginalSize();
  Rect insets = m_capInsets;
  if (insets.equals(Rect::ZERO)) {
    insets = Rect(original.width / 3, original.height / 3, original.width / 3, original.height / 3);
  }
  // Keep the centre cell inside the frame whatever the insets say.
  float x = std::clamp(insets.origin.x, 0.0f, original.width);
  // The origin is bounded first because the room left for the centre depends on it. In a
  // 30-point-wide frame, x = 20 with width 25 becomes width 10, leaving a right cap of 0.
  float y = std::clamp(insets.origin.y, 0.0f, original.height);
  float w = std::clamp(insets.size.width, 0.0f, original.width - x);
  float h = std::clamp(insets.size.height, 0.0f, original.height - y);
  return Rect(x, y, w, h);
}

std::vector<Scale9Sprite::Slice> Scale9Sprite::computeSlices() const {
  std::vector<Slice> slices;
  if (!m_frame) return slices;
  Size original = getOriginalSize();
  Size size = getContentSize();
  Rect in = effectiveInsets();
  // Source columns left to right and rows top to bottom (frame space).
  float srcCol[3] = {in.origin.x, in.size.width, original.width - in.origin.x - in.size.width};
  float srcRow[3] = {in.origin.y, in.size.height, original.height - in.origin.y - in.size.height};
  // Destination columns left to right and rows bottom to top (content space).
  auto split = [](float total, float first, float last, float out[3]) {
    // Caps of 10 and 20 in a total of 60 give 10, 30, 20. In a total of 15 they scale by 0.5 to 5,
    // 0, 10.
    float caps = first + last;
    if (total >= caps) {
      out[0] = first;
      out[1] = total - caps;
      out[2] = last;
    } else {
      // With no caps this branch is reached only by a negative total, and the test avoids dividing
      // by zero.
      float k = caps > 0 ? total / caps : 0.0f;
      out[0] = first * k;
      out[1] = 0.0f;
      out[2] = last * k;
    }
  };
  float dstCol[3], dstRow[3];
  split(size.width, srcCol[0], srcCol[2], dstCol);
  // Content space has y going up while frame space has y going down, hence the swapped caps.
  split(size.height, srcRow[2], srcRow[0], dstRow);  // bottom cap first
  float dy = 0.0f;
  for (int row = 0; row < 3; ++row) {
    int srcRowIndex = 2 - row;  // bottom row of the destination shows the bottom of the frame
    float sy = 0.0f;
    // For destination row 0 this adds the top and middle source rows, giving the top edge of the
    // bottom row.
    for (int r = 0; r < srcRowIndex; ++r) sy += srcRow[r];
    float dx = 0.0f, sx = 0.0f;
    for (int col = 0; col < 3; ++col) {
      Slice slice{Rect(dx, dy, dstCol[col], dstRow[row]), Rect(sx, sy, srcCol[col], srcRow[srcRowIndex])};
      if (slice.destination.size.width > 0 && slice.destination.size.height > 0 && slice.source.size.width > 0 &&
          slice.source.size.height > 0) {
        slices.push_back(slice);
      }
      // The offsets advance for skipped cells too, so later cells keep their place.
      dx += dstCol[col];
      sx += srcCol[col];
    }
    dy += dstRow[row];
  }
  return slices;
}

void Scale9Sprite::draw(Renderer* renderer, const AffineTransform& transform) {
  std::vector<Slice> slices = computeSlices();
  // A missing frame also yields no slices, so m_frame can be used below without its own check.
  if (slices.empty()) return;
  Color4B color = Sprite::vertexColorOf(this, m_opacityModifyRGB);
  RenderCommand& command = sharedDrawCommand();
  beginDrawCommand(command, this, RenderCommandType::Quads, transform, m_blend, m_frame->getTexture()->getHandle());
  for (const Slice& slice : slices) {
    QuadUVs uv = m_frame->uvsForRegion(slice.source);
    const Rect& d = slice.destination;
    auto corner = [&](float x, float y, const Tex2F& t) {
      Vertex v;
      v.position = transform.apply(Vec2(x, y));
      v.color = color;
      v.texCoords = t;
      return v;
    };
    // Corners go in as bottom-left, bottom-right, top-left, top-right, each paired with the
    // matching texture corner.
    command.addQuad(corner(d.getMinX(), d.getMinY(), uv.bl), corner(d.getMaxX(), d.getMinY(), uv.br),
                      corner(d.getMinX(), d.getMaxY(), uv.tl), corner(d.getMaxX(), d.getMaxY(), uv.tr));
  }
  renderer->submit(command);
}

}  // namespace engine
