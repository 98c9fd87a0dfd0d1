#pragma once
// The input-method plumbing between the platform's soft keyboard and the text fields.
//
// At most one delegate is attached at a time: it receives the typed text and the deletes. Every
// live delegate hears the keyboard's show and hide notifications. Backends (and tests) push text
// and notifications in through the dispatcher; the dispatcher asks the platform to open or close
// the keyboard through a hook.
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"

namespace engine {

struct IMEKeyboardNotificationInfo {
  Rect begin;             // the keyboard's frame before the change
  Rect end;               // and after it
  float duration = 0.0f;  // seconds the keyboard's own animation takes
};

class IMEDelegate {
 public:
  virtual ~IMEDelegate();

  // Asks the dispatcher to make this the attached delegate (the delegate may refuse).
  virtual bool attachWithIME();
  virtual bool detachWithIME();
  bool isAttachedWithIME() const;

 protected:
  IMEDelegate();
  friend class IMEDispatcher;

  virtual bool canAttachWithIME() { return false; }
  virtual void didAttachWithIME() {}
  virtual bool canDetachWithIME() { return false; }
  virtual void didDetachWithIME() {}

  virtual void insertText(const char* text, size_t length) {}
  virtual void deleteBackward() {}
  virtual const std::string& getContentText();

  virtual void keyboardWillShow(IMEKeyboardNotificationInfo& info) {}
  virtual void keyboardDidShow(IMEKeyboardNotificationInfo& info) {}
  virtual void keyboardWillHide(IMEKeyboardNotificationInfo& info) {}
  virtual void keyboardDidHide(IMEKeyboardNotificationInfo& info) {}
};

class IMEDispatcher {
 public:
  static IMEDispatcher* sharedDispatcher();

  // --- platform side ------------------------------------------------------------------------
  void dispatchInsertText(const char* text, size_t length);
  void dispatchDeleteBackward();
  void dispatchKeyboardWillShow(IMEKeyboardNotificationInfo& info);
  void dispatchKeyboardDidShow(IMEKeyboardNotificationInfo& info);
  void dispatchKeyboardWillHide(IMEKeyboardNotificationInfo& info);
  void dispatchKeyboardDidHide(IMEKeyboardNotificationInfo& info);
  // Called with true when a delegate attached (open the keyboard), false when it detached.
  using KeyboardHook = std::function<void(bool open)>;
  void setKeyboardHook(KeyboardHook hook) { m_keyboardHook = std::move(hook); }

  // --- delegate side ------------------------------------------------------------------------
  bool attachDelegateWithIME(IMEDelegate* delegate);
  bool detachDelegateWithIME(IMEDelegate* delegate);
  bool isAnyDelegateAttachedWithIME() const { return m_attached != nullptr; }
  IMEDelegate* getAttachedDelegate() const { return m_attached; }
  const std::string& getContentText();

 private:
  friend class IMEDelegate;
  IMEDispatcher() = default;
  void addDelegate(IMEDelegate* delegate);
  void removeDelegate(IMEDelegate* delegate);
  // The delegates, copied so a notification may create or destroy delegates.
  std::vector<IMEDelegate*> snapshot() const { return m_delegates; }
  bool isLive(IMEDelegate* delegate) const;
  void notifyAll(void (IMEDelegate::*notification)(IMEKeyboardNotificationInfo&), IMEKeyboardNotificationInfo& info);

  std::vector<IMEDelegate*> m_delegates;
  IMEDelegate* m_attached = nullptr;
  KeyboardHook m_keyboardHook;
};

}  // namespace engine
