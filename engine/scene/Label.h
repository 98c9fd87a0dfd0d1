#pragma once
// Text in a TrueType font (SDL2_ttf), laid out in lines and drawn as one textured quad.
//
// Layout: the text breaks at "\n"; with a box width it also wraps at spaces (a word wider than
// the box breaks between characters). The content size is the box where one is given, else the
// laid-out text (widest line × lines × line skip), grown by twice the outline width. Lines align
// horizontally inside the content width and the block vertically inside the content height.
//
// Measuring needs only the font; the text is rasterized into a texture only when a renderer that
// wants pixels draws the label, and again only after the text or its look changed.
#include <memory>
#include <string>

#include "engine/base/RefPtr.h"
#include "engine/render/Renderer.h"
#include "engine/scene/FontDefinition.h"
#include "engine/scene/Image.h"
#include "engine/scene/Node.h"
#include "engine/scene/Texture2D.h"

namespace engine {

class TextLayout;

class Label : public Node {
 public:
  static Label* create();
  static Label* createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                              const Size& dimensions = Size::ZERO, TextHAlignment hAlign = TextHAlignment::LEFT,
                              TextVAlignment vAlign = TextVAlignment::TOP);
  static Label* createWithSystemFont(const std::string& text, const std::string& fontName, float fontSize,
                                     const Size& dimensions = Size::ZERO, TextHAlignment hAlign = TextHAlignment::LEFT,
                                     TextVAlignment vAlign = TextVAlignment::TOP);
  static Label* createWithFontDefinition(const std::string& text, const FontDefinition& definition);

  bool init() override;

  // The file every system font name maps to. Default: "fonts/system.ttf" through FileUtils,
  // else DejaVu Sans from the system's font folder.
  static void setSystemFontFile(const std::string& path);
  static std::string getSystemFontFile();

  // --- text and look --------------------------------------------------------------------------
  void setString(const std::string& text);
  const std::string& getString() const { return m_text; }

  // Applies a whole definition in the order the UI styles expect: font and size, alignment,
  // dimensions, fill colour, then the outline when it is on and at least 1 pixel wide (width
  // truncated), then the shadow when it is on (blur truncated).
  void setFontDefinition(const FontDefinition& definition);
  const FontDefinition& getFontDefinition() const { return m_def; }

  void setTTFConfig(const std::string& fontFile, float fontSize);
  void setSystemFontName(const std::string& name);
  const std::string& getFontName() const { return m_def.fontName; }
  void setSystemFontSize(float size);
  void setFontSize(float size) { setSystemFontSize(size); }
  int getFontSize() const { return m_def.fontSize; }

  void setAlignment(TextHAlignment hAlign) { setHorizontalAlignment(hAlign); }
  void setAlignment(TextHAlignment hAlign, TextVAlignment vAlign);
  void setHorizontalAlignment(TextHAlignment hAlign);
  void setVerticalAlignment(TextVAlignment vAlign);
  TextHAlignment getHorizontalAlignment() const { return m_def.alignment; }
  TextVAlignment getVerticalAlignment() const { return m_def.vertAlignment; }

  void setDimensions(float width, float height);
  void setDimensions(const Size& size) { setDimensions(size.width, size.height); }
  const Size& getDimensions() const { return m_def.dimensions; }
  void setWidth(float width) { setDimensions(width, m_def.dimensions.height); }

  // The fill colour of the glyphs (the node colour tints on top of it).
  void setTextColor(const Color4B& color);
  const Color4B& getTextColor() const { return m_def.fontFillColor; }
  // A width below 1 pixel turns the outline off.
  void enableOutline(const Color4B& color, int outlineSize);
  void enableShadow(const Color4B& color = Color4B(0, 0, 0, 128), const Size& offset = Size(2, -2), int blurRadius = 0);
  void disableEffect();

  // Number of laid-out lines.
  int getLineCount() const;

  // --- drawing ------------------------------------------------------------------------------
  // Renders the text as it would be drawn: premultiplied RGBA, one pixel per scene unit, the
  // content box plus the room the shadow takes. `boxOrigin` tells where the content box's
  // top-left corner is in the image.
  bool renderText(Image& out, Vec2* boxOriginInImage = nullptr) const;
  // The texture made for the last draw (null before one or when no renderer wanted pixels).
  Texture2D* getTexture() const { return m_texture.get(); }

  void draw(Renderer* renderer, const AffineTransform& transform) override;

  Label();
  ~Label() override;

 private:
  void relayout();
  bool ensureTexture(Renderer* renderer);

  std::string m_text;
  FontDefinition m_def;
  std::unique_ptr<TextLayout> m_layout;
  RefPtr<Texture2D> m_texture;
  Vec2 m_textureBoxOrigin;  // where the content box's top-left corner is in the texture (pixels)
  bool m_textureDirty = true;
};

}  // namespace engine
