#pragma once
// Frame animations. The frames are Ref-counted objects the engine does not look into (sprite
// frames, made by the sprite module); a node shows one through the AnimationFrameTarget
// interface, which the sprite implements.
#include <map>
#include <string>
#include <vector>

#include "engine/actions/Action.h"
#include "engine/base/RefPtr.h"

namespace engine {

// Implemented by nodes that can display an animation frame.
class AnimationFrameTarget {
 public:
  virtual ~AnimationFrameTarget() = default;
  virtual void setDisplayFrame(Ref* frame) = 0;
  // The frame shown now (null if none), so an animation can put it back at its end.
  virtual Ref* getDisplayFrame() const = 0;
};

class AnimationFrame : public Ref {
 public:
  static AnimationFrame* create(Ref* frame, float delayUnits);
  bool init(Ref* frame, float delayUnits);

  Ref* getFrame() const { return m_frame.get(); }
  float getDelayUnits() const { return m_delayUnits; }
  void setDelayUnits(float units) { m_delayUnits = units; }

 private:
  RefPtr<Ref> m_frame;
  float m_delayUnits = 1.0f;
};

class Animation : public Ref {
 public:
  static Animation* create();
  // Each frame shown for `delayPerUnit` seconds.
  static Animation* createWithFrames(const std::vector<Ref*>& frames, float delayPerUnit, unsigned loops = 1);
  static Animation* create(const std::vector<AnimationFrame*>& frames, float delayPerUnit, unsigned loops = 1);
  bool init() { return true; }

  void addFrame(Ref* frame, float delayUnits = 1.0f);
  const std::vector<RefPtr<AnimationFrame>>& getFrames() const { return m_frames; }
  float getDelayPerUnit() const { return m_delayPerUnit; }
  void setDelayPerUnit(float seconds) { m_delayPerUnit = seconds; }
  unsigned getLoops() const { return m_loops; }
  void setLoops(unsigned loops) { m_loops = loops; }
  bool getRestoreOriginalFrame() const { return m_restoreOriginalFrame; }
  void setRestoreOriginalFrame(bool restore) { m_restoreOriginalFrame = restore; }
  float getTotalDelayUnits() const;
  // Length of one loop in seconds.
  float getDuration() const { return getTotalDelayUnits() * m_delayPerUnit; }

 private:
  std::vector<RefPtr<AnimationFrame>> m_frames;
  float m_delayPerUnit = 0.0f;
  unsigned m_loops = 1;
  bool m_restoreOriginalFrame = false;
};

// Shows the frames of an animation on a node that implements AnimationFrameTarget (other nodes
// are left alone, with a log line).
class Animate : public ActionInterval {
 public:
  static Animate* create(Animation* animation);
  bool init(Animation* animation);

  void startWithTarget(Node* target) override;
  void stop() override;
  void update(float t) override;
  Animate* clone() const override;
  Animate* reverse() const override;
  Animation* getAnimation() const { return m_animation.get(); }

 private:
  RefPtr<Animation> m_animation;
  std::vector<float> m_splitTimes;  // normalised start of each frame within one loop
  size_t m_nextFrame = 0;
  unsigned m_executedLoops = 0;
  RefPtr<Ref> m_originalFrame;
  AnimationFrameTarget* m_frameTarget = nullptr;
};

// Named animations shared by the whole game ("coin_tap", ...).
class AnimationCache {
 public:
  static AnimationCache* getInstance();
  static void purgeInstance();

  void addAnimation(Animation* animation, const std::string& name);
  Animation* getAnimation(const std::string& name) const;
  void removeAnimation(const std::string& name);
  void removeAll() { m_animations.clear(); }
  size_t size() const { return m_animations.size(); }

 private:
  std::map<std::string, RefPtr<Animation>> m_animations;
};

}  // namespace engine
