// The node, single-node and project-node readers: common options applied to nodes, the extension data
// component, the editor XML writers, and the resource rule.
#include "editor-support/mosaic/NodeReader.h"

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <fstream>
#include <string>
#include <vector>

#include "2d/Node.h"
#include "2d/SpriteFrameCache.h"
#include "base/ObjectFactory.h"
#include "editor-support/LytLoader.h"
#include "editor-support/mosaic/ComExtensionData.h"
#include "editor-support/mosaic/FlatBuffersSerializer.h"
#include "editor-support/mosaic/ProjectNodeReader.h"
#include "editor-support/mosaic/ResourceReferenceRule.h"
#include "editor-support/mosaic/SingleNodeReader.h"
#include "platform/FileUtils.h"
#include "support/LytFileBuilder.h"
#include "support/TempFolder.h"
#include "support/TesselTest.h"
#include "ui/LayoutComponent.h"

namespace mosaic {
namespace {

using tessel::Node;
using tessel::test::LytFileBuilder;
using tessel::test::NodeOptionsSpec;

// Shares one builder, _file, among the helpers of a test. A table read out of a FlatBuffers buffer
// is only a pointer into it, so each builder here has to outlive the reader call or the
// expectations that use its table.
class NodeReaderTest : public tessel::test::TesselTest {
protected:
    // Runs once before the suite's first test. The readers and caches are touched here so that
    // none of them is first created in the middle of a test.
    static void SetUpTestSuite() {
        // The readers resolve by name through the loader's table.
        tessel::LytLoader::registerEngineReaders();
        // These three getInstance calls are made for their effect only: the shared readers exist
        // from here on, and later calls return the same objects, which the factory test compares
        // by address.
        NodeReader::getInstance();
        SingleNodeReader::getInstance();
        ProjectNodeReader::getInstance();
        // This call and the two below discard their results; only the first use of the class or
        // shared object counts. The names asked for need not exist.
        Node::create();
        tessel::SpriteFrameCache::getInstance()->getSpriteFrameByName("none");
        tessel::FileUtils::getInstance()->isFileExist("/none");
        endFrame();
    }

    // The NodeOptions table the case describes, kept alive in the builder.
    const flatbuffers::Table* optionsOf(const NodeOptionsSpec& spec) {
        // The result points into _file's buffer and lasts only until that builder is written to
        // again. A test that needs a second table while the first still matters has to bring
        // another builder.
        auto& builder = _file.builder();
        builder.Finish(_file.nodeOptions(spec));
        return flatbuffers::GetRoot<flatbuffers::Table>(builder.GetBufferPointer());
    }
    // The XML writer's table for one element's text.
    template <class Table>
    const Table* written(NodeReaderProtocol* reader, const char* xml,
                         flatbuffers::FlatBufferBuilder& builder) {
        // The XML document dies with this call, but the returned table lives in the caller's
        // builder, so the caller declares the builder first and keeps it for as long as it reads
        // the table.
        tinyxml2::XMLDocument document;
        // An EXPECT, because gtest's ASSERT macros can only be used in functions that return void.
        EXPECT_EQ(document.Parse(xml), tinyxml2::XML_SUCCESS);
        builder.Finish(reader->createOptionsWithFlatBuffers(document.RootElement(), &builder));
        // GetRoot only reinterprets the bytes and checks nothing, so Table must be the type that
        // this reader's writer really produces.
        return flatbuffers::GetRoot<Table>(builder.GetBufferPointer());
    }

