#pragma once
// A node that reports its destruction, for ownership tests.
#include "engine/Engine.h"

namespace enginetest {

class TrackedNode : public engine::Node {
 public:
  static TrackedNode* create(bool* destroyed) {
    TrackedNode* n = new TrackedNode();
    n->m_destroyed = destroyed;
    *destroyed = false;
    return engine::finishCreate(n, n->init());
  }
  ~TrackedNode() override {
    if (m_destroyed) *m_destroyed = true;
  }

 private:
  bool* m_destroyed = nullptr;
};

}  // namespace enginetest
