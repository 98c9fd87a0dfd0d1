/*
 * Keeps the text styles and button measures shared by the user interface and builds labels,
 * buttons and frame sprites from them. One object, made on first request, holds everything. Its
 * init turns design sizes into sizes for the current content scale and stores that scale, which
 * the factory methods then divide by, so a change of scale needs init again. Labels made here all
 * pass through CreateLabel, either with a stored style or with one put together on the spot.
 */
#include "ui/CCustomUI.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/platform/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Sprite.h"
#include "ui/CMenuItemSpriteBounce.h"

using engine::Color4B;
using engine::FontDefinition;
using engine::Size;

const char* const CCustomUI::FONT_CARTOON = "font_cartoon.ttf";
const char* const CCustomUI::FONT_GROBOLD = "font_grobold.ttf";
const char* const CCustomUI::BUTTON_FRAME_NAME = "ui_common_9parts_button_frame.png";

namespace {

// A static inside a function is built on first use, so it does not depend on the order in which
// files initialise their globals.
std::unique_ptr<CCustomUI>& Instance() {
  static std::unique_ptr<CCustomUI> instance;
  return instance;
}

// Design sizes become whole pixels, truncated toward zero.
int Pixels(float designSize, float s) { return static_cast<int>(designSize / s); }

// Outline and shadow keep their defaults; init adds them afterwards where wanted. A design size of
// 24 at scale 0.7 comes to 34.28 and is cut to 34.
FontDefinition Style(const char* font, float designSize, const Color4B& fill, float s) {
  FontDefinition def;
  def.fontName = font;
  def.fontSize = Pixels(designSize, s);
  def.alignment = engine::TextHAlignment::LEFT;
  def.vertAlignment = engine::TextVAlignment::TOP;
  def.dimensions = Size::ZERO;
  def.fontFillColor = fill;
  return def;
}

void SetOutline(FontDefinition& def, const Color4B& color, float width) {
  def.outline.enabled = true;
  def.outline.color = color;
  def.outline.size = width;
}

void SetShadow(FontDefinition& def, const Size& offset, float blur, const Color4B& color) {
  def.shadow.enabled = true;
  def.shadow.offset = offset;
  def.shadow.blur = blur;
  def.shadow.color = color;
}

}  // namespace

// The object stays owned here. After purgeInstance a pointer kept by a caller dangles, and the
// next call makes a new object, so fetch it afresh instead of storing it.
CCustomUI* CCustomUI::getInstance() {
  auto& instance = Instance();
  if (!instance) instance = std::make_unique<CCustomUI>();
  return instance.get();
}

void CCustomUI::purgeInstance() { Instance().reset(); }

// Without a director the styles are built for scale 1.
void CCustomUI::init() {
  engine::Director* director = engine::Director::peekInstance();
  init(director != nullptr ? director->getContentScaleFactor() : 1.0f);
}

