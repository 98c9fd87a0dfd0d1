/*
 * Turns a string and a font definition into an image of the text. layout() picks a font file,
 * splits the text at newlines, wraps each paragraph to the box and stores lines and sizes;
 * render() draws from those stored results, so it needs a successful layout() first. Drawing goes
 * through one-channel masks: glyph coverage is stamped into a fill mask and an outline mask, which
 * are then painted in color over the shadow. Both steps take fonts from one process-wide cache and
 * share the font objects in it, so an outline set on a font has to be put back to 0.
 */
#include "engine/scene/TextLayout.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <cmath>
#include <map>
#include <set>

#include "engine/base/Log.h"
#include "engine/platform/Director.h"
#include "engine/platform/FileUtils.h"

namespace engine {
namespace {

constexpr int kMaxFontSize = 1024;
const char* const kSystemFontFallback = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Open fonts by file and pixel size.
class FontCache {
 public:
  // Creates the cache on first use and registers the purge hook in the same branch, so the hook is
  // added just once. A purge closes the fonts but keeps this object, and with it the configured
  // system font and the names already reported.
  static FontCache& get() {
    static FontCache* cache = nullptr;
    if (cache == nullptr) {
      cache = new FontCache();
      Director::addPurgeHook("LabelFonts", [] { FontCache::get().closeAll(); });
    }
    return *cache;
  }

  // A failed open is not stored, so the next call for the same file and size tries again. The
  // library is started here on demand, which also brings it back after closeAll() has shut it
  // down.
  TTF_Font* open(const std::string& path, int size) {
    if (path.empty()) return nullptr;
    auto key = std::make_pair(path, size);
    auto it = m_fonts.find(key);
    if (it != m_fonts.end()) return it->second;
    if (!TTF_WasInit() && TTF_Init() != 0) {
      engine::log("Label: the font library does not start: %s", TTF_GetError());
      return nullptr;
    }
    TTF_Font* font = TTF_OpenFont(path.c_str(), size);
    if (font == nullptr) {
      engine::log("Label: cannot open font \"%s\": %s", path.c_str(), TTF_GetError());
      return nullptr;
    }
    m_fonts[key] = font;
    return font;
  }

  // Fonts have to be closed before TTF_Quit, and the map emptied, or open() would later hand out
  // pointers to closed fonts.
  void closeAll() {
    for (auto& entry : m_fonts) TTF_CloseFont(entry.second);
    m_fonts.clear();
    if (TTF_WasInit()) TTF_Quit();
  }

  std::string systemFontFile;
  std::set<std::string> reportedMissing;

