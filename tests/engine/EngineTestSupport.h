#pragma once
// Shared pieces of the engine tests: a running scene fixture and a node that reports its
// destruction, for ownership tests.
#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "tests/support/HeadlessHarness.h"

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

// A harness running an empty scene.
class SceneTest : public ::testing::Test {
 protected:
  void SetUp() override { scene = h.runEmptyScene(); }
  hftest::HeadlessHarness h;
  engine::Scene* scene = nullptr;
};

// The same with one plain node in the scene.
class NodeInSceneTest : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    node = engine::Node::create();
    scene->addChild(node);
  }
  engine::Node* node = nullptr;
};

}  // namespace enginetest
