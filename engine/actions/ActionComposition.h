#pragma once
// Actions made of other actions: sequence, spawn, repeat and repeat-forever.
#include <initializer_list>
#include <vector>

#include "engine/actions/Action.h"
#include "engine/base/RefPtr.h"

namespace engine {

// Runs its members one after the other. Time a member overshoots within a frame carries into
// the next member; instant members fire when the sequence's time reaches them.
class Sequence : public ActionInterval {
 public:
  // Null members are skipped; an empty sequence is a zero-length action.
  static Sequence* create(std::initializer_list<FiniteTimeAction*> actions);
  static Sequence* create(const std::vector<FiniteTimeAction*>& actions);
  bool init(const std::vector<FiniteTimeAction*>& actions);

  void startWithTarget(Node* target) override;
  void stop() override;
  void update(float t) override;
  Sequence* clone() const override;
  Sequence* reverse() const override;
  Action* warmForStep() const override;

  size_t getActionCount() const { return m_actions.size(); }

 private:
  std::vector<RefPtr<FiniteTimeAction>> m_actions;
  std::vector<double> m_starts;  // start time of each member
  size_t m_current = 0;          // first member not yet finished
  bool m_currentStarted = false;
};

// Runs its members together; it lasts as long as the longest.
class Spawn : public ActionInterval {
 public:
  static Spawn* create(std::initializer_list<FiniteTimeAction*> actions);
  static Spawn* create(const std::vector<FiniteTimeAction*>& actions);
  bool init(const std::vector<FiniteTimeAction*>& actions);

  void startWithTarget(Node* target) override;
  void stop() override;
  void update(float t) override;
  Spawn* clone() const override;
  Spawn* reverse() const override;

 private:
  std::vector<RefPtr<FiniteTimeAction>> m_actions;
  std::vector<bool> m_finished;
};

// Runs its inner action `times` times in a row.
class Repeat : public ActionInterval {
 public:
  static Repeat* create(FiniteTimeAction* action, unsigned times);
  bool init(FiniteTimeAction* action, unsigned times);

  void startWithTarget(Node* target) override;
  void stop() override;
  void update(float t) override;
  bool isDone() const override;
  Repeat* clone() const override;
  Repeat* reverse() const override;
  Action* warmForStep() const override { return m_inner.get(); }

  FiniteTimeAction* getInnerAction() const { return m_inner.get(); }

 private:
  RefPtr<FiniteTimeAction> m_inner;
  unsigned m_times = 1;
  unsigned m_completed = 0;
  bool m_innerRunning = false;
};

// Restarts its inner action whenever it ends, carrying the overshoot into the next round.
// Never done; stop it, or remove its node.
class RepeatForever : public ActionInterval {
 public:
  static RepeatForever* create(ActionInterval* action);
  bool init(ActionInterval* action);

  void startWithTarget(Node* target) override;
  void stop() override;
  void step(float dt) override;
  bool isDone() const override { return false; }
  RepeatForever* clone() const override;
  RepeatForever* reverse() const override;
  Action* warmForStep() const override { return m_inner.get(); }

  ActionInterval* getInnerAction() const { return m_inner.get(); }

 private:
  RefPtr<ActionInterval> m_inner;
};

}  // namespace engine
