/*
 * Keeps a scrolling list filled with just the cells that overlap the view. Reloading measures the
 * cells into m_positions, a running sum of extents that the index and offset lookups work from,
 * then sizes the container and moves to the start. Scrolling and view resizes run layoutCells,
 * which recycles cells outside the visible range and has updateCellAtIndex request the missing
 * ones. m_cellsUsed, m_indices and each cell's own index describe the same set, so placeCell and
 * moveCellOutOfSight change them together. The touch handlers hold one highlighted cell until a
 * drag, lift, cancel or recycle lets it go.
 */
#include "engine/scene/TableView.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/events/Touch.h"

namespace engine {

TableView::~TableView() = default;

TableView* TableView::create(TableViewDataSource* dataSource, const Size& viewSize, Node* container) {
  TableView* table = new (std::nothrow) TableView();
  if (table == nullptr) return nullptr;
  bool ok = table->initWithViewSize(viewSize, container);
  if (ok) {
    table->m_dataSource = dataSource;
    // Without a data source m_positions stays empty and the table counts zero cells until
    // reloadData is called.
    if (dataSource) table->reloadData();
  }
  return finishCreate(table, ok);
}

bool TableView::initWithViewSize(const Size& viewSize, Node* container) {
  if (!ScrollView::initWithViewSize(viewSize, container)) return false;
  setDirection(Direction::VERTICAL);
  return true;
}

void TableView::setDelegate(TableViewDelegate* delegate) {
  m_tableDelegate = delegate;
  ScrollView::setDelegate(delegate);
}

void TableView::setVerticalFillOrder(VerticalFillOrder order) {
  if (order == m_fillOrder) return;
  m_fillOrder = order;
  // Positions along the list do not depend on the order, but cell origins in the container do, so
  // cells already shown have to be placed again.
  if (!m_cellsUsed.empty()) reloadData();
}

// --- geometry ------------------------------------------------------------------------------------

float TableView::cellExtent(const Size& size) const { return isVertical() ? size.height : size.width; }

// Stores one entry more than there are cells: extents 40, 60 and 50 give 0, 40, 100, 150. An empty
// list still gets the single entry 0, which tells it apart from a table never loaded.
void TableView::updateCellPositions() {
  m_positions.clear();
  ssize_t count = m_dataSource ? m_dataSource->numberOfCellsInTableView(this) : 0;
  if (count < 0) count = 0;
  m_positions.reserve(static_cast<size_t>(count) + 1);
  float at = 0.0f;
  m_positions.push_back(at);
  for (ssize_t i = 0; i < count; ++i) {
    // A negative extent counts as zero, so the entries never decrease; the binary searches over
    // them rely on that.
    at += std::max(0.0f, cellExtent(m_dataSource->tableCellSizeForIndex(this, i)));
    m_positions.push_back(at);
  }
}

void TableView::updateContentSize() {
  float total = m_positions.empty() ? 0.0f : m_positions.back();
  const Size& view = getViewSize();
  setContainerSize(isVertical() ? Size(view.width, total) : Size(total, view.height));
}

float TableView::distanceFromStart(const Vec2& p) const {
  if (!isVertical()) return p.x;
  if (m_fillOrder == VerticalFillOrder::BOTTOM_UP) return p.y;
  // Container y grows upward, so a top-down list measures from the top edge: in a content height
  // of 150, y = 110 is distance 40.
  return getContainer()->getContentSize().height - p.y;
}

Vec2 TableView::offsetFromIndex(ssize_t idx) const {
  // The zero vector is also the origin of a real cell, so a caller cannot recognise a bad index
  // from the result.
  if (idx < 0 || idx >= getNumberOfCells()) return Vec2::ZERO;
  size_t i = static_cast<size_t>(idx);
  if (!isVertical()) return Vec2(m_positions[i], 0.0f);
  if (m_fillOrder == VerticalFillOrder::BOTTOM_UP) return Vec2(0.0f, m_positions[i]);
  // The origin is the bottom edge, where the cell ends when seen from the top: with positions 0,
  // 40, 100, 150, cell 0 sits at y = 110 and cell 2 at y = 0.
  return Vec2(0.0f, m_positions.back() - m_positions[i + 1]);
}

ssize_t TableView::indexFromOffset(const Vec2& containerPoint) const {
  ssize_t count = getNumberOfCells();
  if (count == 0) return TableViewCell::INVALID_INDEX;
  float d = distanceFromStart(containerPoint);
  ssize_t idx;
  // Cells take in their bottom (left) edge in container space; seen from the top of a top-down
  // list that is the far edge.
  if (isVertical() && m_fillOrder == VerticalFillOrder::TOP_DOWN) {
    if (d <= 0.0f || d > m_positions.back()) return TableViewCell::INVALID_INDEX;
    // A distance equal to a boundary belongs to the cell before it: with positions 0, 40, 100,
    // distance 40 finds entry 1 and gives cell 0.
    idx = std::lower_bound(m_positions.begin(), m_positions.end(), d) - m_positions.begin() - 1;
  } else {
    if (d < 0.0f || d >= m_positions.back()) return TableViewCell::INVALID_INDEX;
    // Here the boundary belongs to the cell that starts there: distance 40 finds entry 2 and gives
    // cell 1.
    idx = std::upper_bound(m_positions.begin(), m_positions.end(), d) - m_positions.begin() - 1;
  }
  return std::min(std::max<ssize_t>(idx, 0), count - 1);
}

void TableView::setViewSize(const Size& size) {
  ScrollView::setViewSize(size);
  // A first call comes from the scroll view's own set-up, before there is any list.
  if (m_positions.empty()) return;
  // Extents are not asked for again; only the size across the list and the visible range follow
  // the view.
  updateContentSize();
  layoutCells();
}

// --- cells -------------------------------------------------------------------------------------------

TableViewCell* TableView::cellAtIndex(ssize_t idx) const {
  // The set answers for indices not shown, INVALID_INDEX included, without a walk through the
  // cells.
  if (m_indices.count(idx) == 0) return nullptr;
  for (const auto& cell : m_cellsUsed) {
    if (cell->getIdx() == idx) return cell.get();
  }
  return nullptr;
}

TableViewCell* TableView::dequeueCell() {
  if (m_cellsFreed.empty()) return nullptr;
  RefPtr<TableViewCell> cell = m_cellsFreed.front();
  m_cellsFreed.erase(m_cellsFreed.begin());
  // The queue has given up its reference and the local one ends here, so the autoreleased one
  // keeps the cell alive for the caller.
  cell->retain();
  cell->autorelease();
  return cell.get();
}

void TableView::dropTouchedCell() {
  if (!m_touchedCell) return;
  RefPtr<TableViewCell> cell = m_touchedCell;
  // Cleared before the delegate runs, so a call back into the table finds nothing to drop and the
  // unhighlight is reported once.
  m_touchedCell = nullptr;
  if (m_tableDelegate) m_tableDelegate->tableCellUnhighlight(this, cell.get());
}

void TableView::moveCellOutOfSight(TableViewCell* cell) {
  RefPtr<TableViewCell> keep(cell);
  // The delegate is told first, while the cell still has its index and its place in the container.
  if (m_tableDelegate) m_tableDelegate->tableCellWillRecycle(this, cell);
  if (cell == m_touchedCell.get()) dropTouchedCell();
  m_cellsUsed.erase(std::remove(m_cellsUsed.begin(), m_cellsUsed.end(), keep), m_cellsUsed.end());
  // Must come before reset(), which wipes the index needed to find the entry.
  m_indices.erase(cell->getIdx());
  cell->reset();
  if (std::find(m_cellsFreed.begin(), m_cellsFreed.end(), keep) == m_cellsFreed.end()) m_cellsFreed.push_back(keep);
  if (cell->getParent() == getContainer()) getContainer()->removeChild(cell, true);
}

void TableView::placeCell(TableViewCell* cell, ssize_t idx) {
  RefPtr<TableViewCell> keep(cell);
  // A data source that hands back a cell without dequeuing it, or one still shown elsewhere,
  // still gets a consistent table.
  m_cellsFreed.erase(std::remove(m_cellsFreed.begin(), m_cellsFreed.end(), keep), m_cellsFreed.end());
  auto used = std::find(m_cellsUsed.begin(), m_cellsUsed.end(), keep);
  if (used != m_cellsUsed.end()) {
    // A cell still listed under another index leaves that entry first, or two indices would claim
    // it.
    m_indices.erase(cell->getIdx());
    m_cellsUsed.erase(used);
  }
  cell->setIdx(idx);
  cell->setIgnoreAnchorPointForPosition(false);
  // With a zero anchor the position is the bottom-left corner, which is what offsetFromIndex
  // returns.
  cell->setAnchorPoint(Vec2::ZERO);
  cell->setPosition(offsetFromIndex(idx));
  if (cell->getParent() != getContainer()) {
    if (cell->getParent() != nullptr) cell->removeFromParentAndCleanup(false);
    getContainer()->addChild(cell);
  }
  // Keeps m_cellsUsed sorted; the search is valid because the cell was taken out of the list
  // before its index changed.
  auto at = std::lower_bound(m_cellsUsed.begin(), m_cellsUsed.end(), idx,
                             [](const RefPtr<TableViewCell>& c, ssize_t i) { return c->getIdx() < i; });
  m_cellsUsed.insert(at, keep);
  m_indices.insert(idx);
}

void TableView::updateCellAtIndex(ssize_t idx) {
  if (m_dataSource == nullptr || idx < 0 || idx >= getNumberOfCells()) return;
  RefPtr<TableView> keep(this);
  // The old cell is queued before the data source is asked, so it can be dequeued and refilled for
  // this very index.
  if (TableViewCell* old = cellAtIndex(idx)) moveCellOutOfSight(old);
  TableViewCell* cell = m_dataSource->tableCellAtIndex(this, idx);
  if (cell == nullptr) {
    engine::log("TableView: the data source gave no cell for index %zd", idx);
    return;
  }
  placeCell(cell, idx);
}

void TableView::reloadData() {
  RefPtr<TableView> keep(this);
  // Works on a copy, since moveCellOutOfSight erases from m_cellsUsed during the loop.
  std::vector<RefPtr<TableViewCell>> shown = m_cellsUsed;
  for (const auto& cell : shown) moveCellOutOfSight(cell.get());
  dropTouchedCell();
  updateCellPositions();
  updateContentSize();
  // The start of the list: its top for vertical tables, its left end for horizontal ones.
  setContentOffset(isVertical() ? Vec2(0.0f, getMinContainerOffset().y) : Vec2::ZERO, false);
}

void TableView::onScrolled() { layoutCells(); }

void TableView::layoutCells() {
  // A callback that resizes the view during a pass ends up here again; the nested call returns and
  // the running pass keeps its range.
  if (m_layingOut) return;
  m_layingOut = true;
  RefPtr<TableView> keep(this);
  ssize_t count = getNumberOfCells();
  ssize_t first = 0;
  // This empty range recycles every shown cell and requests none when the list is empty or wholly
  // out of view.
  ssize_t last = -1;
  if (count > 0) {
    // The view's rectangle in the container's space, as distances along the list.
    Node* container = getContainer();
    // Converting two opposite corners through world space takes in the container's offset and
    // scale; which one is nearer the start depends on the fill order, hence the min and max.
    Vec2 a = container->convertToNodeSpace(convertToWorldSpace(Vec2::ZERO));
    Vec2 b = container->convertToNodeSpace(convertToWorldSpace(Vec2(getViewSize().width, getViewSize().height)));
    float da = distanceFromStart(a);
    float db = distanceFromStart(b);
    float lo = std::min(da, db);
    float hi = std::max(da, db);
    float total = m_positions.back();
    if (hi > 0.0f && lo < total) {
      // Cells that merely touch the view's edge are left out: with positions 0, 40, 100, 150 and a
      // view from 40 to 100, both searches give cell 1.
      first = std::upper_bound(m_positions.begin(), m_positions.end(), lo) - m_positions.begin() - 1;
      last = std::lower_bound(m_positions.begin(), m_positions.end(), hi) - m_positions.begin() - 1;
      first = std::min(std::max<ssize_t>(first, 0), count - 1);
      last = std::min(std::max<ssize_t>(last, 0), count - 1);
    }
  }
  std::vector<RefPtr<TableViewCell>> shown = m_cellsUsed;
  for (const auto& cell : shown) {
    // Recycling comes before filling, so cells that just left can be reused in the same pass.
    if (cell->getIdx() < first || cell->getIdx() > last) moveCellOutOfSight(cell.get());
  }
  for (ssize_t i = first; i <= last; ++i) {
    if (m_indices.count(i) == 0) updateCellAtIndex(i);
  }
  m_layingOut = false;
}

// --- touches -----------------------------------------------------------------------------------------

bool TableView::onTouchBegan(Touch* touch, Event* event) {
  if (!ScrollView::onTouchBegan(touch, event)) return false;
  ssize_t idx = indexFromOffset(getContainer()->convertToNodeSpace(touch->getLocation()));
  if (TableViewCell* cell = cellAtIndex(idx)) {
    m_touchedCell = cell;
    if (m_tableDelegate) m_tableDelegate->tableCellHighlight(this, cell);
  }
  return true;
}

void TableView::onTouchMoved(Touch* touch, Event* event) {
  RefPtr<TableView> keep(this);
  ScrollView::onTouchMoved(touch, event);
  // A move by a touch other than the tracked one ends the highlight as well.
  if (m_touchedCell && (isTouchMoved() || getTrackedTouch() != touch)) dropTouchedCell();
}

void TableView::onTouchEnded(Touch* touch, Event* event) {
  RefPtr<TableView> keep(this);
  if (touch == getTrackedTouch() && m_touchedCell && !isTouchMoved()) {
    RefPtr<TableViewCell> cell = m_touchedCell;
    // Released before the callbacks, so a delegate that reloads the table does not cause a second
    // unhighlight.
    m_touchedCell = nullptr;
    Vec2 at = touch->getLocation();
    // The view test matters for a cell partly scrolled out, whose box reaches beyond the visible
    // area.
    bool onCell = cell->getParent() == getContainer() && cell->getWorldBoundingBox().containsPoint(at) &&
                  getViewRect().containsPoint(at);
    if (m_tableDelegate) {
      m_tableDelegate->tableCellUnhighlight(this, cell.get());
      if (onCell) m_tableDelegate->tableCellTouched(this, cell.get());
    }
  } else {
    dropTouchedCell();
  }
  ScrollView::onTouchEnded(touch, event);
}

void TableView::onTouchCancelled(Touch* touch, Event* event) {
  RefPtr<TableView> keep(this);
  dropTouchedCell();
  ScrollView::onTouchCancelled(touch, event);
}

}  // namespace engine
