// Reading TMX maps: the four tile-data encodings, XML tile lists of the wrong length, external tilesets
// (also one naming itself), objects and their points, where properties land, tile rectangles, and the
// maps that are refused.
#include "2d/TMXMapInfo.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EncodingTestSupport.h"
#include "SpriteTestSupport.h"
#include "TMXTestSupport.h"
#include "base/TextJoin.h"
#include "support/LogCapture.h"

namespace tessel::test {
namespace {

using TMXMapInfoTest = SpriteSceneTest;

// Writes each GID as four bytes, least significant first, the layout of TMX base64 tile data. The
// flip flags sit in the top bits and so land in the fourth byte: 0x80000001 becomes 01 00 00 80.
// An empty list gives no bytes.
Bytes littleEndian(const std::vector<uint32_t>& gids) {
    Bytes out;
    for (uint32_t gid : gids) {
        for (int shift = 0; shift < 32; shift += 8) {
            // The cast keeps the low eight bits of the shifted value, so no mask is needed.
            out.push_back(static_cast<unsigned char>(gid >> shift));
        }
    }
    return out;
}

// Labels the bytes but does not compress them: the caller passes them through gzipCompress() or
// zlibCompress() first and names the same method here. With an empty name the attribute is left
// out altogether.
std::string base64Data(const Bytes& bytes, const std::string& compression) {
    std::string attributes = "encoding=\"base64\"";
    if (!compression.empty()) {
        attributes += tessel::joinText(" compression=\"", compression, "\"");
    }
    // Line breaks and indentation around the text are skipped by the decoder.
    return tessel::joinText("<data ", attributes, ">\n   ", base64Encode(bytes), "\n</data>");
}

// One list of six GIDs, for 3 x 2 cells, goes through each encoding and has to come back
// unchanged. It holds an empty cell and one GID for each of the three top flag bits, so a reader
// that masked the flags off or swapped bytes would fail the comparison.
TEST_F(TMXMapInfoTest, ReadsTheSameTilesFromEveryEncoding) {
    const std::vector<uint32_t> gids = {1, 0, 2, 0x80000001u, 0x40000002u, 0x20000001u};
    struct Row {
        const char* name;
        std::string data;
    };
    const Row rows[] = {
        {"xml", tmxXmlData(gids)},
        {"base64", base64Data(littleEndian(gids), "")},
        {"base64 gzip", base64Data(gzipCompress(littleEndian(gids)), "gzip")},
        {"base64 zlib", base64Data(zlibCompress(littleEndian(gids)), "zlib")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each data element is decoded by its own encoding, whatever came before.
        TMXMapInfo* info = TMXMapInfo::createWithXML(
            tmxMap("orthogonal", 3, 2,
                   tmxTileset(1) +
                       tmxLayer("before", 3, 2, base64Data(zlibCompress(littleEndian(gids)), "zlib")) +
                       tmxLayer("tiles", 3, 2, row.data)),
            "", 1.0f);
        // The fatal checks guard the lines below: a null map or a missing layer would otherwise be
        // dereferenced by at(1).
        ASSERT_NE(info, nullptr);
        ASSERT_EQ(info->getLayers().size(), 2u);
        // Layer 0 is the zlib one placed in front. A compression remembered from it would spoil
        // the xml and plain base64 rows, which name none.
        EXPECT_EQ(info->getLayers().at(1)->tiles, gids);
        EXPECT_EQ(info->getLayers().at(1)->name, "tiles");
    }
    // Comma-separated data is not supported: the layer has no tiles.
    LogCapture log;
    TMXMapInfo* csv = TMXMapInfo::createWithXML(
        tmxMap("orthogonal", 3, 2, tmxLayer("csv", 3, 2, "<data encoding=\"csv\">1,2</data>")), "", 1.0f);
    // Unsupported data does not refuse the map. The layer is kept with an empty list, not with six
    // zeros, which differs from data that is merely short.
    ASSERT_NE(csv, nullptr);
    EXPECT_TRUE(csv->getLayers().at(0)->tiles.empty());
    EXPECT_TRUE(log.sawLineContaining("'csv'"));
}

// Each layer has 3 x 2 cells, so the list must hold six GIDs however many the data supplies. Later
// code can then index it by cell without checking the length of the source data.
TEST_F(TMXMapInfoTest, HoldsExactlyOneGidPerCellWhateverTheDataGives) {
    struct Row {
        const char* name;
        std::string data;
        std::vector<uint32_t> expected;
        const char* logged; // null: nothing
    };
    // Missing cells become 0, the empty GID, and extra ones are cut off at the end. In the base64
    // rows the length is in bytes: two GIDs are 8 bytes of the 24 needed, eight GIDs are 32.
    const Row rows[] = {
        {"six tile elements, row by row", tmxXmlData({1, 2, 3, 4, 5, 6}), {1, 2, 3, 4, 5, 6}, nullptr},
        {"a seventh is ignored", tmxXmlData({1, 2, 3, 4, 5, 6, 7}), {1, 2, 3, 4, 5, 6}, "surplus"},
        {"four are padded", tmxXmlData({1, 2, 3, 4}), {1, 2, 3, 4, 0, 0}, "rest are empty"},
        {"short base64", base64Data(littleEndian({9, 8}), ""), {9, 8, 0, 0, 0, 0}, "rest are empty"},
        {"long base64",
         base64Data(littleEndian({1, 2, 3, 4, 5, 6, 7, 8}), ""),
         {1, 2, 3, 4, 5, 6},
         "surplus"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A capture for each row keeps a line logged for one row from satisfying the check of
        // another.
        LogCapture log;
        TMXMapInfo* info =
            TMXMapInfo::createWithXML(tmxMap("orthogonal", 3, 2, tmxLayer("l", 3, 2, row.data)), "", 1);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->getLayers().at(0)->tiles, row.expected);
        if (row.logged != nullptr) {
            EXPECT_TRUE(log.sawLineContaining(row.logged));
        } else {
            // Data of the right length must pass without a message.
            EXPECT_TRUE(log.takeLines().empty());
        }
    }
}

// Of three external references one resolves, one leads back to itself and one points out of the
// folder. The two bad ones are logged and dropped, while the map and its good tileset still load.
TEST_F(TMXMapInfoTest, ReadsAnExternalTilesetBesideTheMapAndStopsAtOneNamingItself) {
    // The tileset file has no firstgid of its own; the number comes from the element in the map
    // that refers to it.
    ASSERT_TRUE(writeText(folder.path() / "tiles.tsx",
                          "<?xml version=\"1.0\"?><tileset name=\"outside\" tilewidth=\"8\" tileheight=\"8\" "
                          "spacing=\"2\" margin=\"1\"><image source=\"tiles.png\"/>"
                          "<tile id=\"1\"><property name=\"kind\" value=\"wall\"/></tile></tileset>"));
    // Following this reference without a check would open the same file again without end.
    ASSERT_TRUE(writeText(folder.path() / "loop.tsx",
                          "<?xml version=\"1.0\"?><tileset firstgid=\"1\" source=\"loop.tsx\"/>"));
    ASSERT_TRUE(writeText(folder.path() / "map.tmx",
                          tmxMap("hexagonal", 1, 1,
                                 tessel::joinText("<tileset firstgid=\"10\" source=\"tiles.tsx\"/>"
                                                  "<tileset firstgid=\"50\" source=\"loop.tsx\"/>"
                                                  "<tileset firstgid=\"60\" source=\"../outside.tsx\"/>",
                                                  tmxLayer("l", 1, 1, tmxXmlData({10}))))));
    LogCapture log;
    TMXMapInfo* info = TMXMapInfo::create(folder.file("map.tmx"));
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->getOrientation(), TMXMapInfo::kHexagonal);
    ASSERT_EQ(info->getTilesets().size(), 1u);
    TMXTilesetInfo* tileset = info->getTilesets().at(0);
    EXPECT_EQ(tileset->name, "outside");
    EXPECT_EQ(tileset->firstGid, 10u);
    EXPECT_EQ(tileset->spacing, 2);
    EXPECT_EQ(tileset->margin, 1);
    EXPECT_EQ(tileset->sourceImage, folder.file("tiles.png"));
    // Tile ids count from 0 within their tileset, while properties are stored by GID: firstgid 10
    // + id 1 = 11.
    ASSERT_EQ(info->getTileProperties().count(11), 1u);
    EXPECT_EQ(info->getTileProperties().at(11).asValueMap().at("kind").asString(), "wall");
    std::string lines;
    // The messages are joined so that both searches work on one text, which is also printed in
    // full if either fails.
    for (const std::string& line : log.takeLines()) {
        lines += line;
    }
    EXPECT_NE(lines.find("names itself"), std::string::npos) << lines;
    EXPECT_NE(lines.find("'../outside.tsx' is refused"), std::string::npos) << lines;
}

// Objects are given in pixels with y down from the top of the map and stored with y up from the
// bottom. Their polygon points are not turned over: they keep y down. Repeated property names also
// differ by element: the group keeps the first value, the object the last.
TEST_F(TMXMapInfoTest, PlacesObjectsInPointsWithYUpAndReadsTheirPoints) {
    // A map of 10 x 8 tiles of 32 x 32.
    const std::string text =
        "<map orientation=\"orthogonal\" width=\"10\" height=\"8\" tilewidth=\"32\" tileheight=\"32\">"
        "<objectgroup name=\"things\"><property name=\"p\" value=\"first\"/><property name=\"p\" "
        "value=\"second\"/>"
        "<object name=\"door\" type=\"exit\" x=\"10\" y=\"20\" width=\"8\" height=\"16\">"
        "<property name=\"k\" value=\"a\"/><property name=\"k\" value=\"b\"/>"
        "<polygon points=\"0,0 32,0 32,32\"/></object>"
        "<object x=\"0\" y=\"0\"><polyline points=\"5\"/></object></objectgroup>"
        "<objectgroup name=\"shifted\" x=\"1\" y=\"2\"><object x=\"0\" y=\"0\"><polygon "
        "points=\"1,1\"/></object>"
        "</objectgroup></map>";
    TMXMapInfo* info = TMXMapInfo::createWithXML(text, "", 1.0f);
    ASSERT_NE(info, nullptr);
    ASSERT_EQ(info->getObjectGroups().size(), 2u);
    TMXObjectGroup* group = info->getObjectGroups().at(0);
    EXPECT_EQ(group->groupName, "things");
    EXPECT_EQ(group->properties.at("p").asString(), "first");
    ASSERT_EQ(group->objects.size(), 2u);
    const ValueMap& door = group->objects[0].asValueMap();
    EXPECT_EQ(door.at("name").asString(), "door");
    EXPECT_EQ(door.at("type").asString(), "exit");
    EXPECT_FLOAT_EQ(door.at("x").asFloat(), 10.0f);
    // The stored y is that of the object's lower edge: map height 8 * 32 = 256, less y 20, less
    // height 16, gives 220.
    EXPECT_FLOAT_EQ(door.at("y").asFloat(), 220.0f);
    EXPECT_FLOAT_EQ(door.at("height").asFloat(), 16.0f);
    // The key is present even for an object without a gid, and holds a null value, so at() does
    // not throw.
    EXPECT_TRUE(door.at("gid").isNull());
    EXPECT_EQ(door.at("k").asString(), "b");
    const ValueVector& points = door.at("points").asValueVector();
    ASSERT_EQ(points.size(), 3u);
    EXPECT_EQ(points[2].asValueMap().at("x").asInt(), 32);
    EXPECT_EQ(points[2].asValueMap().at("y").asInt(), 32);
    const ValueVector& single = group->objects[1].asValueMap().at("polylinePoints").asValueVector();
    ASSERT_EQ(single.size(), 1u);
    EXPECT_EQ(single[0].asValueMap().at("x").asInt(), 5);
    // A point with a single number gets x and no y key at all. Code reading such points has to
    // test for the key first.
    EXPECT_EQ(single[0].asValueMap().count("y"), 0u);
    // The group offset is in tiles; objects and points take it in pixels.
    TMXObjectGroup* shifted = info->getObjectGroups().at(1);
    EXPECT_EQ(shifted->positionOffset, Vec2(32, 64));
    const ValueMap& corner = shifted->objects[0].asValueMap();
    EXPECT_FLOAT_EQ(corner.at("x").asFloat(), 32.0f);
    // The offset of 2 tiles is 64 pixels down, so it is subtracted from the height of 256, giving
    // 192.
    EXPECT_FLOAT_EQ(corner.at("y").asFloat(), 256.0f - 64.0f);
    // For points the offset is added, since their y still runs down: 1 + 64 = 65.
    EXPECT_EQ(corner.at("points").asValueVector()[0].asValueMap().at("y").asInt(), 65);
}

// 1e39 is above the largest float, about 3.4e38, and the point's x is far above the largest int.
// Converting such values to int is undefined behaviour in C++, so they must be brought into range
// first. The map is still accepted.
TEST_F(TMXMapInfoTest, HoldsNumbersBeyondTheirRangeInsideIt) {
    // Found by the fuzzer: an infinite group offset and huge point coordinates used to be converted to
    // int unchecked.
    const std::string text = tmxMap(
        "staggered", 1, 1,
        tmxLayer("l", 1, 1, tmxXmlData({0}), " opacity=\"1e39\" y=\"1e39\"") +
            "<objectgroup x=\"1e39\"><object><polygon points=\"99999999999999,1\"/></object></objectgroup>");
    TMXMapInfo* info = TMXMapInfo::createWithXML(text, "", 1.0f);
    ASSERT_NE(info, nullptr);
    // An opacity above 1 ends at the top of the byte range.
    EXPECT_EQ(info->getLayers().at(0)->opacity, 255);
    const ValueMap& point =
        info->getObjectGroups().at(0)->objects[0].asValueMap().at("points").asValueVector()[0].asValueMap();
    // The good coordinate beside the huge one is read as usual; the group has no y offset to add.
    EXPECT_EQ(point.at("y").asInt(), 1);
}

// Each element repeats a property name, which shows whose value wins: the map and the layer keep
// the first, a tile the last. Changing either rule changes what existing maps load as.
TEST_F(TMXMapInfoTest, PutsPropertiesWhereTheirElementBelongs) {
    const std::string text = tmxMap(
        "", 1, 1,
        tessel::joinText(
            "<properties><property name=\"m\" value=\"map\"/><property name=\"m\" "
            "value=\"again\"/></properties>"
            "<tileset firstgid=\"5\" name=\"t\" tilewidth=\"8\" tileheight=\"8\">"
            "<property name=\"loose\" value=\"to the map\"/>"
            "<tile id=\"2\"><property name=\"t\" value=\"1\"/><property name=\"t\" "
            "value=\"2\"/></tile></tileset>",
            tmxLayer("l", 1, 1,
                     tessel::joinText(
                         "<properties><property name=\"q\" value=\"x\"/><property name=\"q\" value=\"y\"/>"
                         "</properties>",
                         tmxXmlData({5})))));
    TMXMapInfo* info = TMXMapInfo::createWithXML(text, "", 1.0f);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->getOrientation(), TMXMapInfo::kOrthogonal) << "a missing orientation reads as orthogonal";
    EXPECT_EQ(info->getProperties().at("m").asString(), "map");
    // A property directly inside the tileset, outside any tile, ends up among the map's own.
    EXPECT_EQ(info->getProperties().at("loose").asString(), "to the map");
    // Stored under firstgid 5 + id 2 = 7.
    EXPECT_EQ(info->getTileProperties().at(7).asValueMap().at("t").asString(), "2");
    EXPECT_EQ(info->getLayers().at(0)->properties.at("q").asString(), "x");
}

// A tile's index is its GID without flags, less firstGid. Column and row step by tile size plus
// spacing, 34 here, and start at the margin.
TEST_F(TMXMapInfoTest, FindsTileRectanglesWithSpacingAndMargin) {
    TMXTilesetInfo tileset;
    tileset.firstGid = 1;
    tileset.tileSize = Size(32, 32);
    tileset.spacing = 2;
    tileset.margin = 1;
    tileset.imageSize = Size(137, 100); // int((137 - 1 + 2) / 34) = 4 columns
    struct Row {
        uint32_t gid;
        Rect expected;
    };
    // GID 6 is index 5: with 4 columns that is column 1, row 1, so both coordinates are 1 + 34 =
    // 35. GID 4 is index 3, column 3, so x is 1 + 3 * 34 = 103; its flip flag must be removed
    // before the index is worked out.
    const Row rows[] = {{1, Rect(1, 1, 32, 32)},
                        {1 + 5, Rect(35, 35, 32, 32)},
                        {(1 + 3) | TMXTilesetInfo::kFlippedHorizontally, Rect(103, 1, 32, 32)}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.gid);
        EXPECT_TRUE(
            rectIs(tileset.getRectForGID(row.gid), row.expected.origin.x, row.expected.origin.y, 32, 32));
    }
    // An image narrower than one tile: one row.
    tileset.imageSize = Size(10, 10);
    // The column formula gives int((10 - 1 + 2) / 34) = 0 here, which cannot serve as a divisor.
    // The tiles run on to the right instead: GID 3 is index 2, at x = 1 + 68 = 69.
    EXPECT_TRUE(rectIs(tileset.getRectForGID(3), 1 + 2 * 34, 1, 32, 32));
}

