/*
 * Makes a cell that has no index until setIdx gives one.
 */
#include "engine/scene/TableViewCell.h"

namespace engine {

TableViewCell* TableViewCell::create() { return createObject<TableViewCell>(); }

}  // namespace engine
