// Timers and per-frame updates: counts, delays, pausing, and changes from inside callbacks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Engine.h"
#include "tests/engine/EngineTestSupport.h"
#include "tests/support/HeadlessHarness.h"

using namespace engine;
using enginetest::TrackedNode;

namespace {

using SchedulerTest = enginetest::NodeInSceneTest;

struct TimerCase {
  const char* name;
  float interval;
  unsigned repeat;
  float delay;
  float frame;     // frame step
  float run;       // seconds stepped
  int fired;       // expected firings
};

TEST_F(SchedulerTest, TimersFireTheRightNumberOfTimes) {
  const TimerCase cases[] = {
      {"interval with repeat 2 fires three times", 0.1f, 2, 0.0f, 1.0f / 60, 1.0f, 3},
      {"not before the interval", 0.1f, 2, 0.0f, 1.0f / 60, 0.09f, 0},
      {"delay then interval", 0.1f, 2, 0.5f, 1.0f / 60, 0.65f, 2},
      {"once after a delay", 0.0f, 0, 0.2f, 1.0f / 60, 0.2f, 1},
      {"once after a delay, not earlier", 0.0f, 0, 0.2f, 1.0f / 60, 0.19f, 0},
      {"every frame", 0.0f, Scheduler::REPEAT_FOREVER, 0.0f, 1.0f / 60, 0.5f, 30},
      {"long frames catch up", 0.1f, Scheduler::REPEAT_FOREVER, 0.0f, 0.35f, 0.7f, 7},
      {"rewind count: 1/60 s, repeat 30", 1.0f / 60, 30, 0.0f, 1.0f / 60, 1.0f, 31},
  };
  for (const TimerCase& c : cases) {
    SCOPED_TRACE(c.name);
    int fired = 0;
    node->schedule([&](float) { ++fired; }, c.interval, c.repeat, c.delay, "timer");
    h.advance(c.run, c.frame);
    EXPECT_EQ(fired, c.fired);
    node->unschedule("timer");
  }
}

TEST_F(SchedulerTest, ScheduleOnceWithNoDelayRunsOnTheNextFrame) {
  int fired = 0;
  node->scheduleOnce([&](float) { ++fired; }, 0.0f, "next");
  EXPECT_TRUE(node->isScheduled("next"));
  h.step();
  EXPECT_EQ(fired, 1);
  EXPECT_FALSE(node->isScheduled("next"));
  h.step();
  EXPECT_EQ(fired, 1);
}

TEST_F(SchedulerTest, UpdatesRunEveryFrameInPriorityOrderBeforeTimers) {
  std::vector<std::string> order;
  class Stepper : public Node {
   public:
    std::vector<std::string>* order = nullptr;
    std::string name;
    float total = 0;
    void update(float dt) override {
      order->push_back(name);
      total += dt;
    }
  };
  auto make = [&](const char* name, int priority) {
    auto* s = new Stepper();
    s->order = &order;
    s->name = name;
    finishCreate(s, s->init());
    scene->addChild(s);
    s->scheduleUpdateWithPriority(priority);
    return s;
  };
  node->schedule([&](float) { order.push_back("timer"); }, "timer");
  Stepper* late = make("late", 5);
  make("first", -1);
  make("zero", 0);
  h.step(0.25f);
  EXPECT_EQ(order, (std::vector<std::string>{"first", "zero", "late", "timer"}));
  h.step(0.25f);
  EXPECT_FLOAT_EQ(late->total, 0.5f);
  late->unscheduleUpdate();
  order.clear();
  h.step();
  EXPECT_EQ(order, (std::vector<std::string>{"first", "zero", "timer"}));
}

TEST_F(SchedulerTest, CallbacksMayScheduleAndUnscheduleSafely) {
  std::vector<std::string> log;
  Node* other = Node::create();
  scene->addChild(other);
  node->schedule(
      [&](float) {
        log.push_back("self");
        node->unschedule("self");              // itself
        other->unschedule("other");            // a timer later in this frame
        node->scheduleOnce([&](float) { log.push_back("new"); }, 0.0f, "new");  // waits a frame
      },
      "self");
  other->schedule([&](float) { log.push_back("other"); }, "other");  // due later in the same frame
  h.step();
  EXPECT_EQ(log, std::vector<std::string>{"self"});
  h.step();
  EXPECT_EQ(log, (std::vector<std::string>{"self", "new"}));

  // Re-arming a key from inside its own callback replaces the timer.
  int fired = 0;
  node->schedule(
      [&](float) {
        if (++fired < 3) node->scheduleOnce([&](float) { ++fired; }, 0.1f, "again");
      },
      0.0f, 0, 0.1f, "again");
  h.advance(1.0f);
  EXPECT_EQ(fired, 2);  // the re-armed callback is the plain counter
}

TEST_F(SchedulerTest, PausedTimersStandStillAndResumeWhereTheyWere) {
  int fired = 0;
  node->scheduleOnce([&](float) { ++fired; }, 0.5f, "later");
  h.advance(0.4f);
  node->pause();
  h.advance(1.0f);
  EXPECT_EQ(fired, 0);
  node->resume();
  h.advance(0.09f);
  EXPECT_EQ(fired, 0);
  h.advance(0.02f);
  EXPECT_EQ(fired, 1);
}

TEST_F(SchedulerTest, PausingATargetFromACallbackStopsItsOtherCallbacksInTheSameFrame) {
  // One node's update pauses and resumes another; the other's update and timer follow at once,
  // in the frame the change is made. A timer scheduled unpaused resumes the whole target.
  Scheduler& scheduler = *h.director()->getScheduler();
  Node* other = Node::create();
  scene->addChild(other);
  std::string calls;
  int frame = 0;
  scheduler.scheduleUpdate(node, -1, false, [&](float) {
    ++frame;
    calls += "|";
    if (frame == 2) other->pause();
    if (frame == 4) other->resume();
  });
  scheduler.scheduleUpdate(other, 0, false, [&](float) { calls += "u"; });
  other->schedule([&](float) { calls += "t"; }, "tick");
  for (int i = 0; i < 5; ++i) h.step();
  EXPECT_EQ(calls, "|ut|||ut|ut");  // the first frame runs the callbacks scheduled before it
  other->pause();
  h.step();
  EXPECT_EQ(calls, "|ut|||ut|ut|");
  scheduler.schedule([&](float) { calls += "n"; }, other, 0.0f, false, "new");
  h.step();
  EXPECT_EQ(calls, "|ut|||ut|ut||utn");
  EXPECT_FALSE(scheduler.isTargetPaused(other));
}

TEST_F(SchedulerTest, RemovedNodesStopTheirTimersAndAreNotKeptAlive) {
  // Removed with cleanup: the timers are gone for good, even if the node is added back.
  int fired = 0;
  node->retain();
  node->schedule([&](float) { ++fired; }, "tick");
  node->removeFromParent();
  scene->addChild(node);
  node->release();
  h.step();
  EXPECT_EQ(fired, 0);
  EXPECT_FALSE(node->isScheduled("tick"));

  // Removed without cleanup and released: freed at once, and its update never runs again.
  bool destroyed = false;
  TrackedNode* t = TrackedNode::create(&destroyed);
  scene->addChild(t);
  t->scheduleUpdate();
  t->schedule([](float) {}, 0.1f, "tick");
  h.step();
  t->removeFromParentAndCleanup(false);
  EXPECT_TRUE(destroyed);
  EXPECT_EQ(h.director()->getScheduler()->getTimerCount(), 0u);
  EXPECT_EQ(h.director()->getScheduler()->getUpdateCount(), 0u);
  h.step();
}

TEST_F(SchedulerTest, ACallbackMayRemoveItsOwnNode) {
  bool destroyed = false;
  TrackedNode* t = TrackedNode::create(&destroyed);
  scene->addChild(t);
  bool ranToEnd = false;
  t->scheduleOnce(
      [&, t](float) {
        t->removeFromParent();
        EXPECT_FALSE(destroyed);  // kept alive until the callback returns
        t->setTag(5);             // still a valid object here
        ranToEnd = true;
      },
      0.0f, "close");
  h.step();
  EXPECT_TRUE(ranToEnd);
  EXPECT_TRUE(destroyed);
}

TEST_F(SchedulerTest, NonNodeTargetsScheduleByKey) {
  // Screen switching schedules its steps on a plain Ref.
  class Helper : public Ref {
   public:
    ~Helper() override { Director::getInstance()->getScheduler()->unscheduleAllForTarget(this); }
  };
  auto* helper = new Helper();
  Scheduler* s = h.director()->getScheduler();
  std::vector<std::string> steps;
  s->schedule([&](float) { steps.push_back("release"); }, helper, 0, 0, 0.2f, false, "ReleaseCurrentScene");
  h.advance(0.2f);
  EXPECT_EQ(steps, std::vector<std::string>{"release"});
  s->schedule([&](float) { steps.push_back("never"); }, helper, 0, 0, 0.0f, false, "LoadNextScene");
  helper->release();
  h.step();
  EXPECT_EQ(steps.size(), 1u);
}

}  // namespace
