// A row of a table view: a node that knows the index it shows, -1 while it is free.
#pragma once

#include <cstdint>

#include "2d/Node.h"

namespace tessel::extension {

class TableViewCell : public Node {
public:
    /// A new autoreleased free cell, or null when init fails.
    static TableViewCell* create();

    int64_t getIdx() const { return _idx; }
    void setIdx(int64_t index) { _idx = index; }
    /// Marks the cell free (index -1).
    void reset() { _idx = -1; }

protected:
    TableViewCell() = default;

    int64_t _idx = -1;
};

} // namespace tessel::extension
