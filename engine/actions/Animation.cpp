/*
 * Plays a list of frames on a node over time and keeps such lists by name. An Animation holds the
 * frames, their delays and the loop count; Animate turns the delays into start times within one
 * loop and shows each frame when the progress value reaches it. An animation must be complete
 * before an Animate is made from it, because init copies its timing. The cache is a single shared
 * object, made on first use and deleted by a hook registered with the Director.
 */
#include "engine/actions/Animation.h"

#include <cmath>

#include "engine/base/Log.h"
#include "engine/platform/Director.h"
#include "engine/scene/Node.h"

namespace engine {

// --- frames and animations ---------------------------------------------------------------------

AnimationFrame* AnimationFrame::create(Ref* frame, float delayUnits) {
  AnimationFrame* f = new (std::nothrow) AnimationFrame();
  return finishCreate(f, f && f->init(frame, delayUnits));
}

bool AnimationFrame::init(Ref* frame, float delayUnits) {
  // Fails for a null frame, which is how addFrame comes to skip null entries in a list.
  if (frame == nullptr) return false;
  m_frame = frame;
  m_delayUnits = delayUnits;
  return true;
}

Animation* Animation::create() {
  Animation* a = new (std::nothrow) Animation();
  return finishCreate(a, a && a->init());
}

Animation* Animation::createWithFrames(const std::vector<Ref*>& frames, float delayPerUnit, unsigned loops) {
  Animation* a = create();
  if (a == nullptr) return nullptr;
  // Each frame gets one delay unit, so all are shown equally long.
  for (Ref* f : frames) a->addFrame(f, 1.0f);
  a->setDelayPerUnit(delayPerUnit);
  a->setLoops(loops);
  return a;
}

Animation* Animation::create(const std::vector<AnimationFrame*>& frames, float delayPerUnit, unsigned loops) {
  Animation* a = create();
  if (a == nullptr) return nullptr;
  for (AnimationFrame* f : frames) {
    // The frame objects themselves are put in the list, not copies, so animations can share them;
    // null entries are left out.
    if (f) a->m_frames.emplace_back(f);
  }
  a->setDelayPerUnit(delayPerUnit);
  a->setLoops(loops);
  return a;
}

void Animation::addFrame(Ref* frame, float delayUnits) {
  AnimationFrame* f = AnimationFrame::create(frame, delayUnits);
  if (f) m_frames.emplace_back(f);
}

float Animation::getTotalDelayUnits() const {
  float total = 0.0f;
  for (const auto& f : m_frames) total += f->getDelayUnits();
  return total;
}

// --- animate -------------------------------------------------------------------------------------

Animate* Animate::create(Animation* animation) {
  Animate* a = new (std::nothrow) Animate();
  return finishCreate(a, a && a->init(animation));
}

bool Animate::init(Animation* animation) {
  if (animation == nullptr) return false;
  m_animation = animation;
  m_splitTimes.clear();
  float total = animation->getTotalDelayUnits();
  float accumulated = 0.0f;
  for (const auto& f : animation->getFrames()) {
    // The share of one loop that passes before the frame appears. Delays of 1, 1 and 2 give 0,
    // 0.25 and 0.5. With no total delay all are 0, which also avoids dividing by zero.
    m_splitTimes.push_back(total > 0.0f ? accumulated / total : 0.0f);
    accumulated += f->getDelayUnits();
  }
  // Timing is fixed here. update uses one index for both the frame list and m_splitTimes, so the
  // list must keep its length while this action is in use.
  return initWithDuration(animation->getDuration() * static_cast<float>(animation->getLoops()));
}

void Animate::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  // Null when the node doesn't implement the interface; update then does nothing, but the action
  // still lasts its full duration.
  m_frameTarget = dynamic_cast<AnimationFrameTarget*>(target);
  if (m_frameTarget == nullptr) engine::log("Animate: the target cannot show animation frames");
  m_originalFrame = m_frameTarget ? m_frameTarget->getDisplayFrame() : nullptr;
  m_nextFrame = 0;
  m_executedLoops = 0;
}

