#pragma once
// A single text field: a Label that takes typed text from the input method while it is attached,
// and shows a placeholder in its own colour while it is empty.
//
// Typed text arrives through IMEDispatcher. A delegate may refuse each insert and delete; a
// newline that is not refused closes the keyboard (the field detaches) instead of being typed.
#include <string>

#include "engine/events/IMEDispatcher.h"
#include "engine/scene/Label.h"

namespace engine {

class TextFieldTTF;

// Each answer is "refuse?": true keeps the field as it is.
class TextFieldDelegate {
 public:
  virtual ~TextFieldDelegate() = default;
  virtual bool onTextFieldAttachWithIME(TextFieldTTF* sender) { return false; }
  virtual bool onTextFieldDetachWithIME(TextFieldTTF* sender) { return false; }
  virtual bool onTextFieldInsertText(TextFieldTTF* sender, const char* text, size_t length) { return false; }
  virtual bool onTextFieldDeleteBackward(TextFieldTTF* sender, const char* deleted, size_t length) { return false; }
};

class TextFieldTTF : public Label, public IMEDelegate {
 public:
  // fontName: a font file or a system font name ("" for the system font).
  static TextFieldTTF* textFieldWithPlaceHolder(const std::string& placeholder, const Size& dimensions,
                                                TextHAlignment alignment, const std::string& fontName,
                                                float fontSize);
  bool initWithPlaceHolder(const std::string& placeholder, const Size& dimensions, TextHAlignment alignment,
                           const std::string& fontName, float fontSize);

  void setDelegate(TextFieldDelegate* delegate) { m_delegate = delegate; }
  TextFieldDelegate* getDelegate() const { return m_delegate; }

  // The typed text (the placeholder is not part of it).
  void setString(const std::string& text);
  const std::string& getString() const { return m_inputText; }
  // Characters (UTF-8 code points) in the typed text.
  int getCharCount() const { return m_charCount; }

  void setPlaceHolder(const std::string& placeholder);
  const std::string& getPlaceHolder() const { return m_placeholder; }
  void setColorSpaceHolder(const Color4B& color);
  const Color4B& getColorSpaceHolder() const { return m_placeholderColor; }
  void setTextColor(const Color4B& color);
  const Color4B& getInputTextColor() const { return m_textColor; }

  // Attaches (detaches) the keyboard to this field.
  bool attachWithIME() override;
  bool detachWithIME() override;

  TextFieldTTF() = default;
  ~TextFieldTTF() override;

 protected:
  bool canAttachWithIME() override;
  bool canDetachWithIME() override;
  void insertText(const char* text, size_t length) override;
  void deleteBackward() override;
  const std::string& getContentText() override { return m_inputText; }

 private:
  // Shows the typed text, or the placeholder when there is none.
  void refreshDisplay();

  TextFieldDelegate* m_delegate = nullptr;
  std::string m_inputText;
  std::string m_placeholder;
  int m_charCount = 0;
  Color4B m_textColor = Color4B::WHITE;
  Color4B m_placeholderColor = Color4B(127, 127, 127, 255);
};

}  // namespace engine
