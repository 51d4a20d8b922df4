// Tile maps drawn on the headless surface from a generated tileset: cells placed for each orientation,
// flips and diagonal turns from the GID flags, layer order and tags, automatic vertex z, tile removal,
// and GIDs outside the tileset image.
#include "2d/TMXTiledMap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "2d/Scene.h"
#include "2d/Sprite.h"
#include "2d/TMXLayer.h"
#include "2d/TMXMapInfo.h"
#include "SpriteTestSupport.h"
#include "TMXTestSupport.h"
#include "base/TextJoin.h"
#include "renderer/TextureAtlas.h"
#include "support/LogCapture.h"

namespace tessel::test {
namespace {

// Packed colours of one drawn tile as seen on screen. The tables fill it by position in braces, so
// the order of the fields must stay top row first, left before right.
struct Quadrants {
    uint32_t topLeft, topRight, bottomLeft, bottomRight;
};

// The colours at the centres of the four quadrants of the 8 x 8 box at (x, y), origin bottom left.
Quadrants quadrantsAt(int x, int y) {
    // Reads the surface as last rendered, so renderScene() has to come first. Offsets 2 and 6 fall
    // in the middle of the 4-pixel quadrants, away from their edges; with y running up, y + 6 is
    // the top row.
    const RgbaPixels pixels = readPixels(0, 0, GlTestContext::kWidthInPixels, GlTestContext::kHeightInPixels);
    return {pixels.at(x + 2, y + 6), pixels.at(x + 6, y + 6), pixels.at(x + 2, y + 2),
            pixels.at(x + 6, y + 2)};
}

::testing::AssertionResult quadrantsAre(const Quadrants& a, const Quadrants& e) {
    if (a.topLeft == e.topLeft && a.topRight == e.topRight && a.bottomLeft == e.bottomLeft &&
        a.bottomRight == e.bottomRight) {
        return ::testing::AssertionSuccess();
    }
    // Hexadecimal shows the separate channels of a packed colour.
    return ::testing::AssertionFailure() << std::hex << "quadrants " << a.topLeft << " " << a.topRight << " "
                                         << a.bottomLeft << " " << a.bottomRight << ", expected " << e.topLeft
                                         << " " << e.topRight << " " << e.bottomLeft << " " << e.bottomRight;
}

// Tile 0 of tmxTilesetImage() drawn without flips. All four colours differ, so any flip or turn
// changes the result.
constexpr Quadrants kUpright{kRed, kGreen, kBlue, kYellow};

// Puts the generated tileset image where the map texts expect it, then loads and draws maps for
// the tests, which check the pixels or the layers found by tag.
class TMXTiledMapTest : public SpriteSceneTest {
protected:
    // The base sets up first, because the image goes into its folder. A fatal assertion in the
    // base leaves that function alone, not this one, hence the check before going on.
    void SetUp() override {
        SpriteSceneTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        ASSERT_TRUE(writePng(folder.path() / "tiles.png", tmxTilesetImage()));
    }
    // Loads the text, adds the map to the scene and renders once, so pixels can be read straight
    // away. A failure is recorded without stopping, as fatal assertions need a void function;
    // callers must therefore test the result for null. Tests that show several maps remove each
    // one before the next.
    TMXTiledMap* showMap(const std::string& text) {
        TMXTiledMap* map = TMXTiledMap::createWithXML(text, folder.path().string());
        EXPECT_NE(map, nullptr);
        if (map != nullptr) {
            scene()->addChild(map);
            renderScene();
        }
        return map;
    }
    // Gives null both when no child has the tag and when the child is not a layer. The map itself
    // must not be null.
    static TMXLayer* layerAt(TMXTiledMap* map, int tag) {
        return dynamic_cast<TMXLayer*>(map->getChildByTag(tag));
    }
};

// A single tile in cell (1, 1) is drawn for each orientation. Orthogonal: x = 8, y = (4 - 1 - 1) *
// 8 = 16. Hexagonal columns step by three quarters of a tile, 6, and the odd column sits half a
// tile lower, 16 - 4 = 12. Staggered rows step by half a tile, and the odd row moves half a tile
// right, 8 + 4 = 12.
TEST_F(TMXTiledMapTest, PlacesCellsForEachOrientation) {
    struct Row {
        const char* orientation;
        int x, y; // where cell (1, 1) of a 4 x 4 layer of 8 x 8 tiles lands
    };
    const Row rows[] = {
        {"orthogonal", 8, 16}, {"hexagonal", 6, 12}, {"isometric", 12, 16}, {"staggered", 12, 8}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.orientation);
        std::vector<uint32_t> gids(16, 0);
        // Cells are stored row by row: cell (1, 1) of a layer 4 wide is 1 * 4 + 1 = 5.
        gids[5] = 1;
        TMXTiledMap* map =
            showMap(tmxMap(row.orientation, 4, 4, tmxTileset(1) + tmxLayer("l", 4, 4, tmxXmlData(gids))));
        ASSERT_NE(map, nullptr);
        EXPECT_TRUE(quadrantsAre(quadrantsAt(row.x, row.y), kUpright));
        // The pixels just outside both sides must be clear, which rules out a wider tile or a
        // filled neighbour.
        EXPECT_EQ(pixelAt(row.x - 1, row.y + 4), kClear);
        EXPECT_EQ(pixelAt(row.x + 8, row.y + 4), kClear);
        // Without this the tile of one orientation would still be drawn when the next is checked.
        scene()->removeChild(map);
    }
}

// Checks the position formula on a layer that is never drawn, with tiles that are not square, so a
// mix-up of width and height shows. Isometric cell (0, 0) is at x = 32 * (4 - 1) = 96 and y = 16 *
// (2 * 4 - 2) = 96; hexagonal cell (1, 0) is at x = 64 * 3 / 4 = 48 and y = 3 * 32 - 16 = 80.
TEST_F(TMXTiledMapTest, ComputesCellPositionsAsTheTableSays) {
    struct Row {
        const char* orientation;
        int tileWidth, tileHeight;
        Vec2 cell, expected;
    };
    const Row rows[] = {
        {"orthogonal", 32, 32, {0, 0}, {0, 224}}, {"orthogonal", 32, 32, {9, 7}, {288, 0}},
        {"isometric", 64, 32, {0, 0}, {96, 96}},  {"staggered", 64, 32, {1, 1}, {96, 32}},
        {"hexagonal", 64, 32, {1, 0}, {48, 80}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.orientation);
        const std::string w = std::to_string(row.tileWidth);
        const std::string h = std::to_string(row.tileHeight);
        const bool ortho = std::string(row.orientation) == "orthogonal";
        // Orthogonal maps are 10 x 8 so that cell (9, 7) is the last one, at the bottom right,
        // where y reaches 0.
        const int width = ortho ? 10 : 4;
        const int height = ortho ? 8 : 4;
        std::vector<uint32_t> gids(size_t(width * height), 1);
        // The map element is written out here because tmxMap() fixes the cells at 8 x 8. The
        // tileset keeps its 8 x 8 tiles, so the expected positions follow from the map's tile
        // size, not the tileset's.
        TMXMapInfo* info = TMXMapInfo::createWithXML(
            tessel::joinText("<map orientation=\"", std::string(row.orientation), "\" width=\"", width,
                             "\" height=\"", height, "\" tilewidth=\"", w, "\" tileheight=\"", h, "\">",
                             tmxTileset(1), tmxLayer("l", width, height, tmxXmlData(gids)), "</map>"),
            folder.path().string(), 1.0f);
        ASSERT_NE(info, nullptr);
        TMXLayer* layer = TMXLayer::create(info->getTilesets().at(0), info->getLayers().at(0), info);
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(layer->getPositionAt(row.cell), row.expected)
            << layer->getPositionAt(row.cell).x << ", " << layer->getPositionAt(row.cell).y;
    }
}

// The order of the steps matters. For diagonal and horizontal, the diagonal first swaps top right
// and bottom left, giving red, blue, green, yellow; swapping left and right then gives blue, red,
// yellow, green.
TEST_F(TMXTiledMapTest, TurnsTheGidFlagsIntoFlipsAndQuarterTurns) {
    constexpr uint32_t H = TMXTilesetInfo::kFlippedHorizontally;
    constexpr uint32_t V = TMXTilesetInfo::kFlippedVertically;
    constexpr uint32_t D = TMXTilesetInfo::kFlippedDiagonally;
    struct Row {
        const char* name;
        uint32_t flags;
        Quadrants expected;
    };
    const Row rows[] = {
        {"none", 0, kUpright},
        {"horizontal", H, {kGreen, kRed, kYellow, kBlue}},
        {"vertical", V, {kBlue, kYellow, kRed, kGreen}},
        {"both", H | V, {kYellow, kBlue, kGreen, kRed}},
        // The diagonal flag mirrors along the top-left to bottom-right diagonal, then the other two apply.
        {"diagonal", D, {kRed, kBlue, kGreen, kYellow}},
        {"diagonal and horizontal: a quarter turn clockwise", D | H, {kBlue, kRed, kYellow, kGreen}},
        {"diagonal and vertical: a quarter turn anticlockwise", D | V, {kGreen, kYellow, kRed, kBlue}},
        {"all three", D | H | V, {kYellow, kGreen, kBlue, kRed}},
    };
    std::vector<uint32_t> gids;
    for (const Row& row : rows) {
        // The flags share the number with the GID, in its top bits, so they are combined by OR and
        // the tile drawn stays tile 0.
        gids.push_back(1 | row.flags);
    }
    TMXTiledMap* map =
        showMap(tmxMap("orthogonal", 8, 1, tmxTileset(1) + tmxLayer("l", 8, 1, tmxXmlData(gids))));
    ASSERT_NE(map, nullptr);
    for (size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(rows[i].name);
        // Row i of the table is cell i of the single map row, so its box starts at x = 8 * i.
        EXPECT_TRUE(quadrantsAre(quadrantsAt(int(i) * 8, 0), rows[i].expected));
    }
}

// A layer's number is used as both its tag and its z order. An invisible layer takes no number,
// while a visible one without tiles uses one up although no child is added for it. Code that looks
// layers up by tag depends on this.
TEST_F(TMXTiledMapTest, OrdersAndTagsVisibleLayersAndLeavesOutLayersWithoutTiles) {
    const std::string tile = tmxXmlData({2});
    struct Row {
        const char* name;
        std::string second;
        int thirdTag;
    };
    const Row rows[] = {
        {"invisible second layer", tmxLayer("second", 1, 1, tile, " visible=\"0\""), 1},
        {"visible second layer with only empty cells", tmxLayer("second", 1, 1, tmxXmlData({0})), 2},
        {"second layer without data", tmxLayer("second", 1, 1, ""), 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TMXTiledMap* map = showMap(tmxMap("orthogonal", 1, 1,
                                          tmxTileset(1) + tmxLayer("first", 1, 1, tile) + row.second +
                                              tmxLayer("third", 1, 1, tile, " opacity=\"0.5\"")));
        ASSERT_NE(map, nullptr);
        // The second layer is left out in all three cases; they differ in the tag of the third.
        ASSERT_EQ(map->getChildrenCount(), 2u);
        TMXLayer* third = layerAt(map, row.thirdTag);
        ASSERT_NE(third, nullptr);
        EXPECT_EQ(third->getLayerName(), "third");
        EXPECT_EQ(third->getLocalZOrder(), row.thirdTag);
        EXPECT_EQ(third->getDescription(),
                  tessel::joinText("<TMXLayer | tag = ", row.thirdTag, ", size = 1,1>"));
        EXPECT_EQ(map->getDescription(), "<TMXTiledMap | Tag = -1, Layers = 2");
        EXPECT_TRUE(sizeIs(map->getContentSize(), 8, 8));
        scene()->removeChild(map);
    }
}

// With automatic vertex z a row's value is its y less the number of rows: 0 - 8 = -8 at the top, 7
// - 8 = -1 at the bottom. Even the last row stays below 0.
TEST_F(TMXTiledMapTest, GivesTilesLowerOnScreenALargerZWithAutomaticVertexZ) {
    std::vector<uint32_t> gids(8, 1);
    TMXTiledMap* map = showMap(
        tmxMap("orthogonal", 1, 8,
               tmxTileset(1) +
                   tmxLayer("l", 1, 8,
                            tessel::joinText("<properties><property name=\"ts_vertexz\" value=\"automatic\"/>"
                                             "<property name=\"ts_alpha_func\" value=\"0.5\"/></properties>",
                                             tmxXmlData(gids)))));
    ASSERT_NE(map, nullptr);
    TMXLayer* layer = layerAt(map, 0);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->getVertexZForPos(Vec2(0, 0)), -8);
    EXPECT_EQ(layer->getVertexZForPos(Vec2(0, 7)), -1);
    // Layer properties stay readable as the text given in the map, and an unknown name gives a
    // null value.
    EXPECT_EQ(layer->getProperty("ts_alpha_func").asString(), "0.5");
    EXPECT_TRUE(layer->getProperty("absent").isNull());
}

// A layer keeps one quad for each filled cell, and an index array that leads from quad to cell.
// Removal needs both: the quad goes from the atlas and the cell found through the array is set to
// 0.
TEST_F(TMXTiledMapTest, RemovingATileEmptiesItsCell) {
    TMXTiledMap* map =
        showMap(tmxMap("orthogonal", 3, 1, tmxTileset(1) + tmxLayer("l", 3, 1, tmxXmlData({1, 0, 2}))));
    ASSERT_NE(map, nullptr);
    TMXLayer* layer = layerAt(map, 0);
    ASSERT_NE(layer, nullptr);
    ASSERT_EQ(layer->getTextureAtlas()->getTotalQuads(), 2);
    // Quad 1 belongs to cell 2, because the empty cell 1 has no quad.
    EXPECT_EQ(layer->getAtlasIndexArray(), (std::vector<int64_t>{0, 2}));
    EXPECT_EQ(pixelAt(20, 4), kWhite);

    // A bare sprite can stand for a tile: the layer as its batch node and an atlas index are
    // enough to say which quad is meant.
    Sprite* tile = Sprite::createEmpty();
    tile->setBatchNode(layer);
    tile->setAtlasIndex(1);
    layer->removeChild(tile);
    EXPECT_EQ(layer->getTiles(), (std::vector<uint32_t>{1, 0, 0}));
    EXPECT_EQ(layer->getTextureAtlas()->getTotalQuads(), 1);
    renderScene();
    EXPECT_EQ(pixelAt(20, 4), kClear);
    // The tile in cell 0 must be left as it was.
    EXPECT_EQ(pixelAt(2, 6), kRed);

    // Indices that are not a tile's are ignored.
    tile->setBatchNode(layer);
    // One quad is left, so index 5 is out of range. It must not reach the atlas or the index
    // array.
    tile->setAtlasIndex(5);
    layer->removeChild(tile);
    layer->removeChild(nullptr);
    EXPECT_EQ(layer->getTextureAtlas()->getTotalQuads(), 1);
    // Nothing was removed this time, so the sprite still refers to the layer and is detached by
    // hand.
    tile->setBatchNode(nullptr);
}

// A 16-bit index reaches 65536 vertices, or 16384 quads of four. This layer has 65536 quads, so
// drawing has to be split into blocks, each addressing its own vertices.
TEST_F(TMXTiledMapTest, DrawsEveryTileOfALayerPastWhatOneDrawCallAddresses) {
    // 256 x 256 white tiles, the last row (the bottom one on screen) showing the quadrant tile: on the
    // 64 x 64 surface only the bottom eight rows show, and all of them lie in the atlas's last block.
    constexpr int kSide = 256;
    std::vector<uint32_t> gids(size_t(kSide) * kSide, 2);
    std::fill(gids.end() - kSide, gids.end(), 1u);
    // Built without showMap(), which would render at once and drop the draw-call count checked
    // below.
    TMXTiledMap* map = TMXTiledMap::createWithXML(
        tmxMap("orthogonal", kSide, kSide, tmxTileset(1) + tmxLayer("l", kSide, kSide, tmxXmlData(gids))),
        folder.path().string());
    ASSERT_NE(map, nullptr);
    scene()->addChild(map);
    TMXLayer* layer = layerAt(map, 0);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->getTextureAtlas()->getTotalQuads(), kSide * kSide);
    ASSERT_EQ(layer->getAtlasIndexArray().size(), size_t(kSide) * kSide);
    // With no empty cells, quad and cell numbers are equal: the last quad, 65535, is the last
    // cell.
    EXPECT_EQ(layer->getAtlasIndexArray().back(), int64_t(kSide) * kSide - 1);
    EXPECT_EQ(renderScene(), uint64_t(kSide * kSide / TextureAtlas::kQuadsPerDraw))
        << "one draw call per block of 16-bit indices";
    for (int x = 0; x < 64; x += 8) {
        SCOPED_TRACE(x);
        EXPECT_TRUE(quadrantsAre(quadrantsAt(x, 0), kUpright));
        EXPECT_EQ(pixelAt(x + 4, 12), kWhite) << "the row above";
    }

