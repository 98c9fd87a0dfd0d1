// The touch-filtering nodes with synthetic touches: what reaches a listener drawn below them.
#include <vector>

#include "tests/ui/UiTestFixture.h"
#include "ui/CTouchBlockerNode.h"
#include "ui/CTouchableRectNode.h"

using namespace engine;

namespace {

class TouchNodesTest : public uitest::SceneFixture {
 public:
  void SetUp() override {
    uitest::SceneFixture::SetUp();
    // `node` is drawn first, so it hears touches after anything added later.
    auto* listener = EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [this](Touch* t, Event*) {
      began.push_back(t->getLocation());
      return true;
    };
    listener->onTouchEnded = [this](Touch*, Event*) { ++ended; };
    h.director()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, node);
  }
  bool ReachesBelow(const Vec2& p) {
    const size_t before = began.size();
    h.tap(p);
    return began.size() > before;
  }
  std::vector<Vec2> began;
  int ended = 0;
};

TEST_F(TouchNodesTest, BlockerSwallowsEverythingWhileInTheScene) {
  CTouchBlockerNode* blocker = CTouchBlockerNode::create();
  ASSERT_NE(blocker, nullptr);
  scene->addChild(blocker);
  EXPECT_FALSE(ReachesBelow(Vec2(10, 10)));
  EXPECT_FALSE(ReachesBelow(Vec2(600, 900)));
  EXPECT_EQ(ended, 0);

  blocker->removeFromParent();
  EXPECT_TRUE(ReachesBelow(Vec2(10, 10)));
  EXPECT_EQ(ended, 1);

  // Back in the scene, it blocks again (one listener, not two).
  CTouchBlockerNode* again = CTouchBlockerNode::create();
  scene->addChild(again);
  again->retain();
  again->removeFromParent();
  scene->addChild(again);
  again->release();
  EXPECT_FALSE(ReachesBelow(Vec2(10, 10)));
  EXPECT_EQ(h.director()->getEventDispatcher()->hasListenersForTarget(again), true);
  again->removeFromParent();
  EXPECT_FALSE(h.director()->getEventDispatcher()->hasListenersForTarget(again));
}

TEST_F(TouchNodesTest, RectNodeLetsTouchesInsideItsRectanglesThrough) {
  CTouchableRectNode* filter = CTouchableRectNode::create();
  ASSERT_NE(filter, nullptr);
  scene->addChild(filter);
  // Without rectangles it blocks everything, like the blocker.
  EXPECT_FALSE(ReachesBelow(Vec2(120, 120)));

  filter->AddRect(Rect(100, 100, 50, 50));
  filter->AddRect(Rect(400, 0, 10, 960));
  struct Case {
    Vec2 p;
    bool passes;
  };
  for (const Case& c : std::vector<Case>{{{120, 120}, true},
                                         {{100, 100}, true},   // corner: edges count as inside
                                         {{150, 150}, true},   // far corner
                                         {{150.5f, 120}, false},
                                         {{99.5f, 149}, false},
                                         {{405, 700}, true},   // second rectangle
                                         {{300, 300}, false}}) {
    EXPECT_EQ(ReachesBelow(c.p), c.passes) << c.p.x << "," << c.p.y;
  }
}

TEST_F(TouchNodesTest, RectanglesAreInWorldCoordinates) {
  // A moved and scaled parent changes nothing: the rectangles are not in the node's space.
  Node* parent = Node::create();
  parent->setPosition(300, 300);
  parent->setScale(2);
  scene->addChild(parent);
  CTouchableRectNode* filter = CTouchableRectNode::create();
  filter->AddRect(Rect(0, 0, 20, 20));
  parent->addChild(filter);
  EXPECT_TRUE(ReachesBelow(Vec2(10, 10)));
  EXPECT_FALSE(ReachesBelow(Vec2(310, 310)));
}

}  // namespace
