#pragma once
// The game's style sheet: every text style the screens use, the nine-slice cap insets of the
// rounded frames, and a few factories for labels and text buttons. Screens make their labels from
// these styles and never pick fonts themselves.
//
// The styles hold sizes in pixels, so init() must run after the content scale factor s is fixed:
// a design size N is stored as N / s truncated, and shadow and outline lengths are divided by
// t = min(s, 1) (so they grow on big screens but never shrink below their design values).
#include <memory>
#include <string>

#include "engine/base/Color.h"
#include "engine/base/Geometry.h"
#include "engine/scene/FontDefinition.h"
#include "engine/scene/MenuItem.h"

namespace engine {
class Label;
class Sprite;
}
class CMenuItemSpriteBounce;

class CCustomUI {
 public:
  static constexpr int FRAME_CAP_INSET_COUNT = 5;

  static CCustomUI* getInstance();
  static void purgeInstance();

  // Computes every member for the Director's content scale factor.
  void init();
  // The same for a given content scale factor.
  void init(float contentScale);
  float GetContentScale() const { return m_fContentScale; }

  // A frame-and-text button: the text in the system font at fontSize / s over the nine-slice
  // button frame. size (-1, -1) fits the frame to the text with a margin.
  CMenuItemSpriteBounce* CreateButtonText(const engine::MenuItem::Callback& callback, const std::string& text,
                                          float fontSize, const engine::Size& size);
  engine::Label* CreateLabelDebug(const std::string& text);
  engine::Label* CreateLabelDebug(const std::string& text, float size);
  engine::Label* CreateLabelDescription(const std::string& text);
  engine::Label* createLabelForCommonButtonColor(const std::string& text);
  void ButtonColorTextShadow(engine::Label* label);

  // A label of the text in a style.
  static engine::Label* CreateLabel(const std::string& text, const engine::FontDefinition& style);
  // A sprite of a sheet frame; a missing frame gives an empty sprite in its place (and a log
  // line), so the layout around it still works.
  static engine::Sprite* CreateFrameSprite(const std::string& frameName);

  // --- text styles --------------------------------------------------------------------------
  engine::FontDefinition m_fdGrobold32;
  engine::FontDefinition m_fdGrobold24;
  engine::FontDefinition m_fdGrobold44;
  engine::FontDefinition m_fdSystem24Red;
  engine::FontDefinition m_fdCartoon18Grey;
  engine::FontDefinition m_fdCartoon20Grey;
  engine::FontDefinition m_fdCartoon24Grey;
  engine::FontDefinition m_fdCartoon36Dark;
  engine::FontDefinition m_fdCartoon24Black;
  engine::FontDefinition m_fdCartoon28White;
  engine::FontDefinition m_fdCartoon28Red;
  engine::FontDefinition m_fdCartoon14Sand;
  engine::FontDefinition m_fdCartoon32White;
  engine::FontDefinition m_fdCartoon24Green;
  engine::FontDefinition m_fdCartoon24Cream;
  engine::FontDefinition m_fdCartoon26YellowWide;
  engine::FontDefinition m_fdCartoon24WhiteWide;
  engine::FontDefinition m_fdCartoon20Black;
  engine::FontDefinition m_fdQuestionLetter;
  engine::FontDefinition m_fdFlyingLetter;
  engine::FontDefinition m_fdCartoon20White;
  engine::FontDefinition m_fdCartoon24White;
  engine::FontDefinition m_fdCartoon32WhiteB;
  engine::FontDefinition m_fdCartoon40White;
  engine::FontDefinition m_fdCartoon50White;
  engine::FontDefinition m_fdCartoon70White;
  engine::FontDefinition m_fdCartoon90White;
  engine::FontDefinition m_fdSystem20Red;
  engine::FontDefinition m_fdDistractLetter;
  engine::FontDefinition m_fdDistractLetterAlt;
  engine::FontDefinition m_fdTutorialTitle;
  engine::FontDefinition m_fdTutorialAccent;
  engine::FontDefinition m_fdTutorialText;
  // Two slots that hold only a shadow; m_fdGrobold24 takes its shadow from the first.
  engine::FontDefinition m_fdShadowOnly1;
  engine::FontDefinition m_fdShadowOnly2;

  // --- other members ------------------------------------------------------------------------
  engine::Color4B m_cButtonTextColor;
  // (N/s, N/s, 1/s, 1/s) for N = 3, 2, 16, 26, 21; the last belongs to the neon frames.
  engine::Rect m_arFrameCapInsets[FRAME_CAP_INSET_COUNT];

  static const char* const FONT_CARTOON;
  static const char* const FONT_GROBOLD;
  static const char* const BUTTON_FRAME_NAME;

  CCustomUI() = default;

 private:
  float m_fContentScale = 1.0f;
};
