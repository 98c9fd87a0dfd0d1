/*
 * Implements a one-field text entry layer that opens and closes the on-screen keyboard and keeps
 * the field visible above it. A tap on the field toggles the input method; attaching starts the
 * blink and may lift the current screen, and detaching stops the blink, hands the text to the
 * listeners and lowers the screen. Every lift is recorded in m_afScreenShifts so that detaching,
 * the keyboard hiding or the destructor can take it back. Inserts and deletions pass through the
 * delegate methods, which enforce the length limit and update the counter.
 */
#include "ui/CCustomKeyboardTTF.h"

#include <cstdio>

#include "engine/actions/ActionComposition.h"
#include "engine/actions/ActionInterval.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListener.h"
#include "engine/events/Touch.h"
#include "engine/platform/Director.h"
#include "ui/CCustomAction.h"
#include "ui/LayoutGlobals.h"

using engine::Vec2;

namespace {

// One provider shared by all instances. As a function-local static it exists from the first call
// on, whatever the order of static initialisation.
CCustomKeyboardTTF::ScreenProvider& Provider() {
  static CCustomKeyboardTTF::ScreenProvider provider;
  return provider;
}

// Below this share of the screen height the keyboard would cover the field.
constexpr float kKeyboardLine = 0.44f;
constexpr float kShiftTime = 0.25f;

// Counts UTF-8 characters by skipping continuation bytes, those of the form 10xxxxxx. The two
// bytes C3 A9 count as one: C3 is a lead byte, A9 is not. `length` is in bytes.
int CodePoints(const char* text, size_t length) {
  int count = 0;
  for (size_t i = 0; i < length; ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) ++count;
  }
  return count;
}

}  // namespace

void CCustomKeyboardTTF::SetCurrentScreenProvider(ScreenProvider provider) { Provider() = std::move(provider); }

bool CCustomKeyboardTTF::HasCurrentScreenProvider() { return static_cast<bool>(Provider()); }

CCustomKeyboardTTF* CCustomKeyboardTTF::createKeyboardTTF(const std::string& placeholder, const engine::Size& size,
                                                          engine::TextHAlignment alignment,
                                                          const std::string& fontName, float fontSize) {
  auto* layer = new (std::nothrow) CCustomKeyboardTTF();
  return engine::finishCreate(layer,
                              layer && layer->initKeyboardTTF(placeholder, size, alignment, fontName, fontSize));
}

bool CCustomKeyboardTTF::initKeyboardTTF(const std::string& placeholder, const engine::Size& size,
                                         engine::TextHAlignment alignment, const std::string& fontName,
                                         float fontSize) {
  if (!engine::Layer::init()) return false;
  setKeyboardEnabled(true);

  auto* listener = engine::EventListenerTouchOneByOne::create();
  listener->setSwallowTouches(true);
  listener->onTouchBegan = [this](engine::Touch* touch, engine::Event*) { return OnTouchBegan(touch->getLocation()); };
  listener->onTouchMoved = [this](engine::Touch* touch, engine::Event*) { OnTouchMoved(touch->getLocation()); };
  listener->onTouchEnded = [this](engine::Touch*, engine::Event*) { OnTouchEnded(); };
  listener->onTouchCancelled = [this](engine::Touch*, engine::Event*) { OnTouchEnded(); };
  // The same hit test as OnTouchBegan but without its effects, since that method would start a
  // press or close the keyboard.
  listener->wouldClaimAt = [this](const engine::Vec2& world) { return FieldBox().containsPoint(world); };
  if (!getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this)) return false;
  m_pcTouchListener = listener;

  const float s = engine::Director::getInstance()->getContentScaleFactor();
  m_pcTextField = engine::TextFieldTTF::textFieldWithPlaceHolder(
      placeholder, engine::Size(size.width - 24 / s, size.height), alignment, fontName, fontSize);
  if (m_pcTextField == nullptr) return false;
  m_pcTextField->setDelegate(this);
  m_pcTextField->setTextColor(engine::Color4B(255, 255, 255, 255));
  m_pcTextField->setColorSpaceHolder(engine::Color4B(255, 255, 255, 255));
  m_pcTextField->setString("");
  addChild(m_pcTextField);

  // Kept in a member because the same object is run on attach and passed to stopAction on detach.
  // One blink cycle lasts half a second.
  m_pcBlink = engine::RepeatForever::create(
      engine::Sequence::create({engine::FadeTo::create(0.25f, 144), engine::FadeTo::create(0.25f, 255)}));
  return true;
}

