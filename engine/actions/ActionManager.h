#pragma once
// Runs actions on nodes. Each running action and its target are retained until the action
// ends or is removed. A target's actions are paused with the target (a node not running is
// paused). Actions may be started, stopped or removed from inside actions and callbacks; an
// action started during a frame is first stepped on the next frame.
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace engine {

class Action;
class Node;

class ActionManager {
 public:
  ActionManager();
  ~ActionManager();
  ActionManager(const ActionManager&) = delete;
  ActionManager& operator=(const ActionManager&) = delete;

  // Starts `action` on `target` (startWithTarget is called now); `paused` becomes the target's
  // paused state. An action already running is refused.
  void addAction(Action* action, Node* target, bool paused);
  void removeAction(Action* action);
  void removeActionByTag(int tag, Node* target);
  void removeAllActionsByTag(int tag, Node* target);
  // Also forgets the target's paused state.
  void removeAllActionsFromTarget(Node* target);
  void removeAllActions();

  Action* getActionByTag(int tag, const Node* target) const;
  size_t getNumberOfRunningActionsInTarget(const Node* target) const;
  size_t getNumberOfRunningActions() const;

  void pauseTarget(Node* target);
  void resumeTarget(Node* target);
  bool isTargetPaused(const Node* target) const;

  // Marks the start of a frame: actions added from now on wait for the next frame.
  void beginFrame() { ++m_frame; }
  void update(float dt);

 private:
  struct Entry;
  void purgeRemoved();
  // The one place the target's paused state changes: the map, and the copy of it on each of the
  // target's entries, which is what a frame reads (a lookup in the map for every action every
  // frame is a chain of cache misses).
  void setTargetPaused(const Node* target, bool paused);

  std::vector<std::shared_ptr<Entry>> m_entries;  // in the order they were started
  std::vector<std::shared_ptr<Entry>> m_snapshots;  // update()'s copies of m_entries, stacked
  std::vector<Action*> m_warming;  // the links of the chains being warmed, see Action::warmForStep
  std::unordered_map<const Node*, bool> m_paused;
  uint64_t m_frame = 0;
  bool m_needsPurge = false;
  int m_updating = 0;
};

}  // namespace engine
