// The 3D node reader: the editor's XML written with the table defaults (missing and malformed numbers
// included), the 3D values and camera mask applied, and 3D layouts verified and built by the loader.
#include "3d/reader/Node3DReader.h"

#include <cstdlib>
#include <fstream>
#include <vector>

#include <gtest/gtest.h>

#include "2d/ActionManager.h"
#include "2d/BaseLight.h"
#include "2d/Camera.h"
#include "3d/Sprite3D.h"
#include "ModelFixture.h"
#include "Reader3DTestSupport.h"
#include "base/TextJoin.h"
#include "editor-support/LytLoader.h"
#include "support/LogCapture.h"

namespace tessel::test {
namespace {

using Node3DReaderTest = Reader3DTest;
namespace lyt = mosaic::lyt;

// A fatal failure here leaves this helper but not the test that called it, so the caller goes on
// with its next check. The null check comes first because a struct field that is not in the table
// is read as a null pointer.
void expectVec3(const lyt::Vec3* actual, float x, float y, float z) {
    ASSERT_NE(actual, nullptr);
    EXPECT_FLOAT_EQ(actual->x(), x);
    EXPECT_FLOAT_EQ(actual->y(), y);
    EXPECT_FLOAT_EQ(actual->z(), z);
}

// Each component falls back by itself, so one bad number does not spoil the rest of its vector. In
// the last row Z=" 4 " is read as 4 despite the spaces, "1,5" and "abc" leave 0, and for the scale
// the empty text and "2x" leave 1. Scale needs its own default, since 0 would make the node
// vanish.
TEST_F(Node3DReaderTest, TheXmlWriterStoresEveryVectorWithItsDefaultWhereMissingOrMalformed) {
    mosaic::Node3DReader* reader = mosaic::Node3DReader::getInstance();
    struct Case {
        const char* what;
        std::string xml;
        // The expected vectors use the schema's own struct, so they are read through the same
        // accessors as the stored ones.
        lyt::Vec3 position, rotation, scale;
        int cameraMask;
    };
    const Case cases[] = {
        {"every value given",
         "<Node3D CameraFlagMode=\"6\"><Position3D X=\"1.5\" Y=\"-2\" Z=\"3\"/><Rotation3D X=\"10\" Y=\"20\" "
         "Z=\"30\"/><Scale3D X=\"2\" Y=\"3\" Z=\"4\"/></Node3D>",
         {1.5f, -2, 3},
         {10, 20, 30},
         {2, 3, 4},
         6},
        {"no children: position and rotation 0, scale 1", "<Node3D/>", {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, 0},
        {"children without attributes",
         "<Node3D><Position3D/><Rotation3D/><Scale3D/></Node3D>",
         {0, 0, 0},
         {0, 0, 0},
         {1, 1, 1},
         0},
        {"malformed numbers keep the defaults",
         "<Node3D CameraFlagMode=\"two\"><Position3D X=\"1,5\" Y=\"abc\" Z=\" 4 \"/><Scale3D X=\"\" "
         "Y=\"2x\" Z=\"0.5\"/></Node3D>",
         {0, 0, 4},
         {0, 0, 0},
         {1, 1, 0.5f},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The type is not checked by the cast; it has to match the table that Node3DReader writes.
        const auto* table = reinterpret_cast<const lyt::Node3DOption*>(fromXml(reader, c.xml));
        // All three vectors must be in the table even when the element gives none of them; the
        // helper fails on a null one.
        expectVec3(table->position3D(), c.position.x(), c.position.y(), c.position.z());
        expectVec3(table->rotation3D(), c.rotation.x(), c.rotation.y(), c.rotation.z());
        expectVec3(table->scale3D(), c.scale.x(), c.scale.y(), c.scale.z());
        EXPECT_EQ(table->cameraMask(), c.cameraMask);
        ASSERT_NE(table->nodeOptions(), nullptr);
        // The common options hold a position and a scale too, and these must agree with the 3D
        // ones: in the first row x is 1.5 and the y scale is 3 in both places. One component of
        // each is sampled.
        EXPECT_FLOAT_EQ(table->nodeOptions()->position()->x(), c.position.x());
        EXPECT_FLOAT_EQ(table->nodeOptions()->scale()->y(), c.scale.y());
    }
}

// Covers the part of the table that other nodes share. Alpha and the colour's A are separate
// values, here 128 and 200, and must not overwrite each other. The colour element leaves out B, to
// show that a missing component stays at 255.
TEST_F(Node3DReaderTest, TheCommonOptionsComeFromTheNamedAttributesAndTheColour) {
    mosaic::Node3DReader* reader = mosaic::Node3DReader::getInstance();
    const auto* table = reinterpret_cast<const lyt::Node3DOption*>(fromXml(
        reader, "<Node3D Name=\"box\" ActionTag=\"12\" Tag=\"3\" Alpha=\"128\" VisibleForFrame=\"False\" "
                "UserData=\"u\" FrameEvent=\"e\"><CColor A=\"200\" R=\"10\" G=\"20\"/></Node3D>"));
    const lyt::NodeOptions* common = table->nodeOptions();
    // Fatal, because the checks below read through this pointer.
    ASSERT_NE(common, nullptr);
    EXPECT_EQ(common->name()->str(), "box");
    EXPECT_EQ(common->actionTag(), 12);
    EXPECT_EQ(common->tag(), 3);
    EXPECT_EQ(common->alpha(), 128);
    EXPECT_FALSE(common->visible());
    EXPECT_EQ(common->userData()->str(), "u");
    EXPECT_EQ(common->frameEvent()->str(), "e");
    EXPECT_EQ(common->color()->a(), 200);
    EXPECT_EQ(common->color()->r(), 10);
    EXPECT_EQ(common->color()->g(), 20);
    EXPECT_EQ(common->color()->b(), 255) << "a missing component keeps white";

    // Without any attributes the node is opaque, visible and white. Zeros here would make a node
    // with few attributes black or invisible.
    const auto* defaults = reinterpret_cast<const lyt::Node3DOption*>(fromXml(reader, "<Node3D/>"));
    EXPECT_EQ(defaults->nodeOptions()->alpha(), 255);
    EXPECT_TRUE(defaults->nodeOptions()->visible());
    EXPECT_EQ(defaults->nodeOptions()->color()->r(), 255);
}

// Goes one step further than the tests above: the table is applied to a node. The first half
// builds a node from XML, and the second applies an empty table to a node that already has a child
// and a mask.
TEST_F(Node3DReaderTest, TheTableSetsTheThreeVectorsTheMaskOnTheChildrenAndTheCommonOptions) {
    mosaic::Node3DReader* reader = mosaic::Node3DReader::getInstance();
    Node* node =
        build(reader, fromXml(reader, "<Node3D Name=\"n\" Tag=\"9\" CameraFlagMode=\"4\"><Position3D "
                                      "X=\"1\" Y=\"2\" Z=\"3\"/><Rotation3D X=\"0\" Y=\"90\" "
                                      "Z=\"0\"/><Scale3D X=\"2\" Y=\"3\" Z=\"4\"/></Node3D>"));
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->getName(), "n");
    EXPECT_EQ(node->getTag(), 9);
    const Vec3 position = node->getPosition3D();
    EXPECT_FLOAT_EQ(position.x, 1);
    EXPECT_FLOAT_EQ(position.y, 2);
    EXPECT_FLOAT_EQ(position.z, 3);
    // Compared with a tolerance, as the angle may not come back exactly as it was set.
    EXPECT_NEAR(node->getRotation3D().y, 90, 1e-3);
    EXPECT_FLOAT_EQ(node->getScaleX(), 2);
    EXPECT_FLOAT_EQ(node->getScaleY(), 3);
    EXPECT_FLOAT_EQ(node->getScaleZ(), 4);
    EXPECT_EQ(node->getCameraMask(), 4);

    // A table without a mask sets 0 on the node and the children it already has.
    Node* parent = Node::create();
    Node* child = Node::create();
    parent->addChild(child);
    // Set after the child was added and different from 0, so that the check below can see the mask
    // change.
    child->setCameraMask(8);
    flatbuffers::FlatBufferBuilder& b = _files.emplace_back().builder();
    // None of the fields is stored, so the mask reads as its default 0 and the vectors read as
    // null.
    b.Finish(lyt::CreateNode3DOption(b));
    // Called directly on the existing parent, since build would make a new node without children.
    reader->setPropsWithFlatBuffers(parent, flatbuffers::GetRoot<flatbuffers::Table>(b.GetBufferPointer()));
    EXPECT_EQ(parent->getCameraMask(), 0);
    // The mask reaches down to the children: 8 has become 0. A reader that skipped a mask of 0 as
    // "not given" would leave the 8.
    EXPECT_EQ(child->getCameraMask(), 0);
    // A null vector has to be skipped, not applied as zeros; a scale of 0 would flatten the node.
    EXPECT_FLOAT_EQ(parent->getScaleZ(), 1) << "an absent vector leaves the node's own";
}

// Takes the whole way through the loader, from the bytes of a layout to a tree of nodes. The
// tables are written from the inside out, because a FlatBuffer must have a child finished before
// its parent can point to it: first the options, then the child node, then the root that lists it.
TEST_F(Node3DReaderTest, TheLoaderBuildsA3DLayoutFromTheSchemasTables) {
    LytFileBuilder file;
    flatbuffers::FlatBufferBuilder& b = file.builder();
    NodeOptionsSpec childSpec;
    childSpec.name = "child";
    // The value sits in z, so it can arrive only through the 3D options.
    const lyt::Vec3 childPosition(0, 0, -5);
    const auto childOptions = lyt::CreateNode3DOption(b, file.nodeOptions(childSpec), &childPosition);
    const auto child = file.node("Node3D", childOptions.Union());
    // The root's name is a field of its own table, while the child's comes from the common options
    // inside its Node3D table.
    const auto rootOptions = lyt::CreateGameNode3DOptionDirect(b, "world");
    const Data bytes = file.finish(file.node("GameNode3D", rootOptions.Union(), {child}));

    Node* root = LytLoader::getInstance()->createNodeWithData(bytes, nullptr);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->getName(), "world");
    // Fatal, so that a lost child is reported as a wrong count before it is looked up by name.
    ASSERT_EQ(root->getChildrenCount(), 1u);
    Node* built = root->getChildByName("child");
    ASSERT_NE(built, nullptr);
    EXPECT_FLOAT_EQ(built->getPosition3D().z, -5);
}

// Runs the same damaged table through four readers, each of which has to check its own table type
// before reading from it. The loader must give null for the whole layout, not a tree with the bad
// node left out.
TEST_F(Node3DReaderTest, ALayoutWhose3DTableReachesOutsideItsBytesIsRefused) {
    // A table whose first field, read as Node3DOption's node options, is an offset far past the file:
    // the generic options check passes it, the 3D reader's own check must not.
    for (const char* className : {"Node3D", "Light3D", "UserCamera", "GameNode3D"}) {
        SCOPED_TRACE(className);
        LytFileBuilder one;
        flatbuffers::FlatBufferBuilder& ob = one.builder();
        // The table is opened by hand, as the generated functions would write a proper offset. It
        // has to be closed by EndTable with this start value before another table is begun in the
        // same builder.
        const flatbuffers::uoffset_t s = ob.StartTable();
        // GameNode3DOption's first field is a string: the same far offset breaks it too.
        ob.AddElement<uint32_t>(4, 0x7ffffff0u, 0);
        const Data bytes = one.finish(one.node(className, flatbuffers::Offset<void>(ob.EndTable(s))));
        LogCapture logs;
        EXPECT_EQ(LytLoader::getInstance()->createNodeWithData(bytes, nullptr), nullptr);
        // The message names the class's reader, which shows that its own check refused the table
        // and not an earlier, more general one.
        EXPECT_TRUE(
            logs.sawLineContaining(tessel::joinText("not a valid ", std::string(className), "Reader table")));
    }
}

// The layout fuzz target's seed of every 3D node, written where TESSEL_WRITE_LYT_SEED_3D names when this
// runs (fuzz/corpus/lyt/nodes3d.lyt), by tessel_3d_reader_tests with
// --gtest_filter=Node3DReaderTest.AScreenOfEvery3DNodeLoadsWithEachNodeInItsPlace; the fuzz target has no
// files of the sky-box faces and the model it names: the readers' missing-file paths.
TEST_F(Node3DReaderTest, AScreenOfEvery3DNodeLoadsWithEachNodeInItsPlace) {
    // The camera and the scene root below both name these faces, so the files must exist before
    // the layout is loaded.
    writeFaces(0x808080ff);
    {
        // The inner block ends the stream's life, which flushes and closes the file before the
        // loader opens it.
        const std::vector<uint8_t> model = fixtures::writeT3b(fixtures::skinnedStripModel(2, 3), 0, 7);
        std::ofstream out(folder.file("strip.t3b"), std::ios::binary);
        out.write(reinterpret_cast<const char*>(model.data()), static_cast<std::streamsize>(model.size()));
        ASSERT_TRUE(out.good());
    }
    struct Entry {
        const char* className;
        std::string xml;
    };
    // One entry for each child of the root, in order. A class added here also changes the count
    // expected below, and the names are how the checks find the nodes again.
    const Entry children[] = {
        {"Node3D", "<Node3D Name=\"pivot\" CameraFlagMode=\"2\"><Position3D X=\"1\" Y=\"2\" Z=\"-3\"/>"
                   "<Rotation3D Y=\"45\"/><Scale3D X=\"2\" Y=\"2\" Z=\"2\"/></Node3D>"},
        {"UserCamera",
         tessel::joinText(
             "<UserCamera Name=\"eye\" Fov=\"50\" UserCameraFlagMode=\"USER1\" SkyBoxEnabled=\"True\">"
             "<ClipPlane X=\"0.5\" Y=\"200\"/>",
             faceXml(), "</UserCamera>")},
        {"Light3D", "<Light3D Name=\"sun\" Type=\"DIRECTIONAL\" Flag=\"LIGHT0\"/>"},
        {"Light3D", "<Light3D Name=\"bulb\" Type=\"POINT\" Flag=\"LIGHT1\" Range=\"20\"/>"},
        {"Light3D", "<Light3D Name=\"torch\" Type=\"SPOT\" Flag=\"LIGHT2\" OuterAngle=\"40\"/>"},
        {"Light3D", "<Light3D Name=\"sky\" Type=\"AMBIENT\" Intensity=\"0.3\"/>"},
        {"Sprite3D", "<Sprite3D Name=\"strip\" RunAction3D=\"True\" IsFlipped=\"True\" LightFlag=\"LIGHT1\">"
                     "<FileData Path=\"strip.t3b\" Type=\"Normal\"/></Sprite3D>"},
    };
    LytFileBuilder file;
    // Each table as the class's reader writes it from the element, the reader found by name.
    auto options = [&](const char* className, const std::string& xml) {
        // The document lives only for this call. That is enough, because the result is an offset
        // into the file's builder and not a pointer into the XML.
        tinyxml2::XMLDocument document;
        // EXPECT, as a lambda that returns a value cannot use ASSERT.
        EXPECT_EQ(document.Parse(xml.c_str()), tinyxml2::XML_SUCCESS) << xml;
        // Readers are registered under the class name plus "Reader", so "Light3D" asks for
        // "Light3DReader". An unknown name or an object of another kind ends as null.
        auto* reader = dynamic_cast<mosaic::NodeReaderProtocol*>(
            ObjectFactory::getInstance()->createObject(std::string(className) + "Reader"));
        EXPECT_NE(reader, nullptr) << className;
        // Without a reader the node gets a null offset, so the test goes on after the failure
        // above and does not crash here.
        return reader ? reader->createOptionsWithFlatBuffers(document.RootElement(), &file.builder()).Union()
                      : flatbuffers::Offset<void>();
    };
    std::vector<LytFileBuilder::NodeOffset> nodes;
    for (const Entry& entry : children) {
        // The options are an argument of the call, so their table is finished before the node's
        // own is started; FlatBuffers does not allow one to be built inside the other.
        nodes.push_back(file.node(entry.className, options(entry.className, entry.xml)));
    }
    // The root comes last, because the offsets of its children must exist by then.
    const Data bytes = file.finish(
        file.node("GameNode3D",
                  options("GameNode3D", tessel::joinText("<GameNode3D Name=\"world\" SkyBoxEnabled=\"True\">",
                                                         faceXml(), "</GameNode3D>")),
                  nodes));
    // An ordinary run does not have this variable set and writes no file.
    if (const char* seed = std::getenv("TESSEL_WRITE_LYT_SEED_3D")) {
        ASSERT_TRUE(FileUtils::getInstance()->writeDataToFile(bytes, seed)) << seed;
    }

    Node* world = LytLoader::getInstance()->createNodeWithData(bytes, nullptr);
    ASSERT_NE(world, nullptr);
    // On stage, so that the scene's clean-up at the end drops the sprite's action.
    scene()->addChild(world);
    EXPECT_EQ(world->getName(), "world");
    EXPECT_NE(mosaic::GameNode3DReader::getSkyBoxBrush(), nullptr);
    // The seven entries above, none dropped and none added.
    ASSERT_EQ(world->getChildrenCount(), 7u);
    EXPECT_EQ(world->getChildByName("pivot")->getCameraMask(), 2);
    auto* eye = dynamic_cast<Camera*>(world->getChildByName("eye"));
    ASSERT_NE(eye, nullptr);
    // USER1 becomes bit 1 of the camera flag: 1 << 1 = 2.
    EXPECT_EQ(eye->getCameraFlag(), 2);
    // The clip plane's Y is the far distance and its X the near one.
    EXPECT_FLOAT_EQ(eye->getFarPlane(), 200);
    EXPECT_NE(eye->getBackgroundBrush(), nullptr);
    // Counts the holders with exactly one child that is a light. An extra or missing child leaves
    // its holder out, and the total falls below 4.
    int lights = 0;
    for (const char* name : {"sun", "bulb", "torch", "sky"}) {
        Node* holder = world->getChildByName(name);
        ASSERT_NE(holder, nullptr) << name;
        lights +=
            holder->getChildrenCount() == 1 && dynamic_cast<BaseLight*>(holder->getChildren().at(0)) ? 1 : 0;
    }
    EXPECT_EQ(lights, 4);
    auto* strip = dynamic_cast<Sprite3D*>(world->getChildByName("strip"));
    ASSERT_NE(strip, nullptr);
    EXPECT_GT(strip->getMeshCount(), 0u);
    // LIGHT1 is bit 1 of the mask, so the value is 2.
    EXPECT_EQ(strip->getLightMask(), 2u);
    // RunAction3D starts the model's animation during the load, which shows up as one action
    // running on the sprite.
    EXPECT_EQ(Director::getInstance()->getActionManager()->getNumberOfRunningActionsInTarget(strip), 1);
}

} // namespace
} // namespace tessel::test
