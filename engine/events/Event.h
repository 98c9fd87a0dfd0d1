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
};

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
