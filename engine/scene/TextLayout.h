#pragma once
// Measuring, wrapping and rasterizing text with SDL2_ttf, for Label. Fonts are opened once per
// file and size and closed when the Director is purged.
#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/scene/FontDefinition.h"
#include "engine/scene/Image.h"

namespace engine {

class TextLayout {
 public:
  struct Line {
    std::string text;
    int width = 0;  // pixels, without the outline
  };

  // Lays the text out for the definition. False when not even the system font opens (the layout
  // is then empty).
  bool layout(const std::string& text, const FontDefinition& def);

  const std::vector<Line>& getLines() const { return m_lines; }
  // The laid-out block (widest line, lines × line skip), outline included.
  const Size& getBlockSize() const { return m_block; }
  // The label's content size: the box where the definition gives one, else the block.
  const Size& getContentSize() const { return m_content; }

  // Rasterizes the last layout: premultiplied RGBA, the content box plus room for the shadow;
  // `boxOrigin` is where the box's top-left corner lies in the image.
  bool render(Image& out, Vec2& boxOrigin) const;

  // The font file a font name stands for: a font file found through FileUtils, else the system
  // font file (with one log line per missing name).
  static std::string resolveFontFile(const std::string& fontName);
  static void setSystemFontFile(const std::string& path);
  static std::string getSystemFontFile();

 private:
  std::vector<Line> m_lines;
  Size m_block;
  Size m_content;
  int m_lineSkip = 0;
  std::string m_fontFile;
  FontDefinition m_def;
};

}  // namespace engine
