/*
 * Declares actions that change one property of a node over a set duration. Each follows the same
 * path: create and init take the settings, startWithTarget records the node's state, and update
 * applies a progress value to it. ScaleBy, SkewBy and MoveTo build on a sibling class and work out
 * its end or delta once the start is known. Protected fields are the state shared with those
 * subclasses, so a change to their meaning affects both classes.
 */
#pragma once
// The primitive timed actions: scale, move, jump, rotate, skew, fade, tint and delay.
//
// The "By" kinds are relative to the value at start; moves and jumps add onto changes made to
// the position by others meanwhile (two moves at once both apply).
#include "engine/actions/Action.h"
#include "engine/base/Color.h"
#include "engine/base/Geometry.h"

namespace engine {

class ScaleTo : public ActionInterval {
 public:
  static ScaleTo* create(float duration, float scale);
  static ScaleTo* create(float duration, float sx, float sy);
  bool init(float duration, float sx, float sy);
  void startWithTarget(Node* target) override;
  void update(float t) override;
  ScaleTo* clone() const override;
  ActionInterval* reverse() const override;  // not reversible

 protected:
  // Read from the node in startWithTarget; the values here only hold until then.
  float m_startX = 1, m_startY = 1;
  // A setting in ScaleTo, but in ScaleBy a result that is worked out anew at each start.
  float m_endX = 1, m_endY = 1;
};

// Inherits update from ScaleTo and only supplies the end scale, as start times factor.
class ScaleBy : public ScaleTo {
 public:
  static ScaleBy* create(float duration, float factor);
  static ScaleBy* create(float duration, float fx, float fy);
  bool init(float duration, float fx, float fy);
  void startWithTarget(Node* target) override;
  ScaleBy* clone() const override;
  ScaleBy* reverse() const override;

 private:
  // Kept beside the end scale because clone and reverse need the factors themselves.
  float m_factorX = 1, m_factorY = 1;
};

// Reads the position back on each update, so it can tell its own steps from changes made by
// others.
class MoveBy : public ActionInterval {
 public:
  static MoveBy* create(float duration, const Vec2& delta);
  bool init(float duration, const Vec2& delta);
  void startWithTarget(Node* target) override;
  void update(float t) override;
  MoveBy* clone() const override;
  ActionInterval* reverse() const override;

 protected:
  // The whole way to go. MoveTo fills it in at start, as destination minus current position.
  Vec2 m_delta;
  // Where the move counts from; it shifts along when something else moves the node.
  Vec2 m_start;
  // The position this action set last. The node's position minus this is what others added since.
  Vec2 m_previous;
};

// A MoveBy whose delta is found at start. If others shift the node on the way, it ends off the
// destination by that shift.
class MoveTo : public MoveBy {
 public:
  static MoveTo* create(float duration, const Vec2& position);
  bool init(float duration, const Vec2& position);
  void startWithTarget(Node* target) override;
  void update(float t) override;
  MoveTo* clone() const override;
  ActionInterval* reverse() const override;  // not reversible

 private:
  Vec2 m_end;
  // The position at start, left unchanged so that update can see whether m_start was shifted.
  Vec2 m_origin;
};

// A relative move along `jumps` parabolic hops of the given height.
class JumpBy : public ActionInterval {
 public:
  static JumpBy* create(float duration, const Vec2& delta, float height, int jumps);
  bool init(float duration, const Vec2& delta, float height, int jumps);
  void startWithTarget(Node* target) override;
  void update(float t) override;
  JumpBy* clone() const override;
  JumpBy* reverse() const override;

 private:
  Vec2 m_delta;
  float m_height = 0;
  // Never below 1 after init, which raises smaller counts.
  int m_jumps = 1;
  Vec2 m_start;
  // Serves the same purpose as in MoveBy: finding shifts made by others between updates.
  Vec2 m_previous;
};

class RotateBy : public ActionInterval {
 public:
  static RotateBy* create(float duration, float degrees);
  bool init(float duration, float degrees);
  void startWithTarget(Node* target) override;
  void update(float t) override;
  RotateBy* clone() const override;
  RotateBy* reverse() const override;

 private:
  // Degrees to turn, taken as given, so 720 makes two full turns.
  float m_delta = 0;
  float m_start = 0;
};

// Rotates to an absolute angle along the shorter way round.
class RotateTo : public ActionInterval {
 public:
  static RotateTo* create(float duration, float degrees);
  bool init(float duration, float degrees);
  void startWithTarget(Node* target) override;
  void update(float t) override;
  RotateTo* clone() const override;
  ActionInterval* reverse() const override;  // not reversible

 private:
  float m_end = 0;
  float m_start = 0;
  // The signed turn, worked out at start and within -180 to 180 degrees.
  float m_delta = 0;
};

class SkewTo : public ActionInterval {
 public:
  static SkewTo* create(float duration, float sx, float sy);
  bool init(float duration, float sx, float sy);
  void startWithTarget(Node* target) override;
  void update(float t) override;
  SkewTo* clone() const override;
  ActionInterval* reverse() const override;  // not reversible

 protected:
  float m_startX = 0, m_startY = 0;
  float m_endX = 0, m_endY = 0;
};

// Inherits update from SkewTo and sets the end skew to start plus delta when it starts.
class SkewBy : public SkewTo {
 public:
  static SkewBy* create(float duration, float sx, float sy);
  bool init(float duration, float sx, float sy);
  void startWithTarget(Node* target) override;
  SkewBy* clone() const override;
  SkewBy* reverse() const override;

 private:
  // The settings that clone passes on and reverse negates; the inherited end values change with
  // each start.
  float m_deltaX = 0, m_deltaY = 0;
};

class FadeTo : public ActionInterval {
 public:
  static FadeTo* create(float duration, uint8_t opacity);
  bool init(float duration, uint8_t opacity);
  void startWithTarget(Node* target) override;
  void update(float t) override;
  FadeTo* clone() const override;
  ActionInterval* reverse() const override;  // not reversible

 protected:
  // Overwritten with the node's opacity at start, so the default doesn't decide where a fade
  // begins.
  uint8_t m_from = 255;
  uint8_t m_to = 255;
};

// A FadeTo with a fixed end of 255, so it needs no init, start or update of its own.
class FadeIn : public FadeTo {
 public:
  static FadeIn* create(float duration);
  FadeIn* clone() const override;
  ActionInterval* reverse() const override;  // FadeOut
};

class FadeOut : public FadeTo {
 public:
  static FadeOut* create(float duration);
  FadeOut* clone() const override;
  ActionInterval* reverse() const override;  // FadeIn
};

class TintTo : public ActionInterval {
 public:
  static TintTo* create(float duration, uint8_t r, uint8_t g, uint8_t b);
  static TintTo* create(float duration, const Color3B& color);
  bool init(float duration, const Color3B& color);
  void startWithTarget(Node* target) override;
  void update(float t) override;
  TintTo* clone() const override;
  ActionInterval* reverse() const override;  // not reversible

 private:
  // The node's colour at start; m_to is the setting and the only colour that clone copies.
  Color3B m_from;
  Color3B m_to;
};

class DelayTime : public ActionInterval {
 public:
  static DelayTime* create(float duration);
  bool init(float duration) { return initWithDuration(duration); }
  // Leaves the node alone; the duration is all that this action contributes.
  void update(float t) override {}
  DelayTime* clone() const override;
  DelayTime* reverse() const override;
};

}  // namespace engine
