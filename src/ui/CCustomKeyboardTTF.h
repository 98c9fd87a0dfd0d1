#pragma once
// A layer hosting one single-line text field typed with the soft keyboard. Tapping the field
// opens the keyboard and makes the field blink; the field bounces like a button; when the
// keyboard would cover the field the current screen slides up; a length limit is kept, with an
// optional label counting the characters left; closing the keyboard hands the text to listeners.
#include <functional>
#include <string>
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/events/IMEDispatcher.h"
#include "engine/scene/Label.h"
#include "engine/scene/Layer.h"
#include "engine/scene/TextFieldTTF.h"

namespace engine {
class ActionInterval;
class EventListenerTouchOneByOne;
}  // namespace engine

class CCustomKeyboardTTF : public engine::Layer, public engine::IMEDelegate, public engine::TextFieldDelegate {
 public:
  using Listener = std::function<void(const std::string& text)>;
  // The layer of the screen now shown, which slides up out of the keyboard's way. The app sets
  // it to the scene switcher's current screen; until then the screen does not move.
  using ScreenProvider = std::function<engine::Node*()>;
  static void SetCurrentScreenProvider(ScreenProvider provider);
  static bool HasCurrentScreenProvider();

  static CCustomKeyboardTTF* createKeyboardTTF(const std::string& placeholder, const engine::Size& size,
                                               engine::TextHAlignment alignment, const std::string& fontName,
                                               float fontSize);
  bool initKeyboardTTF(const std::string& placeholder, const engine::Size& size, engine::TextHAlignment alignment,
                       const std::string& fontName, float fontSize);

  engine::TextFieldTTF* GetTextField() const { return m_pcTextField; }
  void SetAllowNewline(bool allow) { m_bAllowNewline = allow; }
  void SetMaxLength(int length) { m_iMaxLength = length; }
  int GetMaxLength() const { return m_iMaxLength; }
  // Shows the characters left; kept (retained) until replaced.
  void SetCounterLabel(engine::Label* label);
  void AddListener(const Listener& listener) { m_apfnListeners.push_back(listener); }
  bool IsAttached() const { return m_bAttached; }
  bool IsBlinking() const { return m_bBlinking; }
  bool IsKeyboardShowing() const { return m_bKeyboardShowing; }
  bool IsKeyboardHiding() const { return m_bKeyboardHiding; }
  const std::vector<float>& GetScreenShifts() const { return m_afScreenShifts; }

  void onKeyReleased(engine::KeyCode code, engine::Event* event) override;

  // Text field notifications (true refuses).
  bool onTextFieldAttachWithIME(engine::TextFieldTTF* sender) override;
  bool onTextFieldDetachWithIME(engine::TextFieldTTF* sender) override;
  bool onTextFieldInsertText(engine::TextFieldTTF* sender, const char* text, size_t length) override;
  bool onTextFieldDeleteBackward(engine::TextFieldTTF* sender, const char* deleted, size_t length) override;

  CCustomKeyboardTTF() = default;
  ~CCustomKeyboardTTF() override;

 protected:
  // Keyboard notifications.
  void keyboardWillShow(engine::IMEKeyboardNotificationInfo& info) override;
  void keyboardDidShow(engine::IMEKeyboardNotificationInfo& info) override;
  void keyboardWillHide(engine::IMEKeyboardNotificationInfo& info) override;
  void keyboardDidHide(engine::IMEKeyboardNotificationInfo& info) override;

 private:
  bool OnTouchBegan(const engine::Vec2& location);
  void OnTouchMoved(const engine::Vec2& location);
  void OnTouchEnded();
  engine::Rect FieldBox() const;
  void ShowCounter(int left);
  // Moves the current screen by dy over the given time (nothing without a screen).
  static void MoveScreen(float dy, float duration);

  bool m_bPressed = false;
  bool m_bAttached = false;
  bool m_bKeyboardShowing = false;
  bool m_bKeyboardHiding = false;
  std::vector<float> m_afScreenShifts;
  engine::TextFieldTTF* m_pcTextField = nullptr;  // child
  engine::RefPtr<engine::ActionInterval> m_pcBlink;
  bool m_bBlinking = false;
  bool m_bAllowNewline = false;
  int m_iMaxLength = 16;
  engine::RefPtr<engine::Label> m_pcCounterLabel;
  std::vector<Listener> m_apfnListeners;
  engine::EventListenerTouchOneByOne* m_pcTouchListener = nullptr;  // held by the dispatcher
};