void Animate::stop() {
  // Must run before the fields below are cleared. ActionManager calls stop both at the normal end
  // and on early removal, so the original frame comes back in either case.
  if (m_frameTarget && m_animation->getRestoreOriginalFrame() && m_originalFrame) {
    m_frameTarget->setDisplayFrame(m_originalFrame.get());
  }
  m_frameTarget = nullptr;
  m_originalFrame = nullptr;
  ActionInterval::stop();
}

void Animate::update(float t) {
  if (m_frameTarget == nullptr) return;
  const auto& frames = m_animation->getFrames();
  if (frames.empty()) return;
  // A loop count of 0 is played as 1, so the last frame is still reached at t = 1.
  unsigned loops = m_animation->getLoops() == 0 ? 1 : m_animation->getLoops();
  float local = t;
  if (t < 1.0f) {
    // With 3 loops, t = 0.5 gives 1.5: the second loop, halfway through.
    float scaled = t * static_cast<float>(loops);
    unsigned loop = static_cast<unsigned>(scaled);
    // A new loop starts again at the first frame; frames of the old loop that were not yet shown
    // are dropped.
    if (loop > m_executedLoops) {
      m_nextFrame = 0;
      m_executedLoops = loop;
    }
    local = std::fmod(scaled, 1.0f);
  } else if (m_executedLoops + 1 < loops) {
    // Jumped past several loops in one step: the last loop ends on its last frame.
    m_nextFrame = 0;
    m_executedLoops = loops - 1;
  }
  // Catches up after a long step: every frame that is due is set in turn and the last one stays.
  // Splits of 0, 0.25 and 0.5 with local = 0.6 end on the third frame.
  for (size_t i = m_nextFrame; i < frames.size(); ++i) {
    if (m_splitTimes[i] <= local || t >= 1.0f) {
      m_frameTarget->setDisplayFrame(frames[i]->getFrame());
      m_nextFrame = i + 1;
    } else {
      // Start times rise along the list, so no later frame can be due either.
      break;
    }
  }
}

// The copy shares the same Animation but starts with its own playing state.
Animate* Animate::clone() const { return create(m_animation.get()); }

Animate* Animate::reverse() const {
  Animation* reversed = Animation::create();
  if (reversed == nullptr) return nullptr;
  const auto& frames = m_animation->getFrames();
  // Each frame keeps its own delay, so delays of 1, 1 and 2 become 2, 1 and 1.
  for (auto it = frames.rbegin(); it != frames.rend(); ++it) reversed->addFrame((*it)->getFrame(), (*it)->getDelayUnits());
  reversed->setDelayPerUnit(m_animation->getDelayPerUnit());
  reversed->setLoops(m_animation->getLoops());
  reversed->setRestoreOriginalFrame(m_animation->getRestoreOriginalFrame());
  // Comes last because init reads the frames, delay and loop count set above.
  return create(reversed);
}

// --- cache ---------------------------------------------------------------------------------------

namespace {
AnimationCache* g_animationCache = nullptr;
}

AnimationCache* AnimationCache::getInstance() {
  if (g_animationCache == nullptr) {
    g_animationCache = new AnimationCache();
    // Registered each time an instance is made, so a cache created again after a purge is covered
    // too.
    Director::addPurgeHook("AnimationCache", [] { AnimationCache::purgeInstance(); });
  }
  return g_animationCache;
}

void AnimationCache::purgeInstance() {
  delete g_animationCache;
  // Cleared so that the next getInstance builds a new, empty cache instead of returning the
  // deleted one.
  g_animationCache = nullptr;
}

void AnimationCache::addAnimation(Animation* animation, const std::string& name) {
  if (animation == nullptr) return;
  // A name already in use gets the new animation in place of the old one.
  m_animations[name] = animation;
}

// Returns null for an unknown name. The lookup hands out a plain pointer and takes no reference
// for the caller.
Animation* AnimationCache::getAnimation(const std::string& name) const {
  auto it = m_animations.find(name);
  return it == m_animations.end() ? nullptr : it->second.get();
}

void AnimationCache::removeAnimation(const std::string& name) { m_animations.erase(name); }

}  // namespace engine
