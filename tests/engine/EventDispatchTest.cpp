// Touch and key delivery: claiming and swallowing, scene-graph and fixed priorities, all-at-once
// listeners, and changes to the tree made by handlers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Engine.h"
#include "tests/engine/EngineTestSupport.h"
#include "tests/support/HeadlessHarness.h"

using namespace engine;

namespace {

// Gives the tests a running scene and one shared log. Listeners made by listen() write to it, so
// comparing the log checks both who heard an event and in what order.
class EventDispatchTest : public ::testing::Test {
 protected:
  void SetUp() override { scene = h.runEmptyScene(); }

  // A node with a one-by-one listener that logs "<name>:<phase>" and claims when told to.
  EventListenerTouchOneByOne* listen(Node* node, const std::string& name, bool claim, bool swallow) {
    auto* l = EventListenerTouchOneByOne::create();
    l->setSwallowTouches(swallow);
    // The name and claim flag are captured by value because the listener lives on after listen()
    // has returned.
    l->onTouchBegan = [this, name, claim](Touch*, Event*) {
      log.push_back(name + ":began");
      // The answer decides the rest of the touch: only a listener that returns true hears its
      // moves and its end or cancel.
      return claim;
    };
    l->onTouchMoved = [this, name](Touch*, Event*) { log.push_back(name + ":moved"); };
    l->onTouchEnded = [this, name](Touch*, Event*) { log.push_back(name + ":ended"); };
    l->onTouchCancelled = [this, name](Touch*, Event*) { log.push_back(name + ":cancelled"); };
    // Ties the listener to the node, so its turn follows the node's place in the drawing order.
    dispatcher()->addEventListenerWithSceneGraphPriority(l, node);
    return l;
  }
  Node* child(Node* parent, int z) {
    Node* n = Node::create();
    parent->addChild(n, z);
    return n;
  }
  EventDispatcher* dispatcher() { return h.director()->getEventDispatcher(); }

