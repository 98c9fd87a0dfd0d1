/*
 * Fills a rectangle with one colour by submitting an untextured quad. The colour is not stored
 * separately: it is split into the node's colour and opacity, so later changes to either show up
 * in the next draw().
 */
#include "engine/scene/LayerColor.h"

#include "engine/platform/Director.h"
#include "engine/scene/DrawCommand.h"

namespace engine {

LayerColor* LayerColor::create() {
  LayerColor* layer = new (std::nothrow) LayerColor();
  return finishCreate(layer, layer && layer->init());
}

LayerColor* LayerColor::create(const Color4B& color) {
  LayerColor* layer = new (std::nothrow) LayerColor();
  return finishCreate(layer, layer && layer->initWithColor(color));
}

LayerColor* LayerColor::create(const Color4B& color, float width, float height) {
  LayerColor* layer = new (std::nothrow) LayerColor();
  return finishCreate(layer, layer && layer->initWithColor(color, width, height));
}

bool LayerColor::init() { return initWithColor(Color4B::TRANSPARENT_BLACK); }

bool LayerColor::initWithColor(const Color4B& color) {
  // The window size is read once, here; the layer keeps it until its content size is set again.
  Size size = Director::getInstance()->getWinSize();
  return initWithColor(color, size.width, size.height);
}

bool LayerColor::initWithColor(const Color4B& color, float width, float height) {
  // Named explicitly because the virtual init() leads back to this function and would recurse. It
  // also sets the window size, so the requested size has to be applied after it.
  if (!Layer::init()) return false;
  setColor(Color3B(color.r, color.g, color.b));
  // Color4B(0, 0, 0, 128) thus becomes a black node with opacity 128.
  setOpacity(color.a);
  setContentSize(Size(width, height));
  return true;
}

void LayerColor::changeWidth(float width) { setContentSize(Size(width, getContentSize().height)); }

void LayerColor::changeHeight(float height) { setContentSize(Size(getContentSize().width, height)); }

void LayerColor::changeWidthAndHeight(float width, float height) { setContentSize(Size(width, height)); }

void LayerColor::draw(Renderer* renderer, const AffineTransform& transform) {
  const Size& size = getContentSize();
  if (size.width <= 0.0f || size.height <= 0.0f) return;
  // Uses the displayed values rather than the layer's own, and leaves the colour unmultiplied to
  // suit the default blend function.
  Color4B color(getDisplayedColor(), getDisplayedOpacity());
  RenderCommand& command = sharedDrawCommand();
  beginDrawCommand(command, this, RenderCommandType::Quads, transform, m_blend, kNoTexture);
  auto corner = [&](float x, float y) {
    Vertex v;
    // Corners are transformed here, so the quad follows the node's rotation and scale.
    v.position = transform.apply(Vec2(x, y));
    v.color = color;
    return v;
  };
  command.addQuad(corner(0, 0), corner(size.width, 0), corner(0, size.height), corner(size.width, size.height));
  renderer->submit(command);
}

}  // namespace engine
