// The frame loop: order of the phases, stopping, scene switching, renderer submission and a
// clean purge.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "engine/Engine.h"
#include "tests/engine/EngineTestSupport.h"
#include "tests/support/HeadlessHarness.h"

using namespace engine;
using enginetest::TrackedNode;

namespace {

using Log = std::vector<std::string>;

// Each phase adds one word to a shared log, so a single step shows the order in which the director
// runs them.
TEST(DirectorTest, AFrameDrainsTheQueueThenUpdatesThenActionsThenDraws) {
  hftest::HeadlessHarness h(Size(720, 1280), 0.8888889f);
  Scene* scene = h.runEmptyScene();
  EXPECT_EQ(h.director()->getWinSize(), Size(720, 1280));
  EXPECT_FLOAT_EQ(h.director()->getContentScaleFactor(), 0.8888889f);
  Log log;
  // Records its own update and draw. The draw still calls the base class, so the layer is drawn as
  // usual.
  struct Probe : LayerColor {
    Log* log = nullptr;
    void update(float) override { log->push_back("update"); }
    void draw(Renderer* r, const AffineTransform& t) override {
      log->push_back("draw");
      LayerColor::draw(r, t);
    }
  };
  auto* probe = new Probe();
  probe->log = &log;
  finishCreate(probe, probe->initWithColor(Color4B::WHITE, 10, 10));
  scene->addChild(probe);
  probe->scheduleUpdate();
  probe->runAction(CallFunc::create([&] { log.push_back("action"); }));
  // Posting from another thread only stores the job; it runs on the main thread during the next
  // step. Joining first makes sure the job is in the queue before that step, so the expected order
  // does not depend on thread timing.
  std::thread worker([&] { MainThreadQueue::instance().post([&] { log.push_back("queued"); }); });
  worker.join();
  h.step();
  EXPECT_EQ(log, (Log{"queued", "update", "action", "draw"}));
  // Exactly one frame: starting the empty scene does not count as one.
  EXPECT_EQ(h.director()->getTotalFrames(), 1u);
  EXPECT_EQ(h.renderer()->getFrameCount(), 1u);
}

// While stopped, steps move no actions and count no frames. After a restart the missed second is
// not made up: the half-second move needs its full half second.
TEST(DirectorTest, AStoppedDirectorDoesNotStep) {
  hftest::HeadlessHarness h;
  Scene* scene = h.runEmptyScene();
  Node* n = Node::create();
  scene->addChild(n);
  n->runAction(MoveBy::create(0.5f, Vec2(10, 0)));
  h.director()->stopAnimation();
  h.advance(1.0f);
  EXPECT_EQ(n->getPositionX(), 0.0f);
  EXPECT_EQ(h.director()->getTotalFrames(), 0u);
  h.director()->startAnimation();
  h.advance(0.5f);
  EXPECT_EQ(n->getPositionX(), 10.0f);
  EXPECT_NEAR(h.director()->getTotalTime(), 0.5, 1e-6);
  h.director()->end();
  h.step();
  // 0.5 s at 60 fps is 30 frames. The step after end() must not add another.
  EXPECT_EQ(h.director()->getTotalFrames(), 30u);
}

// A scene may ask for its own replacement while its actions are running. The switch waits for the
// start of the next frame, so the rest of the current frame still works on a live scene.
TEST(DirectorTest, ReplacingTheSceneFromACallbackSwitchesAtTheNextFrame) {
  hftest::HeadlessHarness h;
  bool oldDestroyed = false;
  Scene* first = h.runEmptyScene();
  auto* content = TrackedNode::create(&oldDestroyed);
  first->addChild(content);
  int ticks = 0;
  content->schedule([&](float) { ++ticks; }, "tick");
  // Held here because the scene is handed over several frames after it was made, and nothing else
  // owns it until then.
  RefPtr<Scene> second = Scene::create();
  first->runAction(Sequence::create({DelayTime::create(0.1f), CallFunc::create([&] {
                                       h.director()->replaceScene(second.get());
                                     })}));
  h.advance(0.1f);
  EXPECT_EQ(h.director()->getRunningScene(), first);  // still this frame
  h.step();
  EXPECT_EQ(h.director()->getRunningScene(), second.get());
  EXPECT_TRUE(second->isRunning());
  // From this point `content` points to a destroyed node and must not be used.
  EXPECT_TRUE(oldDestroyed);  // the old scene was cleaned up and released
  // The timer of the old scene must have gone with it, so the count may not change during another
  // step.
  int ticksAtSwitch = ticks;
  h.step();
  EXPECT_EQ(ticks, ticksAtSwitch);
}

TEST(DirectorTest, PushedScenesPauseTheOneBelowUntilPopped) {
  hftest::HeadlessHarness h;
  Scene* base = h.runEmptyScene();
  Node* n = Node::create();
  base->addChild(n);
  n->runAction(MoveBy::create(1.0f, Vec2(100, 0)));
  h.advance(0.5f);
  h.director()->pushScene(Scene::create());
  // A step of zero length lets the pending scene change happen without using up time. The move
  // therefore stays at 50 during the whole second that the pushed scene runs, and needs exactly
  // 0.5 s more after the pop.
  h.step(0.0f);
  h.advance(1.0f);
  EXPECT_NEAR(n->getPositionX(), 50.0f, 1e-3);
  h.director()->popScene();
  h.step(0.0f);
  EXPECT_EQ(h.director()->getRunningScene(), base);
  h.advance(0.5f);
  EXPECT_EQ(n->getPositionX(), 100.0f);
}

TEST(DirectorTest, ScissorCommandsBracketClippedContent) {
  // A clipping container, as a scroll view does it.
  struct Clip : Node {
    // The push is submitted before the base visit and the pop after it, so the children's commands
    // fall between them. The two must stay paired, or the clip would also apply to nodes drawn
    // later.
    void visit(Renderer* r, const AffineTransform& parent) override {
      RenderCommand push;
      push.type = RenderCommandType::PushScissor;
      push.node = this;
      // Taken in world space, like the vertices of the content it clips.
      push.scissor = getWorldBoundingBox();
      r->submit(push);
      Node::visit(r, parent);
      RenderCommand pop;
      pop.type = RenderCommandType::PopScissor;
      pop.node = this;
      r->submit(pop);
    }
  };
  hftest::HeadlessHarness h;
  Scene* scene = h.runEmptyScene();
  auto* clip = new Clip();
  finishCreate(clip, clip->init());
  clip->setContentSize(Size(100, 50));
  clip->setPosition(10, 20);
  scene->addChild(clip);
  LayerColor* row = LayerColor::create(Color4B::WHITE, 100, 20);
  clip->addChild(row);
  h.step();
  const auto& frame = h.renderer()->lastFrame();
  // Push, row, pop: the container itself draws nothing.
  ASSERT_EQ(frame.size(), 3u);
  EXPECT_EQ(frame[0].type, RenderCommandType::PushScissor);
  EXPECT_EQ(frame[0].scissor, Rect(10, 20, 100, 50));
  EXPECT_EQ(frame[1].node, row);
  // The row sits at the container's origin, so its corner is (10 + 100, 20 + 20).
  EXPECT_EQ(frame[1].vertices[3].position, Vec2(110, 40));  // top-right corner in world space
  EXPECT_EQ(frame[2].type, RenderCommandType::PopScissor);
  EXPECT_EQ(h.renderer()->getScissorDepth(), 0);
}

// The inner block leaves one of each kind of state behind: an endless action, a timer, a listener,
// a cached animation and a touch that is never lifted. The harness goes away at the closing brace
// and has to take them along.
TEST(DirectorTest, PurgeLeavesNoStateForTheNextTest) {
  {
    hftest::HeadlessHarness h;
    Scene* scene = h.runEmptyScene();
    Node* n = Node::create();
    scene->addChild(n);
    n->runAction(RepeatForever::create(RotateBy::create(1, 90)));
    n->schedule([](float) {}, "tick");
    auto* l = EventListenerTouchOneByOne::create();
    h.director()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, n);
    AnimationCache::getInstance()->addAnimation(Animation::create(), "coin_tap");
    h.touchBegan(1, Vec2());
  }
  // Looked up before the second harness is made, since that one brings a director of its own.
  EXPECT_EQ(Director::peekInstance(), nullptr);
  hftest::HeadlessHarness h;
  EXPECT_EQ(h.director()->getRunningScene(), nullptr);
  EXPECT_EQ(h.director()->getActionManager()->getNumberOfRunningActions(), 0u);
  EXPECT_EQ(h.director()->getScheduler()->getTimerCount(), 0u);
  EXPECT_EQ(h.director()->getEventDispatcher()->getListenerCount(), 0u);
  EXPECT_EQ(h.director()->getTouchInput()->getActiveCount(), 0u);
  EXPECT_EQ(AnimationCache::getInstance()->getAnimation("coin_tap"), nullptr);
  EXPECT_EQ(AutoreleasePool::getInstance().size(), 0u);
}

// View coordinates count y from the top and the engine counts from the bottom, so y becomes height
// - y: 960 - 0 = 960, and 960 - 960 = 0 on the way back. x is unchanged.
TEST(DirectorTest, ViewCoordinatesAreFlipped) {
  hftest::HeadlessHarness h(Size(640, 960));
  EXPECT_EQ(h.director()->convertToGL(Vec2(10, 0)), Vec2(10, 960));
  EXPECT_EQ(h.director()->convertToUI(Vec2(10, 960)), Vec2(10, 0));
}

}  // namespace
