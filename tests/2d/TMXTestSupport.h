// TMX fixtures for the tile-map tests: a generated tileset of asymmetric tiles and map text built from
// small pieces.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "SpriteTestSupport.h"
#include "base/TextJoin.h"

namespace tessel::test {

/// 16 x 8 pixels: tile 0 (GID firstgid) shows red, green, blue and yellow quadrants (top left, top right,
/// bottom left, bottom right), so flips and turns show; tile 1 is white.
inline SheetImage tmxTilesetImage() {
    SheetImage image(16, 8);
    image.fill(0, 0, 4, 4, kRed);
    image.fill(4, 0, 4, 4, kGreen);
    image.fill(0, 4, 4, 4, kBlue);
    image.fill(4, 4, 4, 4, kYellow);
    image.fill(8, 0, 8, 8, kWhite);
    return image;
}

/// The tileset element of tmxTilesetImage() saved as `image`.
inline std::string tmxTileset(int firstGid, const std::string& image = "tiles.png") {
    return tessel::joinText("<tileset firstgid=\"", firstGid,
                            "\" name=\"tiles\" tilewidth=\"8\" tileheight=\"8\"><image source=\"", image,
                            "\" width=\"16\" height=\"8\"/></tileset>");
}

/// An unencoded data element of the GIDs.
inline std::string tmxXmlData(const std::vector<uint32_t>& gids) {
    std::string out = "<data>";
    for (uint32_t gid : gids) {
        out += tessel::joinText("<tile gid=\"", gid, "\"/>");
    }
    return out + "</data>";
}

/// A layer element around its data.
inline std::string tmxLayer(const std::string& name, int width, int height, const std::string& data,
                            const std::string& extra = "") {
    return tessel::joinText("<layer name=\"", name, "\" width=\"", width, "\" height=\"", height, "\"", extra,
                            ">", data, "</layer>");
}

/// A map element of 8 x 8 pixel tiles around its content.
inline std::string tmxMap(const std::string& orientation, int width, int height, const std::string& content) {
    return tessel::joinText("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<map version=\"1.0\" orientation=\"",
                            orientation, "\" width=\"", width, "\" height=\"", height,
                            "\" tilewidth=\"8\" tileheight=\"8\">", content, "</map>");
}

} // namespace tessel::test
