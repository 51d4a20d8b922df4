// How a layout manager sees a layout: the area to arrange in and the children to place.
#pragma once

#include "base/RefVector.h"
#include "math/Size.h"

namespace tessel {
class Node;
}

namespace tessel::ui {

class LayoutManager;

class LayoutProtocol {
public:
    virtual ~LayoutProtocol() = default;

    /// A new autoreleased manager for the layout's type, or null when the type arranges nothing.
    virtual LayoutManager* createLayoutManager() = 0;
    /// The area the children are placed in, in the layout's space from (0, 0).
    virtual Size getLayoutContentSize() const = 0;
    /// The children in child order.
    virtual const RefVector<Node*>& getLayoutElements() const = 0;
    /// Places the children when something changed since the last arrangement.
    virtual void doLayout() = 0;
};

} // namespace tessel::ui
