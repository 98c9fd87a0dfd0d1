#pragma once
// A ScrollView whose content is a list of cells supplied by a data source, laid out in one
// column (vertical) or one row (horizontal). Only the cells that show in the view exist as
// children of the container; a cell that scrolls out of sight goes to a reuse queue, from which
// the data source takes it back with dequeueCell() when it builds another cell.
//
// Vertical tables fill top-down by default: cell 0 at the top of the content, and a fresh table
// (or a reload) shows the top of the list, that is the minimum y offset. Bottom-up tables put
// cell 0 at the bottom of the content.
//
// A finger that goes down on a cell highlights it; lifting it without a drag (isTouchMoved) on
// the same cell reports tableCellTouched. A drag unhighlights the cell and touches nothing.
#include <sys/types.h>

#include <set>
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/scene/ScrollView.h"
#include "engine/scene/TableViewCell.h"

namespace engine {

class TableView;

class TableViewDataSource {
 public:
  virtual ~TableViewDataSource() = default;
  // The size of one cell; the default asks cellSizeForTable.
  virtual Size tableCellSizeForIndex(TableView* table, ssize_t idx) { return cellSizeForTable(table); }
  // The size shared by all cells, for tables whose cells are all alike.
  virtual Size cellSizeForTable(TableView* table) { return Size::ZERO; }
  // The cell for the index: a dequeued cell refilled, or a new one (autoreleased).
  virtual TableViewCell* tableCellAtIndex(TableView* table, ssize_t idx) = 0;
  virtual ssize_t numberOfCellsInTableView(TableView* table) = 0;
};

class TableViewDelegate : public ScrollViewDelegate {
 public:
  virtual void tableCellTouched(TableView* table, TableViewCell* cell) {}
  virtual void tableCellHighlight(TableView* table, TableViewCell* cell) {}
  virtual void tableCellUnhighlight(TableView* table, TableViewCell* cell) {}
  // The cell is about to go to the reuse queue.
  virtual void tableCellWillRecycle(TableView* table, TableViewCell* cell) {}
};

class TableView : public ScrollView {
 public:
  enum class VerticalFillOrder { TOP_DOWN, BOTTOM_UP };

  // Neither the data source nor the delegate is retained. The table loads its cells at once
  // when a data source is given; set the fill order and call reloadData() afterwards to change
  // how they are laid out.
  static TableView* create(TableViewDataSource* dataSource, const Size& viewSize, Node* container = nullptr);

  bool initWithViewSize(const Size& viewSize, Node* container = nullptr);

  void setDataSource(TableViewDataSource* dataSource) { m_dataSource = dataSource; }
  TableViewDataSource* getDataSource() const { return m_dataSource; }
  // The delegate also hears the scroll reports.
  void setDelegate(TableViewDelegate* delegate);
  TableViewDelegate* getDelegate() const { return m_tableDelegate; }

  // Changing the order reloads the cells.
  void setVerticalFillOrder(VerticalFillOrder order);
  VerticalFillOrder getVerticalFillOrder() const { return m_fillOrder; }

  // Asks the data source again for the number of cells and their sizes, sends every cell to
  // the reuse queue and shows the start of the list (top, or left for horizontal tables).
  void reloadData();
  // Rebuilds the cell at the index if it is in range (shown or not).
  void updateCellAtIndex(ssize_t idx);
  // The cell now shown for the index, or null.
  TableViewCell* cellAtIndex(ssize_t idx) const;
  // A cell from the reuse queue (autoreleased), or null when the queue is empty.
  TableViewCell* dequeueCell();

  // The cell's origin in the container.
  Vec2 offsetFromIndex(ssize_t idx) const;
  // The index of the cell under a point of the container, or INVALID_INDEX.
  ssize_t indexFromOffset(const Vec2& containerPoint) const;
  ssize_t getNumberOfCells() const { return static_cast<ssize_t>(m_positions.empty() ? 0 : m_positions.size() - 1); }

  void setViewSize(const Size& size) override;

  TableView() = default;
  ~TableView() override;

 protected:
  bool onTouchBegan(Touch* touch, Event* event) override;
  void onTouchMoved(Touch* touch, Event* event) override;
  void onTouchEnded(Touch* touch, Event* event) override;
  void onTouchCancelled(Touch* touch, Event* event) override;
  void onScrolled() override;

 private:
  // Distance of a container point from the start of the list, along the scroll direction.
  float distanceFromStart(const Vec2& containerPoint) const;
  float cellExtent(const Size& size) const;
  bool isVertical() const { return getDirection() != Direction::HORIZONTAL; }
  void updateCellPositions();
  void updateContentSize();
  void layoutCells();
  void moveCellOutOfSight(TableViewCell* cell);
  void placeCell(TableViewCell* cell, ssize_t idx);
  void dropTouchedCell();

  TableViewDataSource* m_dataSource = nullptr;
  TableViewDelegate* m_tableDelegate = nullptr;
  VerticalFillOrder m_fillOrder = VerticalFillOrder::TOP_DOWN;
  // m_positions[i] is where cell i starts along the list, m_positions[n] the total length.
  std::vector<float> m_positions;
  std::vector<RefPtr<TableViewCell>> m_cellsUsed;  // sorted by index
  std::vector<RefPtr<TableViewCell>> m_cellsFreed;
  std::set<ssize_t> m_indices;
  RefPtr<TableViewCell> m_touchedCell;
  bool m_layingOut = false;
};

}  // namespace engine
