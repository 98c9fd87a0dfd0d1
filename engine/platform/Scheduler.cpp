/*
 * Runs per-target update callbacks and keyed timers once per call of update(), updates first. Each
 * pass walks snapshots of the two lists, so callbacks may add or remove entries freely: removal
 * only sets a flag, and purgeRemoved() compacts the lists once the frame is over. The frame number
 * stamped on each entry keeps it from running in the frame that added it. The paused state lives
 * in m_paused and is mirrored into the entries, so the loops need no lookup.
 */
#include "engine/platform/Scheduler.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/base/Ref.h"

namespace engine {

struct Scheduler::Timer {
  SchedulerFunc callback;
  Ref* target = nullptr;
  std::string key;
  double interval = 0.0;
  double delay = 0.0;
  unsigned repeat = 0;
  unsigned timesExecuted = 0;
  double elapsed = 0.0;
  bool useDelay = false;
  bool removed = false;
  bool paused = false;  // the target's paused state, as m_paused has it
  uint64_t addedFrame = 0;

  bool forever() const { return repeat == Scheduler::REPEAT_FOREVER; }
  // The count is raised before this is asked, and repeat leaves out the first firing: with repeat
  // 2 the third firing makes timesExecuted 3, which is above 2, and the timer ends.
  bool exhausted() const { return !forever() && timesExecuted > repeat; }
};

struct Scheduler::UpdateEntry {
  SchedulerFunc callback;
  Ref* target = nullptr;
  int priority = 0;
  uint64_t serial = 0;
  bool removed = false;
  bool paused = false;  // as in Timer
  uint64_t addedFrame = 0;
};

namespace {
// Keeps a callback's target alive while the callback runs.
class TargetGuard {
 public:
  // The target must still be alive here, as the scheduler holds only a raw pointer. update()
  // therefore tests the removed flag before it builds a guard.
  explicit TargetGuard(Ref* target) : m_target(target) {
    if (m_target) m_target->retain();
  }
  ~TargetGuard() {
    if (m_target) m_target->release();
  }
  TargetGuard(const TargetGuard&) = delete;
  TargetGuard& operator=(const TargetGuard&) = delete;

