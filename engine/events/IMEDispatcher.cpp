/*
 * Tracks the live text-input delegates and which one of them, if any, owns the keyboard. Delegates
 * add and remove themselves in their constructor and destructor, and m_attached points to the
 * current owner. Text and deletions go to that owner alone, while keyboard show and hide notices
 * go to the live delegates as a group.
 */
#include "engine/events/IMEDispatcher.h"

#include <algorithm>

namespace engine {

namespace {
// getContentText returns a reference, so the empty answer needs an object that outlives the call.
const std::string kEmpty;
}

IMEDelegate::IMEDelegate() { IMEDispatcher::sharedDispatcher()->addDelegate(this); }

IMEDelegate::~IMEDelegate() { IMEDispatcher::sharedDispatcher()->removeDelegate(this); }

bool IMEDelegate::attachWithIME() { return IMEDispatcher::sharedDispatcher()->attachDelegateWithIME(this); }

bool IMEDelegate::detachWithIME() { return IMEDispatcher::sharedDispatcher()->detachDelegateWithIME(this); }

bool IMEDelegate::isAttachedWithIME() const { return IMEDispatcher::sharedDispatcher()->getAttachedDelegate() == this; }

const std::string& IMEDelegate::getContentText() { return kEmpty; }

IMEDispatcher* IMEDispatcher::sharedDispatcher() {
  // Never destroyed: delegates that outlive static destruction still find it.
  static IMEDispatcher* dispatcher = new IMEDispatcher();
  return dispatcher;
}

void IMEDispatcher::addDelegate(IMEDelegate* delegate) {
  if (!isLive(delegate)) m_delegates.push_back(delegate);
}

void IMEDispatcher::removeDelegate(IMEDelegate* delegate) {
  m_delegates.erase(std::remove(m_delegates.begin(), m_delegates.end(), delegate), m_delegates.end());
  // This runs from the delegate's destructor, so the keyboard is closed without calling
  // didDetachWithIME on an object that is being torn down.
  if (m_attached == delegate) {
    m_attached = nullptr;
    if (m_keyboardHook) m_keyboardHook(false);
  }
}

bool IMEDispatcher::isLive(IMEDelegate* delegate) const {
  return std::find(m_delegates.begin(), m_delegates.end(), delegate) != m_delegates.end();
}

bool IMEDispatcher::attachDelegateWithIME(IMEDelegate* delegate) {
  if (delegate == nullptr || !isLive(delegate)) return false;
  if (m_attached == delegate) return true;
  if (m_attached != nullptr) {
    // Moving the keyboard to another field: the current one must let go first.
    if (!m_attached->canDetachWithIME() || !delegate->canAttachWithIME()) return false;
    IMEDelegate* previous = m_attached;
    // The new owner is set before the old one is told, and the hook is not called because the
    // keyboard stays up. The old one's callback may attach another delegate or destroy this one,
    // hence the check before the new one is notified.
    m_attached = delegate;
    previous->didDetachWithIME();
    if (m_attached == delegate) delegate->didAttachWithIME();
    return m_attached == delegate;
  }
  if (!delegate->canAttachWithIME()) return false;
  m_attached = delegate;
  if (m_keyboardHook) m_keyboardHook(true);
  delegate->didAttachWithIME();
  // The callback may have detached again, so the result reports the state after it ran.
  return m_attached == delegate;
}

bool IMEDispatcher::detachDelegateWithIME(IMEDelegate* delegate) {
  if (delegate == nullptr || m_attached != delegate) return false;
  if (!delegate->canDetachWithIME()) return false;
  // Ownership is cleared before the hook and callback, so both see no attached delegate and the
  // callback may attach one again.
  m_attached = nullptr;
  if (m_keyboardHook) m_keyboardHook(false);
  delegate->didDetachWithIME();
  return true;
}

void IMEDispatcher::dispatchInsertText(const char* text, size_t length) {
  if (m_attached == nullptr || text == nullptr || length == 0) return;
  m_attached->insertText(text, length);
}

void IMEDispatcher::dispatchDeleteBackward() {
  if (m_attached != nullptr) m_attached->deleteBackward();
}

const std::string& IMEDispatcher::getContentText() {
  return m_attached != nullptr ? m_attached->getContentText() : kEmpty;
}

void IMEDispatcher::notifyAll(void (IMEDelegate::*notification)(IMEKeyboardNotificationInfo&),
                              IMEKeyboardNotificationInfo& info) {
  for (IMEDelegate* d : snapshot()) {
    // A notified delegate may destroy another one, so each is checked against the live list just
    // before its call.
    if (isLive(d)) (d->*notification)(info);
  }
}

void IMEDispatcher::dispatchKeyboardWillShow(IMEKeyboardNotificationInfo& info) {
  notifyAll(&IMEDelegate::keyboardWillShow, info);
}

void IMEDispatcher::dispatchKeyboardDidShow(IMEKeyboardNotificationInfo& info) {
  notifyAll(&IMEDelegate::keyboardDidShow, info);
}

void IMEDispatcher::dispatchKeyboardWillHide(IMEKeyboardNotificationInfo& info) {
  notifyAll(&IMEDelegate::keyboardWillHide, info);
}

void IMEDispatcher::dispatchKeyboardDidHide(IMEKeyboardNotificationInfo& info) {
  notifyAll(&IMEDelegate::keyboardDidHide, info);
}

}  // namespace engine
