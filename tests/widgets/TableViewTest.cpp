#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItemSprite.h"
#include "engine/scene/TableView.h"
#include "tests/support/HeadlessHarness.h"

using namespace engine;

namespace {

// A list of cells whose heights the test chooses; it counts the cells it had to build new.
class List : public TableViewDataSource, public TableViewDelegate {
 public:
  std::vector<float> heights;
  int created = 0;
  std::vector<Vec2> reports;
  std::vector<ssize_t> touched;
  std::vector<std::string> highlights;
  std::function<void(TableView*)> onScroll;
  std::function<void(TableViewCell*)> decorate;

  Size tableCellSizeForIndex(TableView* table, ssize_t idx) override {
    return Size(table->getViewSize().width, heights[static_cast<size_t>(idx)]);
  }
  TableViewCell* tableCellAtIndex(TableView* table, ssize_t idx) override {
    TableViewCell* cell = table->dequeueCell();
    if (cell == nullptr) {
      cell = TableViewCell::create();
      ++created;
    }
    cell->setContentSize(tableCellSizeForIndex(table, idx));
    if (decorate) decorate(cell);
    return cell;
  }
  ssize_t numberOfCellsInTableView(TableView*) override { return static_cast<ssize_t>(heights.size()); }

  void scrollViewDidScroll(ScrollView* view) override {
    reports.push_back(view->getContentOffset());
    if (onScroll) onScroll(static_cast<TableView*>(view));
  }
  void tableCellTouched(TableView*, TableViewCell* cell) override { touched.push_back(cell->getIdx()); }
  void tableCellHighlight(TableView*, TableViewCell* cell) override {
    highlights.push_back("on " + std::to_string(cell->getIdx()));
  }
  void tableCellUnhighlight(TableView*, TableViewCell* cell) override {
    highlights.push_back("off " + std::to_string(cell->getIdx()));
  }
};

std::set<ssize_t> shownIndices(TableView* table) {
  std::set<ssize_t> out;
  for (Node* child : table->getContainer()->getChildren()) {
    if (auto* cell = dynamic_cast<TableViewCell*>(child)) out.insert(cell->getIdx());
  }
  return out;
}

struct TableFixture : ::testing::Test {
  hftest::HeadlessHarness h;
  Scene* scene = h.runEmptyScene();
  List list;
  TableView* table = nullptr;

