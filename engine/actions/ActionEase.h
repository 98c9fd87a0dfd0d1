#pragma once
// Easing wrappers: the inner action sees the eased time. t is the normalised time 0..1.
//   sine-in 1 − cos(t·π/2), sine-out sin(t·π/2), sine-in-out −(cos(π·t) − 1)/2,
//   ease-in t^rate, ease-out t^(1/rate), ease-in-out (2t)^rate/2 then 1 − (2 − 2t)^rate/2.
// Every curve gives exactly 0 at t = 0 and exactly 1 at t = 1.
#include "engine/actions/Action.h"
#include "engine/base/RefPtr.h"

namespace engine {

class ActionEase : public ActionInterval {
 public:
  bool initWithAction(ActionInterval* action);
  void startWithTarget(Node* target) override;
  void stop() override;
  void update(float t) override;
  ActionInterval* getInnerAction() const { return m_inner.get(); }
  Action* warmForStep() const override { return m_inner.get(); }

  // The easing curve of this wrapper.
  virtual float ease(float t) const = 0;

 protected:
  RefPtr<ActionInterval> m_inner;
};

class EaseSineIn : public ActionEase {
 public:
  static EaseSineIn* create(ActionInterval* action);
  float ease(float t) const override;
  EaseSineIn* clone() const override;
  ActionEase* reverse() const override;  // sine-out of the reversed action
};

class EaseSineOut : public ActionEase {
 public:
  static EaseSineOut* create(ActionInterval* action);
  float ease(float t) const override;
  EaseSineOut* clone() const override;
  ActionEase* reverse() const override;  // sine-in of the reversed action
};

class EaseSineInOut : public ActionEase {
 public:
  static EaseSineInOut* create(ActionInterval* action);
  float ease(float t) const override;
  EaseSineInOut* clone() const override;
  ActionEase* reverse() const override;
};

class EaseRateAction : public ActionEase {
 public:
  bool initWithAction(ActionInterval* action, float rate);
  float getRate() const { return m_rate; }

 protected:
  float m_rate = 1.0f;
};

class EaseIn : public EaseRateAction {
 public:
  static EaseIn* create(ActionInterval* action, float rate);
  float ease(float t) const override;
  EaseIn* clone() const override;
  ActionEase* reverse() const override;  // ease-in with 1/rate of the reversed action
};

class EaseOut : public EaseRateAction {
 public:
  static EaseOut* create(ActionInterval* action, float rate);
  float ease(float t) const override;
  EaseOut* clone() const override;
  ActionEase* reverse() const override;
};

class EaseInOut : public EaseRateAction {
 public:
  static EaseInOut* create(ActionInterval* action, float rate);
  float ease(float t) const override;
  EaseInOut* clone() const override;
  ActionEase* reverse() const override;
};

}  // namespace engine
