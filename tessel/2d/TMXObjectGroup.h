// An object group of a TMX map: its name, offset, properties and objects (one dictionary each).
#pragma once

#include <string>

#include "base/Ref.h"
#include "base/Value.h"
#include "math/Vec2.h"

namespace tessel {

class TMXObjectGroup : public Ref {
public:
    TMXObjectGroup() = default;

    std::string groupName;
    /// Pixels.
    Vec2 positionOffset;
    ValueMap properties;
    ValueVector objects;
};

} // namespace tessel
