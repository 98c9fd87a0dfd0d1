#pragma once
// How a label's text looks: font, size, alignment, box, fill, outline and shadow.
#include <string>

#include "engine/base/Color.h"
#include "engine/base/Geometry.h"

namespace engine {

enum class TextHAlignment { LEFT, CENTER, RIGHT };
enum class TextVAlignment { TOP, CENTER, BOTTOM };

struct FontShadow {
  bool enabled = false;
  Size offset;                      // scene units, y up
  float blur = 0.0f;                // radius in pixels
  Color4B color = Color4B::BLACK;   // its alpha is the shadow's opacity
};

struct FontOutline {
  bool enabled = false;
  Color4B color = Color4B::BLACK;
  float size = 0.0f;                // width in pixels
};

struct FontDefinition {
  // A font file (".ttf" / ".otf", found through FileUtils) or a system font name; "" is the
  // system font. System font names all map to the default font file (Label::setSystemFontFile).
  std::string fontName;
  int fontSize = 12;                // pixels
  TextHAlignment alignment = TextHAlignment::LEFT;
  TextVAlignment vertAlignment = TextVAlignment::TOP;
  // 0 × 0 is unbounded; a width with height 0 wraps at that width.
  Size dimensions;
  Color4B fontFillColor = Color4B::WHITE;
  FontShadow shadow;
  FontOutline outline;
};

}  // namespace engine
