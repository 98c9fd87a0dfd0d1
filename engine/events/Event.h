#pragma once
// Events dispatched by the EventDispatcher: touches, keys and named custom events.
#include <string>
#include <vector>

#include "engine/base/Ref.h"

namespace engine {

class Node;
class Touch;

class Event : public Ref {
 public:
  enum class Type { Touch, Keyboard, Custom };

  Type getType() const { return m_type; }
  // Stops delivery to the listeners after the current one.
  void stopPropagation() { m_stopped = true; }
  bool isStopped() const { return m_stopped; }
  // The node of the listener being called (null for fixed-priority listeners).
  Node* getCurrentTarget() const { return m_currentTarget; }
  void setCurrentTarget(Node* node) { m_currentTarget = node; }

 protected:
  explicit Event(Type type) : m_type(type) {}

 private:
  Type m_type;
  bool m_stopped = false;
  Node* m_currentTarget = nullptr;
};

class EventTouch : public Event {
 public:
  enum class EventCode { BEGAN, MOVED, ENDED, CANCELLED };

  EventTouch(EventCode code, std::vector<Touch*> touches)
      : Event(Type::Touch), m_code(code), m_touches(std::move(touches)) {}
  EventCode getEventCode() const { return m_code; }
  const std::vector<Touch*>& getTouches() const { return m_touches; }

 private:
  EventCode m_code;
  std::vector<Touch*> m_touches;
};

// Key codes. The phone's back key is 6 and its menu key 18; the desktop backend maps Escape to
// KEY_BACK and the context-menu key to KEY_MENU.
enum class KeyCode : int {
  KEY_NONE = 0,
  KEY_PAUSE = 1,
  KEY_SCROLL_LOCK = 2,
  KEY_PRINT = 3,
  KEY_SYSREQ = 4,
  KEY_BREAK = 5,
  KEY_BACK = 6,
  KEY_ESCAPE = 6,
  KEY_BACKSPACE = 7,
  KEY_TAB = 8,
  KEY_BACK_TAB = 9,
  KEY_RETURN = 10,
  KEY_CAPS_LOCK = 11,
  KEY_SHIFT = 12,
  KEY_CTRL = 13,
  KEY_ALT = 14,
  KEY_MENU = 18,
  KEY_SPACE = 19,
  KEY_ENTER = 20,
  KEY_LEFT_ARROW = 21,
  KEY_RIGHT_ARROW = 22,
  KEY_UP_ARROW = 23,
  KEY_DOWN_ARROW = 24,
  // The digit and letter keys (the same code whatever the case or the keypad): KEY_0 + n, KEY_A + n.
  KEY_0 = 30,
  KEY_1, KEY_2, KEY_3, KEY_4, KEY_5, KEY_6, KEY_7, KEY_8, KEY_9,
  KEY_A = 50,
  KEY_B, KEY_C, KEY_D, KEY_E, KEY_F, KEY_G, KEY_H, KEY_I, KEY_J, KEY_K, KEY_L, KEY_M, KEY_N,
  KEY_O, KEY_P, KEY_Q, KEY_R, KEY_S, KEY_T, KEY_U, KEY_V, KEY_W, KEY_X, KEY_Y, KEY_Z,
};

// The letter of a letter key (0 for A .. 25 for Z), the digit of a digit key; -1 for other keys.
inline int keyLetter(KeyCode code) {
  const int n = static_cast<int>(code) - static_cast<int>(KeyCode::KEY_A);
  return n >= 0 && n < 26 ? n : -1;
}
inline int keyDigit(KeyCode code) {
  const int n = static_cast<int>(code) - static_cast<int>(KeyCode::KEY_0);
  return n >= 0 && n < 10 ? n : -1;
}

class EventKeyboard : public Event {
 public:
  EventKeyboard(KeyCode code, bool pressed) : Event(Type::Keyboard), m_code(code), m_pressed(pressed) {}
  KeyCode getKeyCode() const { return m_code; }
  bool isPressed() const { return m_pressed; }

 private:
  KeyCode m_code;
  bool m_pressed;
};

class EventCustom : public Event {
 public:
  explicit EventCustom(std::string name, void* userData = nullptr)
      : Event(Type::Custom), m_name(std::move(name)), m_userData(userData) {}
  const std::string& getEventName() const { return m_name; }
  void* getUserData() const { return m_userData; }

 private:
  std::string m_name;
  void* m_userData;
};

}  // namespace engine
