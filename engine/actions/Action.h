#pragma once
// The base classes of the action system.
//
// Timing is exact under the injected frame step: an interval action of duration d started
// before a frame is finished once the frame steps since then add up to d (within
// Scheduler::kTimeEpsilon), and a sequence hands the time its member overshot on to the next
// member within the same frame.
#include "engine/base/Ref.h"

namespace engine {

class Node;

class Action : public Ref {
 public:
  static constexpr int INVALID_TAG = -1;

  // A fresh, not yet started copy.
  virtual Action* clone() const = 0;
  // The reversed action, or null (with a log line) for the kinds that have no reverse.
  virtual Action* reverse() const = 0;

  virtual bool isDone() const = 0;
  // Binds the action to `target` and takes the start values from it.
  virtual void startWithTarget(Node* target);
  // Unbinds the action; it is not stepped again.
  virtual void stop();
  // Advances by `dt` seconds.
  virtual void step(float dt) = 0;
  // Applies the state at normalised time t (0..1).
  virtual void update(float t) {}
  // Asks for what its next step reads from memory (the node it changes) and returns the action
  // inside it that the step goes on to, if any. The action manager walks every running chain
  // with it a link at a time before a frame's steps, so that the links of all the chains, cold
  // after the idle loop's sleep, arrive together instead of one miss after another.
  virtual Action* warmForStep() const {
    if (m_target != nullptr) __builtin_prefetch(m_target);
    return nullptr;
  }

  Node* getTarget() const { return m_target; }
  int getTag() const { return m_tag; }
  void setTag(int tag) { m_tag = tag; }

 protected:
  Action() = default;
  Node* m_target = nullptr;

 private:
  int m_tag = INVALID_TAG;
};

// An action with a known length.
class FiniteTimeAction : public Action {
 public:
  float getDuration() const { return m_duration; }
  void setDuration(float duration) { m_duration = duration; }

  FiniteTimeAction* clone() const override = 0;
  FiniteTimeAction* reverse() const override = 0;

 protected:
  float m_duration = 0.0f;
};

// An action that takes time; subclasses implement update(t).
class ActionInterval : public FiniteTimeAction {
 public:
  bool initWithDuration(float duration);

  bool isDone() const override;
  void startWithTarget(Node* target) override;
  void step(float dt) override;
  double getElapsed() const { return m_elapsed; }

  ActionInterval* clone() const override = 0;
  ActionInterval* reverse() const override = 0;

 protected:
  double m_elapsed = 0.0;
};

// An action that happens at once: it fires on its first step (or when a sequence reaches it).
class ActionInstant : public FiniteTimeAction {
 public:
  bool isDone() const override { return m_done; }
  void startWithTarget(Node* target) override;
  void step(float dt) override;
  // Subclasses do their work here; update(t) calls it once.
  virtual void execute() = 0;
  void update(float t) override;

  ActionInstant* clone() const override = 0;
  ActionInstant* reverse() const override = 0;

 private:
  bool m_done = false;
};

}  // namespace engine
