/*
 * Creates a cell in two phases, allocation and init, and hands a successful one to the autorelease
 * pool.
 */
#include "extensions/TableViewCell.h"

#include <new>

namespace tessel::extension {

TableViewCell* TableViewCell::create() {
    auto* cell = new (std::nothrow) TableViewCell();
    if (cell != nullptr && cell->init()) {
        cell->autorelease();
        return cell;
    }
    delete cell;
    return nullptr;
}

} // namespace tessel::extension
