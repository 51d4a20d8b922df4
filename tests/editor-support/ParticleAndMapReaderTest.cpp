// The particle and tile-map readers: plain nodes for missing files, grouped particle systems, the map's
// own size, and the checks of a map's tile ids before it is built.
#include "editor-support/mosaic/GameMapReader.h"

#include <gtest/gtest.h>

#include "2d/Label.h"
#include "2d/ParticleSystemQuad.h"
#include "2d/TMXTiledMap.h"
#include "ParticleTestSupport.h"
#include "ReaderTestSupport.h"
#include "TMXTestSupport.h"
#include "base/TextJoin.h"
#include "editor-support/mosaic/ParticleReader.h"
#include "platform/FileUtils.h"

namespace tessel::test {
namespace {

using ParticleAndMapReaderTest = ReaderTest;

// The name "n", the tag 7 and the size of 200 by 100 are what the tests below look for on the
// finished node. extra is pasted straight after the Tag attribute, so it has to bring its own
// leading space.
std::string fileXml(const char* element, const std::string& path, const char* extra = "") {
    return tessel::joinText("<", element, " Name=\"n\" Tag=\"7\"", extra,
                            "><Size X=\"200\" Y=\"100\"/><FileData Path=\"", path, "\" Type=\"Normal\"/></",
                            element, ">");
}

TEST_F(ParticleAndMapReaderTest, AParticleFileMakesAGroupedSystemWhateverItsPositionType) {
    mosaic::ParticleReader* reader = mosaic::ParticleReader::getInstance();
    const std::string plist = folder.file("fire.plist");
    // The plist states a position type of its own, 0, and the system must come out as Grouped all
    // the same.
    ASSERT_TRUE(FileUtils::getInstance()->writeToFile(quietEmitter({{"positionType", Value(0)}}), plist));
    // The layout names the file by its bare name. It is found because the fixture's SetUp makes
    // the test folder a search path.
    auto* system =
        dynamic_cast<ParticleSystemQuad*>(build(reader, fromXml(reader, fileXml("Particle", "fire.plist"))));
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(system->getPositionType(), ParticleSystem::PositionType::Grouped);
    EXPECT_EQ(system->getTag(), 7);
    EXPECT_EQ(system->getBlendFunc(), BlendFunc::ALPHA_PREMULTIPLIED);
}

TEST_F(ParticleAndMapReaderTest, AParticleNodeWithoutAFileOfTypeZeroIsAPlainNodeWithItsOptions) {
    mosaic::ParticleReader* reader = mosaic::ParticleReader::getInstance();
    const std::string plist = folder.file("fire.plist");
    // This file exists so that the type 1 case below fails on its type alone. The XML cases either
    // name another file, which is missing, or none.
    ASSERT_TRUE(writeText(plist, plistDocument(plistDict({{"maxParticles", plistInteger(1)}}))));
    const std::string cases[] = {
        fileXml("Particle", "none.plist"),
        // The writer stores type 0 whatever the element says; a table of another type names no file.
        "<Particle Name=\"n\" Tag=\"7\"/>",
    };
    for (const std::string& xml : cases) {
        SCOPED_TRACE(xml);
        Node* node = build(reader, fromXml(reader, xml));
        ASSERT_NE(node, nullptr);
        // A null cast on a node that exists means the reader fell back to a plain node; the name
        // and tag checked next show that it still received the common options.
        EXPECT_EQ(dynamic_cast<ParticleSystemQuad*>(node), nullptr);
        EXPECT_EQ(node->getName(), "n");
        EXPECT_EQ(node->getTag(), 7);
    }
    NodeOptionsSpec spec;
    spec.name = "sheet";
    // Built field by field because the writer stores type 0 and so cannot produce this table.
    const auto* typeOne = table(
        spec, [&](flatbuffers::FlatBufferBuilder& b, flatbuffers::Offset<mosaic::lyt::NodeOptions> common) {
            // FlatBuffers does not allow nested building, so the file reference is finished before
            // the table that holds it is begun. The common options are already complete when they
            // arrive here.
            const auto file = mosaic::lyt::CreateResourceReferenceDirect(b, "fire.plist", "", 1);
            return mosaic::lyt::CreateParticleOptions(b, common, file);
        });
    Node* node = build(reader, typeOne);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(dynamic_cast<ParticleSystemQuad*>(node), nullptr) << "an existing file of type 1 is not read";
    EXPECT_EQ(node->getName(), "sheet");
}

TEST_F(ParticleAndMapReaderTest, MapsAreCheckedForKnownTilesBeforeTheyAreBuilt) {
    ASSERT_TRUE(writePng(folder.file("tiles.png"), tmxTilesetImage()));
    struct Case {
        const char* what;
        std::string tmx;
        // The three outcomes: the map itself, a node holding a label that names the bad layer, and
        // a plain node without children.
        enum { Map, ErrorLabel, Plain } result;
        const char* layer;
    };
    const std::string tileset = tmxTileset(1);
    // In TMX the highest bits of a tile id are flip flags, so 0x80000001 is tile 1, flipped. That
    // case also shows that an empty cell beside a known tile is accepted, whereas a visible layer
    // of nothing but zeros is refused. Where a good layer comes first, the error still names the
    // later, bad one.
    const Case cases[] = {
        {"a map whose tiles are known",
         tmxMap("orthogonal", 2, 1, tileset + tmxLayer("ground", 2, 1, tmxXmlData({1, 2}))), Case::Map, ""},
        {"flip bits are masked before the comparison",
         tmxMap("orthogonal", 2, 1, tileset + tmxLayer("ground", 2, 1, tmxXmlData({0x80000001u, 0}))),
         Case::Map, ""},
        {"a visible layer of empty cells",
         tmxMap("orthogonal", 2, 1,
                tileset + tmxLayer("ground", 2, 1, tmxXmlData({1, 1})) +
                    tmxLayer("holes", 2, 1, tmxXmlData({0, 0}))),
         Case::ErrorLabel, "holes"},
        {"hidden layers are not checked",
         tmxMap("orthogonal", 2, 1, tileset + tmxLayer("holes", 2, 1, tmxXmlData({0, 0}), " visible=\"0\"")),
         Case::Map, ""},
        {"a layer whose data holds fewer ids than its grid",
         tmxMap("orthogonal", 2, 1, tileset + tmxLayer("short", 2, 1, "<data encoding=\"hex\">0102</data>")),
         Case::ErrorLabel, "short"},
        {"a file that is not a map", "<?xml version=\"1.0\"?><map", Case::Plain, ""},
    };
    mosaic::GameMapReader* reader = mosaic::GameMapReader::getInstance();
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own file, map0.tmx to map5.tmx, so nothing remembered under one name
        // can leak into the next case.
        const std::string name = tessel::joinText("map", index++, ".tmx");
        ASSERT_TRUE(writeText(folder.file(name), c.tmx));
        Node* node = build(reader, fromXml(reader, fileXml("GameMap", name)));
        ASSERT_NE(node, nullptr);
        // Checked before the outcomes part: the common options reach the node whether or not the
        // map could be built.
        EXPECT_EQ(node->getTag(), 7);
        auto* map = dynamic_cast<TMXTiledMap*>(node);
        switch (c.result) {
        case Case::Map:
            ASSERT_NE(map, nullptr);
            // The XML asks for 200 by 100, but the map must not keep that size, which would no
            // longer match its grid of tiles.
            EXPECT_FALSE(sizeIs(map->getContentSize(), 200, 100)) << "the map's own size wins";
            break;
        case Case::ErrorLabel: {
            EXPECT_EQ(map, nullptr);
            // Fatal, because the next line takes the first child and would fail on an empty list.
            ASSERT_EQ(node->getChildrenCount(), 1u);
            auto* label = dynamic_cast<Label*>(node->getChildren().at(0));
            ASSERT_NE(label, nullptr);
            EXPECT_EQ(label->getString(),
                      tessel::joinText("Some error of gid are in TMX Layer '", c.layer, "'"));
            break;
        }
        // The text breaks off inside its tag, so there is no layer to name in a message and the
        // node stays empty.
        case Case::Plain:
            EXPECT_EQ(map, nullptr);
            EXPECT_EQ(node->getChildrenCount(), 0u);
            break;
        }
    }
}

} // namespace
} // namespace tessel::test
