/*
 * Runs a sequence of two moves for exactly its total length, 0.1 s plus 0.2 s, and checks that it
 * has finished with both offsets fully applied.
 */
#include <gtest/gtest.h>

#include "tests/support/HeadlessHarness.h"
#include "engine/Engine.h"

using namespace engine;

TEST(EngineSmoke, SequenceOfTwoMovesEndsOnTime) {
  hftest::HeadlessHarness h;
  Scene* scene = h.runEmptyScene();
  Node* node = Node::create();
  scene->addChild(node);
  node->runAction(Sequence::create({MoveBy::create(0.1f, Vec2(10, 0)), MoveBy::create(0.2f, Vec2(0, 20))}));
  h.advance(0.3f);
  EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
  EXPECT_FLOAT_EQ(node->getPositionX(), 10.0f);
  EXPECT_FLOAT_EQ(node->getPositionY(), 20.0f);
}
