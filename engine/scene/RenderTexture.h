#pragma once
// Draws nodes into a texture instead of the screen, reads the result back and saves it as PNG
// (the panel pictures the game shares).
//
//   RenderTexture* rt = RenderTexture::create(w, h);
//   rt->beginWithClear(0, 0, 0, 0);
//   rt->visitNode(panel);          // drawn where it is on screen
//   rt->end();
//   rt->saveToFile("screen_shot/panel_score.png");
//
// The world rectangle `viewport` (default (0, 0, w, h)) maps onto the whole texture. The renderer
// does the drawing: the headless one gives back a transparent (or cleared) image of the right
// size. The node itself draws its texture as a sprite when it is in the tree.
#include <string>

#include "engine/base/RefPtr.h"
#include "engine/scene/Image.h"
#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/Texture2D.h"

namespace engine {

class RenderTexture : public Node {
 public:
  // Size in pixels (one pixel per scene unit).
  static RenderTexture* create(int width, int height);
  bool initWithSize(int width, int height);

  void setViewport(const Rect& worldRect) { m_viewport = worldRect; }
  const Rect& getViewport() const { return m_viewport; }

  // Starts drawing into the texture (keeping what it holds). False when the renderer refuses or a
  // render is already open.
  bool begin();
  bool beginWithClear(float r, float g, float b, float a);
  // Draws `node` and its subtree into the open render, with its world transform.
  void visitNode(Node* node);
  void end();
  bool isRendering() const { return m_rendering; }
  // Fills the texture with one colour.
  void clear(float r, float g, float b, float a);

  // The texture's pixels (straight RGBA, rows top to bottom).
  bool newImage(Image& out) const;
  // PNG; a relative path goes into the writable directory.
  bool saveToFile(const std::string& path) const;

  Texture2D* getTexture() const { return m_texture.get(); }
  Sprite* getSprite() const { return m_sprite.get(); }

  void visit(Renderer* renderer, const AffineTransform& parentTransform) override;

  RenderTexture() = default;
  ~RenderTexture() override;

 private:
  bool open(const Color4F* clearColor);

  RefPtr<Texture2D> m_texture;
  RefPtr<Sprite> m_sprite;
  Rect m_viewport;
  bool m_rendering = false;
  Renderer* m_renderer = nullptr;  // the renderer of the open render
};

}  // namespace engine
