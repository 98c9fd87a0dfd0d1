/*
 * Drives a menu with synthetic touches and checks what its item hears, which image it shows and
 * which touches go on to listeners below. A recording item appends each notification to a log
 * owned by the fixture, and the tests compare that log with the expected sequence. Touch points
 * are chosen against the item's fixed rectangle, so moving or resizing the item means recomputing
 * them. Later tests cover cancelling by travel, a second finger, overlapping items, and removing
 * the menu during a press or from its own callback.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItemSprite.h"
#include "tests/support/HeadlessHarness.h"

using namespace engine;

namespace {

// A bare node with a size is enough here, because hit tests and layout depend on the content size
// and nothing has to be drawn.
Node* image(float w, float h) {
  Node* n = Node::create();
  n->setContentSize(Size(w, h));
  return n;
}

// Records the notifications in the order the menu sends them, as a subclass with press
// feedback sees them.
class RecordingItem : public MenuItemSprite {
 public:
  // The log is borrowed, by the item and by its callback alike, so it must outlive both. It is set
  // before the init call so that no notification can meet a null pointer.
  static RecordingItem* create(std::vector<std::string>* log) {
    auto* item = new RecordingItem();
    item->m_log = log;
    bool ok = item->initWithNormalSprite(image(100, 50), image(100, 50), image(100, 50),
                                         [log](Ref*) { log->push_back("callback"); });
    return finishCreate(item, ok);
  }
  void selected() override {
    MenuItemSprite::selected();
    m_log->push_back("selected");
  }
  void unselected() override {
    MenuItemSprite::unselected();
    m_log->push_back("unselected");
  }
  // Logs before calling the base, unlike the two methods above, because the base runs the
  // callback. The other order would put "callback" ahead of "activate".
  void activate() override {
    m_log->push_back("activate");
    MenuItemSprite::activate();
  }

 private:
  std::vector<std::string>* m_log = nullptr;
};

using Log = std::vector<std::string>;

// Member order matters: the harness must exist before the scene is made, the log before the item
// that takes its address, and the item before the menu that holds it.
struct MenuFixture : ::testing::Test {
  hftest::HeadlessHarness h;
  Scene* scene = h.runEmptyScene();
  Log log;
  RecordingItem* item = RecordingItem::create(&log);
  Menu* menu = Menu::create({item});

  void SetUp() override {
    // The item covers x 150..250, y 275..325.
    item->setPosition(200, 300);
    scene->addChild(menu);
  }
};

// On a release inside, the item is unselected before it is activated. A release outside or a
// cancel ends with "unselected" alone, and a touch that began outside never selects the item, even
// when it moves onto it.
TEST_F(MenuFixture, PressReleaseSequences) {
  struct Case {
    const char* name;
    std::vector<std::pair<char, Vec2>> touches;  // b(egan), m(oved), e(nded), c(ancelled)
    Log expected;
  };
  // The second point is still inside x 150..250 and y 275..325, while x 400 is well past the right
  // edge.
  const Vec2 in(200, 300), in2(240, 280), out(400, 300);
  const std::vector<Case> cases = {
      {"tap inside", {{'b', in}, {'e', in}}, {"selected", "unselected", "activate", "callback"}},
      {"release outside", {{'b', in}, {'m', out}, {'e', out}}, {"selected", "unselected"}},
      {"off and back on", {{'b', in}, {'m', out}, {'m', in2}, {'e', in2}},
       {"selected", "unselected", "selected", "unselected", "activate", "callback"}},
      {"moved within the item", {{'b', in}, {'m', in2}, {'e', in2}}, {"selected", "unselected", "activate", "callback"}},
      {"cancelled", {{'b', in}, {'c', in}}, {"selected", "unselected"}},
      {"down outside", {{'b', out}, {'m', in}, {'e', in}}, {}},
  };
  // The cases share one menu, so each must leave it idle; the last two checks catch a press that
  // would leak into the next case.
  for (const Case& c : cases) {
    log.clear();
    for (const auto& [kind, at] : c.touches) {
      if (kind == 'b') h.touchBegan(1, at);
      if (kind == 'm') h.touchMoved(1, at);
      if (kind == 'e') h.touchEnded(1, at);
      if (kind == 'c') h.touchCancelled(1, at);
    }
    EXPECT_EQ(log, c.expected) << c.name;
    EXPECT_FALSE(menu->isTrackingTouch()) << c.name;
    EXPECT_FALSE(item->isSelected()) << c.name;
  }
}

TEST_F(MenuFixture, ImagesFollowTheState) {
  Node* normal = item->getNormalImage();
  Node* selected = item->getSelectedImage();
  Node* disabled = item->getDisabledImage();
  EXPECT_EQ(item->getContentSize(), Size(100, 50));
  // Looks at the three nodes captured at the start, in the order normal, selected, disabled, so
  // exactly one entry should be true at a time.
  auto shown = [&] {
    return std::vector<bool>{normal->isVisible(), selected->isVisible(), disabled->isVisible()};
  };
  EXPECT_EQ(shown(), (std::vector<bool>{true, false, false}));
  h.touchBegan(1, Vec2(200, 300));
  EXPECT_EQ(shown(), (std::vector<bool>{false, true, false}));
  h.touchEnded(1, Vec2(200, 300));
  EXPECT_EQ(shown(), (std::vector<bool>{true, false, false}));
  item->setEnabled(false);
  EXPECT_EQ(shown(), (std::vector<bool>{false, false, true}));

  // Replacing an image takes the old one out of the tree.
  Node* other = image(80, 40);
  // Holds a reference to the old image, so its parent can still be read after the item lets go of
  // it.
  RefPtr<Node> old(normal);
  item->setNormalImage(other);
  EXPECT_EQ(old->getParent(), nullptr);
  EXPECT_EQ(other->getParent(), item);
  EXPECT_EQ(item->getContentSize(), Size(80, 40));
}

TEST_F(MenuFixture, ItemsThatCannotBePressedAreNotClaimed) {
  Node* below = Node::create();
  // Order -1 draws this node before the menu, which puts its listener after the menu in touch
  // order.
  scene->addChild(below, -1);
  int heard = 0;
  auto* listener = EventListenerTouchOneByOne::create();
  // Counts the touch and claims it, as the count is above zero after the increment.
  listener->onTouchBegan = [&](Touch*, Event*) { return ++heard > 0; };
  h.director()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, below);

  struct Case {
    const char* name;
    // Called with true it puts the obstacle in place, and with false it takes it away again, so
    // the next case starts from a working menu.
    std::function<void(bool)> set;
  };
  const std::vector<Case> cases = {
      {"item disabled", [&](bool on) { item->setEnabled(!on); }},
      {"item hidden", [&](bool on) { item->setVisible(!on); }},
      {"menu disabled", [&](bool on) { menu->setEnabled(!on); }},
      {"menu hidden", [&](bool on) { menu->setVisible(!on); }},
  };
  for (const Case& c : cases) {
    c.set(true);
    log.clear();
    heard = 0;
    h.tap(Vec2(200, 300));
    EXPECT_TRUE(log.empty()) << c.name;
    EXPECT_EQ(heard, 1) << c.name << ": the touch goes on to what lies below";
    c.set(false);
  }
}

TEST_F(MenuFixture, SwallowingHidesThePressFromWhatLiesBelow) {
  Node* below = Node::create();
  scene->addChild(below, -1);
  Log belowLog;
  auto* listener = EventListenerTouchOneByOne::create();
  listener->onTouchBegan = [&](Touch*, Event*) {
    belowLog.push_back("began");
    return true;
  };
  listener->onTouchEnded = [&](Touch*, Event*) { belowLog.push_back("ended"); };
  h.director()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, below);

  EXPECT_TRUE(menu->isSwallowTouches());
  h.tap(Vec2(200, 300));
  EXPECT_TRUE(belowLog.empty());
  EXPECT_EQ(log.back(), "callback");

  // With swallowing off both sides get the same tap: the listener below sees it begin and end, and
  // the item still fires.
  menu->setSwallowTouches(false);
  log.clear();
  h.tap(Vec2(200, 300));
  EXPECT_EQ(belowLog, (Log{"began", "ended"}));
  EXPECT_EQ(log.back(), "callback");
}

TEST_F(MenuFixture, PressIsCancelledOnceTheFingerTravelsTooFar) {
  menu->setTouchCancelDistance(16.0f);
  // Travel counts in total: a wobble that ends where it started still adds up.
  h.touchBegan(1, Vec2(200, 300));
  // Nine up and nine back make 18, over the limit of 16, though the finger never leaves the item.
  h.touchMoved(1, Vec2(200, 309));
  h.touchMoved(1, Vec2(200, 300));
  EXPECT_EQ(log, (Log{"selected", "unselected"}));
  h.touchMoved(1, Vec2(210, 300));  // no longer selects anything
  h.touchEnded(1, Vec2(210, 300));
  EXPECT_EQ(log, (Log{"selected", "unselected"}));

  // Up to the distance the press stands.
  log.clear();
  h.touchBegan(1, Vec2(200, 300));
  // Eight up and eight back make exactly 16, which does not yet cancel the press.
  h.touchMoved(1, Vec2(200, 308));
  h.touchMoved(1, Vec2(200, 300));
  h.touchEnded(1, Vec2(200, 300));
  EXPECT_EQ(log, (Log{"selected", "unselected", "activate", "callback"}));
}

TEST_F(MenuFixture, OnlyTheFirstFingerIsFollowed) {
  h.touchBegan(1, Vec2(200, 300));
  h.touchBegan(2, Vec2(210, 300));
  // The second finger lifts inside the item, yet the press held by the first one must neither end
  // nor fire.
  h.touchEnded(2, Vec2(210, 300));
  EXPECT_EQ(log, (Log{"selected"}));
  h.touchEnded(1, Vec2(200, 300));
  EXPECT_EQ(log, (Log{"selected", "unselected", "activate", "callback"}));
}

TEST_F(MenuFixture, CallbackMayCloseTheMenu) {
  // A dialog's close button removes the dialog, menu and item included, from its callback.
  item->setCallback([&](Ref* sender) {
    EXPECT_EQ(sender, item);
    menu->removeFromParent();
    h.step();  // drains the autorelease pool: only the menu's own guard keeps things alive
  });
  h.tap(Vec2(200, 300));
  h.step();
  EXPECT_EQ(scene->getChildrenCount(), 0u);
}

TEST_F(MenuFixture, LeavingTheSceneDropsThePress) {
  // Keeps the menu, and through it the item, alive after removal so that their state can be read.
  RefPtr<Menu> keep(menu);
  h.touchBegan(1, Vec2(200, 300));
  menu->removeFromParent();
  EXPECT_FALSE(item->isSelected());
  EXPECT_FALSE(menu->isTrackingTouch());
  h.touchEnded(1, Vec2(200, 300));
  EXPECT_EQ(log, (Log{"selected", "unselected"}));
}

TEST_F(MenuFixture, TopmostItemWinsWhereItemsOverlap) {
  Log second;
  MenuItemSprite* top = MenuItemSprite::create(image(100, 50), nullptr, [&](Ref*) { second.push_back("top"); });
  // This item covers x 170..270, so x 210 lies in both items and x 160 only in the lower one.
  top->setPosition(220, 300);
  menu->addChild(top, 5);
  h.tap(Vec2(210, 300));
  EXPECT_EQ(second, (Log{"top"}));
  EXPECT_TRUE(log.empty());
  h.tap(Vec2(160, 300));
  EXPECT_EQ(log.back(), "callback");
}

}  // namespace
