// Running actions on nodes: tags, pausing with the node, stopping on cleanup, and changes made
// from inside running actions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Engine.h"
#include "tests/engine/EngineTestSupport.h"
#include "tests/support/HeadlessHarness.h"

using namespace engine;
using enginetest::TrackedNode;

namespace {

using ActionManagerTest = enginetest::SceneTest;

TEST_F(ActionManagerTest, TagsFindAndStopActions) {
  Node* n = Node::create();
  scene->addChild(n);
  Action* boink = n->runAction(ScaleBy::create(0.5f, 2.0f));
  boink->setTag(321);
  n->runAction(MoveBy::create(0.5f, Vec2(10, 0)));
  EXPECT_EQ(n->getActionByTag(321), boink);
  EXPECT_EQ(n->getActionByTag(7), nullptr);
  h.advance(0.25f);
  n->stopActionByTag(321);
  EXPECT_EQ(n->getActionByTag(321), nullptr);
  h.advance(0.25f);
  EXPECT_NEAR(n->getScale(), 1.5f, 1e-3);  // stopped where it was
  EXPECT_EQ(n->getPositionX(), 10.0f);
  EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionManagerTest, ANodePausedByAnotherNodesActionStandsStillFromThatFrame) {
  // The first action pauses the second one's node halfway through; resumed, it goes on from
  // where it stood. A new action started unpaused on a paused node resumes the node's others.
  Node* mover = Node::create();
  scene->addChild(mover);
  Node* pauser = Node::create();
  scene->addChild(pauser);
  pauser->runAction(Sequence::create({DelayTime::create(0.5f), CallFunc::create([&] { mover->pause(); }),
                                      DelayTime::create(0.5f), CallFunc::create([&] { mover->resume(); })}));
  mover->runAction(MoveBy::create(1.0f, Vec2(120, 0)));
  h.advance(0.75f);
  const float stood = mover->getPositionX();
  EXPECT_NEAR(stood, 60.0f, 2.5f);
  h.advance(0.5f);
  EXPECT_NEAR(mover->getPositionX(), stood + 30.0f, 2.5f);
  mover->pause();
  h.advance(0.1f);
  const float paused = mover->getPositionX();
  h.director()->getActionManager()->addAction(DelayTime::create(1.0f), mover, false);
  EXPECT_FALSE(h.director()->getActionManager()->isTargetPaused(mover));
  h.advance(0.2f);
  EXPECT_GT(mover->getPositionX(), paused);
}

TEST_F(ActionManagerTest, ActionsPauseWithTheirNode) {
  Node* n = Node::create();
  scene->addChild(n);
  n->runAction(MoveBy::create(1.0f, Vec2(100, 0)));
  h.advance(0.5f);
  n->pause();
  h.advance(2.0f);
  EXPECT_NEAR(n->getPositionX(), 50.0f, 1e-3);
  n->resume();
  h.advance(0.5f);
  EXPECT_EQ(n->getPositionX(), 100.0f);

  // A node outside the running scene is paused: its action waits until it enters.
  Node* later = Node::create();
  later->runAction(MoveBy::create(0.5f, Vec2(0, 10)));
  h.advance(1.0f);
  EXPECT_EQ(later->getPositionY(), 0.0f);
  scene->addChild(later);
  h.advance(0.5f);
  EXPECT_EQ(later->getPositionY(), 10.0f);

  // Removed without cleanup: paused, and continues when added back.
  Node* moved = Node::create();
  scene->addChild(moved);
  moved->runAction(MoveBy::create(1.0f, Vec2(100, 0)));
  h.advance(0.5f);
  moved->retain();
  moved->removeFromParentAndCleanup(false);
  h.advance(1.0f);
  EXPECT_NEAR(moved->getPositionX(), 50.0f, 1e-3);
  scene->addChild(moved);
  moved->release();
  h.advance(0.5f);
  EXPECT_EQ(moved->getPositionX(), 100.0f);
}

TEST_F(ActionManagerTest, RemoveSelfDetachesCleansUpAndFreesTheNode) {
  bool destroyed = false;
  TrackedNode* n = TrackedNode::create(&destroyed);
  scene->addChild(n);
  n->runAction(RepeatForever::create(RotateBy::create(0.1f, 10.0f)));
  n->runAction(Sequence::create({FadeOut::create(0.1f), RemoveSelf::create()}));
  h.advance(0.1f);
  EXPECT_TRUE(destroyed);  // parent gone, actions stopped: nothing held it
  EXPECT_EQ(scene->getChildrenCount(), 0u);
  EXPECT_EQ(h.director()->getActionManager()->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionManagerTest, CallbacksMayStopRemoveOrStartActions) {
  std::vector<std::string> log;
  bool destroyed = false;
  TrackedNode* n = TrackedNode::create(&destroyed);
  scene->addChild(n);
  // A call-back that removes its own node ends the sequence there.
  n->runAction(Sequence::create({
      CallFuncN::create([&](Node* self) {
        log.push_back("remove");
        self->removeFromParent();
      }),
      CallFunc::create([&] { log.push_back("after"); }),
  }));
  h.step();
  EXPECT_EQ(log, std::vector<std::string>{"remove"});
  EXPECT_TRUE(destroyed);

  // Stopping everything on another node from a call-back, and starting an action there.
  Node* a = Node::create();
  Node* b = Node::create();
  scene->addChild(a);
  scene->addChild(b);
  b->runAction(MoveBy::create(1.0f, Vec2(100, 0)));
  a->runAction(Sequence::create({DelayTime::create(0.1f), CallFunc::create([&] {
                                   b->stopAllActions();
                                   b->runAction(MoveBy::create(0.1f, Vec2(0, 10)));
                                 })}));
  h.advance(0.1f);
  float xAtStop = b->getPositionX();
  EXPECT_NEAR(xAtStop, 10.0f, 0.01f);
  EXPECT_EQ(b->getPositionY(), 0.0f);  // started this frame: first step next frame
  h.advance(0.1f);
  EXPECT_EQ(b->getPositionX(), xAtStop);
  EXPECT_EQ(b->getPositionY(), 10.0f);
}

TEST_F(ActionManagerTest, AnActionRunsOnOneNodeAtATime) {
  Node* a = Node::create();
  Node* b = Node::create();
  scene->addChild(a);
  scene->addChild(b);
  RefPtr<Action> move = MoveBy::create(0.1f, Vec2(10, 0));  // finished actions are freed
  a->runAction(move.get());
  b->runAction(move.get());  // refused: the action is already running
  h.advance(0.1f);
  EXPECT_EQ(a->getPositionX(), 10.0f);
  EXPECT_EQ(b->getPositionX(), 0.0f);
  b->runAction(move->clone());
  h.advance(0.1f);
  EXPECT_EQ(b->getPositionX(), 10.0f);
}

TEST_F(ActionManagerTest, RunningActionsKeepTheirTargetAliveUntilTheyEnd) {
  bool destroyed = false;
  TrackedNode* n = TrackedNode::create(&destroyed);
  scene->addChild(n);
  n->runAction(FadeOut::create(0.2f));
  n->removeFromParentAndCleanup(false);  // detached but not cleaned up: the fade still holds it
  h.step();
  EXPECT_FALSE(destroyed);
  n->stopAllActions();
  h.step();
  EXPECT_TRUE(destroyed);
}

}  // namespace
