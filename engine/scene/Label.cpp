/*
 * Turns a string and a font definition into one textured quad. Changes of text or look go through
 * relayout(), which measures at once, updates the content size and marks the texture stale. The
 * pixels are made later, when draw() meets a renderer that wants them and calls ensureTexture().
 * The layout, the content size and the stale flag therefore have to change together, or the quad
 * would no longer fit the text.
 */
#include "engine/scene/Label.h"

#include <cmath>

#include "engine/platform/Director.h"
#include "engine/scene/DrawCommand.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/TextLayout.h"

namespace engine {
namespace {

// A renderer that shows nothing (the headless one) gets no text pixels: rasterizing for it would
// only cost time.
bool rendererWantsPixels(const Renderer* renderer) { return renderer != nullptr && renderer->wantsPixels(); }

}  // namespace

Label::Label() : m_layout(new TextLayout()) {}
// Defined here because the unique_ptr needs the complete TextLayout to delete it, and the header
// only declares that type.
Label::~Label() = default;

Label* Label::create() { return createObject<Label>(); }

Label* Label::createWithTTF(const std::string& text, const std::string& fontFile, float fontSize, const Size& dimensions,
                            TextHAlignment hAlign, TextVAlignment vAlign) {
  FontDefinition def;
  def.fontName = fontFile;
  // The fraction is dropped: 17.9 becomes 17.
  def.fontSize = static_cast<int>(fontSize);
  def.dimensions = dimensions;
  def.alignment = hAlign;
  def.vertAlignment = vAlign;
  return createWithFontDefinition(text, def);
}

Label* Label::createWithSystemFont(const std::string& text, const std::string& fontName, float fontSize,
                                   const Size& dimensions, TextHAlignment hAlign, TextVAlignment vAlign) {
  return createWithTTF(text, fontName, fontSize, dimensions, hAlign, vAlign);
}

Label* Label::createWithFontDefinition(const std::string& text, const FontDefinition& definition) {
  Label* label = create();
  if (label == nullptr) return nullptr;
  // Set directly instead of through setString(), so that the relayout in setFontDefinition()
  // covers text and look in one pass.
  label->m_text = text;
  label->setFontDefinition(definition);
  return label;
}

bool Label::init() {
  if (!Node::init()) return false;
  setAnchorPoint(Vec2::ANCHOR_MIDDLE);
  relayout();
  return true;
}

void Label::setSystemFontFile(const std::string& path) { TextLayout::setSystemFontFile(path); }
std::string Label::getSystemFontFile() { return TextLayout::getSystemFontFile(); }

// The layout keeps the whole look it was made with, so every change of look lays out again
// (measuring a label is cheap; rasterizing waits for a draw).
void Label::relayout() {
  // Must run before the content size is read, which comes from this result. The old texture stays
  // in place until the next ensureTexture().
  m_layout->layout(m_text, m_def);
  setContentSize(m_layout->getContentSize());
  m_textureDirty = true;
}

void Label::setString(const std::string& text) {
  // Equal text keeps the current texture; without this, setting the same string every frame would
  // rasterize it every frame.
  if (text == m_text) return;
  m_text = text;
  relayout();
}

void Label::setFontDefinition(const FontDefinition& definition) {
  FontDefinition def = definition;
  // Both effects start from their defaults, so a disabled effect leaves none of its colour or size
  // in m_def.
  def.outline = FontOutline();
  def.shadow = FontShadow();
  // Tested after truncation: a width of 0.9 becomes 0 and leaves the outline off, while 2.7 gives
  // an outline of 2.
  if (definition.outline.enabled && static_cast<int>(definition.outline.size) > 0) {
    def.outline = definition.outline;
    def.outline.size = static_cast<float>(static_cast<int>(definition.outline.size));
  }
  if (definition.shadow.enabled) {
    def.shadow = definition.shadow;
    def.shadow.blur = static_cast<float>(static_cast<int>(definition.shadow.blur));
  }
  m_def = def;
  relayout();
}

void Label::setTTFConfig(const std::string& fontFile, float fontSize) {
  m_def.fontName = fontFile;
  m_def.fontSize = static_cast<int>(fontSize);
  relayout();
}

void Label::setSystemFontName(const std::string& name) {
  m_def.fontName = name;
  relayout();
}

void Label::setSystemFontSize(float size) {
  m_def.fontSize = static_cast<int>(size);
  relayout();
}

void Label::setAlignment(TextHAlignment hAlign, TextVAlignment vAlign) {
  m_def.alignment = hAlign;
  m_def.vertAlignment = vAlign;
  relayout();
}

void Label::setHorizontalAlignment(TextHAlignment hAlign) { setAlignment(hAlign, m_def.vertAlignment); }
void Label::setVerticalAlignment(TextVAlignment vAlign) { setAlignment(m_def.alignment, vAlign); }

void Label::setDimensions(float width, float height) {
  m_def.dimensions = Size(width, height);
  relayout();
}

void Label::setTextColor(const Color4B& color) {
  // The fill colour is part of the rasterized pixels, so a new colour needs a new texture; the
  // node colour is applied per vertex and does not.
  m_def.fontFillColor = color;
  relayout();
}

void Label::enableOutline(const Color4B& color, int outlineSize) {
  m_def.outline.enabled = outlineSize > 0;
  m_def.outline.color = color;
  m_def.outline.size = static_cast<float>(outlineSize > 0 ? outlineSize : 0);
  relayout();
}

void Label::enableShadow(const Color4B& color, const Size& offset, int blurRadius) {
  m_def.shadow.enabled = true;
  m_def.shadow.color = color;
  m_def.shadow.offset = offset;
  m_def.shadow.blur = static_cast<float>(blurRadius > 0 ? blurRadius : 0);
  relayout();
}

void Label::disableEffect() {
  m_def.outline = FontOutline();
  m_def.shadow = FontShadow();
  relayout();
}

int Label::getLineCount() const { return static_cast<int>(m_layout->getLines().size()); }

// Renders afresh from the current layout and leaves the cached texture alone. The origin is
// written only on success.
bool Label::renderText(Image& out, Vec2* boxOriginInImage) const {
  Vec2 origin;
  if (!m_layout->render(out, origin)) return false;
  if (boxOriginInImage) *boxOriginInImage = origin;
  return true;
}

bool Label::ensureTexture(Renderer* renderer) {
  // The handle is checked too, so a texture that has lost its handle is rebuilt even though the
  // text did not change.
  if (!m_textureDirty && m_texture && m_texture->getHandle() != kNoTexture) return true;
  // Cleared before the work that can fail. After a failure m_texture is null, so the check above
  // fails and the next draw tries again.
  m_textureDirty = false;
  m_texture = nullptr;
  Image image;
  Vec2 origin;
  if (!m_layout->render(image, origin)) return false;
  Texture2D* texture = Texture2D::createWithImage(image, 1.0f);
  if (texture == nullptr) return false;
  // A new renderer gets the same text rasterized again, without the label.
  std::string text = m_text;
  FontDefinition def = m_def;
  // Text and definition are captured by value, so the pixels made later match this texture even if
  // the label has changed or is gone.
  texture->setPixelSource([text, def](Image& pixels) {
    TextLayout layout;
    Vec2 ignored;
    return layout.layout(text, def) && layout.render(pixels, ignored);
  });
  m_texture = texture;
  m_textureBoxOrigin = origin;
  return true;
}

void Label::draw(Renderer* renderer, const AffineTransform& transform) {
  const Size& size = getContentSize();
  if (m_text.empty() || size.width <= 0 || size.height <= 0) return;
  // Without pixels the quad covers the content box; with them, the whole text image.
  Rect box(0, 0, size.width, size.height);
  TextureHandle handle = kNoTexture;
  if (rendererWantsPixels(renderer) && ensureTexture(renderer)) {
    handle = m_texture->getHandle();
    float w = static_cast<float>(m_texture->getPixelsWide()), h = static_cast<float>(m_texture->getPixelsHigh());
    // The origin counts down from the image's top, while node y counts up. For a 100 × 20 content
    // box, a 104 × 24 image and origin (2, 1), the quad starts at (-2, 20 + 1 - 24 = -3) and ends
    // at y = 21, one pixel above the box.
    box = Rect(-m_textureBoxOrigin.x, size.height + m_textureBoxOrigin.y - h, w, h);
  }
  Color4B color = Sprite::vertexColorOf(this, true);
  auto corner = [&](float x, float y, float u, float v) {
    Vertex vertex;
    vertex.position = transform.apply(Vec2(x, y));
    vertex.color = color;
    vertex.texCoords = Tex2F{u, v};
    return vertex;
  };
  RenderCommand& command = sharedDrawCommand();
  beginDrawCommand(command, this, RenderCommandType::Quads, transform, BlendFunc::ALPHA_PREMULTIPLIED, handle);
  // Image rows run top to bottom, so the bottom corners take v = 1 and the top corners v = 0.
  command.addQuad(corner(box.getMinX(), box.getMinY(), 0, 1), corner(box.getMaxX(), box.getMinY(), 1, 1),
                    corner(box.getMinX(), box.getMaxY(), 0, 0), corner(box.getMaxX(), box.getMaxY(), 1, 0));
  renderer->submit(command);
}

}  // namespace engine
