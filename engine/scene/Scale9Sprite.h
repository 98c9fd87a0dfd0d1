#pragma once
// A nine-slice sprite: a frame cut into a 3 × 3 grid by its cap insets, drawn at any size with
// the corners kept, the edges stretched along one axis and the centre along both.
//
// Cap insets are the centre cell of the grid, in points of the frame's upright rectangle with the
// origin at its top-left corner (as drawing tools give them): (left cap, top cap, centre width,
// centre height). Rect::ZERO means the middle third each way. When the preferred size is smaller
// than the two caps together, the caps shrink in proportion and the centre disappears. Cells with
// no area are not drawn, so a frame submits up to nine quads in one command.
#include <string>
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Node.h"
#include "engine/scene/SpriteFrame.h"

namespace engine {

class Scale9Sprite : public Node {
 public:
  // An empty nine-slice (no frame yet).
  static Scale9Sprite* create();
  // An image file through the TextureCache.
  static Scale9Sprite* create(const std::string& filename, const Rect& capInsets = Rect::ZERO);
  static Scale9Sprite* createWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets = Rect::ZERO);
  // A frame of the SpriteFrameCache; null when there is no such frame.
  static Scale9Sprite* createWithSpriteFrameName(const std::string& name, const Rect& capInsets = Rect::ZERO);

  bool init() override;
  bool initWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets);

  // Keeps the content size when one was set, else takes the frame's size.
  void setSpriteFrame(SpriteFrame* frame);
  SpriteFrame* getSpriteFrame() const { return m_frame.get(); }
  void setCapInsets(const Rect& capInsets);
  const Rect& getCapInsets() const { return m_capInsets; }
  // The frame's own size in points.
  Size getOriginalSize() const;

  // The size it is drawn at; the same as the content size.
  void setPreferredSize(const Size& size) { setContentSize(size); }
  Size getPreferredSize() const { return getContentSize(); }

  void setBlendFunc(const BlendFunc& blend);
  const BlendFunc& getBlendFunc() const { return m_blend; }
  bool isOpacityModifyRGB() const override { return m_opacityModifyRGB; }
  void setOpacityModifyRGB(bool modify) override { m_opacityModifyRGB = modify; }

  // One cell of the grid: where it is drawn (content space, points) and the part of the frame it
  // shows (frame space, points, top-left origin).
  struct Slice {
    Rect destination;
    Rect source;
  };
  // The cells that are drawn, bottom row first, left to right.
  std::vector<Slice> computeSlices() const;

  void draw(Renderer* renderer, const AffineTransform& transform) override;

  Scale9Sprite() = default;

 private:
  Rect effectiveInsets() const;

  RefPtr<SpriteFrame> m_frame;
  Rect m_capInsets;
  BlendFunc m_blend = BlendFunc::ALPHA_PREMULTIPLIED;
  bool m_blendChosen = false;
  bool m_opacityModifyRGB = true;
};

}  // namespace engine