 private:
  std::map<std::pair<std::string, int>, TTF_Font*> m_fonts;
};

bool looksLikeFontFile(const std::string& name) {
  auto endsWith = [&](const char* suffix) {
    size_t n = std::strlen(suffix);
    if (name.size() < n) return false;
    for (size_t i = 0; i < n; ++i) {
      // Only the name is lowered, so the suffixes passed in must be lowercase. The cast to
      // unsigned char is needed because tolower is undefined for negative values other than EOF.
      if (std::tolower(static_cast<unsigned char>(name[name.size() - n + i])) != suffix[i]) return false;
    }
    return true;
  };
  return endsWith(".ttf") || endsWith(".otf") || endsWith(".ttc");
}

// Reads the length of a character from the high bits of its first byte: 0xE2 >> 4 is 0xE, so that
// character takes 3 bytes.
size_t utf8Length(unsigned char lead) {
  if (lead < 0x80) return 1;
  if ((lead >> 5) == 0x6) return 2;
  if ((lead >> 4) == 0xE) return 3;
  if ((lead >> 3) == 0x1E) return 4;
  return 1;  // a stray byte counts as one character
}

// A measuring error counts as width 0, so the wrapping code treats such text as fitting.
int textWidth(TTF_Font* font, const std::string& text) {
  if (text.empty()) return 0;
  int w = 0, h = 0;
  return TTF_SizeUTF8(font, text.c_str(), &w, &h) == 0 ? w : 0;
}

// Greedy wrapping at spaces; words wider than the line break between characters.
void wrapParagraph(TTF_Font* font, const std::string& paragraph, int maxWidth, std::vector<TextLayout::Line>& out) {
  // A width of 0 means no wrapping: the paragraph stays one line with its spaces untouched.
  if (maxWidth <= 0) {
    out.push_back({paragraph, textWidth(font, paragraph)});
    return;
  }
  std::string current;
  size_t pos = 0;
  bool any = false;
  // The <= lets an empty paragraph run once and gives a trailing space its empty last word. After
  // the final word pos is set to size + 1, which ends the loop.
  while (pos <= paragraph.size()) {
    size_t space = paragraph.find(' ', pos);
    std::string word = paragraph.substr(pos, space == std::string::npos ? std::string::npos : space - pos);
    pos = space == std::string::npos ? paragraph.size() + 1 : space + 1;
    // While the line is empty a word is taken without a space before it, so leading spaces vanish,
    // while repeated spaces inside a line are kept.
    std::string candidate = current.empty() ? word : current + " " + word;
    if (textWidth(font, candidate) <= maxWidth) {
      current = candidate;
      continue;
    }
    if (!current.empty()) {
      out.push_back({current, textWidth(font, current)});
      any = true;
      current.clear();
    }
    if (textWidth(font, word) <= maxWidth) {
      current = word;
      continue;
    }
    // The word alone is too wide: as many characters as fit on each line, at least one.
    size_t i = 0;
    // With 10 pixels per character and maxWidth 50, "ab cdefghij" first puts out "ab", then
    // "cdefg" from the long word. The rest, "hij", becomes the current line, so a following word
    // can still join it.
    while (i < word.size()) {
      std::string piece;
      while (i < word.size()) {
        // The min covers a character cut off at the end of the word: a lead byte that announces 3
        // bytes but stands last gives n = 1, so i cannot pass the end.
        size_t n = std::min(utf8Length(static_cast<unsigned char>(word[i])), word.size() - i);
        std::string next = piece + word.substr(i, n);
        // An empty piece skips the width test, so each round takes at least one character. Without
        // that, a character wider than maxWidth would keep the outer loop running forever.
        if (!piece.empty() && textWidth(font, next) > maxWidth) break;
        piece = next;
        i += n;
      }
      if (i < word.size()) {
        out.push_back({piece, textWidth(font, piece)});
        any = true;
      } else {
        current = piece;
      }
    }
  }
  // A paragraph that has put out nothing still adds one empty line, so blank lines in the text
  // keep their height.
  if (!current.empty() || !any) out.push_back({current, textWidth(font, current)});
}

// Glyph coverage of one line (0..255 per pixel), from a blended rendering in white.
struct Coverage {
  int width = 0, height = 0;
  std::vector<uint8_t> alpha;
};

bool renderCoverage(TTF_Font* font, const std::string& text, Coverage& out) {
  if (text.empty()) return false;
  SDL_Color white{255, 255, 255, 255};
  SDL_Surface* surface = TTF_RenderUTF8_Blended(font, text.c_str(), white);
  if (surface == nullptr) return false;
  // RGBA32 names a byte order, not a packed integer, so byte 3 of each pixel is alpha on little
  // and big endian machines alike.
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(surface);
  if (rgba == nullptr) return false;
  out.width = rgba->w;
  out.height = rgba->h;
  out.alpha.assign(static_cast<size_t>(out.width) * out.height, 0);
  SDL_LockSurface(rgba);
  for (int y = 0; y < out.height; ++y) {
    // Rows are found through pitch, since a surface row may be padded beyond width * 4 bytes.
    const uint8_t* row = static_cast<const uint8_t*>(rgba->pixels) + static_cast<size_t>(y) * rgba->pitch;
    for (int x = 0; x < out.width; ++x) out.alpha[static_cast<size_t>(y) * out.width + x] = row[x * 4 + 3];
  }
  SDL_UnlockSurface(rgba);
  SDL_FreeSurface(rgba);
  return true;
}

// A canvas of coverage the size of the final image.
struct Mask {
  int width = 0, height = 0;
  std::vector<uint8_t> alpha;
  // Clips to the canvas, so negative positions and text larger than the box are fine. Where glyphs
  // of neighboring lines overlap the larger coverage wins, which cannot overflow a byte as a sum
  // could.
  void stamp(const Coverage& c, int left, int top) {
    for (int y = 0; y < c.height; ++y) {
      int ty = top + y;
      if (ty < 0 || ty >= height) continue;
      for (int x = 0; x < c.width; ++x) {
        int tx = left + x;
        if (tx < 0 || tx >= width) continue;
        uint8_t& a = alpha[static_cast<size_t>(ty) * width + tx];
        a = std::max(a, c.alpha[static_cast<size_t>(y) * c.width + x]);
      }
    }
  }
};

// Blurs rows, then columns, which equals a square box at less cost. With radius 1 a lone 255
// becomes 85 in three pixels of its row, and the second pass spreads each as 28 over three rows.
void boxBlur(Mask& m, int radius) {
  if (radius <= 0) return;
  std::vector<uint8_t> tmp(m.alpha.size());
  auto pass = [&](bool horizontal) {
    int outer = horizontal ? m.height : m.width;
    int inner = horizontal ? m.width : m.height;
    for (int o = 0; o < outer; ++o) {
      for (int i = 0; i < inner; ++i) {
        int sum = 0, count = 0;
        for (int k = i - radius; k <= i + radius; ++k) {
          if (k < 0 || k >= inner) continue;
          sum += horizontal ? m.alpha[static_cast<size_t>(o) * m.width + k] : m.alpha[static_cast<size_t>(k) * m.width + o];
          ++count;
        }
        size_t at = horizontal ? static_cast<size_t>(o) * m.width + i : static_cast<size_t>(i) * m.width + o;
        // Divides by the full window even at the border, so pixels beyond the canvas count as
        // transparent and the shadow fades there.
        tmp[at] = static_cast<uint8_t>(sum / (2 * radius + 1));
        (void)count;
      }
    }
    // The swap makes the first pass the input of the second; tmp needs no clearing because each
    // pass writes every element.
    m.alpha.swap(tmp);
  };
  pass(true);
  pass(false);
}

// Paints `color` (straight RGBA) through the mask onto a premultiplied image, source over.
void paint(std::vector<uint8_t>& rgba, const Mask& mask, const Color4B& color) {
  for (size_t i = 0; i < mask.alpha.size(); ++i) {
    unsigned cov = mask.alpha[i];
    if (cov == 0) continue;
    // Coverage scales the color's own alpha. Color alpha 128 at full coverage gives a = 128 and
    // inv = 127, so white over opaque white yields 128 + 127 = 255 again.
    unsigned a = color.a * cov / 255;
    uint8_t* d = &rgba[i * 4];
    unsigned inv = 255 - a;
    d[0] = static_cast<uint8_t>(color.r * a / 255 + d[0] * inv / 255);
    d[1] = static_cast<uint8_t>(color.g * a / 255 + d[1] * inv / 255);
    d[2] = static_cast<uint8_t>(color.b * a / 255 + d[2] * inv / 255);
    d[3] = static_cast<uint8_t>(a + d[3] * inv / 255);
  }
}

// Returns 0 for a disabled or negative outline, and both layout() and render() read 0 as no
// outline, so they must both use this value to agree on sizes.
int outlineWidth(const FontDefinition& def) {
  return def.outline.enabled ? std::max(0, static_cast<int>(def.outline.size)) : 0;
}

}  // namespace

void TextLayout::setSystemFontFile(const std::string& path) { FontCache::get().systemFontFile = path; }

// The configured file wins, then the packaged one, then the fixed path. That last path is returned
// without checking that it exists; layout() finds out when it opens it.
std::string TextLayout::getSystemFontFile() {
  const std::string& configured = FontCache::get().systemFontFile;
  if (!configured.empty()) return configured;
  std::string packaged = FileUtils::getInstance()->fullPathForFilename("fonts/system.ttf");
  return packaged.empty() ? kSystemFontFallback : packaged;
}

// A name without a font file suffix goes straight to the system font and logs nothing.
std::string TextLayout::resolveFontFile(const std::string& fontName) {
  if (looksLikeFontFile(fontName)) {
    std::string full = FileUtils::getInstance()->fullPathForFilename(fontName);
    if (!full.empty()) return full;
    if (FontCache::get().reportedMissing.insert(fontName).second) {
      engine::log("Label: font \"%s\" not found, using the system font", fontName.c_str());
    }
  }
  return getSystemFontFile();
}

bool TextLayout::layout(const std::string& text, const FontDefinition& def) {
  m_lines.clear();
  m_block = Size::ZERO;
  m_def = def;
  int size = std::clamp(def.fontSize, 1, kMaxFontSize);
  // The clamped size is stored because render() opens the font again with it and must get the font
  // that was measured.
  m_def.fontSize = size;
  m_fontFile = resolveFontFile(def.fontName);
  TTF_Font* font = FontCache::get().open(m_fontFile, size);
  if (font == nullptr && m_fontFile != getSystemFontFile()) {
    m_fontFile = getSystemFontFile();
    font = FontCache::get().open(m_fontFile, size);
  }
  m_content = Size(std::max(0.0f, def.dimensions.width), std::max(0.0f, def.dimensions.height));
  if (font == nullptr) return false;

  // The font is shared, so the outline is cleared before measuring; line widths are kept without
  // it and 2 * o is added where needed.
  TTF_SetFontOutline(font, 0);
  m_lineSkip = TTF_FontLineSkip(font);
  int o = outlineWidth(def);
  // The outline takes o pixels on each side: a box 100 wide with outline 2 wraps at 96. The lower
  // bound of 1 matters for tiny boxes, since 0 would switch wrapping off.
  int wrapWidth = def.dimensions.width > 0 ? std::max(1, static_cast<int>(def.dimensions.width) - 2 * o) : 0;
  if (!text.empty()) {
    size_t start = 0;
    while (true) {
      size_t newline = text.find('\n', start);
      wrapParagraph(font, text.substr(start, newline == std::string::npos ? std::string::npos : newline - start), wrapWidth,
                    m_lines);
      if (newline == std::string::npos) break;
      start = newline + 1;
    }
  }
  int widest = 0;
  for (const Line& line : m_lines) widest = std::max(widest, line.width);
  if (!m_lines.empty()) {
    // Three lines with a line skip of 20 and an outline of 2 give a height of 3 * 20 + 4 = 64. The
    // outline is added once for the block, not per line.
    m_block = Size(static_cast<float>(widest + 2 * o), static_cast<float>(static_cast<int>(m_lines.size()) * m_lineSkip + 2 * o));
  }
  // Each axis is filled in separately, so a definition may fix the width and let the height follow
  // the text.
  if (m_content.width <= 0) m_content.width = m_block.width;
  if (m_content.height <= 0) m_content.height = m_block.height;
  return true;
}

bool TextLayout::render(Image& out, Vec2& boxOrigin) const {
  if (m_lines.empty() || m_content.width <= 0 || m_content.height <= 0) return false;
  // Asks the cache again instead of keeping the pointer from layout(), because a purge in between
  // would have closed that font.
  TTF_Font* font = FontCache::get().open(m_fontFile, m_def.fontSize);
  if (font == nullptr) return false;
  int o = outlineWidth(m_def);
  bool shadow = m_def.shadow.enabled;
  int blur = shadow ? std::max(0, static_cast<int>(m_def.shadow.blur)) : 0;
  // The padding covers the rounded-up offset plus the blur: offset 2.5 with blur 3 gives 6. It is
  // added on both sides whatever the offset's sign, so the box starts at (padX, padY).
  int padX = shadow ? static_cast<int>(std::ceil(std::fabs(m_def.shadow.offset.width))) + blur : 0;
  int padY = shadow ? static_cast<int>(std::ceil(std::fabs(m_def.shadow.offset.height))) + blur : 0;
  int boxW = static_cast<int>(std::ceil(m_content.width)), boxH = static_cast<int>(std::ceil(m_content.height));
  int width = boxW + 2 * padX, height = boxH + 2 * padY;
  // Checked before the masks are allocated, so an oversized label costs no memory.
  if (width > Image::kMaxSide || height > Image::kMaxSide) {
    engine::log("Label: text of %dx%d pixels is too large to draw", width, height);
    return false;
  }

  Mask fill{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height, 0)};
  Mask outline = fill;
  float blockTop = 0.0f;
  // A block taller than its box gives a negative top: box 40 and block 60 start at -10, so the
  // text overhangs equally above and below.
  if (m_def.vertAlignment == TextVAlignment::CENTER) blockTop = (m_content.height - m_block.height) / 2;
  if (m_def.vertAlignment == TextVAlignment::BOTTOM) blockTop = m_content.height - m_block.height;
  for (size_t i = 0; i < m_lines.size(); ++i) {
    const Line& line = m_lines[i];
    float lineWidth = static_cast<float>(line.width + 2 * o);
    float left = 0.0f;
    if (m_def.alignment == TextHAlignment::CENTER) left = (m_content.width - lineWidth) / 2;
    if (m_def.alignment == TextHAlignment::RIGHT) left = m_content.width - lineWidth;
    int x = padX + static_cast<int>(std::floor(left));
    int y = padY + static_cast<int>(std::floor(blockTop)) + static_cast<int>(i) * m_lineSkip;
    Coverage c;
    if (o > 0) {
      TTF_SetFontOutline(font, o);
      if (renderCoverage(font, line.text, c)) outline.stamp(c, x, y);
      TTF_SetFontOutline(font, 0);
    }
    // The outlined rendering is o pixels larger on each side, so the plain glyphs move by o to sit
    // in its middle. An empty line stamps nothing but still takes its row through i.
    if (renderCoverage(font, line.text, c)) fill.stamp(c, x + o, y + o);
  }