void CCustomUI::init(float contentScale) {
  const float s = contentScale > 0.0f ? contentScale : 1.0f;
  // Outlines and most shadow offsets divide by t, not s, so they grow on scales below 1 but never
  // shrink below their design size. At s = 0.5 a 32 font becomes 64 and a shadow offset of 1
  // becomes 2; at s = 2 the font is 16 and the offset stays 1.
  const float t = std::min(s, 1.0f);
  m_fContentScale = s;

  const char* cartoon = FONT_CARTOON;
  const char* grobold = FONT_GROBOLD;
  const char* system = "";
  const Color4B cream(246, 240, 230, 255);
  const Color4B grey(230, 230, 230, 255);
  const Color4B white(255, 255, 255, 255);
  const Color4B red(255, 0, 0, 255);
  const Color4B outlineDark(32, 32, 32, 196);

  // Carries only a shadow; font, size and colour stay at their defaults. It has to be set before
  // the 24 Grobold style below, which copies its shadow.
  m_fdShadowOnly1 = FontDefinition();
  SetShadow(m_fdShadowOnly1, Size(1 / t, -1 / t), 1, Color4B(32, 32, 32, 255));
  m_fdShadowOnly2 = m_fdShadowOnly1;

  m_fdGrobold32 = Style(grobold, 32, cream, s);
  SetOutline(m_fdGrobold32, outlineDark, 0.5f / t);
  SetShadow(m_fdGrobold32, Size(1 / t, -1 / t), 1, Color4B(0, 0, 0, 255));
  m_fdGrobold24 = Style(grobold, 24, cream, s);
  m_fdGrobold24.shadow = m_fdShadowOnly1.shadow;
  m_fdGrobold44 = Style(grobold, 44, cream, s);
  SetOutline(m_fdGrobold44, outlineDark, 0.5f / t);
  SetShadow(m_fdGrobold44, Size(0, -2 / t), 0.5f, Color4B(0, 0, 0, 196));

  m_fdSystem24Red = Style(system, 24, red, s);
  m_fdCartoon18Grey = Style(cartoon, 18, grey, s);
  m_fdCartoon20Grey = Style(cartoon, 20, grey, s);
  m_fdCartoon24Grey = Style(cartoon, 24, grey, s);
  m_fdCartoon36Dark = Style(cartoon, 36, Color4B(64, 64, 66, 255), s);
  m_fdCartoon24Black = Style(cartoon, 24, Color4B(0, 0, 0, 255), s);
  m_fdCartoon28White = Style(cartoon, 28, white, s);
  m_fdCartoon28Red = Style(cartoon, 28, red, s);
  m_fdCartoon14Sand = Style(cartoon, 14, Color4B(195, 181, 155, 255), s);
  m_fdCartoon32White = Style(cartoon, 32, white, s);
  m_fdCartoon24Green = Style(cartoon, 24, Color4B(0, 64, 32, 255), s);
  m_fdCartoon24Cream = Style(cartoon, 24, Color4B(255, 255, 128, 255), s);
  m_fdCartoon26YellowWide = Style(cartoon, 26, Color4B(255, 255, 14, 255), s);
  // A column 500 design units wide. The height stays 0, so only the width is set.
  m_fdCartoon26YellowWide.dimensions = Size(500 / s, 0);
  m_fdCartoon24WhiteWide = Style(cartoon, 24, white, s);
  m_fdCartoon24WhiteWide.dimensions = Size(500 / s, 0);
  m_fdCartoon20Black = Style(cartoon, 20, Color4B(0, 0, 0, 255), s);
  m_fdQuestionLetter = Style(cartoon, 70, Color4B(115, 30, 45, 179), s);
  SetOutline(m_fdQuestionLetter, Color4B(241, 90, 41, 255), 6 / t);
  m_fdFlyingLetter = Style(cartoon, 60, Color4B(250, 175, 64, 255), s);
  m_fdCartoon20White = Style(cartoon, 20, white, s);
  m_fdCartoon24White = Style(cartoon, 24, white, s);
  m_fdCartoon32WhiteB = Style(cartoon, 32, white, s);
  m_fdCartoon40White = Style(cartoon, 40, white, s);
  m_fdCartoon50White = Style(cartoon, 50, white, s);
  m_fdCartoon70White = Style(cartoon, 70, white, s);
  m_fdCartoon90White = Style(cartoon, 90, white, s);
  m_fdSystem20Red = Style(system, 20, red, s);
  m_fdDistractLetter = Style(cartoon, 116, Color4B(116, 0, 0, 255), s);
  m_fdDistractLetterAlt = Style(cartoon, 116, Color4B(59, 35, 20, 255), s);
  m_fdTutorialTitle = Style(cartoon, 30, Color4B(255, 240, 109, 255), s);
  m_fdTutorialAccent = Style(cartoon, 26, Color4B(255, 255, 14, 255), s);
  m_fdTutorialText = Style(cartoon, 24, white, s);

  m_cButtonTextColor = Color4B(192, 255, 255, 255);
  // The list must match FRAME_CAP_INSET_COUNT: with a larger count the missing entries would
  // silently become 0, with a smaller one the code would not compile.
  const float insetDesign[FRAME_CAP_INSET_COUNT] = {3, 2, 16, 26, 21};
  for (int i = 0; i < FRAME_CAP_INSET_COUNT; ++i) {
    // The same inset serves for x and y, with a centre one design unit square to stretch. An inset
    // of 16 at s = 0.5 gives a corner at 32, 32 and a centre of 2 by 2; unlike font sizes, these
    // are not cut to whole numbers.
    m_arFrameCapInsets[i] = engine::Rect(insetDesign[i] / s, insetDesign[i] / s, 1 / s, 1 / s);
  }
}

