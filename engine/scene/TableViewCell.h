#pragma once
// One row (or column) of a TableView. The table places it with its bottom-left corner at the
// cell's origin and keeps its index; a cell that scrolled out of sight waits in the table's
// reuse queue with its index reset until the data source dequeues it again.
#include <sys/types.h>

#include "engine/scene/Node.h"

namespace engine {

class TableViewCell : public Node {
 public:
  static constexpr ssize_t INVALID_INDEX = -1;

  static TableViewCell* create();

  ssize_t getIdx() const { return m_idx; }
  void setIdx(ssize_t idx) { m_idx = idx; }
  // Forgets the index (the table calls it when the cell goes to the reuse queue).
  virtual void reset() { m_idx = INVALID_INDEX; }

  TableViewCell() = default;

 private:
  ssize_t m_idx = INVALID_INDEX;
};

}  // namespace engine
