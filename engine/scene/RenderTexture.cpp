/*
 * Lets nodes be drawn into a texture, which a sprite then shows in the scene. A render runs from
 * begin or beginWithClear, through any number of visitNode calls, to end; m_rendering and the
 * renderer remembered by open tie these together. The pixels can also be read back into an image
 * or saved to a file.
 */
#include "engine/scene/RenderTexture.h"

#include "engine/base/Log.h"
#include "engine/platform/Director.h"

namespace engine {

RenderTexture* RenderTexture::create(int width, int height) {
  RenderTexture* r = new (std::nothrow) RenderTexture();
  return finishCreate(r, r && r->initWithSize(width, height));
}

RenderTexture::~RenderTexture() {
  // A render left open is closed here, so the renderer does not stay aimed at this target.
  if (m_rendering) end();
}

bool RenderTexture::initWithSize(int width, int height) {
  if (!Node::init()) return false;
  m_texture = Texture2D::createRenderTarget(width, height, 1.0f);
  if (!m_texture) {
    engine::log("RenderTexture: cannot make a %dx%d target", width, height);
    return false;
  }
  m_sprite = Sprite::createWithTexture(m_texture.get());
  if (!m_sprite) return false;
  // Rows come back top first, as the texture's v = 0 row, so the sprite shows it upright.
  m_viewport = Rect(0, 0, static_cast<float>(width), static_cast<float>(height));
  setContentSize(m_texture->getContentSize());
  setAnchorPoint(Vec2::ANCHOR_MIDDLE);
  m_sprite->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
  return true;
}

bool RenderTexture::open(const Color4F* clearColor) {
  // Renders do not nest: a second begin fails and leaves the first one open.
  if (m_rendering) {
    engine::log("RenderTexture: begin while a render is open");
    return false;
  }
  Director* director = Director::peekInstance();
  Renderer* renderer = director ? director->getRenderer() : nullptr;
  TextureHandle handle = m_texture->getHandle();
  if (renderer == nullptr || handle == kNoTexture || !renderer->beginRenderTarget(handle, m_viewport, clearColor)) {
    engine::log("RenderTexture: the renderer cannot draw into the texture");
    return false;
  }
  // Set only once the renderer has accepted the target, so after a failed begin both visitNode and
  // end do nothing.
  m_renderer = renderer;
  m_rendering = true;
  return true;
}

bool RenderTexture::begin() { return open(nullptr); }

bool RenderTexture::beginWithClear(float r, float g, float b, float a) {
  Color4F color(r, g, b, a);
  return open(&color);
}

void RenderTexture::visitNode(Node* node) {
  if (!m_rendering || node == nullptr) return;
  Node* parent = node->getParent();
  // The parent's world transform puts the node where it stands in its own scene, not relative to
  // this RenderTexture. Without a parent, identity is passed.
  node->visit(m_renderer, parent ? parent->getNodeToWorldTransform() : AffineTransform::IDENTITY);
}

void RenderTexture::end() {
  if (!m_rendering) return;
  Director* director = Director::peekInstance();
  // The renderer may have been replaced while the render was open; the old one is gone then.
  if (director && director->getRenderer() == m_renderer) m_renderer->endRenderTarget();
  m_rendering = false;
  m_renderer = nullptr;
}

void RenderTexture::clear(float r, float g, float b, float a) {
  // While a render is already open beginWithClear fails, so end is not called: nothing is cleared
  // and the open render goes on.
  if (beginWithClear(r, g, b, a)) end();
}

bool RenderTexture::newImage(Image& out) const {
  Director* director = Director::peekInstance();
  Renderer* renderer = director ? director->getRenderer() : nullptr;
  TextureHandle handle = m_texture ? m_texture->peekHandle() : kNoTexture;
  std::vector<uint8_t> rgba;
  int width = 0, height = 0;
  // On failure `out` is left as it was, since it is only filled after a successful read.
  if (renderer == nullptr || handle == kNoTexture || !renderer->readPixels(handle, rgba, width, height)) {
    engine::log("RenderTexture: cannot read the texture back");
    return false;
  }
  return out.initWithRawData(std::move(rgba), width, height, false);
}

bool RenderTexture::saveToFile(const std::string& path) const {
  Image image;
  return newImage(image) && image.saveToFile(path);
}

void RenderTexture::visit(Renderer* renderer, const AffineTransform& parentTransform) {
  if (!isVisible()) return;
  // Drawing the texture into itself makes no sense; the sprite is left out while a render is open.
  if (m_rendering && renderer == m_renderer) return;
  AffineTransform world = getNodeToParentTransform().concat(parentTransform);
  // The sprite is not added as a child in initWithSize, so this node's opacity and colour are
  // passed to it by hand before each visit.
  m_sprite->updateDisplayedOpacity(getDisplayedOpacity());
  m_sprite->updateDisplayedColor(getDisplayedColor());
  m_sprite->visit(renderer, world);
  // Takes parentTransform, not world, which already includes this node's own transform. Coming
  // after the sprite's visit, whatever this submits follows the texture.
  Node::visit(renderer, parentTransform);
}

}  // namespace engine