// A missing frame is logged and replaced by a sprite without one, so callers can go on placing it.
engine::Sprite* CCustomUI::CreateFrameSprite(const std::string& frameName) {
  if (engine::Sprite* sprite = engine::Sprite::createWithSpriteFrameName(frameName)) return sprite;
  engine::log("[CCustomUI] sprite frame %s is missing", frameName.c_str());
  return engine::Sprite::create();
}

engine::Label* CCustomUI::CreateLabel(const std::string& text, const FontDefinition& style) {
  return engine::Label::createWithFontDefinition(text, style);
}

// Builds a centred label and a stretchable frame, sizes both, then hands them to a bouncing menu
// item. The font size is in design units, but the given size is used as it is, so callers must
// scale it themselves. The result is null when the label, the fallback frame or the item cannot be
// made.
CMenuItemSpriteBounce* CCustomUI::CreateButtonText(const engine::MenuItem::Callback& callback,
                                                   const std::string& text, float fontSize, const Size& size) {
  const float s = m_fContentScale;
  FontDefinition style;
  style.fontName = "";
  style.fontSize = Pixels(fontSize, s);
  style.alignment = engine::TextHAlignment::CENTER;
  style.vertAlignment = engine::TextVAlignment::CENTER;
  style.fontFillColor = m_cButtonTextColor;
  engine::Label* label = CreateLabel(text, style);
  if (label == nullptr) {
    engine::log("CCustomUI::CreateButtonText: no label for the button text");
    return nullptr;
  }

  const engine::Rect insets(18 / s, 18 / s, 1 / s, 1 / s);
  engine::Scale9Sprite* frame = engine::Scale9Sprite::createWithSpriteFrameName(BUTTON_FRAME_NAME, insets);
  if (frame == nullptr) {
    // Without its sheet the button still works and takes touches; it just has no frame art.
    engine::log("CCustomUI::CreateButtonText: frame %s is not loaded", BUTTON_FRAME_NAME);
    frame = engine::Scale9Sprite::create();
    if (frame == nullptr) return nullptr;
  }

  // A width of exactly -1 asks for a frame fitted to the text, and the height is then ignored. Any
  // other width, 0 included, counts as a fixed size.
  if (size.width != -1.0f) {
    label->setDimensions(size);
    frame->setPreferredSize(size);
  } else {
    const Size& textSize = label->getContentSize();
    // The padding is the total for both sides: at scale 1 a text of 100 by 30 gets a frame of 128
    // by 48.
    frame->setPreferredSize(Size(textSize.width + 28 / s, textSize.height + 18 / s));
  }

  CMenuItemSpriteBounce* item = CMenuItemSpriteBounce::create(nullptr, callback, 0.75f, 1.0f);
  if (item == nullptr) return nullptr;
  item->AttachInfo(label, frame);
  return item;
}

// Scales the default size of 24 here because the overload below takes its size as final and only
// drops the fraction.
engine::Label* CCustomUI::CreateLabelDebug(const std::string& text) {
  return CreateLabelDebug(text, static_cast<float>(Pixels(24, m_fContentScale)));
}

engine::Label* CCustomUI::CreateLabelDebug(const std::string& text, float size) {
  FontDefinition style;
  style.fontName = "";
  style.fontSize = static_cast<int>(size);
  style.fontFillColor = Color4B(255, 128, 255, 255);
  return CreateLabel(text, style);
}

engine::Label* CCustomUI::CreateLabelDescription(const std::string& text) {
  FontDefinition style;
  style.fontName = "";
  style.fontSize = Pixels(36, m_fContentScale);
  style.alignment = engine::TextHAlignment::CENTER;
  style.vertAlignment = engine::TextVAlignment::CENTER;
  // Limits the text to 400 design units across. At scale 0.75 that is about 533.3, fraction kept,
  // beside a font of 48.
  style.dimensions = Size(400 / m_fContentScale, 0);
  style.fontFillColor = Color4B::WHITE;
  return CreateLabel(text, style);
}

// Uses the style as the last init left it, with its outline and downward shadow.
engine::Label* CCustomUI::createLabelForCommonButtonColor(const std::string& text) {
  return CreateLabel(text, m_fdGrobold44);
}

// Changes the colour of the text itself to a dark, almost opaque grey, and leaves the shadow
// settings alone. A null label is ignored.
void CCustomUI::ButtonColorTextShadow(engine::Label* label) {
  if (label != nullptr) label->setTextColor(Color4B(32, 32, 32, 225));
}
