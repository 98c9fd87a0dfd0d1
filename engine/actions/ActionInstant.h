#pragma once
// Actions that happen at once.
#include <functional>

#include "engine/actions/Action.h"
#include "engine/base/Geometry.h"

namespace engine {

class Show : public ActionInstant {
 public:
  static Show* create();
  void execute() override;
  Show* clone() const override;
  ActionInstant* reverse() const override;  // Hide
};

class Hide : public ActionInstant {
 public:
  static Hide* create();
  void execute() override;
  Hide* clone() const override;
  ActionInstant* reverse() const override;  // Show
};

class ToggleVisibility : public ActionInstant {
 public:
  static ToggleVisibility* create();
  void execute() override;
  ToggleVisibility* clone() const override;
  ToggleVisibility* reverse() const override;
};

// Detaches the target from its parent (with cleanup by default, which stops the target's other
// actions and timers).
class RemoveSelf : public ActionInstant {
 public:
  static RemoveSelf* create(bool cleanup = true);
  bool init(bool cleanup);
  void execute() override;
  RemoveSelf* clone() const override;
  RemoveSelf* reverse() const override;  // a copy

 private:
  bool m_cleanup = true;
};

class Place : public ActionInstant {
 public:
  static Place* create(const Vec2& position);
  bool init(const Vec2& position);
  void execute() override;
  Place* clone() const override;
  Place* reverse() const override;  // a copy

 private:
  Vec2 m_position;
};

// Calls a function once. The reverse is a copy.
class CallFunc : public ActionInstant {
 public:
  static CallFunc* create(std::function<void()> function);
  bool init(std::function<void()> function);
  void execute() override;
  CallFunc* clone() const override;
  CallFunc* reverse() const override;

 private:
  std::function<void()> m_function;
};

// Calls a function with the target node once.
class CallFuncN : public ActionInstant {
 public:
  static CallFuncN* create(std::function<void(Node*)> function);
  bool init(std::function<void(Node*)> function);
  void execute() override;
  CallFuncN* clone() const override;
  CallFuncN* reverse() const override;

 private:
  std::function<void(Node*)> m_function;
};

}  // namespace engine
