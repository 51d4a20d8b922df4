// The layout reader of scripted particle nodes: the options it writes from the editor's element, and the
// started system it builds from them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include <flatbuffers/flatbuffers.h>
#include <tinyxml2.h>

#include "3d/reader/Node3DReader.h"
#include "3d/reader/Readers3D.h"
#include "NimbusScriptSupport.h"
#include "base/ObjectFactory.h"
#include "base/TextJoin.h"
#include "editor-support/LytLoader.h"
#include "editor-support/mosaic/NodeReader.h"
#include "editor-support/mosaic/lyt_generated.h"
#include "nimbus/core/NBParticleSystem3D.h"
#include "nimbus/reader/NimbusReaders.h"
#include "nimbus/reader/Particle3DReader.h"
#include "support/LogCapture.h"
#include "support/LytFileBuilder.h"

namespace tessel::test {
namespace {

class Particle3DReaderTest : public NimbusScriptTest {
protected:
    // Runs before each test, so the registrations are repeated; the singletons are made once. The
    // base SetUp comes last because its chain ends in TesselTest::SetUp.
    void SetUp() override {
        // The readers live for the run: made before the live objects are counted.
        mosaic::Particle3DReader::getInstance();
        mosaic::Node3DReader::getInstance();
        mosaic::NodeReader::getInstance();
        LytLoader::getInstance();
        mosaic::registerReaders3D();
        mosaic::registerNimbusReaders();
        NimbusScriptTest::SetUp();
    }
    /// The options table the reader writes for the XML element.
    const flatbuffers::Table* optionsOf(const std::string& xml) {
        // The document is gone when this returns, but the options are not: they lie in the
        // builder's buffer.
        tinyxml2::XMLDocument document;
        EXPECT_EQ(document.Parse(xml.c_str()), tinyxml2::XML_SUCCESS) << xml;
        // Reusing the builder ends the life of the table returned by an earlier call, so read one
        // result fully before asking for the next.
        _builder.Clear();
        const auto offset = mosaic::Particle3DReader::getInstance()->createOptionsWithFlatBuffers(
            document.RootElement(), &_builder);
        // GetRoot finds the table through the root offset that Finish writes at the start of the
        // buffer, so the order matters.
        _builder.Finish(offset);
        return flatbuffers::GetRoot<flatbuffers::Table>(_builder.GetBufferPointer());
    }
    static const mosaic::lyt::Particle3DOptions* particleOptions(const flatbuffers::Table* table) {
        // The reader hands back a plain table offset. The cast only changes the static type and
        // checks nothing, so pass only tables that this reader wrote.
        return reinterpret_cast<const mosaic::lyt::Particle3DOptions*>(table);
    }