// One bad size, layer or tileset refuses the whole map: the result is null and the reason is
// logged, with no half-filled map for the caller to handle.
TEST_F(TMXMapInfoTest, RefusesMapsItCannotHoldWithALogLine) {
    struct Row {
        const char* name;
        std::string text;
        const char* logged;
    };
    // The cell counts are chosen to defeat a simple product check. 100000 * 100000 is 10000000000,
    // too big for 32 bits, and 0 * 2147483647 is 0, so a side needs a limit of its own. Tile size
    // 4 with spacing -4 gives a step of 0, by which the tile rectangle lookup would divide.
    const Row rows[] = {
        {"empty text", "", "empty map text"},
        {"not well-formed", "<map><layer></map>", ""},
        {"negative map size", tmxMap("orthogonal", -3, 2, ""), "negative"},
        {"negative layer size", tmxMap("orthogonal", 3, 2, tmxLayer("l", 3, -2, tmxXmlData({}))), "negative"},
        {"too many cells", tmxMap("orthogonal", 3, 2, tmxLayer("big", 100000, 100000, "<data/>")), "above"},
        {"overflowing cells", tmxMap("orthogonal", 3, 2, tmxLayer("huge", 2147483647, 2147483647, "<data/>")),
         "above"},
        {"one side 0, the other huge", tmxMap("orthogonal", 3, 2, tmxLayer("flat", 0, 2147483647, "<data/>")),
         "above"},
        {"tile size plus spacing of 0",
         tmxMap("orthogonal", 1, 1,
                "<tileset firstgid=\"1\" tilewidth=\"4\" tileheight=\"4\" spacing=\"-4\"/>"),
         "spacing -4"},
        {"no tile size", tmxMap("orthogonal", 1, 1, "<tileset firstgid=\"1\"/>"), "tile size 0x0"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        LogCapture log;
        EXPECT_EQ(TMXMapInfo::createWithXML(row.text, "", 1.0f), nullptr);
        EXPECT_TRUE(log.sawLineContaining(row.logged));
    }
    // Loading from a file can fail before there is any text to parse, and reports that in the same
    // way: null and a log line.
    LogCapture log;
    EXPECT_EQ(TMXMapInfo::create(folder.file("missing.tmx")), nullptr);
    EXPECT_TRUE(log.sawLineContaining("not found"));
}

} // namespace
} // namespace tessel::test