    // Removing a tile of the last row empties its cell; the tiles after it still draw.
    Sprite* tile = Sprite::createEmpty();
    tile->setBatchNode(layer);
    // 65536 - 256 = 65280 is the first cell of the last row, at the bottom left of the screen.
    tile->setAtlasIndex(int64_t(kSide) * kSide - kSide);
    layer->removeChild(tile);
    EXPECT_EQ(layer->getTiles()[size_t(kSide) * kSide - kSide], 0u);
    renderScene();
    EXPECT_EQ(pixelAt(4, 4), kClear);
    // The neighbour's quad comes after the removed one, so it shows whether the later quads still
    // draw in their own places.
    EXPECT_TRUE(quadrantsAre(quadrantsAt(8, 0), kUpright));
    scene()->removeChild(map);
}

// The 16 x 8 image holds two tiles, GIDs 1 and 2. GIDs 7 and 9 get no quad, their cells stay
// clear, and the valid tile after them keeps its place in cell 3.
TEST_F(TMXTiledMapTest, DrawsNothingForGidsOutsideTheTilesetImage) {
    // The capture has to exist before the map is loaded and shown, when the message is logged.
    LogCapture log;
    TMXTiledMap* map =
        showMap(tmxMap("orthogonal", 4, 1, tmxTileset(1) + tmxLayer("l", 4, 1, tmxXmlData({1, 7, 9, 2}))));
    ASSERT_NE(map, nullptr);
    TMXLayer* layer = layerAt(map, 0);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->getTextureAtlas()->getTotalQuads(), 2);
    EXPECT_EQ(pixelAt(12, 4), kClear);
    EXPECT_EQ(pixelAt(28, 4), kWhite);
    const std::vector<std::string> lines = log.takeLines();
    int outside = 0;
    for (const std::string& line : lines) {
        // Adds 1 for each matching line. Two bad GIDs must give a single message, so a damaged map
        // does not flood the log.
        outside += line.find("outside the image") != std::string::npos;
    }
    EXPECT_EQ(outside, 1);
}