 private:
  Ref* m_target;
};
}  // namespace

Scheduler::Scheduler() = default;
Scheduler::~Scheduler() = default;

void Scheduler::setPaused(Ref* target, bool paused) {
  // The map holds paused targets only, so being present means paused. When nothing changes the
  // walk over both lists can be skipped, because schedule() and scheduleUpdate() have already
  // given the new entry its flag.
  const bool changed = paused ? m_paused.emplace(target, true).second : m_paused.erase(target) != 0;
  if (!changed) return;
  for (auto& timer : m_timers) {
    if (timer->target == target) timer->paused = paused;
  }
  for (auto& entry : m_updates) {
    if (entry->target == target) entry->paused = paused;
  }
}

void Scheduler::schedule(SchedulerFunc callback, Ref* target, float interval, unsigned repeat, float delay,
                         bool paused, const std::string& key) {
  if (!callback) {
    engine::log("Scheduler: refusing to schedule an empty callback '%s'", key.c_str());
    return;
  }
  if (key.empty()) {
    engine::log("Scheduler: a timer needs a key");
    return;
  }
  unschedule(key, target);  // scheduling a key again re-arms it
  auto timer = std::make_shared<Timer>();
  timer->callback = std::move(callback);
  timer->target = target;
  timer->key = key;
  // A negative interval becomes 0, which means every frame.
  timer->interval = std::max(0.0f, interval);
  timer->delay = std::max(0.0f, delay);
  timer->useDelay = delay > 0.0f;
  timer->repeat = repeat;
  // update() raises m_frame before running anything, so a timer added between frames is older than
  // the next frame and runs in it, while one added by a callback carries the running frame's
  // number and waits.
  timer->addedFrame = m_frame;
  timer->paused = paused;
  m_timers.push_back(std::move(timer));
  // Comes after the push so that a changed state reaches the target's other timers and its update
  // too.
  setPaused(target, paused);
}

void Scheduler::schedule(SchedulerFunc callback, Ref* target, float interval, bool paused, const std::string& key) {
  schedule(std::move(callback), target, interval, REPEAT_FOREVER, 0.0f, paused, key);
}

void Scheduler::unschedule(const std::string& key, Ref* target) {
  for (auto& timer : m_timers) {
    // During a frame, entries already flagged stay in the list; skipping them keeps an old timer
    // from being mistaken for its replacement under the same key.
    if (!timer->removed && timer->target == target && timer->key == key) {
      timer->removed = true;
      m_needsPurge = true;
    }
  }
  purgeRemoved();
}

bool Scheduler::isScheduled(const std::string& key, Ref* target) const {
  for (const auto& timer : m_timers) {
    if (!timer->removed && timer->target == target && timer->key == key) return true;
  }
  return false;
}

void Scheduler::scheduleUpdate(Ref* target, int priority, bool paused, SchedulerFunc callback) {
  if (!callback) return;
  unscheduleUpdate(target);
  auto entry = std::make_shared<UpdateEntry>();
  entry->callback = std::move(callback);
  entry->target = target;
  entry->priority = priority;
  entry->serial = ++m_updateSerial;
  entry->addedFrame = m_frame;
  entry->paused = paused;
  // upper_bound finds the place after all entries of equal priority, which keeps scheduling order
  // among them: adding priority 0 to 0, 0, 5 puts it third.
  auto pos = std::upper_bound(m_updates.begin(), m_updates.end(), entry,
                              [](const std::shared_ptr<UpdateEntry>& a, const std::shared_ptr<UpdateEntry>& b) {
                                return a->priority < b->priority;
                              });
  m_updates.insert(pos, std::move(entry));
  setPaused(target, paused);
}

void Scheduler::unscheduleUpdate(Ref* target) {
  for (auto& entry : m_updates) {
    if (!entry->removed && entry->target == target) {
      entry->removed = true;
      m_needsPurge = true;
    }
  }
  purgeRemoved();
}

bool Scheduler::isUpdateScheduled(Ref* target) const {
  for (const auto& entry : m_updates) {
    if (!entry->removed && entry->target == target) return true;
  }
  return false;
}

void Scheduler::unscheduleAllForTarget(Ref* target) {
  for (auto& timer : m_timers) {
    if (timer->target == target && !timer->removed) {
      timer->removed = true;
      m_needsPurge = true;
    }
  }
  for (auto& entry : m_updates) {
    if (entry->target == target && !entry->removed) {
      entry->removed = true;
      m_needsPurge = true;
    }
  }
  // The state is keyed by the target's address, so it must not outlast the target.
  setPaused(target, false);
  purgeRemoved();
}

void Scheduler::unscheduleAll() {
  for (auto& timer : m_timers) timer->removed = true;
  for (auto& entry : m_updates) entry->removed = true;
  m_needsPurge = true;
  m_paused.clear();
  for (auto& timer : m_timers) timer->paused = false;
  for (auto& entry : m_updates) entry->paused = false;
  purgeRemoved();
}

void Scheduler::pauseTarget(Ref* target) { setPaused(target, true); }

void Scheduler::resumeTarget(Ref* target) { setPaused(target, false); }

bool Scheduler::isTargetPaused(Ref* target) const { return m_paused.count(target) != 0; }

void Scheduler::purgeRemoved() {
  // While a frame runs, the snapshots hold the entries; the vectors are compacted afterwards.
  if (m_updating || !m_needsPurge) return;
  m_timers.erase(std::remove_if(m_timers.begin(), m_timers.end(), [](const auto& t) { return t->removed; }),
                 m_timers.end());
  m_updates.erase(std::remove_if(m_updates.begin(), m_updates.end(), [](const auto& u) { return u->removed; }),
                  m_updates.end());
  m_needsPurge = false;
}

void Scheduler::update(float dt) {
  // A nested call would refill the very snapshots the outer call is walking.
  if (m_updating) {
    engine::log("Scheduler: update called from inside an update; ignored");
    return;
  }
  ++m_frame;
  m_updating = true;

  // Updates first, in priority order, from a snapshot: entries added now wait for the next frame.
  // The snapshots keep their room from frame to frame (a frame allocates nothing for them).
  std::vector<std::shared_ptr<UpdateEntry>>& updates = m_updateSnapshot;
  updates.assign(m_updates.begin(), m_updates.end());
  for (const auto& entry : updates) {
    // The flags are read at each entry's turn, not when the snapshot was taken, so an earlier
    // callback can still remove or pause a later entry in the same frame.
    if (entry->removed || entry->addedFrame >= m_frame || entry->paused) continue;
    TargetGuard guard(entry->target);
    entry->callback(dt);
  }

  std::vector<std::shared_ptr<Timer>>& timers = m_timerSnapshot;
  // Taken after the updates have run, so it can include timers they have just added; the
  // addedFrame test below holds those back.
  timers.assign(m_timers.begin(), m_timers.end());
  for (const auto& timer : timers) {
    if (timer->removed || timer->addedFrame >= m_frame || timer->paused) continue;
    TargetGuard guard(timer->target);
    // A timer re-armed from inside its callback is a new timer; this one, callback and all, is
    // held by the snapshot until the frame is done with it.
    const SchedulerFunc& callback = timer->callback;
    timer->elapsed += dt;

    if (timer->useDelay) {
      // With a delay of 1.0 and steps of 0.4, the timer fires in the third frame at 1.2 and
      // carries 0.2 over into its first interval, so the delay does not shift later firings.
      if (timer->elapsed < timer->delay - kTimeEpsilon) continue;
      timer->elapsed -= timer->delay;
      if (timer->elapsed < 0.0) timer->elapsed = 0.0;
      timer->useDelay = false;
      ++timer->timesExecuted;
      // Flagged before the callback runs, so inside its last firing the timer no longer counts as
      // scheduled and the callback can schedule the same key again.
      if (timer->exhausted()) timer->removed = true;
      callback(static_cast<float>(timer->delay));
      // A per-frame timer has had its firing for this frame.
      if (timer->removed || timer->interval <= 0.0 || timer->paused) continue;
    }

    if (timer->interval <= 0.0) {
      // Every frame, with the time since the last firing.
      float covered = static_cast<float>(timer->elapsed);
      timer->elapsed = 0.0;
      ++timer->timesExecuted;
      if (timer->exhausted()) timer->removed = true;
      callback(covered);
      continue;
    }

    // Fixed interval: catch up on every interval the frame covered, so counts stay exact with
    // any frame step.
    while (!timer->removed && timer->elapsed >= timer->interval - kTimeEpsilon) {
      // One interval is taken off per firing and the rest is kept: an interval of 0.1 and a step
      // of 0.35 give three firings and leave about 0.05.
      timer->elapsed -= timer->interval;
      // The tolerance can let a firing come slightly early, which would leave a tiny negative
      // remainder.
      if (timer->elapsed < 0.0) timer->elapsed = 0.0;
      ++timer->timesExecuted;
      if (timer->exhausted()) timer->removed = true;
      callback(static_cast<float>(timer->interval));
      // A callback that pauses its own target stops the catching up at once. The time not yet used
      // stays in elapsed and is made up after the target resumes.
      if (timer->paused) break;
    }
  }

  m_updating = false;
  // What the snapshots held goes now (a removed node's callback with it); their room stays.
  updates.clear();
  timers.clear();
  // Timers that ran out were flagged in the loop above without setting m_needsPurge, so a purge is
  // forced here. It must follow m_updating = false, or purgeRemoved() would return without doing
  // anything.
  m_needsPurge = true;
  purgeRemoved();
}

size_t Scheduler::getTimerCount() const {
  // Flagged timers can still be in the list while a frame runs, so its size would count too many.
  return static_cast<size_t>(std::count_if(m_timers.begin(), m_timers.end(), [](const auto& t) { return !t->removed; }));
}

size_t Scheduler::getUpdateCount() const {
  return static_cast<size_t>(
      std::count_if(m_updates.begin(), m_updates.end(), [](const auto& u) { return !u->removed; }));
}

}  // namespace engine
