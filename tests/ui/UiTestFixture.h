#pragma once
// A running scene with one node at a known place, and a clock that steps to absolute times.
#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "tests/support/HeadlessHarness.h"
#include "ui/LayoutGlobals.h"

namespace uitest {

class SceneFixture : public ::testing::Test {
 public:
  explicit SceneFixture(float contentScale = 1.0f) : h(engine::Size(640, 960), contentScale) {}
  void SetUp() override {
    SetLayoutGlobals(640, 960, h.director()->getContentScaleFactor());
    scene = h.runEmptyScene();
    node = engine::Node::create();
    node->setPosition(100, 200);
    scene->addChild(node);
  }
  void TearDown() override { SetLayoutGlobals(640, 960, 1.0f); }

  // Steps the frames (1/60 s, the last one shorter) up to `seconds` after the start mark.
  void at(double seconds) {
    const double left = seconds - (h.elapsed() - start);
    if (left > 1e-9) h.advance(static_cast<float>(left));
  }
  // Runs an action on the node and marks the start of its clock.
  void run(engine::Action* action, engine::Node* target = nullptr) {
    (target != nullptr ? target : node)->runAction(action);
    mark();
  }
  void mark() { start = h.elapsed(); }

  hftest::HeadlessHarness h;
  engine::Scene* scene = nullptr;
  engine::Node* node = nullptr;
  double start = 0.0;
};

}  // namespace uitest
