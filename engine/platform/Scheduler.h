#pragma once
// Per-frame updates and timers, driven by the Director with the frame's exact time step.
//
// Targets are not retained: a target must unschedule itself before it dies (Node does so in its
// destructor and in cleanup()), so a scheduled callback never keeps a removed node alive. While
// a callback runs its target is retained, so a callback that removes its own node finishes
// safely. Scheduling and unscheduling inside callbacks is allowed; anything scheduled during a
// frame starts counting from the next frame.
#include <climits>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

class Ref;

using SchedulerFunc = std::function<void(float)>;

class Scheduler {
 public:
  // repeat = number of firings after the first; REPEAT_FOREVER never stops.
  static constexpr unsigned REPEAT_FOREVER = UINT_MAX - 1;
  // Times within this many seconds count as reached; keeps float sums of frame steps exact.
  static constexpr double kTimeEpsilon = 1e-5;

  Scheduler();
  ~Scheduler();
  Scheduler(const Scheduler&) = delete;
  Scheduler& operator=(const Scheduler&) = delete;

  // Calls `callback` every `interval` seconds (0: every frame), first after `delay` if it is
  // above 0 (else after one interval), `repeat` + 1 times in all. Scheduling the same key on the
  // same target again replaces the old timer. `paused` becomes the target's paused state (Node
  // passes its own, so a node that is not running schedules paused). The callback receives the time it covers (the
  // interval, the delay for the delayed first firing, or the frame step for per-frame timers).
  void schedule(SchedulerFunc callback, Ref* target, float interval, unsigned repeat, float delay, bool paused,
                const std::string& key);
  void schedule(SchedulerFunc callback, Ref* target, float interval, bool paused, const std::string& key);
  void unschedule(const std::string& key, Ref* target);
  bool isScheduled(const std::string& key, Ref* target) const;

  // One update callback per target, called every frame with the frame step; lower priorities
  // run first, equal priorities in the order they were scheduled. Updates run before timers.
  void scheduleUpdate(Ref* target, int priority, bool paused, SchedulerFunc callback);
  void unscheduleUpdate(Ref* target);
  bool isUpdateScheduled(Ref* target) const;

  // Removes the target's timers and update, and forgets its paused state.
  void unscheduleAllForTarget(Ref* target);
  void unscheduleAll();

  // A paused target keeps its timers but nothing of it runs or counts time.
  void pauseTarget(Ref* target);
  void resumeTarget(Ref* target);
  bool isTargetPaused(Ref* target) const;

  void update(float dt);

  size_t getTimerCount() const;
  size_t getUpdateCount() const;

 private:
  struct Timer;
  struct UpdateEntry;

  void setPaused(Ref* target, bool paused);
  void purgeRemoved();

  std::vector<std::shared_ptr<Timer>> m_timers;        // in scheduling order
  std::vector<std::shared_ptr<UpdateEntry>> m_updates; // sorted by priority, then scheduling order
  std::unordered_map<const Ref*, bool> m_paused;
  // update()'s copies of the two lists, kept for their room.
  std::vector<std::shared_ptr<Timer>> m_timerSnapshot;
  std::vector<std::shared_ptr<UpdateEntry>> m_updateSnapshot;
  uint64_t m_frame = 0;
  uint64_t m_updateSerial = 0;
  bool m_updating = false;
  bool m_needsPurge = false;
};

}  // namespace engine