    // gtest builds a new fixture object for each test, so each test starts with its own builder.
    LytFileBuilder _file;
};

TEST_F(NodeReaderTest, FreshNodeDefaultsAreLeftAloneButNamePositionSizeColourAndTagAreSet) {
    NodeOptionsSpec spec;
    spec.name = "n";
    spec.position = {3, 4};
    spec.size = {5, 6};
    spec.tag = 9;
    // The alpha comes first: 0 is the alpha byte and 1, 2, 3 are red, green and blue, as the
    // colour expected below shows. The opacity is still expected to be 255, so the node reader
    // does not take it from this byte.
    spec.color = {0, 1, 2, 3};
    Node* node = Node::create();
    node->setScaleX(7); // kept: a stored scale of 1 is not applied
    // An anchor unlike a fresh node's, and one the spec does not mention. If the reader wrote the
    // stored default back, these values would be lost.
    node->setAnchorPoint(tessel::Vec2(0.1f, 0.2f));
    NodeReader::getInstance()->setPropsWithFlatBuffers(node, optionsOf(spec));
    EXPECT_FLOAT_EQ(node->getScaleX(), 7);
    EXPECT_EQ(node->getAnchorPoint(), tessel::Vec2(0.1f, 0.2f));
    EXPECT_TRUE(node->isVisible());
    EXPECT_EQ(node->getOpacity(), 255);
    EXPECT_EQ(node->getName(), "n");
    EXPECT_EQ(node->getPosition(), tessel::Vec2(3, 4));
    EXPECT_TRUE(node->getContentSize().equals(tessel::Size(5, 6)));
    EXPECT_EQ(node->getColor(), tessel::ColorRGB(1, 2, 3));
    EXPECT_EQ(node->getTag(), 9);
    EXPECT_TRUE(node->isCascadeColorEnabled());
    EXPECT_TRUE(node->isCascadeOpacityEnabled());
}

TEST_F(NodeReaderTest, ReadingTwiceLeavesOneExtensionComponentWithTheSecondValues) {
    Node* node = Node::create();
    NodeOptionsSpec first;
    first.actionTag = 1;
    first.userData = "first";
    NodeReader::getInstance()->setPropsWithFlatBuffers(node, optionsOf(first));
    // The second table gets its own builder, so making it cannot move or overwrite the first one
    // in _file.
    LytFileBuilder other;
    NodeOptionsSpec second;
    second.actionTag = 2;
    second.userData = "second";
    other.builder().Finish(other.nodeOptions(second));
    NodeReader::getInstance()->setPropsWithFlatBuffers(
        node, flatbuffers::GetRoot<flatbuffers::Table>(other.builder().GetBufferPointer()));
    // The component is found by name and then cast, so the test fails both when nothing was
    // attached and when something of another type holds that name.
    auto* extension = dynamic_cast<ComExtensionData*>(node->getComponent("ComExtensionData"));
    ASSERT_NE(extension, nullptr);
    EXPECT_EQ(extension->getActionTag(), 2);
    EXPECT_EQ(extension->getCustomProperty(), "second");
    // One removal has to leave nothing under the name. A duplicate added by the second read would
    // still be found by the next lookup.
    node->removeComponentByName("ComExtensionData");
    EXPECT_EQ(node->getComponent("ComExtensionData"), nullptr);
}

TEST_F(NodeReaderTest, AnAbsentTableOrStructIsSkipped) {
    // A table with no fields at all: only what is always set takes its default.
    flatbuffers::FlatBufferBuilder builder;
    // Starting and ending a table without adding a field gives a valid root whose scalars read as
    // their defaults and whose strings, structs and sub-tables read as null. EndTable returns a
    // bare offset, hence the Offset<void> around it for Finish.
    builder.Finish(flatbuffers::Offset<void>(builder.EndTable(builder.StartTable())));
    const auto* empty = flatbuffers::GetRoot<flatbuffers::Table>(builder.GetBufferPointer());
    Node* node = Node::create();
    // A position other than zero, so a reader that treated the missing struct as (0, 0) would be
    // noticed.
    node->setPositionVec(tessel::Vec2(8, 8));
    NodeReader::getInstance()->setPropsWithFlatBuffers(node, empty);
    EXPECT_EQ(node->getPosition(), tessel::Vec2(8, 8));
    EXPECT_EQ(node->getName(), "");
    // Without a layout sub-table no layout component is attached, not even an empty one.
    EXPECT_EQ(node->getComponent(tessel::ui::LayoutComponent::kComponentName), nullptr);
    // This call and the next have no expectation of their own: they pass by returning, the first
    // on a table without fields and the second on no table at all.
    SingleNodeReader::getInstance()->setPropsWithFlatBuffers(node, empty);
    NodeReader::getInstance()->setPropsWithFlatBuffers(node, nullptr);
    // Without options the node reader still makes a node, unlike the project-node reader, which
    // returns null.
    EXPECT_NE(NodeReader::getInstance()->createNodeWithFlatBuffers(nullptr), nullptr);
}

TEST_F(NodeReaderTest, ExtensionComponentStartsEmptyAndIsInTheFactory) {
    auto* fresh = ComExtensionData::create();
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->getActionTag(), 0);
    EXPECT_EQ(fresh->getCustomProperty(), "");
    EXPECT_EQ(fresh->getName(), "ComExtensionData");
    // For the component the factory must yield an object of the right class. For the readers below
    // it must yield the shared instance itself, so those are compared by address.
    EXPECT_NE(dynamic_cast<ComExtensionData*>(
                  tessel::ObjectFactory::getInstance()->createObject("ComExtensionData")),
              nullptr);
    EXPECT_EQ(tessel::ObjectFactory::getInstance()->createObject("NodeReader"), NodeReader::getInstance());
    EXPECT_EQ(tessel::ObjectFactory::getInstance()->createObject("SingleNodeReader"),
              SingleNodeReader::getInstance());
}

TEST_F(NodeReaderTest, XmlWriterReadsVisibilityColourAndDefaults) {
    struct Row {
        const char* xml;
        bool visible;
        int alpha;
        float scaleX;
        uint8_t a, r;
    };
    // Visible is ignored: "False" there still gives a visible node. Only VisibleForFrame counts,
    // and only the exact text "True" means true, so "true" hides the node. In the last row the
    // attributes left out keep their defaults, such as ScaleY at 1 and the colour's A at 255.
    const Row rows[] = {
        {R"(<N Visible="False"/>)", true, 255, 1, 255, 255},
        {R"(<N VisibleForFrame="true"/>)", false, 255, 1, 255, 255},
        {R"(<N VisibleForFrame="True" Alpha="12"><Scale ScaleX="3"/><CColor R="9"/></N>)", true, 12, 3, 255,
         9},
    };
    for (const Row& row : rows) {
        flatbuffers::FlatBufferBuilder builder;
        const auto* options = written<lyt::NodeOptions>(NodeReader::getInstance(), row.xml, builder);
        EXPECT_EQ(options->visible(), row.visible) << row.xml;
        EXPECT_EQ(options->alpha(), row.alpha) << row.xml;
        // Fatal, because the following lines read through this pointer.
        ASSERT_NE(options->scale(), nullptr);
        EXPECT_FLOAT_EQ(options->scale()->x(), row.scaleX) << row.xml;
        EXPECT_FLOAT_EQ(options->scale()->y(), 1) << row.xml;
        EXPECT_EQ(options->color()->a(), row.a) << row.xml;
        EXPECT_EQ(options->color()->r(), row.r) << row.xml;
        // The writer stores a layout table even for an element without layout attributes, which
        // none of these rows has.
        EXPECT_NE(options->layoutComponent(), nullptr);
    }
    flatbuffers::FlatBufferBuilder builder;
    const auto* callbacks = written<lyt::NodeOptions>(
        NodeReader::getInstance(), R"(<N CallBackType="Click" CallBackName="go" HorizontalEdge="Center"/>)",
        builder);
    // The field is present and empty, not absent: reading it through str() needs a stored string.
    EXPECT_EQ(callbacks->callBackType()->str(), "") << "the node writer stores no callbacks";
    // The writer passes the edge text on unchanged, even one that names no edge; turning texts
    // into edges is left to the reader.
    EXPECT_EQ(callbacks->layoutComponent()->horizontalEdge()->str(), "Center");
}

TEST_F(NodeReaderTest, ProjectNodeWriterMakesLytNamesAndStoresTheSpeed) {
    struct Row {
        const char* xml;
        const char* fileName;
        float speed;
    };
    // The name is cut at the dot and given the new ending, even where the dot belongs to a folder:
    // "a.b/c" becomes "a.lyt". Without a dot the ending is simply added. Of two FileData elements
    // the later one wins. A missing speed is stored as 1, while a written 0 stays 0.
    const Row rows[] = {
        {R"(<N><FileData Path="ui/panel.xml"/></N>)", "ui/panel.lyt", 1},
        {R"(<N><FileData Path="ui/panel"/></N>)", "ui/panel.lyt", 1},
        {R"(<N InnerActionSpeed="0"><FileData Path="a.b/c"/></N>)", "a.lyt", 0},
        {R"(<N InnerActionSpeed="2.5"><FileData Path="x.xml"/><FileData Path="y.xml"/></N>)", "y.lyt", 2.5f},
    };
    for (const Row& row : rows) {
        flatbuffers::FlatBufferBuilder builder;
        const auto* options =
            written<lyt::ProjectNodeOptions>(ProjectNodeReader::getInstance(), row.xml, builder);
        EXPECT_EQ(options->fileName()->str(), row.fileName) << row.xml;
        EXPECT_FLOAT_EQ(options->innerActionSpeed(), row.speed) << row.xml;
        EXPECT_NE(options->nodeOptions(), nullptr);
    }
    // No options means no node here, so a caller has to be ready for null.
    EXPECT_EQ(ProjectNodeReader::getInstance()->createNodeWithFlatBuffers(nullptr), nullptr);
}

TEST_F(NodeReaderTest, ResourceTypesFromXmlAndTheirResolution) {
    EXPECT_EQ(ResourceReferenceRule::resourceTypeFromXml("Normal"), 0);
    EXPECT_EQ(ResourceReferenceRule::resourceTypeFromXml("Default"), 0);
    EXPECT_EQ(ResourceReferenceRule::resourceTypeFromXml("PlistSubImage"), 1);
    EXPECT_EQ(ResourceReferenceRule::resourceTypeFromXml("MarkedSubImage"), 1);
    // The flag sits on a shared object and changes the result for the same text: "MarkedSubImage"
    // is 1 without it and 0 with it. It is put back at once so that later tests see the usual
    // mapping.
    FlatBuffersSerializer::getInstance()->isSimulator = true;
    EXPECT_EQ(ResourceReferenceRule::resourceTypeFromXml("MarkedSubImage"), 0);
    FlatBuffersSerializer::getInstance()->isSimulator = false;

    struct Row {
        const char* path;
        int type;
        ResourceReferenceRule::Kind kind;
    };
    // A file under a resource root, named relative to it; an absolute name is refused, existing or not.
    tessel::test::TempFolder root;
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before anything looks it up.
    ASSERT_TRUE(std::ofstream(root.file("present.png")) << "bytes");
    // The search paths belong to a shared object, so they are saved here and restored at the end.
    // The checks in between are EXPECTs, which do not leave the test early, so the restore is
    // reached.
    const std::vector<std::string> searchPaths = tessel::FileUtils::getInstance()->getSearchPaths();
    tessel::FileUtils::getInstance()->addSearchPath(root.path().string());
    // On Linux /proc/self/status exists, so its refusal rests on the absolute name and not on a
    // missing file. The type 1 row names a frame that is not in the cache, and an empty path names
    // nothing.
    const Row rows[] = {
        {"present.png", 0, ResourceReferenceRule::Kind::File},
        {"/proc/self/status", 0, ResourceReferenceRule::Kind::None},
        {"/no/such/file.png", 0, ResourceReferenceRule::Kind::None},
        {"no-such-frame.png", 1, ResourceReferenceRule::Kind::None},
        {"/proc/self/status", 2, ResourceReferenceRule::Kind::None},
        {"", 0, ResourceReferenceRule::Kind::None},
    };
    for (const Row& row : rows) {
        flatbuffers::FlatBufferBuilder builder;
        builder.Finish(lyt::CreateResourceReferenceDirect(builder, row.path, "", row.type));
        const auto* reference = flatbuffers::GetRoot<lyt::ResourceReference>(builder.GetBufferPointer());
        EXPECT_EQ(ResourceReferenceRule::resolve(reference).kind, row.kind) << row.path << " " << row.type;
    }
    // A missing reference is answered in the same way as one that cannot be resolved, so callers
    // need no null check before asking.
    EXPECT_EQ(ResourceReferenceRule::resolve(nullptr).kind, ResourceReferenceRule::Kind::None);
    tessel::FileUtils::getInstance()->setSearchPaths(searchPaths);
    tessel::FileUtils::getInstance()->purgeCachedEntries();
}

TEST_F(NodeReaderTest, LayoutComponentSettingsApplyInTheOrderThatSettlesTheirExclusions) {
    using tessel::ui::LayoutComponent;
    NodeOptionsSpec spec;
    // Percent X and Y on, then edges on both axes (which turn them off); percent width on, then stretch
    // width off; percent height off, then stretch height on.
    spec.withLayoutComponent = true;
    Node* node = NodeReader::getInstance()->createNodeWithFlatBuffers(optionsOf(spec));
    auto* layout = dynamic_cast<LayoutComponent*>(node->getComponent(LayoutComponent::kComponentName));
    ASSERT_NE(layout, nullptr);
    // Both percent positions were switched on and then off again by the edges, yet their values
    // 0.25 and 0.75 survive: turning a mode off does not clear its number.
    EXPECT_FALSE(layout->isPositionPercentXEnabled());
    EXPECT_FALSE(layout->isPositionPercentYEnabled());
    EXPECT_FLOAT_EQ(layout->getPositionPercentX(), 0.25f);
    EXPECT_FLOAT_EQ(layout->getPositionPercentY(), 0.75f);
    // Width and height end up opposite. For the width the percent stays, as the stretch applied
    // after it is off; for the height the stretch, applied last, is on.
    EXPECT_TRUE(layout->isPercentWidthEnabled());
    EXPECT_FALSE(layout->isStretchWidthEnabled());
    EXPECT_FLOAT_EQ(layout->getPercentWidth(), 0.5f);
    EXPECT_FALSE(layout->isPercentHeightEnabled());
    EXPECT_TRUE(layout->isStretchHeightEnabled());
    EXPECT_EQ(layout->getHorizontalEdge(), LayoutComponent::HorizontalEdge::LEFT);
    EXPECT_EQ(layout->getVerticalEdge(), LayoutComponent::VerticalEdge::TOP);
    // Four different numbers, so that two swapped margins would be noticed.
    EXPECT_FLOAT_EQ(layout->getLeftMargin(), 1);
    EXPECT_FLOAT_EQ(layout->getRightMargin(), 2);
    EXPECT_FLOAT_EQ(layout->getTopMargin(), 3);
    EXPECT_FLOAT_EQ(layout->getBottomMargin(), 4);
    // Read again, the node keeps its one component with the new values.
    NodeReader::getInstance()->setPropsWithFlatBuffers(node, optionsOf(spec));
    // Compared by address: the second read has to update the component in place and not attach a
    // replacement.
    EXPECT_EQ(node->getComponent(LayoutComponent::kComponentName), layout);
}

TEST_F(NodeReaderTest, EdgeTextsOtherThanTheEditorsNamesMeanNoEdge) {
    using tessel::ui::LayoutComponent;
    struct Row {
        const char* horizontal;
        const char* vertical;
        int horizontalEdge, verticalEdge;
    };
    // The numbers are the enum values: 0 for no edge, 1 for left or bottom, 2 for right or top, 3
    // for both. A text has to match exactly and belong to its axis, so "LeftEdge" as a vertical
    // edge and "bottomedge" in small letters both give 0.
    const Row rows[] = {{"LeftEdge", "BottomEdge", 1, 1},
                        {"RightEdge", "TopEdge", 2, 2},
                        {"BothEdge", "BothEdge", 3, 3},
                        {"Center", "LeftEdge", 0, 0},
                        {"", "bottomedge", 0, 0}};
    for (const Row& row : rows) {
        flatbuffers::FlatBufferBuilder builder;
        // The two leading true flags switch the percent positions on, which gives an edge
        // something to turn off: "LeftEdge" ends with percent X off, while "Center" leaves it on.
        builder.Finish(lyt::CreateLayoutComponentOptionsDirect(builder, true, true, 0, 0, false, false, 0, 0,
                                                               false, false, row.horizontal, row.vertical));
        Node* node = Node::create();
        // The layout step is called on its own, with a bare layout table and no node options
        // around it.
        NodeReader::applyLayoutComponent(
            node, flatbuffers::GetRoot<lyt::LayoutComponentOptions>(builder.GetBufferPointer()));
        auto* layout = dynamic_cast<LayoutComponent*>(node->getComponent(LayoutComponent::kComponentName));
        ASSERT_NE(layout, nullptr);
        EXPECT_EQ(static_cast<int>(layout->getHorizontalEdge()), row.horizontalEdge) << row.horizontal;
        EXPECT_EQ(static_cast<int>(layout->getVerticalEdge()), row.verticalEdge) << row.vertical;
        // An edge turns the percent position of its axis off; no edge leaves it on.
        EXPECT_EQ(layout->isPositionPercentXEnabled(), row.horizontalEdge == 0) << row.horizontal;
    }
}

} // namespace
} // namespace mosaic
