// One tileset of a TMX map: its first global tile id, tile size, spacing, margin and image.
#pragma once

#include <cstdint>
#include <string>

#include "base/Ref.h"
#include "math/Rect.h"
#include "math/Size.h"

namespace tessel {

class TMXTilesetInfo : public Ref {
public:
    /// Bit 31 of a GID: the tile is mirrored horizontally.
    static constexpr uint32_t kFlippedHorizontally = 0x80000000u;
    /// Bit 30: mirrored vertically.
    static constexpr uint32_t kFlippedVertically = 0x40000000u;
    /// Bit 29: mirrored along the diagonal (turned, with the other two flags).
    static constexpr uint32_t kFlippedDiagonally = 0x20000000u;
    /// The tile id proper.
    static constexpr uint32_t kGidMask = 0x1FFFFFFFu;

    TMXTilesetInfo() = default;

    /// The tile's rectangle in the image, in pixels; the flags of the GID are ignored.
    Rect getRectForGID(uint32_t gid) const;

    std::string name;
    uint32_t firstGid = 0;
    Size tileSize;
    int spacing = 0;
    int margin = 0;
    std::string sourceImage;
    /// Pixels; filled from the loaded texture by the tile layer.
    Size imageSize;
};

} // namespace tessel
