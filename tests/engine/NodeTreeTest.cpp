// The node tree: ownership, draw order, colour cascading, spaces, and life-cycle callbacks that
// change the tree.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Engine.h"
#include "tests/engine/EngineTestSupport.h"
#include "tests/support/HeadlessHarness.h"

using namespace engine;
using enginetest::TrackedNode;

namespace {

using NodeTreeTest = enginetest::SceneTest;

// Three nodes differ only in who holds a reference when the step drains the autorelease pool: the
// scene, nobody, or a manual retain.
TEST_F(NodeTreeTest, AutoreleasePoolFreesWhatNobodyRetained) {
  bool kept = false, dropped = false, retainedByHand = false;
  scene->addChild(TrackedNode::create(&kept));
  TrackedNode::create(&dropped);
  TrackedNode* held = TrackedNode::create(&retainedByHand);
  held->retain();
  h.step();
  EXPECT_FALSE(kept);
  EXPECT_TRUE(dropped);
  EXPECT_FALSE(retainedByHand);
  {
    // With the pool's reference gone, the manual retain is the only one left. The RefPtr raises
    // the count from 1 to 2, release brings it back to 1, and the end of the scope frees the node.
    RefPtr<Node> ptr(held);
    held->release();  // the RefPtr now holds the last reference
    EXPECT_EQ(held->getReferenceCount(), 1u);
  }
  EXPECT_TRUE(retainedByHand);
  // The scene held the last reference to this child, so it is freed at once, without another step.
  scene->removeAllChildren();
  EXPECT_TRUE(kept);
}

TEST_F(NodeTreeTest, FailedInitialisationDeletesAndReturnsNull) {
  struct Failing : Node {
    bool init() override { return false; }
  };
  // An object deleted but left in the pool would be released again at the next drain, so the size
  // must not change. It is compared with the earlier size because the pool may already hold other
  // objects.
  size_t pooled = AutoreleasePool::getInstance().size();
  EXPECT_EQ(createObject<Failing>(), nullptr);
  EXPECT_EQ(AutoreleasePool::getInstance().size(), pooled);
}

TEST_F(NodeTreeTest, ChildrenAreDrawnByZThenArrivalAndFoundByTagOrName) {
  auto make = [&](int z, int tag) {
    // Colour layers are used because each puts an entry in the frame, while plain nodes draw
    // nothing.
    LayerColor* layer = LayerColor::create(Color4B(1, 2, 3, 255), 10, 10);
    scene->addChild(layer, z, tag);
    return layer;
  };
  Node* a = make(1, 10);
  Node* b = make(-1, 11);
  Node* c = make(1, 12);
  Node* d = make(0, 13);
  d->setName("d");
  h.step();
  // z runs -1, 0, 1, 1; a and c tie at 1, and a was added first.
  EXPECT_EQ(h.renderer()->lastFrameNodes(), (std::vector<const void*>{b, d, a, c}));
  scene->reorderChild(a, 1);  // reordered: goes behind its equals
  h.step();
  EXPECT_EQ(h.renderer()->lastFrameNodes(), (std::vector<const void*>{b, d, c, a}));
  EXPECT_EQ(scene->getChildByTag(12), c);
  EXPECT_EQ(scene->getChildByTag(99), nullptr);
  EXPECT_EQ(scene->getChildByName("d"), d);
  c->setVisible(false);
  h.step();
  EXPECT_EQ(h.renderer()->lastFrameNodes(), (std::vector<const void*>{b, d, a}));
}

TEST_F(NodeTreeTest, OpacityAndColourCascadeIntoDisplayedValues) {
  Node* dialog = Node::create();
  Node* board = Node::create();
  Node* stamp = Node::create();
  scene->addChild(dialog);
  dialog->addChild(board);
  board->addChild(stamp);
  // The flag sits on the parent and decides what it passes down: dialog hands on opacity and
  // colour, board opacity only.
  dialog->setCascadeOpacityEnabled(true);
  dialog->setCascadeColorEnabled(true);
  board->setCascadeOpacityEnabled(true);
  dialog->setOpacity(128);
  board->setOpacity(128);
  dialog->setColor(Color3B(120, 120, 140));
  // Displayed opacity is the product of the chain: 128 * 128 / 255 is 64. The stamp's own 255
  // leaves that unchanged.
  EXPECT_EQ(board->getDisplayedOpacity(), 64);
  EXPECT_EQ(stamp->getDisplayedOpacity(), 64);
  EXPECT_EQ(board->getDisplayedColor(), Color3B(120, 120, 140));
  EXPECT_EQ(stamp->getDisplayedColor(), Color3B::WHITE);  // board does not cascade colour
  EXPECT_EQ(stamp->getOpacity(), 255);                    // own value untouched

  // A child added later picks the parent's values up; turning cascading off gives them back.
  Node* late = Node::create();
  dialog->addChild(late);
  EXPECT_EQ(late->getDisplayedOpacity(), 128);
  dialog->setCascadeOpacityEnabled(false);
  EXPECT_EQ(late->getDisplayedOpacity(), 255);
  // Without dialog's share, board is back to its own 128, which it still passes on to stamp.
  EXPECT_EQ(board->getDisplayedOpacity(), 128);
  EXPECT_EQ(stamp->getDisplayedOpacity(), 128);

  // A colour layer draws with its displayed colour and opacity.
  LayerColor* cover = LayerColor::create(Color4B(0, 0, 0, 160), 10, 10);
  board->addChild(cover);
  h.step();
  ASSERT_EQ(h.renderer()->lastFrame().size(), 1u);
  // Dialog no longer cascades, so only board's 128 counts: 160 * 128 / 255 gives 80.
  EXPECT_EQ(h.renderer()->lastFrame()[0].vertices[0].color, Color4B(0, 0, 0, 80));
}

TEST_F(NodeTreeTest, SpacesFollowPositionAnchorScaleAndRotation) {
  Node* parent = Node::create();
  parent->setPosition(100, 50);
  scene->addChild(parent);
  Node* n = Node::create();
  n->setContentSize(Size(40, 20));
  n->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
  n->setPosition(20, 10);
  n->setScale(2.0f);
  parent->addChild(n);

  // The box is in the parent's space. Scale 2 makes 40x20 into 80x40, and the middle anchor at
  // (20, 10) puts the corner at (20 - 40, 10 - 20).
  EXPECT_EQ(n->getBoundingBox(), Rect(-20, -10, 80, 40));
  // The same corner, moved by the parent's (100, 50).
  EXPECT_TRUE(n->convertToWorldSpace(Vec2(0, 0)).fuzzyEquals(Vec2(80, 40), 1e-4f));
  // World (120, 60) is where the anchor lies. In the node's own unscaled space that is the middle
  // of 40x20, and measured from the anchor it is zero.
  EXPECT_TRUE(n->convertToNodeSpace(Vec2(120, 60)).fuzzyEquals(Vec2(20, 10), 1e-4f));
  EXPECT_TRUE(n->convertToNodeSpaceAR(Vec2(120, 60)).fuzzyEquals(Vec2(0, 0), 1e-4f));
  EXPECT_EQ(n->getWorldBoundingBox(), Rect(80, 40, 80, 40));

  // Rotation is clockwise in degrees: the point right of the anchor goes below it.
  n->setRotation(90);
  // (30, 10) is 10 right of the anchor, 20 after scaling. A quarter turn clockwise puts it 20
  // below (120, 60).
  EXPECT_TRUE(n->convertToWorldSpace(Vec2(30, 10)).fuzzyEquals(Vec2(120, 40), 1e-4f));
  EXPECT_TRUE(n->convertToNodeSpace(Vec2(120, 40)).fuzzyEquals(Vec2(30, 10), 1e-4f));

  // Layers and scenes ignore the anchor for position: their position is the bottom-left corner.
  Layer* layer = Layer::create();
  layer->setContentSize(Size(200, 100));
  layer->setPosition(10, 20);
  scene->addChild(layer);
  EXPECT_EQ(layer->convertToWorldSpace(Vec2::ZERO), Vec2(10, 20));
  EXPECT_EQ(layer->getBoundingBox(), Rect(10, 20, 200, 100));
  EXPECT_TRUE(Rect(0, 0, 10, 10).containsPoint(Vec2(10, 0)));  // edges are inside
}

TEST_F(NodeTreeTest, LifeCycleCallbacksMayChangeTheTree) {
  std::vector<std::string> log;
  struct Watcher : Node {
    std::vector<std::string>* log = nullptr;
    std::string name;
    std::function<void()> onExitHook;
    void onEnter() override {
      Node::onEnter();
      log->push_back(name + ":enter");
    }
    void onExit() override {
      Node::onExit();
      log->push_back(name + ":exit");
      // Runs after this node's own entry is logged, so an exit caused by the hook comes later in
      // the log.
      if (onExitHook) onExitHook();
    }
  };
  auto make = [&](const char* name) {
    auto* w = new Watcher();
    w->log = &log;
    w->name = name;
    // As in TrackedNode::create, finishCreate takes init's result and leaves the new node to the
    // autorelease pool, so the test releases nothing itself.
    return finishCreate(w, w->init());
  };
  Node* group = Node::create();
  Watcher* first = make("first");
  Watcher* second = make("second");
  group->addChild(first);
  group->addChild(second);
  // Joining the group entered nobody, as the group was outside the running scene. Both children
  // enter here, in the order they were added.
  scene->addChild(group);
  EXPECT_EQ(log, (std::vector<std::string>{"first:enter", "second:enter"}));
  EXPECT_TRUE(second->isRunning());

  // The first child's exit removes the second: the walk must survive it.
  first->onExitHook = [&] { second->removeFromParent(); };
  log.clear();
  group->removeFromParent();
  // The second child is reached by the hook while the group is still leaving, yet it must exit
  // exactly once.
  EXPECT_EQ(log, (std::vector<std::string>{"first:exit", "second:exit"}));
  // No step has drained the pool since these nodes were made, so first is still alive to be asked.
  EXPECT_FALSE(first->isRunning());
}

TEST_F(NodeTreeTest, RemovingANodeStopsItsWholeSubtree) {
  // The RefPtr keeps layer alive once the scene lets go, and layer keeps tile alive, so both can
  // be queried after the removal.
  RefPtr<Node> layer = Node::create();
  Node* tile = Node::create();
  scene->addChild(layer.get());
  layer->addChild(tile);
  int ticks = 0;
  tile->schedule([&](float) { ++ticks; }, "tick");
  tile->runAction(MoveBy::create(1.0f, Vec2(10, 0)));
  h.step();
  layer->removeFromParent();
  h.step();
  // The one tick comes from the step before the removal; tile was never removed itself, only its
  // parent.
  EXPECT_EQ(ticks, 1);
  EXPECT_EQ(tile->getNumberOfRunningActions(), 0u);
  EXPECT_EQ(layer->getChildrenCount(), 1u);  // removal cleans up, it does not dismantle
}

TEST_F(NodeTreeTest, UserObjectIsRetainedWhileSet) {
  bool destroyed = false;
  Node* holder = Node::create();
  scene->addChild(holder);
  holder->setUserObject(TrackedNode::create(&destroyed));
  // The step drops the pool's reference, leaving holder's as the only one. Clearing the user
  // object must then destroy it immediately.
  h.step();
  EXPECT_FALSE(destroyed);
  holder->setUserObject(nullptr);
  EXPECT_TRUE(destroyed);
}

}  // namespace
