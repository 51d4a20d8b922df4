// One tile layer of a TMX map as read: its name, size, GIDs, visibility, opacity, offset and properties.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/Ref.h"
#include "base/Value.h"
#include "math/Size.h"
#include "math/Vec2.h"

namespace tessel {

class TMXLayerInfo : public Ref {
public:
    TMXLayerInfo() = default;

    ValueMap properties;
    std::string name;
    /// In tiles.
    Size layerSize;
    /// layer width x layer height GIDs, row by row from the top row; empty while the layer has no data
    /// (none read yet, an unsupported encoding, or data that could not be decoded).
    std::vector<uint32_t> tiles;
    bool visible = true;
    uint8_t opacity = 255;
    /// In tiles.
    Vec2 offset;
};

} // namespace tessel