  std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4, 0);
  if (shadow) {
    Mask s{width, height, std::vector<uint8_t>(fill.alpha.size(), 0)};
    // The outline mask already spans the outlined letters, so the shadow matches the visible
    // shape.
    const Mask& shape = o > 0 ? outline : fill;
    int dx = static_cast<int>(std::lround(m_def.shadow.offset.width));
    int dy = -static_cast<int>(std::lround(m_def.shadow.offset.height));  // y up in the scene, down here
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        // Reads backwards from target to source: a scene offset of -4 in height gives dy = 4, so
        // row y takes row y - 4 and the shadow falls lower.
        int sx = x - dx, sy = y - dy;
        if (sx >= 0 && sy >= 0 && sx < width && sy < height) s.alpha[static_cast<size_t>(y) * width + x] = shape.alpha[static_cast<size_t>(sy) * width + sx];
      }
    }
    boxBlur(s, blur);
    paint(rgba, s, m_def.shadow.color);
  }
  // Order matters from here on: the outline covers the shadow, and the fill covers the inside of
  // the outline.
  if (o > 0) paint(rgba, outline, m_def.outline.color);
  paint(rgba, fill, m_def.fontFillColor);
  boxOrigin = Vec2(static_cast<float>(padX), static_cast<float>(padY));
  return out.initWithRawData(std::move(rgba), width, height, true);
}

}  // namespace engine