  // View 300 × 250 at (50, 100): it spans y 100..350 on the screen.
  void build(std::vector<float> heights) {
    list.heights = std::move(heights);
    table = TableView::create(&list, Size(300, 250));
    table->setDelegate(&list);
    table->setPosition(50, 100);
    scene->addChild(table);
    table->reloadData();
    list.reports.clear();
  }
  float offsetY() const { return table->getContentOffset().y; }
  // The screen y of a cell's top edge.
  float topOf(ssize_t idx) const {
    TableViewCell* cell = table->cellAtIndex(idx);
    return cell ? cell->getWorldBoundingBox().getMaxY() : -1.0f;
  }
  // Each row gets, once, an 80 × 60 button centred at (250, 50) in a menu that lets the list see
  // the touches, as the rows of a scrolling list have.
  void giveEveryRowAButton(int* fired, float cancelDistance) {
    list.decorate = [fired, cancelDistance](TableViewCell* cell) {
      if (cell->getChildByTag(777)) return;
      Node* image = Node::create();
      image->setContentSize(Size(80, 60));
      auto* button = MenuItemSprite::create(image, nullptr, [fired](Ref*) { ++*fired; });
      button->setPosition(250, 50);
      Menu* menu = Menu::create({button});
      menu->setSwallowTouches(false);
      menu->setTouchCancelDistance(cancelDistance);
      cell->addChild(menu, 0, 777);
    };
  }
  void drag(float fromY, std::vector<float> toYs) {
    h.touchBegan(1, Vec2(200, fromY));
    for (float y : toYs) h.touchMoved(1, Vec2(200, y));
  }
};

TEST_F(TableFixture, FillsFromTheTop) {
  build(std::vector<float>(10, 100.0f));
  EXPECT_EQ(table->getContainerSize(), Size(300, 1000));
  EXPECT_FLOAT_EQ(offsetY(), -750.0f);
  EXPECT_FLOAT_EQ(table->getMinContainerOffset().y, -750.0f);
  EXPECT_FLOAT_EQ(table->getMaxContainerOffset().y, 0.0f);
  EXPECT_FLOAT_EQ(topOf(0), 350.0f);  // cell 0 at the top of the view
  EXPECT_FLOAT_EQ(topOf(1), 250.0f);
  EXPECT_EQ(shownIndices(table), (std::set<ssize_t>{0, 1, 2}));

  // Scrolled to the far end, the last cell sits at the bottom of the view.
  table->setContentOffset(Vec2(0, 0));
  EXPECT_EQ(shownIndices(table), (std::set<ssize_t>{7, 8, 9}));
  EXPECT_FLOAT_EQ(table->cellAtIndex(9)->getWorldBoundingBox().getMinY(), 100.0f);
}

TEST_F(TableFixture, ShortListRestsAgainstTheTop) {
  build({100, 100});
  EXPECT_FLOAT_EQ(offsetY(), 50.0f);
  EXPECT_FLOAT_EQ(topOf(0), 350.0f);
  EXPECT_EQ(table->getMinContainerOffset(), table->getMaxContainerOffset());
  // A pull downwards springs back to the top.
  drag(200, {190, 150});
  EXPECT_FLOAT_EQ(offsetY(), 0.0f);
  h.touchEnded(1, Vec2(200, 150));
  h.advance(ScrollView::kBounceDuration);
  EXPECT_FLOAT_EQ(offsetY(), 50.0f);
}

TEST_F(TableFixture, BottomUpAndHorizontalLayouts) {
  build({100, 60, 100});
  table->setVerticalFillOrder(TableView::VerticalFillOrder::BOTTOM_UP);
  EXPECT_EQ(table->offsetFromIndex(0), Vec2(0, 0));
  EXPECT_EQ(table->offsetFromIndex(2), Vec2(0, 160));
  table->setVerticalFillOrder(TableView::VerticalFillOrder::TOP_DOWN);
  EXPECT_EQ(table->offsetFromIndex(0), Vec2(0, 160));
  EXPECT_EQ(table->offsetFromIndex(1), Vec2(0, 100));
  EXPECT_EQ(table->offsetFromIndex(2), Vec2(0, 0));
  // Container points map back to their cells; a point past either end is no cell.
  EXPECT_EQ(table->indexFromOffset(Vec2(10, 259)), 0);
  EXPECT_EQ(table->indexFromOffset(Vec2(10, 130)), 1);
  EXPECT_EQ(table->indexFromOffset(Vec2(10, 0)), 2);
  EXPECT_EQ(table->indexFromOffset(Vec2(10, 260)), TableViewCell::INVALID_INDEX);
  EXPECT_EQ(table->indexFromOffset(Vec2(10, -1)), TableViewCell::INVALID_INDEX);

  table->setDirection(ScrollView::Direction::HORIZONTAL);
  list.heights = {120, 120, 120, 120};  // widths, for a horizontal table
  struct Wide : List {
    Size tableCellSizeForIndex(TableView*, ssize_t idx) override { return Size(heights[idx], 250); }
  };
  Wide wide;
  wide.heights = list.heights;
  table->setDataSource(&wide);
  table->reloadData();
  EXPECT_EQ(table->getContainerSize(), Size(480, 250));
  EXPECT_EQ(table->getContentOffset(), Vec2(0, 0));
  EXPECT_EQ(shownIndices(table), (std::set<ssize_t>{0, 1, 2}));
  EXPECT_EQ(table->offsetFromIndex(3), Vec2(360, 0));
}

TEST_F(TableFixture, CellsAreReusedWhileScrolling) {
  build({100, 40, 160, 100, 100, 70, 130, 100, 100, 100, 50, 150});
  const int afterLoad = list.created;
  std::map<ssize_t, TableViewCell*> seen;
  for (float y = offsetY(); y <= 0.0f; y += 17.0f) {
    table->setContentOffset(Vec2(0, y));
    // Exactly the cells that overlap the view are in the container, each where it belongs.
    std::set<ssize_t> expected;
    float top = 1200.0f;  // the sum of the heights
    for (size_t i = 0; i < list.heights.size(); ++i) {
      float cellTop = top, cellBottom = top - list.heights[i];
      top = cellBottom;
      float screenBottom = 100 + y + cellBottom, screenTop = 100 + y + cellTop;
      if (screenTop > 100 && screenBottom < 350) expected.insert(static_cast<ssize_t>(i));
    }
    ASSERT_EQ(shownIndices(table), expected) << "offset " << y;
    for (ssize_t idx : expected) {
      EXPECT_EQ(table->cellAtIndex(idx)->getPosition(), table->offsetFromIndex(idx));
      seen[idx] = table->cellAtIndex(idx);
    }
  }
  EXPECT_EQ(seen.size(), list.heights.size());
  // Never more cells than fit in the view at once, however far the list scrolls.
  EXPECT_LE(list.created, afterLoad + 2);
  EXPECT_LE(list.created, 6);
}

TEST_F(TableFixture, ReloadAndUpdateRebuildCells) {
  build(std::vector<float>(10, 100.0f));
  table->setContentOffset(Vec2(0, -300));
  TableViewCell* before = table->cellAtIndex(5);
  ASSERT_NE(before, nullptr);
  int decorated = 0;
  list.decorate = [&](TableViewCell*) { ++decorated; };
  table->updateCellAtIndex(5);
  EXPECT_EQ(decorated, 1);
  EXPECT_EQ(table->cellAtIndex(5)->getIdx(), 5);
  table->updateCellAtIndex(99);  // out of range: nothing
  table->updateCellAtIndex(-1);
  EXPECT_EQ(decorated, 1);

  list.heights.resize(3, 100.0f);
  table->reloadData();
  EXPECT_EQ(table->getNumberOfCells(), 3);
  EXPECT_FLOAT_EQ(offsetY(), -50.0f);  // back at the top of the shorter list
  EXPECT_EQ(shownIndices(table), (std::set<ssize_t>{0, 1, 2}));
  EXPECT_EQ(table->cellAtIndex(5), nullptr);

  list.heights.clear();
  table->reloadData();
  EXPECT_TRUE(shownIndices(table).empty());
}

TEST_F(TableFixture, DragFollowsTheFingerAndReports) {
  build(std::vector<float>(10, 100.0f));
  drag(200, {204});
  EXPECT_TRUE(table->isDragging());
  EXPECT_FALSE(table->isTouchMoved()) << "within the move threshold";
  EXPECT_FLOAT_EQ(offsetY(), -750.0f);
  h.touchMoved(1, Vec2(230, 300));
  EXPECT_TRUE(table->isTouchMoved());
  EXPECT_FLOAT_EQ(offsetY(), -650.0f) << "the content sticks to the finger; x is ignored";
  EXPECT_FLOAT_EQ(table->getContentOffset().x, 0.0f);
  ASSERT_EQ(list.reports.size(), 1u);
  EXPECT_EQ(list.reports[0], Vec2(0, -650));

  // Held still before lifting: no flick, no more reports.
  h.advance(0.5f);
  h.touchEnded(1, Vec2(230, 300));
  EXPECT_FALSE(table->isDragging());
  EXPECT_FALSE(table->isTouchMoved());
  h.advance(0.5f);
  EXPECT_EQ(list.reports.size(), 1u);
  EXPECT_FLOAT_EQ(offsetY(), -650.0f);
}

TEST_F(TableFixture, BouncesBackToTheMinimumOffsetAfterAPullPastIt) {
  build(std::vector<float>(10, 100.0f));
  drag(200, {150, 120});  // pulled down 80 past the first row
  EXPECT_FLOAT_EQ(offsetY(), -830.0f);
  h.touchEnded(1, Vec2(200, 120));
  list.reports.clear();

  h.advance(ScrollView::kBounceDuration - hftest::HeadlessHarness::kFrame);
  EXPECT_LT(offsetY(), -750.0f) << "still on its way one frame before the end";
  EXPECT_TRUE(table->isAnimatingContentOffset());
  h.step();
  EXPECT_FLOAT_EQ(offsetY(), -750.0f);
  EXPECT_FALSE(table->isAnimatingContentOffset());
  // A report every frame of the way, rising steadily.
  ASSERT_EQ(list.reports.size(), 9u);
  for (size_t i = 1; i < list.reports.size(); ++i) EXPECT_GT(list.reports[i].y, list.reports[i - 1].y);
  EXPECT_NEAR(list.reports[0].y, -830.0f + 80.0f / 9.0f, 1e-3);
  h.advance(0.5f);
  EXPECT_EQ(list.reports.size(), 9u);
}

TEST_F(TableFixture, FlickDeceleratesAndStops) {
  build(std::vector<float>(30, 100.0f));
  drag(150, {160, 180, 200});  // 20 units in the last move: 1200 units a second
  h.touchEnded(1, Vec2(200, 200));
  EXPECT_TRUE(table->isDecelerating());
  float released = offsetY();
  h.step();
  EXPECT_NEAR(offsetY() - released, 20.0f, 1e-3);
  h.step();
  EXPECT_NEAR(offsetY() - released, 20.0f + 19.0f, 1e-3);
  h.advance(3.0f);
  EXPECT_FALSE(table->isDecelerating());
  float rest = offsetY();
  // 20 × (1 + 0.95 + 0.95² + ...) until the step drops under one unit.
  EXPECT_GT(rest - released, 300.0f);
  EXPECT_LT(rest - released, 400.0f);
  h.advance(1.0f);
  EXPECT_FLOAT_EQ(offsetY(), rest);
}

TEST_F(TableFixture, FlickPastTheEndBouncesBack) {
  build(std::vector<float>(5, 100.0f));  // room to scroll: 250
  drag(150, {160, 220, 280});
  h.touchEnded(1, Vec2(200, 280));
  h.advance(2.0f);
  EXPECT_FALSE(table->isDecelerating());
  EXPECT_FALSE(table->isAnimatingContentOffset());
  EXPECT_FLOAT_EQ(offsetY(), 0.0f);

  // A delegate that stops the motion from the report that crossed the edge has the last word.
  list.onScroll = [](TableView* t) {
    if (t->getContentOffset().y > 0.0f) t->stopAnimatedContentOffset();
  };
  table->setContentOffset(Vec2(0, -250));
  drag(150, {160, 220, 280});
  h.touchEnded(1, Vec2(200, 280));
  h.advance(1.0f);
  EXPECT_GT(offsetY(), 0.0f);
  EXPECT_FALSE(table->isAnimatingContentOffset());
}

TEST_F(TableFixture, AnimatedOffsetAndStop) {
  build(std::vector<float>(10, 100.0f));
  table->setContentOffsetInDuration(Vec2(0, -350), 0.5f);
  h.advance(0.25f);
  EXPECT_NEAR(offsetY(), -550.0f, 1e-3);
  table->stopAnimatedContentOffset();
  h.advance(0.5f);
  EXPECT_NEAR(offsetY(), -550.0f, 1e-3);
  table->setContentOffset(Vec2(0, -750), true);
  h.advance(ScrollView::kBounceDuration);
  EXPECT_FLOAT_EQ(offsetY(), -750.0f);

  // Taken out with cleanup in the middle of an animation and put back: it stands, and animates
  // again when asked.
  table->setContentOffset(Vec2(0, -450), true);
  h.step();
  RefPtr<TableView> keep(table);
  table->removeFromParent();
  EXPECT_FALSE(table->isAnimatingContentOffset());
  scene->addChild(table);
  float stood = offsetY();
  h.advance(0.5f);
  EXPECT_FLOAT_EQ(offsetY(), stood);
  table->setContentOffset(Vec2(0, -750), true);
  h.advance(ScrollView::kBounceDuration);
  EXPECT_FLOAT_EQ(offsetY(), -750.0f);

  // Without bouncing, offsets stay inside the limits.
  table->setBounceable(false);
  table->setContentOffset(Vec2(0, 100));
  EXPECT_FLOAT_EQ(offsetY(), 0.0f);
  table->setContentOffset(Vec2(0, -700));
  drag(300, {200, 100});
  EXPECT_FLOAT_EQ(offsetY(), -750.0f);
  h.touchEnded(1, Vec2(200, 100));
}

TEST_F(TableFixture, TouchDisabled) {
  build(std::vector<float>(10, 100.0f));
  table->setTouchEnabled(false);
  drag(200, {300});
  h.touchEnded(1, Vec2(200, 300));
  EXPECT_FLOAT_EQ(offsetY(), -750.0f);
  EXPECT_TRUE(list.touched.empty());

  // Disabled in the middle of a drag, from the scroll report: the finger is let go.
  table->setTouchEnabled(true);
  list.onScroll = [&](TableView* t) {
    if (t->isDragging()) t->setTouchEnabled(false);
  };
  drag(200, {250, 300});
  EXPECT_FLOAT_EQ(offsetY(), -700.0f);
  EXPECT_FALSE(table->isDragging());
  h.touchMoved(1, Vec2(200, 340));
  h.touchEnded(1, Vec2(200, 340));
  EXPECT_FLOAT_EQ(offsetY(), -700.0f);

  // Touches outside the view are never the table's.
  list.onScroll = nullptr;
  table->setTouchEnabled(true);
  drag(360, {330});
  EXPECT_FALSE(table->isDragging());
  h.touchEnded(1, Vec2(200, 330));
}

TEST_F(TableFixture, CellTouchedOnlyOnATap) {
  build(std::vector<float>(10, 100.0f));
  h.tap(Vec2(200, 280));  // cell 0 spans y 250..350
  EXPECT_EQ(list.touched, (std::vector<ssize_t>{0}));
  EXPECT_EQ(list.highlights, (std::vector<std::string>{"on 0", "off 0"}));

  list.touched.clear();
  list.highlights.clear();
  drag(280, {240, 200});
  h.touchEnded(1, Vec2(200, 200));
  h.advance(0.5f);
  EXPECT_TRUE(list.touched.empty());
  EXPECT_EQ(list.highlights, (std::vector<std::string>{"on 0", "off 0"}));

  // A small wobble under the threshold is still a tap.
  list.highlights.clear();
  h.touchBegan(1, Vec2(200, 180));
  h.touchMoved(1, Vec2(203, 183));
  h.touchEnded(1, Vec2(203, 183));
  EXPECT_EQ(list.touched, (std::vector<ssize_t>{1}));
}

TEST_F(TableFixture, MenuInACellLetsTheListScroll) {
  int fired = 0;
  giveEveryRowAButton(&fired, 16.0f);
  build(std::vector<float>(10, 100.0f));

  // The button of cell 0 sits at screen (300, 300).
  h.tap(Vec2(300, 300));
  EXPECT_EQ(fired, 1);
  EXPECT_EQ(list.touched, (std::vector<ssize_t>{0}));

  // A drag that starts on the button scrolls the list and the button does not fire.
  drag(300, {290, 270, 240});
  EXPECT_FLOAT_EQ(offsetY(), -810.0f);  // pulled 60 past the top
  h.touchMoved(1, Vec2(300, 360));
  h.touchEnded(1, Vec2(300, 360));
  EXPECT_EQ(fired, 1);
  EXPECT_EQ(list.touched.size(), 1u);
  EXPECT_FLOAT_EQ(offsetY(), -690.0f);
}

TEST_F(TableFixture, ClipsItsChildrenAndTheirButtons) {
  int fired = 0;
  giveEveryRowAButton(&fired, 0.0f);
  build(std::vector<float>(10, 100.0f));
  h.step();
  const auto& frame = h.renderer()->lastFrame();
  ASSERT_GE(frame.size(), 2u);
  EXPECT_EQ(frame.front().type, RenderCommandType::PushScissor);
  EXPECT_EQ(frame.front().scissor, Rect(50, 100, 300, 250));
  EXPECT_EQ(frame.back().type, RenderCommandType::PopScissor);

  // Cell 2 spans screen y 50..150, half of it under the view's bottom edge; its button covers
  // y 70..130 and takes no touch where it is clipped away.
  ASSERT_NE(table->cellAtIndex(2), nullptr);
  h.tap(Vec2(300, 90));
  EXPECT_EQ(fired, 0);
  h.tap(Vec2(300, 110));
  EXPECT_EQ(fired, 1);
}

}  // namespace

