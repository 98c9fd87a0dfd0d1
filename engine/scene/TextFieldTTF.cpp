/*
 * Feeds text from the input method into a label that shows either that text or a placeholder.
 * Edits go through setString, which stores the text, recounts its characters and calls
 * refreshDisplay to choose what the label draws. The label's own string can therefore be the
 * placeholder while m_inputText is empty. Typing and deleting ask the delegate first, and an
 * answer of true leaves the text unchanged.
 */
#include "engine/scene/TextFieldTTF.h"

namespace engine {

namespace {

int CountCodePoints(const std::string& text) {
  int count = 0;
  for (unsigned char c : text) {
    // UTF-8 continuation bytes have the form 10xxxxxx, so counting the others counts code points:
    // "aé" is three bytes and gives 2.
    if ((c & 0xC0) != 0x80) ++count;
  }
  return count;
}

// Length in bytes of the last code point of a non-empty text.
size_t LastCodePointLength(const std::string& text) {
  // An empty text would wrap this subtraction around; deleteBackward returns before that can
  // happen.
  size_t start = text.size() - 1;
  while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
  return text.size() - start;
}

}  // namespace

TextFieldTTF* TextFieldTTF::textFieldWithPlaceHolder(const std::string& placeholder, const Size& dimensions,
                                                     TextHAlignment alignment, const std::string& fontName,
                                                     float fontSize) {
  auto* field = new (std::nothrow) TextFieldTTF();
  return finishCreate(field, field && field->initWithPlaceHolder(placeholder, dimensions, alignment, fontName, fontSize));
}

bool TextFieldTTF::initWithPlaceHolder(const std::string& placeholder, const Size& dimensions,
                                       TextHAlignment alignment, const std::string& fontName, float fontSize) {
  if (!Label::init()) return false;
  FontDefinition def;
  def.fontName = fontName;
  // The fraction is cut off, so 18.9 becomes 18.
  def.fontSize = static_cast<int>(fontSize);
  def.alignment = alignment;
  def.dimensions = dimensions;
  Label::setFontDefinition(def);
  m_placeholder = placeholder;
  refreshDisplay();
  return true;
}

TextFieldTTF::~TextFieldTTF() {
  // The dispatcher forgets us in ~IMEDelegate; the keyboard closes with the field.
}

void TextFieldTTF::setString(const std::string& text) {
  m_inputText = text;
  m_charCount = CountCodePoints(text);
  refreshDisplay();
}

void TextFieldTTF::setPlaceHolder(const std::string& placeholder) {
  m_placeholder = placeholder;
  refreshDisplay();
}

void TextFieldTTF::setColorSpaceHolder(const Color4B& color) {
  m_placeholderColor = color;
  refreshDisplay();
}

void TextFieldTTF::setTextColor(const Color4B& color) {
  m_textColor = color;
  refreshDisplay();
}

void TextFieldTTF::refreshDisplay() {
  if (m_inputText.empty()) {
    // The Label versions are named explicitly because this class's own setters call refreshDisplay
    // and would recurse without end.
    Label::setTextColor(m_placeholderColor);
    Label::setString(m_placeholder);
  } else {
    Label::setTextColor(m_textColor);
    Label::setString(m_inputText);
  }
}

bool TextFieldTTF::attachWithIME() { return IMEDelegate::attachWithIME(); }

bool TextFieldTTF::detachWithIME() { return IMEDelegate::detachWithIME(); }

// The delegate answers "refuse?", hence the negation; without a delegate the field may attach.
bool TextFieldTTF::canAttachWithIME() { return m_delegate == nullptr || !m_delegate->onTextFieldAttachWithIME(this); }

bool TextFieldTTF::canDetachWithIME() { return m_delegate == nullptr || !m_delegate->onTextFieldDetachWithIME(this); }

void TextFieldTTF::insertText(const char* text, size_t length) {
  std::string typed(text, length);
  const size_t newline = typed.find('\n');
  // With no newline the position is npos and substr takes the whole text. For "ab\ncd" only "ab"
  // is inserted, the newline is handled below and "cd" is dropped.
  const std::string before = typed.substr(0, newline);
  if (!before.empty()) {
    if (m_delegate == nullptr || !m_delegate->onTextFieldInsertText(this, before.c_str(), before.size())) {
      setString(m_inputText + before);
    }
  }
  if (newline == std::string::npos) return;
  // The delegate hears the newline on its own; if it takes it, typing is over.
  if (m_delegate != nullptr && m_delegate->onTextFieldInsertText(this, "\n", 1)) return;
  detachWithIME();
}

void TextFieldTTF::deleteBackward() {
  if (m_inputText.empty()) return;
  const size_t cut = LastCodePointLength(m_inputText);
  // Cuts a whole code point, never part of one: "aé" loses two bytes and leaves "a". The delegate
  // sees the removed bytes while getString still returns the full text.
  const std::string deleted = m_inputText.substr(m_inputText.size() - cut);
  if (m_delegate != nullptr && m_delegate->onTextFieldDeleteBackward(this, deleted.c_str(), deleted.size())) return;
  setString(m_inputText.substr(0, m_inputText.size() - cut));
}

}  // namespace engine
