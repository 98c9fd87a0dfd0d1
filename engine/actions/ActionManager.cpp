#include "engine/actions/ActionManager.h"

#include <algorithm>

#include "engine/actions/Action.h"
#include "engine/base/Log.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/Node.h"

namespace engine {

struct ActionManager::Entry {
  RefPtr<Action> action;
  RefPtr<Node> target;
  uint64_t addedFrame = 0;
  bool removed = false;
  bool paused = false;  // the target's paused state, as m_paused has it
};

ActionManager::ActionManager() = default;

ActionManager::~ActionManager() {
  // Entries release their actions and targets; targets dying here must not call back into us
  // with half-destroyed vectors, so take the entries out first.
  std::vector<std::shared_ptr<Entry>> entries;
  entries.swap(m_entries);
  for (auto& e : entries) e->removed = true;
  entries.clear();
}

void ActionManager::addAction(Action* action, Node* target, bool paused) {
  if (action == nullptr || target == nullptr) return;
  for (const auto& e : m_entries) {
    if (!e->removed && e->action == action) {
      engine::log("ActionManager: an action can run only once at a time; refused");
      return;
    }
  }
  auto entry = std::make_shared<Entry>();
  entry->action = action;
  entry->target = target;
  entry->addedFrame = m_frame;
  entry->paused = paused;
  m_entries.push_back(entry);
  setTargetPaused(target, paused);
  action->startWithTarget(target);
}

void ActionManager::removeAction(Action* action) {
  if (action == nullptr) return;
  for (auto& e : m_entries) {
    if (!e->removed && e->action == action) {
      e->removed = true;
      m_needsPurge = true;
      action->stop();
      break;
    }
  }
  purgeRemoved();
}

void ActionManager::removeActionByTag(int tag, Node* target) {
  if (tag == Action::INVALID_TAG) return;
  for (auto& e : m_entries) {
    if (!e->removed && e->target == target && e->action->getTag() == tag) {
      e->removed = true;
      m_needsPurge = true;
      e->action->stop();
      break;
    }
  }
  purgeRemoved();
}

void ActionManager::removeAllActionsByTag(int tag, Node* target) {
  if (tag == Action::INVALID_TAG) return;
  // Copy: stop() of one action may remove others.
  std::vector<std::shared_ptr<Entry>> entries = m_entries;
  for (auto& e : entries) {
    if (!e->removed && e->target == target && e->action->getTag() == tag) {
      e->removed = true;
      m_needsPurge = true;
      e->action->stop();
    }
  }
  purgeRemoved();
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
  if (target == nullptr) return;
  std::vector<std::shared_ptr<Entry>> entries = m_entries;
  for (auto& e : entries) {
    if (!e->removed && e->target == target) {
      e->removed = true;
      m_needsPurge = true;
      e->action->stop();
    }
  }
  setTargetPaused(target, false);
  purgeRemoved();
}

void ActionManager::removeAllActions() {
  std::vector<std::shared_ptr<Entry>> entries = m_entries;
  for (auto& e : entries) {
    if (!e->removed) {
      e->removed = true;
      e->action->stop();
    }
  }
  m_needsPurge = true;
  m_paused.clear();
  for (auto& e : m_entries) e->paused = false;
  purgeRemoved();
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
  if (tag == Action::INVALID_TAG) return nullptr;
  for (const auto& e : m_entries) {
    if (!e->removed && e->target.get() == target && e->action->getTag() == tag) return e->action.get();
  }
  return nullptr;
}

size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
  return static_cast<size_t>(std::count_if(m_entries.begin(), m_entries.end(), [target](const auto& e) {
    return !e->removed && e->target.get() == target;
  }));
}

size_t ActionManager::getNumberOfRunningActions() const {
  return static_cast<size_t>(
      std::count_if(m_entries.begin(), m_entries.end(), [](const auto& e) { return !e->removed; }));
}

void ActionManager::pauseTarget(Node* target) { setTargetPaused(target, true); }

void ActionManager::resumeTarget(Node* target) { setTargetPaused(target, false); }

void ActionManager::setTargetPaused(const Node* target, bool paused) {
  const bool changed = paused ? m_paused.emplace(target, true).second : m_paused.erase(target) != 0;
  if (!changed) return;
  for (auto& e : m_entries) {
    if (e->target.get() == target) e->paused = paused;
  }
}

bool ActionManager::isTargetPaused(const Node* target) const { return m_paused.count(target) != 0; }

void ActionManager::purgeRemoved() {
  if (m_updating > 0 || !m_needsPurge) return;
  // Move the removed entries out before dropping them: releasing a target may run destructors
  // that call back into this manager.
  std::vector<std::shared_ptr<Entry>> dropped;
  auto keep = std::stable_partition(m_entries.begin(), m_entries.end(), [](const auto& e) { return !e->removed; });
  dropped.assign(std::make_move_iterator(keep), std::make_move_iterator(m_entries.end()));
  m_entries.erase(keep, m_entries.end());
  m_needsPurge = false;
  dropped.clear();
}

void ActionManager::update(float dt) {
  ++m_updating;
  // The snapshot holds the actions and their targets: whatever a step removes stays alive until
  // the frame is done with it. Snapshots share one stack that keeps its room, so a frame
  // allocates nothing for them (an update inside a step stacks its own above this one's).
  const size_t first = m_snapshots.size(), count = m_entries.size();
  m_snapshots.insert(m_snapshots.end(), m_entries.begin(), m_entries.end());
  if (first == 0) {
    // Every running chain a link at a time (a handful of links each), before any is stepped.
    m_warming.clear();
    for (const auto& e : m_entries) {
      if (!e->removed && !e->paused) m_warming.push_back(e->action.get());
    }
    for (int link = 0; link < 8 && !m_warming.empty(); ++link) {
      size_t kept = 0;
      for (Action* action : m_warming) {
        if (Action* inner = action->warmForStep()) m_warming[kept++] = inner;
      }
      m_warming.resize(kept);
    }
  }
  for (size_t i = first; i < first + count; ++i) {
    Entry* e = m_snapshots[i].get();  // the stack may grow meanwhile; the entry stays put
    if (e->removed || e->addedFrame >= m_frame || e->paused) continue;
    e->action->step(dt);
    if (!e->removed && e->action->isDone()) {
      e->removed = true;
      m_needsPurge = true;
      e->action->stop();
    }
  }
  --m_updating;
  m_snapshots.resize(first);
  purgeRemoved();
}

}  // namespace engine