// The tileset file says firstgid 0, but the 10 in the map's reference counts. GID 11 is therefore
// tile 1, white, and GID 10 is tile 0 with the quadrants.
TEST_F(TMXTiledMapTest, LoadsAMapFileWithAnExternalTileset) {
    ASSERT_TRUE(
        writeText(folder.path() / "tiles.tsx", tessel::joinText("<?xml version=\"1.0\"?>", tmxTileset(0))));
    ASSERT_TRUE(writeText(folder.path() / "map.tmx",
                          tmxMap("orthogonal", 2, 1,
                                 tessel::joinText("<tileset firstgid=\"10\" source=\"tiles.tsx\"/>",
                                                  tmxLayer("l", 2, 1, tmxXmlData({11, 10}))))));
    TMXTiledMap* map = TMXTiledMap::create(folder.file("map.tmx"));
    ASSERT_NE(map, nullptr);
    scene()->addChild(map);
    renderScene();
    EXPECT_EQ(pixelAt(4, 4), kWhite);
    EXPECT_TRUE(quadrantsAre(quadrantsAt(8, 0), kUpright));
    // A missing file gives null, so callers must check before adding the map to a scene.
    EXPECT_EQ(TMXTiledMap::create(folder.file("missing.tmx")), nullptr);
}

} // namespace
} // namespace tessel::test