    // A member rather than a local of optionsOf, since the returned table points into its buffer.
    flatbuffers::FlatBufferBuilder _builder;
};

// Compares pointers: the factory must hand out the shared reader, not a new one.
TEST_F(Particle3DReaderTest, IsRegisteredUnderItsName) {
    Ref* reader = ObjectFactory::getInstance()->createObject("Particle3DReader");
    EXPECT_EQ(reader, mosaic::Particle3DReader::getInstance());
}

// "Normal" gives 1, "Default" or no type gives 0. With several FileData elements, each overrides
// only what it states validly: in the fourth row the second element has no path and an unknown
// type, so "a.nimbus" and 1 stay, while in the fifth both values are replaced. Without any element
// the path is empty.
TEST_F(Particle3DReaderTest, WritesTheScriptPathAndItsResourceType) {
    struct Row {
        const char* children;
        const char* path;
        int resourceType;
    };
    const Row rows[] = {
        {"<FileData Path=\"fx/scripts/a.nimbus\" Type=\"Normal\"/>", "fx/scripts/a.nimbus", 1},
        {"<FileData Path=\"a.nimbus\" Type=\"Default\"/>", "a.nimbus", 0},
        {"<FileData Path=\"a.nimbus\"/>", "a.nimbus", 0},
        {"<FileData Path=\"a.nimbus\" Type=\"Normal\"/><FileData Type=\"Odd\"/>", "a.nimbus", 1},
        {"<FileData Path=\"a.nimbus\" Type=\"Normal\"/><FileData Path=\"b.nimbus\" Type=\"Default\"/>",
         "b.nimbus", 0},
        {"", "", 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.children);
        const auto* options =
            particleOptions(optionsOf(tessel::joinText("<Particle3D>", row.children, "</Particle3D>")));
        // Asserted because the lines below dereference it: even the row without a FileData element
        // must produce a file table with a path string.
        ASSERT_NE(options->fileData(), nullptr);
        ASSERT_NE(options->fileData()->path(), nullptr);
        EXPECT_EQ(options->fileData()->path()->str(), row.path);
        EXPECT_EQ(options->fileData()->resourceType(), row.resourceType);
        // A string field that was not written reads as null in FlatBuffers, so this tells an empty
        // plist from an absent one.
        ASSERT_NE(options->fileData()->plist(), nullptr);
        EXPECT_EQ(options->fileData()->plist()->str(), "");
        // None of the rows has a 3D attribute, yet the node part must be written.
        EXPECT_NE(options->node3DOption(), nullptr);
    }
}

TEST_F(Particle3DReaderTest, BuildsARunningSystemWithTheScriptsTechniques) {
    const flatbuffers::Table* table =
        optionsOf("<Particle3D Name=\"fire\"><FileData Path=\"fx/scripts/campfire.nimbus\" "
                  "Type=\"Normal\"/></Particle3D>");
    // The table still lies in the fixture's builder, so no other optionsOf call may come before
    // this one.
    Node* node = mosaic::Particle3DReader::getInstance()->createNodeWithFlatBuffers(table);
    auto* system = dynamic_cast<NBParticleSystem3D*>(node);
    ASSERT_NE(system, nullptr);
    // Nothing here enters the node or starts it, so the reader itself must have done the starting.
    EXPECT_EQ(system->getState(), ParticleSystem3D::State::Running);
    EXPECT_NE(techniqueOf(system, "Flames"), nullptr);
    EXPECT_NE(techniqueOf(system, "Sparks"), nullptr);
    EXPECT_EQ(system->getName(), "fire") << "the 3D part is applied";
    // The system came from the reader and not through enter(), so the fixture's TearDown does not
    // know it and the test stops it itself.
    system->forceStopParticleSystem();
}

// Also the layout fuzz target's seed of a particle node, written where TESSEL_WRITE_LYT_SEED_PARTICLE3D
// names when this runs (fuzz/corpus/lyt/particle3d.lyt).
TEST_F(Particle3DReaderTest, ALayoutsParticleNodeIsARunningSystemUnderItsRoot) {
    namespace lyt = mosaic::lyt;
    LytFileBuilder file;
    flatbuffers::FlatBufferBuilder& b = file.builder();
    NodeOptionsSpec spec;
    spec.name = "fire";
    // Three different values, so that a mixed-up axis would show in the check of z below.
    const lyt::Vec3 position(1, 2, 3);
    // FlatBuffers cannot nest tables under construction, so the parts are built from the inside
    // out: the node options, the 3D part, then the particle options that refer to it.
    const auto node3D = lyt::CreateNode3DOption(b, file.nodeOptions(spec), &position);
    // The 1 is the resource type that "Normal" gives in the XML rows above.
    const auto particle = lyt::CreateParticle3DOptions(
        b, node3D, lyt::CreateResourceReferenceDirect(b, "fx/scripts/campfire.nimbus", "", 1));
    // The root is a plain node with default options; the particle node is its only child.
    const Data bytes =
        file.finish(file.plainNode(NodeOptionsSpec{}, {file.node("Particle3D", particle.Union())}));
    if (const char* seed = std::getenv("TESSEL_WRITE_LYT_SEED_PARTICLE3D")) {
        ASSERT_TRUE(FileUtils::getInstance()->writeDataToFile(bytes, seed)) << seed;
    }
    Node* root = LytLoader::getInstance()->createNodeWithData(bytes, nullptr);
    ASSERT_NE(root, nullptr);
    // The child is looked up by the name set in the node options, so this also proves that the
    // name survived. A missing child gives null, which the cast passes on to the assertion.
    auto* system = dynamic_cast<NBParticleSystem3D*>(root->getChildByName("fire"));
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(system->getState(), ParticleSystem3D::State::Running);
    EXPECT_NE(techniqueOf(system, "Flames"), nullptr);
    EXPECT_FLOAT_EQ(system->getPosition3D().z, 3);
    system->forceStopParticleSystem();
}

// Covers a file that does not exist, a path climbing above the resource folder, and an empty path.
// The reader must still return a system rather than null, so that a layout keeps its node when the
// script cannot be loaded.
TEST_F(Particle3DReaderTest, AMissingOrEscapingScriptGivesAnEmptyStartedSystem) {
    const char* const paths[] = {"fx/scripts/none.nimbus", "../../outside.nimbus", ""};
    for (const char* path : paths) {
        SCOPED_TRACE(path);
        LogCapture capture;
        Node* node = mosaic::Particle3DReader::getInstance()->createNodeWithFlatBuffers(
            optionsOf(tessel::joinText("<Particle3D><FileData Path=\"", path, "\"/></Particle3D>")));
        auto* system = dynamic_cast<NBParticleSystem3D*>(node);
        ASSERT_NE(system, nullptr);
        EXPECT_EQ(system->getState(), ParticleSystem3D::State::Running);
        // Techniques are children of the system, so having none shows that nothing was loaded,
        // although the state is Running.
        EXPECT_TRUE(system->getChildren().empty());
        system->forceStopParticleSystem();
    }
}

} // namespace
} // namespace tessel::test