namespace {

// A list that, like a panel sliding with its list, freezes the table from its scroll reports
// and hands it back later: rising while a finger drags the list up, falling when the list was
// pulled past its top and let go.
TEST_F(TableFixture, DelegateMayFreezeAndReleaseTheTableFromItsReports) {
  build(std::vector<float>(10, 100.0f));
  float last = offsetY();
  bool sliding = false;
  bool lowered = true;
  std::vector<std::string> slides;
  auto settle = [&](TableView* t) {
    sliding = false;
    t->stopAnimatedContentOffset();
    t->setTouchEnabled(true);
    t->setContentOffset(Vec2(0, t->getMinContainerOffset().y), true);
  };
  auto slide = [&](TableView* t, const char* name) {
    sliding = true;
    slides.push_back(name);
    t->stopAnimatedContentOffset();
    t->setTouchEnabled(false);
    t->runAction(Sequence::create({DelayTime::create(0.25f), CallFunc::create([&, t] { settle(t); })}));
  };
  list.onScroll = [&](TableView* t) {
    float y = t->getContentOffset().y;
    if (y > last && !sliding && lowered && t->isDragging()) {
      lowered = false;
      slide(t, "rise");
    }
    last = y;
    if (y < t->getMinContainerOffset().y && !sliding && !lowered && !t->isDragging()) {
      lowered = true;
      slide(t, "fall");
    }
  };

  // Up: the first report freezes the table; the rest of the drag does nothing.
  drag(150, {200, 260});
  EXPECT_EQ(slides, (std::vector<std::string>{"rise"}));
  EXPECT_FLOAT_EQ(offsetY(), -700.0f);
  h.touchEnded(1, Vec2(200, 260));
  h.advance(0.25f);
  EXPECT_FALSE(sliding);
  EXPECT_TRUE(table->isTouchEnabled());
  h.advance(ScrollView::kBounceDuration);
  EXPECT_FLOAT_EQ(offsetY(), -750.0f) << "settled back to the top of the list";

  // Pulled down past the top and let go: the bounce-back's first report freezes it where it is.
  drag(200, {170, 120});
  h.touchEnded(1, Vec2(200, 120));
  h.step();
  EXPECT_EQ(slides, (std::vector<std::string>{"rise", "fall"}));
  float frozen = offsetY();
  EXPECT_LT(frozen, -750.0f);
  h.advance(0.2f);
  EXPECT_FLOAT_EQ(offsetY(), frozen);
  h.advance(0.05f + ScrollView::kBounceDuration);
  EXPECT_FLOAT_EQ(offsetY(), -750.0f);
  EXPECT_EQ(slides.size(), 2u);
}

}  // namespace