CCustomKeyboardTTF::~CCustomKeyboardTTF() {
  // The screen must not stay shifted after the field is gone.
  for (float shift : m_afScreenShifts) MoveScreen(-shift, kShiftTime);
  m_afScreenShifts.clear();
  // The field may outlive this layer if something else holds it, so it must not keep a delegate
  // pointer to a destroyed object.
  if (m_pcTextField != nullptr) m_pcTextField->setDelegate(nullptr);
  m_pcBlink = nullptr;
  m_apfnListeners.clear();
}

void CCustomKeyboardTTF::SetCounterLabel(engine::Label* label) { m_pcCounterLabel = label; }

void CCustomKeyboardTTF::ShowCounter(int left) {
  if (!m_pcCounterLabel) return;
  // Room for any 32-bit int: a sign, ten digits and the terminator take 12 bytes.
  char text[16];
  std::snprintf(text, sizeof text, "%d", left);
  m_pcCounterLabel->setString(text);
}

// Asks the provider anew on each call, so the move goes to the screen that is current then. Moves
// are relative, so several shifts add up and each is undone by its negative. Without a provider or
// screen nothing happens.
void CCustomKeyboardTTF::MoveScreen(float dy, float duration) {
  if (!Provider()) return;
  engine::Node* screen = Provider()();
  if (screen != nullptr) screen->runAction(engine::MoveBy::create(duration, Vec2(0, dy)));
}

engine::Rect CCustomKeyboardTTF::FieldBox() const { return m_pcTextField->getWorldBoundingBox(); }

// --- touches -----------------------------------------------------------------------------------

bool CCustomKeyboardTTF::OnTouchBegan(const Vec2& location) {
  if (FieldBox().containsPoint(location)) {
    m_pcTextField->runAction(CCustomAction::CreateTapBouncyIn(0.5f, 0.5f, 1.0f, true));
    m_bPressed = true;
    return true;
  }
  // A touch elsewhere closes the keyboard but is not claimed, so it still reaches whatever lies
  // under it.
  if (m_bAttached) m_pcTextField->detachWithIME();
  m_bPressed = false;
  return false;
}

void CCustomKeyboardTTF::OnTouchMoved(const Vec2& location) {
  // Sliding off the field cancels the press. Sliding back does not restore it, because m_bPressed
  // is set in OnTouchBegan alone.
  if (!m_bPressed || FieldBox().containsPoint(location)) return;
  m_pcTextField->runAction(CCustomAction::CreateTapBouncyOut(0.5f, 0.5f, 1.0f, true));
  m_bPressed = false;
}

// A press still held toggles the keyboard. If the finger had left the field, an open keyboard is
// closed and a closed one stays closed.
void CCustomKeyboardTTF::OnTouchEnded() {
  if (m_bPressed) {
    m_bPressed = false;
    m_pcTextField->runAction(CCustomAction::CreateTapBouncyOut(0.5f, 0.5f, 1.0f, true));
    if (m_bAttached) {
      m_pcTextField->detachWithIME();
    } else {
      m_pcTextField->attachWithIME();
    }
    return;
  }
  if (m_bAttached) m_pcTextField->detachWithIME();
}

void CCustomKeyboardTTF::onKeyReleased(engine::KeyCode code, engine::Event*) {
  if ((code == engine::KeyCode::KEY_BACK || code == engine::KeyCode::KEY_MENU) && m_bAttached) {
    m_pcTextField->detachWithIME();
  }
}

// --- text field notifications ------------------------------------------------------------------