  hftest::HeadlessHarness h;
  Scene* scene = nullptr;
  std::vector<std::string> log;
};

using Log = std::vector<std::string>;

// Touches travel in reverse drawing order, so what is seen on top is asked first. The button,
// inside the dialog at z 21, comes before the dialog; the child at z -1 is drawn under its parent
// and comes after it, but still ahead of the board.
TEST_F(EventDispatchTest, TopmostNodeHearsFirstAndASwallowingClaimStopsTheTouch) {
  Node* board = child(scene, 0);
  Node* dialog = child(scene, 21);
  Node* button = child(dialog, 1);
  Node* behindDialog = child(dialog, -1);  // drawn before the dialog itself
  listen(board, "board", true, false);
  listen(behindDialog, "behind", false, false);
  listen(dialog, "dialog", false, false);
  listen(button, "button", false, false);
  h.touchBegan(1, Vec2(10, 10));
  EXPECT_EQ(log, (Log{"button:began", "dialog:began", "behind:began", "board:began"}));

  // The dialog swallows now: nothing below it hears new touches.
  log.clear();
  // The old listener is removed first, or the dialog would log twice.
  dispatcher()->removeEventListenersForTarget(dialog);
  listen(dialog, "dialog", true, true);
  // A new id is needed because touch 1 is still down, and a second began for it would be ignored.
  h.touchBegan(2, Vec2(10, 10));
  // The button still hears the touch because it lies above the dialog; swallowing affects only
  // those asked later.
  EXPECT_EQ(log, (Log{"button:began", "dialog:began"}));
}

// Hearing the began is not enough: `a` is asked first but declines, so the rest of the touch goes
// to `b` alone. A cancel follows the same rule as an end.
TEST_F(EventDispatchTest, OnlyTheClaimingListenersHearMovesAndTheEnd) {
  Node* a = child(scene, 1);
  Node* b = child(scene, 0);
  listen(a, "a", false, false);
  listen(b, "b", true, false);
  h.touchBegan(1, Vec2(1, 1));
  h.touchMoved(1, Vec2(2, 2));
  h.touchEnded(1, Vec2(3, 3));
  EXPECT_EQ(log, (Log{"a:began", "b:began", "b:moved", "b:ended"}));
  log.clear();
  h.touchMoved(1, Vec2(4, 4));  // lifted: nobody hears it
  h.touchBegan(2, Vec2(1, 1));
  h.touchCancelled(2, Vec2(1, 1));
  EXPECT_EQ(log, (Log{"a:began", "b:began", "b:cancelled"}));
}

// A listener is heard only if its node is in the running scene, not paused, and visible along with
// its parents. All four listeners would claim the touch, so a wrongly included one shows up in the
// log.
TEST_F(EventDispatchTest, ListenersOfHiddenPausedOrDetachedNodesAreSkipped) {
  Node* hiddenParent = child(scene, 3);
  Node* inHidden = child(hiddenParent, 0);
  Node* paused = child(scene, 2);
  Node* live = child(scene, 1);
  Node* detached = Node::create();
  // No parent owns this node, so the test holds a reference to keep it through the whole test and
  // gives it back at the end.
  detached->retain();
  listen(inHidden, "hidden", true, false);
  listen(paused, "paused", true, false);
  listen(live, "live", true, false);
  listen(detached, "detached", true, false);
  // Hides the parent and leaves the listening node's own flag alone, so the check has to look up
  // the tree.
  hiddenParent->setVisible(false);
  paused->pause();
  h.touchBegan(1, Vec2(5, 5));
  EXPECT_EQ(log, Log{"live:began"});
  log.clear();
  hiddenParent->setVisible(true);
  paused->resume();
  h.touchBegan(2, Vec2(5, 5));
  // Showing and resuming is enough; nothing was registered again. The order is by z: 3, 2, 1.
  EXPECT_EQ(log, (Log{"hidden:began", "paused:began", "live:began"}));
  detached->release();
}

// Fixed priorities run from low to high, with negative ones before the scene graph and positive
// ones after it. They are added out of order here so that the result cannot come from the order of
// adding.
TEST_F(EventDispatchTest, FixedPrioritiesSurroundTheSceneGraph) {
  Node* n = child(scene, 0);
  listen(n, "graph", false, false);
  auto fixed = [this](const std::string& name, int priority) {
    auto* l = EventListenerTouchOneByOne::create();
    l->onTouchBegan = [this, name](Touch*, Event*) {
      log.push_back(name);
      return false;
    };
    EXPECT_TRUE(dispatcher()->addEventListenerWithFixedPriority(l, priority));
  };
  fixed("+5", 5);
  fixed("-1", -1);
  fixed("+1", 1);
  fixed("-9", -9);
  // Zero stands for the scene graph itself and is refused as a fixed priority.
  EXPECT_FALSE(dispatcher()->addEventListenerWithFixedPriority(EventListenerTouchOneByOne::create(), 0));
  h.touchBegan(1, Vec2());
  EXPECT_EQ(log, (Log{"-9", "-1", "graph:began", "+1", "+5"}));
}

// One-by-one listeners have the first choice. The touches they do not swallow are passed on
// together in a single call, not one call per touch.
TEST_F(EventDispatchTest, AllAtOnceListenersGetEveryTouchNoSwallowerTook) {
  Node* board = child(scene, 0);
  Node* blocker = child(scene, 1);
  std::vector<std::vector<int>> began, ended;
  auto* all = EventListenerTouchAllAtOnce::create();
  auto ids = [](const std::vector<Touch*>& touches) {
    std::vector<int> out;
    for (Touch* t : touches) out.push_back(t->getId());
    return out;
  };
  all->onTouchesBegan = [&](const std::vector<Touch*>& t, Event*) { began.push_back(ids(t)); };
  all->onTouchesEnded = [&](const std::vector<Touch*>& t, Event*) { ended.push_back(ids(t)); };
  dispatcher()->addEventListenerWithSceneGraphPriority(all, board);
  // The blocker swallows only touches on the left half.
  auto* l = EventListenerTouchOneByOne::create();
  l->setSwallowTouches(true);
  // Claims touch 7 at x = 100 and leaves 8 and 9, at 400 and 500, to the other listener.
  l->onTouchBegan = [](Touch* t, Event*) { return t->getLocation().x < 320; };
  dispatcher()->addEventListenerWithSceneGraphPriority(l, blocker);

  h.touchesBegan({{7, Vec2(100, 10)}, {8, Vec2(400, 10)}, {9, Vec2(500, 10)}});
  h.touchesEnded({{7, Vec2(100, 10)}, {8, Vec2(400, 10)}});
  EXPECT_EQ(began, (std::vector<std::vector<int>>{{8, 9}}));
  // The end of touch 7 is withheld too: a swallowed touch stays with its claimer until it is
  // lifted. Touch 9 is still down and so is not listed.
  EXPECT_EQ(ended, (std::vector<std::vector<int>>{{8}}));
}

TEST_F(EventDispatchTest, TouchesKeepTheirIdsAndLocations) {
  Node* n = child(scene, 0);
  std::vector<Touch*> seen;
  auto* l = EventListenerTouchOneByOne::create();
  Vec2 start, previous, location;
  // Without the claim the moves would not be delivered to this listener.
  l->onTouchBegan = [](Touch*, Event*) { return true; };
  l->onTouchMoved = [&](Touch* t, Event*) {
    start = t->getStartLocation();
    previous = t->getPreviousLocation();
    location = t->getLocation();
  };
  dispatcher()->addEventListenerWithSceneGraphPriority(l, n);
  h.touchBegan(3, Vec2(10, 20));
  h.touchMoved(3, Vec2(15, 25));
  h.touchMoved(3, Vec2(30, 40));
  EXPECT_EQ(start, Vec2(10, 20));
  // The previous location is that of the move before the last one, not the start.
  EXPECT_EQ(previous, Vec2(15, 25));
  EXPECT_EQ(location, Vec2(30, 40));
  h.touchBegan(3, Vec2(0, 0));  // already down: ignored
  // Still one active touch: the repeated began did not add a second entry for id 3.
  EXPECT_EQ(h.director()->getTouchInput()->getActiveCount(), 1u);
}

// The tree and the listener list change while a touch is on its way. Those removed before their
// turn are not called, and those added have to wait for the next touch.
TEST_F(EventDispatchTest, HandlersMayRemoveNodesAndListenersDuringDispatch) {
  bool belowDestroyed = false;
  Node* dialog = child(scene, 2);
  auto* below = enginetest::TrackedNode::create(&belowDestroyed);
  scene->addChild(below, 1);
  listen(below, "below", true, false);
  // The dialog's handler closes the dialog and removes the node below it while the event is
  // on its way.
  auto* l = EventListenerTouchOneByOne::create();
  l->onTouchBegan = [&](Touch*, Event*) {
    log.push_back("dialog:began");
    below->removeFromParent();
    dialog->removeFromParent();
    return false;
  };
  dispatcher()->addEventListenerWithSceneGraphPriority(l, dialog);
  // Another handler adds a listener mid-dispatch; it hears only later touches.
  Node* late = child(scene, 0);
  auto* adder = EventListenerTouchOneByOne::create();
  adder->onTouchBegan = [&](Touch*, Event*) {
    log.push_back("adder:began");
    // The check keeps the second touch from adding another listener to the same node.
    if (!dispatcher()->hasListenersForTarget(late)) listen(late, "late", false, false);
    return false;
  };
  // A positive priority puts this handler after the scene graph, so it also shows that the event
  // carries on once the dialog is gone.
  dispatcher()->addEventListenerWithFixedPriority(adder, 1);

  h.step();  // let the autorelease pool drop its references
  h.touchBegan(1, Vec2());
  EXPECT_EQ(log, (Log{"dialog:began", "adder:began"}));
  EXPECT_TRUE(belowDestroyed);
  // Only `late` remains; the dialog and the node below it are both gone.
  EXPECT_EQ(scene->getChildrenCount(), 1u);
  log.clear();
  h.touchBegan(2, Vec2());
  // The new listener belongs to the scene graph, so it comes before the fixed priority that added
  // it.
  EXPECT_EQ(log, (Log{"late:began", "adder:began"}));
}

TEST_F(EventDispatchTest, AListenerClosingItsOwnNodeOnReleaseIsSafe) {
  bool destroyed = false;
  auto* dialog = enginetest::TrackedNode::create(&destroyed);
  scene->addChild(dialog);
  auto* l = EventListenerTouchOneByOne::create();
  l->setSwallowTouches(true);
  l->onTouchBegan = [](Touch*, Event*) { return true; };
  l->onTouchEnded = [&](Touch*, Event* e) {
    dialog->removeFromParent();
    EXPECT_EQ(e->getCurrentTarget(), dialog);  // still alive while its handler runs
  };
  dispatcher()->addEventListenerWithSceneGraphPriority(l, dialog);
  // After this step the scene holds the last lasting reference, so removing the node from its
  // parent is enough to destroy it once the handler returns.
  h.step();
  h.tap(Vec2(1, 1));
  EXPECT_TRUE(destroyed);
  EXPECT_EQ(dispatcher()->getListenerCount(), 0u);  // its listener went with it
}

TEST_F(EventDispatchTest, KeyReleasesReachKeyboardLayersWithTheBackAndMenuCodes) {
  // The codes are fixed at compile time because the test compares plain numbers, 6 and 18, with
  // what the layer received.
  static_assert(static_cast<int>(KeyCode::KEY_BACK) == 6, "back key code");
  static_assert(static_cast<int>(KeyCode::KEY_MENU) == 18, "menu key code");
  class Keys : public Layer {
   public:
    std::vector<int> released;
    void onKeyReleased(KeyCode code, Event*) override { released.push_back(static_cast<int>(code)); }
  };
  auto* keys = new Keys();
  finishCreate(keys, keys->init());
  scene->addChild(keys, 22);
  // Key events reach the layer only while this is switched on.
  keys->setKeyboardEnabled(true);
  h.keyPressed(KeyCode::KEY_BACK);
  h.keyReleased(KeyCode::KEY_BACK);
  h.keyReleased(KeyCode::KEY_MENU);
  // The press left no entry; the two releases arrive in the order they were sent.
  EXPECT_EQ(keys->released, (std::vector<int>{6, 18}));
  keys->setKeyboardEnabled(false);
  h.keyReleased(KeyCode::KEY_BACK);
  // The release sent after switching off was not delivered, so the count stays at two.
  EXPECT_EQ(keys->released.size(), 2u);
}

TEST_F(EventDispatchTest, CustomEventsReachTheirNamedListeners) {
  int hits = 0;
  void* seen = nullptr;
  // The name is the key: this listener must not react to the other event dispatched below.
  dispatcher()->addCustomEventListener("app_did_enter_background", [&](EventCustom* e) {
    ++hits;
    seen = e->getUserData();
  });
  int payload = 0;
  dispatcher()->dispatchCustomEvent("app_will_enter_foreground");
  dispatcher()->dispatchCustomEvent("app_did_enter_background", &payload);
  EXPECT_EQ(hits, 1);
  // The listener gets the sender's own pointer, so both sides share one object and no copy is
  // made.
  EXPECT_EQ(seen, &payload);
}

}  // namespace
