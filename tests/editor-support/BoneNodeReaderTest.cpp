// The bone and skeleton readers: a skeleton layout written by the test and loaded through the layout
// loader, the bone's own fields before the common options, absent fields, and the XML writer.
#include "editor-support/timeline/BoneNodeReader.h"

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include "2d/SpriteTestSupport.h"
#include "base/ObjectFactory.h"
#include "editor-support/LytLoader.h"
#include "editor-support/timeline/SkeletonNode.h"
#include "editor-support/timeline/SkeletonNodeReader.h"
#include "support/LytFileBuilder.h"

namespace mosaic {
namespace {

using tessel::test::LytFileBuilder;
using tessel::test::NodeOptionsSpec;
using timeline::BoneNode;
using timeline::SkeletonNode;

// Bones draw with a shader program: the GL fixture of the sprite tests.
class BoneNodeReaderTest : public tessel::test::SpriteSceneTest {
protected:
    // The base set-up runs first because bones need its GL fixture. The loader and both readers
    // are then requested once, so these singletons exist before any test body runs.
    static void SetUpTestSuite() {
        SpriteSceneTest::SetUpTestSuite();
        tessel::LytLoader::getInstance();
        BoneNodeReader::getInstance();
        SkeletonNodeReader::getInstance();
        // The loader's first file makes the objects it keeps for the run.
        LytFileBuilder file;
        // The returned node is not kept; the call matters only for what it leaves behind in the
        // loader.
        tessel::LytLoader::getInstance()->createNodeWithData(file.finish(file.plainNode(named("warm"))),
                                                             nullptr);
        endFrame();
    }