bool CCustomKeyboardTTF::onTextFieldAttachWithIME(engine::TextFieldTTF*) {
  m_bAttached = true;
  // A repeated attach stops here; otherwise the blink would be started twice and a second shift
  // recorded.
  if (m_bBlinking) return false;
  m_pcTextField->runAction(m_pcBlink.get());
  m_bBlinking = true;
  // Example: on a screen 1000 units high the line is at 440. A field whose bottom is at 300 lifts
  // the screen by 140, and one at 500 leaves it alone.
  const float line = kKeyboardLine * SCREEN_SIZE_HEIGHT;
  const float bottom = FieldBox().getMinY();
  if (bottom < line) {
    const float shift = line - bottom;
    m_afScreenShifts.push_back(shift);
    MoveScreen(shift, kShiftTime);
  }
  return false;
}

bool CCustomKeyboardTTF::onTextFieldInsertText(engine::TextFieldTTF* sender, const char* text, size_t length) {
  // Matches a lone newline; one inside a longer paste is treated as ordinary text.
  const bool newline = length == 1 && text[0] == '\n';
  // A newline that is not wanted is let through: the field takes it as "done" and closes.
  if (newline && !m_bAllowNewline) return false;
  const int typed = sender->getCharCount();
  const int adding = CodePoints(text, length);
  // A paste or an input-method word longer than the room left is refused whole, so the limit
  // holds for any insert, not only for single characters.
  if (typed + adding > m_iMaxLength) return true;
  // The field has not taken the text yet, so the new characters are subtracted separately: limit
  // 10, 6 typed, 3 arriving shows 1.
  ShowCounter(m_iMaxLength - typed - adding);
  if (newline) {
    // Kept as text; refusing it keeps the field from closing the keyboard.
    sender->setString(sender->getString() + "\n");
    return true;
  }
  return false;
}

bool CCustomKeyboardTTF::onTextFieldDeleteBackward(engine::TextFieldTTF* sender, const char*, size_t) {
  // The character is still in the field at this point, hence the + 1: limit 10 with 4 typed shows
  // 7.
  ShowCounter(m_iMaxLength - sender->getCharCount() + 1);
  return false;
}

bool CCustomKeyboardTTF::onTextFieldDetachWithIME(engine::TextFieldTTF*) {
  m_bAttached = false;
  // Listeners are told once per attach; a second detach ends here.
  if (!m_bBlinking) return false;
  m_pcTextField->stopAction(m_pcBlink.get());
  // The blink can stop at any opacity down to 144, so full opacity is set again.
  m_pcTextField->setOpacity(255);
  m_bBlinking = false;
  const std::string text = m_pcTextField->getString();
  // A listener may drop the last other reference to this layer.
  retain();
  // Iterates over a copy, so a listener may change the registered list without invalidating the
  // loop.
  const std::vector<Listener> listeners = m_apfnListeners;
  for (const Listener& listener : listeners) {
    if (listener) listener(text);
  }
  if (!m_afScreenShifts.empty()) {
    MoveScreen(-m_afScreenShifts.front(), kShiftTime);
    m_afScreenShifts.erase(m_afScreenShifts.begin());
  }
  // Must stay the last use of the object, which may be destroyed here.
  release();
  return false;
}

// --- keyboard notifications --------------------------------------------------------------------

void CCustomKeyboardTTF::keyboardWillShow(engine::IMEKeyboardNotificationInfo&) {
  // Keyboard notices can concern another field, so the flag is set just while this one is
  // attached.
  if (m_bAttached) m_bKeyboardShowing = true;
}

void CCustomKeyboardTTF::keyboardDidShow(engine::IMEKeyboardNotificationInfo&) { m_bKeyboardShowing = false; }

void CCustomKeyboardTTF::keyboardWillHide(engine::IMEKeyboardNotificationInfo&) { m_bKeyboardHiding = true; }

void CCustomKeyboardTTF::keyboardDidHide(engine::IMEKeyboardNotificationInfo& info) {
  m_bKeyboardHiding = false;
  retain();
  // Detaching comes first because its handler takes a shift off the list; the loop then undoes
  // what is left, at the keyboard's own speed, and no shift is reversed twice.
  if (m_bAttached) m_pcTextField->detachWithIME();
  for (float shift : m_afScreenShifts) MoveScreen(-shift, info.duration);
  m_afScreenShifts.clear();
  release();
}
