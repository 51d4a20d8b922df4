/*
 * Finds a tile's pixel rectangle in its tileset image from its GID, counting tiles row by row.
 */
#include "2d/TMXTilesetInfo.h"

namespace tessel {

Rect TMXTilesetInfo::getRectForGID(uint32_t gid) const {
    // With first GID 1, 32-pixel tiles, spacing 2, margin 1 and a 102-pixel-wide image, columns is
    // 103 / 34, cut to 3; GID 6 has id 5, so column 2, row 1, at (69, 35).
    const uint32_t id = (gid & kGidMask) - firstGid;
    const float stepX = tileSize.width + float(spacing);
    const float stepY = tileSize.height + float(spacing);
    // The margin is subtracted once: the last column needs no spacing after it.
    const float columnsFloat =
        stepX > 0.0f ? (imageSize.width - float(margin) + float(spacing)) / stepX : 0.0f;
    // Clamped first, since converting a float outside the range of uint32_t is undefined.
    const uint32_t columns = columnsFloat >= 4294967295.0f ? 0xFFFFFFFFu
                             : columnsFloat >= 1.0f        ? uint32_t(columnsFloat)
                                                           : 0u;
    // Avoids dividing by zero when the image is narrower than a tile or its size is not filled in
    // yet; the tiles then count as one row.
    if (columns == 0) {
        return {float(margin) + float(id) * stepX, float(margin), tileSize.width, tileSize.height};
    }
    return {float(margin) + float(id % columns) * stepX, float(margin) + float(id / columns) * stepY,
            tileSize.width, tileSize.height};
}

} // namespace tessel