    // A bone entry of the class; length and blend are stored only when given.
    static LytFileBuilder::NodeOffset
    boneEntry(LytFileBuilder& file, const char* className, const NodeOptionsSpec& spec, const float* length,
              const lyt::BlendPair* blend, const std::vector<LytFileBuilder::NodeOffset>& children = {}) {
        // The common options are written before the bone table is opened, because FlatBuffers does
        // not build one table while another is still open.
        const auto options = file.nodeOptions(spec);
        lyt::BoneNodeOptionsBuilder table(file.builder());
        table.add_nodeOptions(options);
        // A null pointer leaves the field out of the table altogether, which is how the skeleton
        // test gets a bone with absent fields.
        if (length) {
            table.add_length(*length);
        }
        // The blend pair is a FlatBuffers struct, so it is copied inline into the table and needs
        // no offset made beforehand.
        if (blend) {
            table.add_blendFunc(blend);
        }
        // A node entry takes its options as an untyped offset, so nothing but the class name says
        // which table lies behind it. The children must already be written into the same builder,
        // so trees are built from the leaves up.
        return file.node(className, flatbuffers::Offset<void>(table.Finish().o), children);
    }
    // Static because SetUpTestSuite(), which runs without a fixture object, calls it too.
    static NodeOptionsSpec named(const char* name) {
        NodeOptionsSpec spec;
        spec.name = name;
        return spec;
    }
};

// The factory must hand out the very objects that getInstance() returns, not fresh copies, hence
// the pointer comparisons.
TEST_F(BoneNodeReaderTest, BothReadersAreInTheFactoryAsTheirSingletons) {
    auto* factory = tessel::ObjectFactory::getInstance();
    EXPECT_EQ(factory->createObject("BoneNodeReader"), BoneNodeReader::getInstance());
    EXPECT_EQ(factory->createObject("SkeletonNodeReader"), SkeletonNodeReader::getInstance());
    // The cast brings both sides to one pointer type. The inequality shows that the skeleton
    // reader has a singleton of its own and does not return the bone reader's.
    EXPECT_NE(static_cast<BoneNodeReader*>(SkeletonNodeReader::getInstance()), BoneNodeReader::getInstance());
}

// The entries are written from the leaf up, hand, arm, body, and loaded as one tree. The arm has
// both optional fields and the hand has neither, so one layout covers stored and absent values.
TEST_F(BoneNodeReaderTest, ASkeletonLayoutBuildsItsBonesWithTheirFieldsAndIndex) {
    LytFileBuilder file;
    const float armLength = 33.8f;
    const lyt::BlendPair additive(1, 1);
    NodeOptionsSpec handSpec = named("hand");
    handSpec.size = {4, 6};
    const auto hand = boneEntry(file, "BoneNode", handSpec, nullptr, nullptr);
    const auto arm = boneEntry(file, "BoneNode", named("arm"), &armLength, &additive, {hand});
    const float rootLength = 12.0f;
    // The skeleton entry uses the same options table as a bone; only its class name differs.
    const auto root = boneEntry(file, "SkeletonNode", named("body"), &rootLength, &additive, {arm});

    tessel::Node* loaded = tessel::LytLoader::getInstance()->createNodeWithData(file.finish(root), nullptr);
    // The cast also gives null for a null node, so the assertion below catches a failed load as
    // well as a node of the wrong class.
    auto* skeleton = dynamic_cast<SkeletonNode*>(loaded);
    ASSERT_NE(skeleton, nullptr);
    EXPECT_EQ(skeleton->getName(), "body");
    EXPECT_EQ(skeleton->getDebugDrawLength(), 12.0f);
    EXPECT_EQ(skeleton->getBlendFunc(), (tessel::BlendFunc{1, 1}));

    BoneNode* builtArm = skeleton->getBoneNode("arm");
    ASSERT_NE(builtArm, nullptr);
    // The stored 33.8 comes back as 33, not 34: the length loses its fraction on the way into the
    // bone and is not rounded.
    EXPECT_EQ(builtArm->getDebugDrawLength(), 33.0f);
    EXPECT_EQ(builtArm->getBlendFunc(), (tessel::BlendFunc{1, 1}));
    // The hand is a child of the arm, so the skeleton's lookup by name has to reach below its
    // direct children.
    BoneNode* builtHand = skeleton->getBoneNode("hand");
    ASSERT_NE(builtHand, nullptr);
    // The root is the skeleton at the top of the chain, not the arm that is the hand's parent.
    EXPECT_EQ(builtHand->getRootSkeletonNode(), skeleton);
    // Absent fields: the length setter still runs (0), the blend function stays the bone's own.
    EXPECT_EQ(builtHand->getDebugDrawLength(), 0.0f);
    EXPECT_EQ(builtHand->getBlendFunc(), tessel::BlendFunc::ALPHA_NON_PREMULTIPLIED);
    // The common options come after the bone's fields and have the last word on the size.
    EXPECT_EQ(builtHand->getContentSize().width, 4.0f);
    EXPECT_EQ(builtHand->getContentSize().height, 6.0f);
}

// The same table is applied to a plain node and to a bone. The plain node must come through
// unchanged, while the bone takes the length. Neither takes the name "plain", because this call
// sets the bone's own fields and leaves the common name alone.
TEST_F(BoneNodeReaderTest, TheBoneFieldsLeaveANodeThatIsNoBoneAlone) {
    LytFileBuilder file;
    const float length = 9.0f;
    lyt::BoneNodeOptionsBuilder table(file.builder());
    table.add_nodeOptions(file.nodeOptions(named("plain")));
    table.add_length(length);
    file.builder().Finish(table.Finish());
    // The table is read in place, so the pointer is valid only while the builder inside file lives
    // and is not written to again.
    const auto* options = flatbuffers::GetRoot<flatbuffers::Table>(file.builder().GetBufferPointer());
    tessel::Node* plain = tessel::Node::create();
    BoneNodeReader::getInstance()->setPropsWithFlatBuffers(plain, options);
    EXPECT_EQ(plain->getName(), "");
    BoneNode* bone = BoneNode::create();
    BoneNodeReader::getInstance()->setPropsWithFlatBuffers(bone, options);
    EXPECT_EQ(bone->getDebugDrawLength(), 9.0f);
    EXPECT_EQ(bone->getName(), "");
}

// The XML goes through the skeleton reader's writer, and the result is read as a bone options
// table. A missing Length gives 0 and a missing BlendFunc gives 1 and 771. The two factors default
// separately: with only Dst="0" the pair is 1 and 0.
TEST_F(BoneNodeReaderTest, TheWriterTakesLengthAndBlendFromXmlWithTheEditorsDefaults) {
    const struct {
        const char* xml;
        float length;
        int src, dst;
    } rows[] = {
        {R"(<AbstractNodeData Name="b" Length="41.5"><BlendFunc Src="770" Dst="1"/></AbstractNodeData>)",
         41.5f, 770, 1},
        {R"(<AbstractNodeData Name="b"/>)", 0.0f, 1, 771},
        {R"(<AbstractNodeData Name="b"><BlendFunc Dst="0"/></AbstractNodeData>)", 0.0f, 1, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.xml);
        tinyxml2::XMLDocument document;
        ASSERT_EQ(document.Parse(row.xml), tinyxml2::XML_SUCCESS);
        flatbuffers::FlatBufferBuilder builder;
        builder.Finish(SkeletonNodeReader::getInstance()->createOptionsWithFlatBuffers(document.RootElement(),
                                                                                       &builder));
        const auto* table = flatbuffers::GetRoot<lyt::BoneNodeOptions>(builder.GetBufferPointer());
        // The writer keeps the fraction, so 41.5 stays 41.5 in the table.
        EXPECT_FLOAT_EQ(table->length(), row.length);
        // The blend pair is stored even when the XML has no BlendFunc element, so a layout from
        // this writer does not leave the bone to its own default.
        ASSERT_NE(table->blendFunc(), nullptr);
        EXPECT_EQ(table->blendFunc()->src(), row.src);
        EXPECT_EQ(table->blendFunc()->dst(), row.dst);
        ASSERT_NE(table->nodeOptions(), nullptr);
        EXPECT_EQ(table->nodeOptions()->name()->str(), "b");
    }
}

} // namespace
} // namespace mosaic
