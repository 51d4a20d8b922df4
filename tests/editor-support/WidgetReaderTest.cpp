// The widget reader over its three inputs: a layout file's options table, a JSON layout's dictionary and
// a node of the binary layout tree, and its XML writer.
#include "editor-support/mosaic/WidgetReader.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <tinyxml2.h>

#include <string>
#include <utility>
#include <vector>

#include "2d/Node.h"
#include "base/Director.h"
#include "base/ObjectFactory.h"
#include "editor-support/LytLoader.h"
#include "editor-support/mosaic/BinaryJsonNode.h"
#include "editor-support/mosaic/BinaryJsonReader.h"
#include "editor-support/mosaic/ComExtensionData.h"
#include "editor-support/mosaic/GUIReader.h"
#include "editor-support/mosaic/LytVerifier.h"
#include "editor-support/mosaic/NodeReader.h"
#include "support/BinaryTreeWriter.h"
#include "support/LytFileBuilder.h"
#include "support/TesselTest.h"
#include "ui/LayoutComponent.h"
#include "ui/LayoutParameter.h"
#include "ui/Widget.h"

namespace mosaic {
namespace {

using tessel::Vec2;
using tessel::ui::LayoutComponent;
using tessel::ui::LayoutParameter;
using tessel::ui::LinearLayoutParameter;
using tessel::ui::RelativeLayoutParameter;
using tessel::ui::Widget;
using Members = std::vector<std::pair<std::string, std::string>>;

// The binary tree of one widget: an object whose members are texts, the layout parameter an object
// member of its own kind after them.
struct BinaryWidget {
    // The bytes handed to readBuffer stay here beside the reader. Members are destroyed in reverse
    // order, so with this one declared first the buffer outlives the reader.
    std::vector<unsigned char> image;
    BinaryJsonReader reader;

    // Builds the image in the order its offsets rely on: both object kinds first, then the root
    // record at byte 0, one record per member, then the layout parameter's record followed by its
    // own texts. A record takes 16 bytes, so a child position is 16 times the number of records
    // before it. Counts are cast to 8 bits, which limits an object in a test tree to 255 children.
    explicit BinaryWidget(const Members& members, const Members& layoutParameter = {}) {
        tessel::test::BinaryTreeWriter writer;
        std::vector<std::pair<char, std::string>> kinds, parameterKinds;
        for (const auto& member : members) {
            // 'N' + 5 is the character S in ASCII, and both objects use it for their texts. A
            // name's place in this list is the index its record carries below, so the loops have
            // to run in the same order.
            kinds.emplace_back('N' + 5, member.first);
        }
        for (const auto& member : layoutParameter) {
            parameterKinds.emplace_back('N' + 5, member.first);
        }
        const auto widget = static_cast<int16_t>(writer.objectKind("Widget", kinds));
        const auto parameter = static_cast<int16_t>(writer.objectKind("layoutParameter", parameterKinds));
        const bool withParameter = !layoutParameter.empty();
        // The parameter counts as one more child of the root. When it is empty its kind is still
        // registered, but no record is written and it is not counted.
        const auto count = static_cast<uint8_t>(members.size() + (withParameter ? 1 : 0));
        const uint32_t empty = writer.string("");
        // The root and the parameter carry -1 where the texts carry their index in the kind. The
        // root's children start at 16, straight after the root itself.
        writer.record({widget, -1, count, empty, 16});
        for (size_t i = 0; i < members.size(); ++i) {
            writer.record({widget, static_cast<int16_t>(i), 0, writer.string(members[i].second), 0});
        }
        if (withParameter) {
            // The 2 stands for the root and this record. With one member the root is at 0, the
            // member at 16, the parameter at 32 and its first text at 48, which is 16 * (2 + 1). A
            // record written in between would shift the texts away from this offset.
            writer.record({parameter, -1, static_cast<uint8_t>(layoutParameter.size()), empty,
                           static_cast<uint32_t>(16 * (2 + members.size()))});
            for (size_t i = 0; i < layoutParameter.size(); ++i) {
                writer.record(
                    {parameter, static_cast<int16_t>(i), 0, writer.string(layoutParameter[i].second), 0});
            }
        }
        image = writer.image(false);
        // The ASSERT macros return from the enclosing function and cannot be used in a
        // constructor, so a rejected image is reported here and the test goes on.
        EXPECT_TRUE(reader.readBuffer(image.data(), image.size()));
    }

    BinaryJsonNode* root() { return reader.getRootNode(); }
};

// There is one helper per input, returning the widget it filled. The reader behind them is a
// single shared object, so what it keeps between calls carries over to the next widget and the
// next test.
class WidgetReaderTest : public tessel::test::TesselTest {
protected:
    // Runs once before the first test of the suite, so whatever these calls set up on first use
    // exists before a test body starts.
    static void SetUpTestSuite() {
        WidgetReader::getInstance();
        GUIReader::getInstance();
        tessel::Director::getInstance();
        Widget::create();
        endFrame();
    }

    static WidgetReader* reader() { return WidgetReader::getInstance(); }

    // The table is read in place from the builder's buffer, which may move when more is built into
    // it; a test that needs a second table uses a LytFileBuilder of its own. The cast to a widget
    // is unchecked, and callers assert that the result is not null before using it.
    Widget* fromTable(const tessel::test::NodeOptionsSpec& spec) {
        auto& builder = _file.builder();
        builder.Finish(_file.nodeOptions(spec));
        return static_cast<Widget*>(reader()->createNodeWithFlatBuffers(
            flatbuffers::GetRoot<flatbuffers::Table>(builder.GetBufferPointer())));
    }

    // Runs both setters on a fresh widget, so a test sees their joint result and not which of the
    // two handled a key. The document is destroyed on return, so the strings checked later have to
    // be the widget's own copies.
    static Widget* fromJson(const char* text) {
        rapidjson::Document document;
        document.Parse(text);
        EXPECT_FALSE(document.HasParseError()) << text;
        Widget* widget = Widget::create();
        reader()->setPropsFromJsonDictionary(widget, document);
        reader()->setColorPropsFromJsonDictionary(widget, document);
        return widget;
    }

    // Applies the binary setter alone, without a second pass for colours as in fromJson. The tree
    // stays with the caller, who keeps it alive while the reader walks its nodes.
    static Widget* fromBinary(BinaryWidget& tree) {
        Widget* widget = Widget::create();
        reader()->setPropsFromBinary(widget, &tree.reader, tree.root());
        return widget;
    }

    tessel::test::LytFileBuilder _file;
};

// Most values differ from one another, so a field that lands in the wrong property shows up: tag 5
// against action tag 77, position 40, 50 against size 90, 30.
TEST_F(WidgetReaderTest, LayoutTableSetsEveryCommonFieldOfAWidget) {
    tessel::test::NodeOptionsSpec spec;
    spec.name = "ok";
    spec.tag = 5;
    spec.actionTag = 77;
    spec.zOrder = 3;
    spec.alpha = 120;
    spec.position = {40, 50};
    spec.scale = {0, 2};
    spec.rotationSkew = {10, 20};
    spec.anchorPoint = {0.25f, 1};
    spec.size = {90, 30};
    // The first of the four components does not reach the widget: 128, 64, 32, 10 gives the colour
    // 64, 32, 10, and the opacity is the 120 set as alpha, not 128.
    spec.color = {128, 64, 32, 10};
    spec.userData = "extra";
    spec.flipX = true;
    spec.touchEnabled = true;
    spec.ignoreSize = true;
    spec.visible = false;
    spec.callBackType = "Click";
    spec.callBackName = "onOk";
    spec.withLayoutComponent = true;
    Widget* widget = fromTable(spec);
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->getName(), "ok");
    EXPECT_EQ(widget->getTag(), 5);
    EXPECT_EQ(widget->getActionTag(), 77);
    EXPECT_EQ(widget->getLocalZOrder(), 3);
    EXPECT_EQ(widget->getOpacity(), 120);
    EXPECT_EQ(widget->getPosition(), Vec2(40, 50));
    // A stored 0 is a scale of 0: widgets take the scale as it stands.
    EXPECT_FLOAT_EQ(widget->getScaleX(), 0);
    EXPECT_FLOAT_EQ(widget->getScaleY(), 2);
    EXPECT_FLOAT_EQ(widget->getRotationSkewX(), 10);
    EXPECT_FLOAT_EQ(widget->getRotationSkewY(), 20);
    EXPECT_EQ(widget->getAnchorPoint(), Vec2(0.25f, 1));
    // The table also asks to ignore the size, yet the stored 90 by 30 is what remains once both
    // have been applied.
    EXPECT_TRUE(widget->getContentSize().equals(tessel::Size(90, 30)));
    EXPECT_EQ(widget->getColor(), tessel::ColorRGB(64, 32, 10));
    EXPECT_TRUE(widget->isFlippedX());
    EXPECT_FALSE(widget->isFlippedY());
    EXPECT_TRUE(widget->isTouchEnabled());
    EXPECT_FALSE(widget->isVisible());
    // Ignore size takes effect once, then the widget is left with it off and its component in charge.
    EXPECT_FALSE(widget->isIgnoreSize());
    EXPECT_FALSE(widget->isUnifySizeEnabled());
    EXPECT_TRUE(widget->isLayoutComponentEnabled());
    EXPECT_EQ(widget->getCallbackType(), "Click");
    EXPECT_EQ(widget->getCallbackName(), "onOk");
    // The extension component repeats the action tag and takes userData as its custom property. A
    // component of another type under this name would make the cast null, and the assert ends the
    // test before it is dereferenced.
    auto* extension = dynamic_cast<ComExtensionData*>(widget->getComponent(ComExtensionData::kComponentName));
    ASSERT_NE(extension, nullptr);
    EXPECT_EQ(extension->getActionTag(), 77);
    EXPECT_EQ(extension->getCustomProperty(), "extra");
    auto* layout = dynamic_cast<LayoutComponent*>(widget->getComponent(LayoutComponent::kComponentName));
    ASSERT_NE(layout, nullptr);
    // The spec above sets just the withLayoutComponent flag. The half width, the left edge and the
    // margin of 4 come from the support code's own values, so a change there has to be matched
    // here.
    EXPECT_TRUE(layout->isPercentWidthEnabled());
    EXPECT_FLOAT_EQ(layout->getPercentWidth(), 0.5f);
    EXPECT_EQ(layout->getHorizontalEdge(), LayoutComponent::HorizontalEdge::LEFT);
    EXPECT_FLOAT_EQ(layout->getBottomMargin(), 4);
}

TEST_F(WidgetReaderTest, LayoutTableReappliedLeavesOneExtensionComponentAndAnEmptyNameStaysEmpty) {
    tessel::test::NodeOptionsSpec spec;
    spec.name = "first";
    Widget* widget = fromTable(spec);
    ASSERT_NE(widget, nullptr);
    tessel::Component* old = widget->getComponent(ComExtensionData::kComponentName);
    ASSERT_NE(old, nullptr);
    // The extra reference keeps the old component's memory in use after the widget lets go of it.
    // Without it the new component could be allocated at the same address, and the comparison
    // below would fail by chance.
    old->retain();
    tessel::test::LytFileBuilder again;
    // The default spec leaves the name unset, and applying it overwrites "first" instead of
    // keeping the earlier name.
    again.builder().Finish(again.nodeOptions(tessel::test::NodeOptionsSpec{}));
    reader()->setPropsWithFlatBuffers(
        widget, flatbuffers::GetRoot<flatbuffers::Table>(again.builder().GetBufferPointer()));
    EXPECT_EQ(widget->getName(), "");
    // The new component replaced the old one: removing it leaves none.
    EXPECT_NE(widget->getComponent(ComExtensionData::kComponentName), old);
    widget->removeComponentByName(ComExtensionData::kComponentName);
    EXPECT_EQ(widget->getComponent(ComExtensionData::kComponentName), nullptr);
    // Balances the retain above, after the last use of the pointer.
    old->release();
    // A node that is no widget is left alone.
    tessel::Node* node = tessel::Node::create();
    reader()->setPropsWithFlatBuffers(
        node, flatbuffers::GetRoot<flatbuffers::Table>(again.builder().GetBufferPointer()));
    // The same table gave the widget an extension component, so its absence here shows that
    // nothing was attached to the plain node.
    EXPECT_EQ(node->getComponent(ComExtensionData::kComponentName), nullptr);
}

TEST_F(WidgetReaderTest, JsonKeysWithTheirDefaults) {
    // An object without keys is valid input: the widget ends up with the name "default", scale 1
    // and white, and no layout parameter is created for it.
    Widget* bare = fromJson("{}");
    EXPECT_EQ(bare->getName(), "default");
    EXPECT_FLOAT_EQ(bare->getScaleX(), 1);
    EXPECT_FLOAT_EQ(bare->getScaleY(), 1);
    EXPECT_EQ(bare->getColor(), tessel::ColorRGB(255, 255, 255));
    EXPECT_EQ(bare->getLayoutParameter(), nullptr);

    // colorG, anchorPointX and flipY are left out, so this widget also shows what a missing key
    // gives beside neighbours that are present.
    Widget* full = fromJson(R"({"name": "w", "tag": 4, "actiontag": 9, "touchAble": true, "x": 3, "y": 4,
        "scaleX": 2, "scaleY": 0.5, "rotation": 30, "visible": false, "ZOrder": 6, "width": 100,
        "height": 20, "adaptScreen": false, "sizeType": 1, "positionType": 1, "opacity": 300,
        "colorR": 10, "colorB": 30, "anchorPointY": 1, "flipX": true})");
    EXPECT_EQ(full->getName(), "w");
    EXPECT_EQ(full->getTag(), 4);
    EXPECT_EQ(full->getActionTag(), 9);
    EXPECT_TRUE(full->isTouchEnabled());
    EXPECT_EQ(full->getPosition(), Vec2(3, 4));
    EXPECT_FLOAT_EQ(full->getScaleX(), 2);
    EXPECT_FLOAT_EQ(full->getScaleY(), 0.5f);
    EXPECT_FLOAT_EQ(full->getRotation(), 30);
    EXPECT_FALSE(full->isVisible());
    EXPECT_EQ(full->getLocalZOrder(), 6);
    EXPECT_TRUE(full->getContentSize().equals(tessel::Size(100, 20)));
    EXPECT_EQ(full->getSizeType(), Widget::SizeType::PERCENT);
    EXPECT_EQ(full->getPositionType(), Widget::PositionType::PERCENT);
    // Opacity keeps its low 8 bits; absent colour components are 255.
    EXPECT_EQ(full->getOpacity(), 300 & 0xff);
    EXPECT_EQ(full->getColor(), tessel::ColorRGB(10, 255, 30));
    // Only y was given: x stays the widget's own.
    EXPECT_EQ(full->getAnchorPoint(), Vec2(bare->getAnchorPoint().x, 1));
    EXPECT_TRUE(full->isFlippedX());
    EXPECT_FALSE(full->isFlippedY());

    // With adaptScreen true the window size wins over the given 100 by 20. The widget above had it
    // false and kept its own size.
    Widget* adapted = fromJson(R"({"adaptScreen": true, "width": 100, "height": 20})");
    EXPECT_TRUE(adapted->getContentSize().equals(tessel::Director::getInstance()->getWinSize()));
    // Values of the wrong type read as the defaults, never as garbage.
    Widget* wrong = fromJson(R"({"name": 5, "scaleX": "big", "tag": [1]})");
    EXPECT_EQ(wrong->getName(), "default");
    EXPECT_FLOAT_EQ(wrong->getScaleX(), 1);
    EXPECT_EQ(wrong->getTag(), 0);
}

TEST_F(WidgetReaderTest, JsonLayoutParameterByType) {
    // The type picks the class: 1 gives a linear parameter, 2 a relative one. The margins are
    // left, top, right and bottom in that order, with marginDown filling the last place.
    Widget* linear = fromJson(
        R"({"layoutParameter": {"type": 1, "gravity": 3, "marginLeft": 1, "marginTop": 2, "marginRight": 3,
            "marginDown": 4}})");
    auto* lp = dynamic_cast<LinearLayoutParameter*>(linear->getLayoutParameter());
    ASSERT_NE(lp, nullptr);
    EXPECT_EQ(lp->getGravity(), LinearLayoutParameter::LinearGravity::RIGHT);
    EXPECT_EQ(lp->getMargin(), tessel::ui::Margin(1, 2, 3, 4));

    // No key names the widget to align to, so that name reads back empty while the parameter is
    // still created.
    Widget* relative = fromJson(R"({"layoutParameter": {"type": 2, "relativeName": "me", "align": 5}})");
    auto* rp = dynamic_cast<RelativeLayoutParameter*>(relative->getLayoutParameter());
    ASSERT_NE(rp, nullptr);
    EXPECT_EQ(rp->getRelativeName(), "me");
    EXPECT_EQ(rp->getRelativeToWidgetName(), "");
    EXPECT_EQ(rp->getAlign(), RelativeLayoutParameter::RelativeAlign::CENTER_IN_PARENT);

    // No class belongs to type 3, so the widget is left without a parameter and the gravity goes
    // unused.
    EXPECT_EQ(fromJson(R"({"layoutParameter": {"type": 3, "gravity": 1}})")->getLayoutParameter(), nullptr);
}

TEST_F(WidgetReaderTest, BinaryKeysThroughTheScratchFields) {
    // A fresh widget ignores its size: the key turns that off, so the scratch width and height apply.
    BinaryWidget tree({{"ignoreSize", "0"},
                       {"name", "b"},
                       {"tag", "12"},
                       {"x", "7.5"},
                       {"y", "8"},
                       {"width", "60"},
                       {"height", "25"},
                       {"visible", "1"},
                       {"scaleX", "3"},
                       {"opacity", "90"},
                       {"colorG", "40"},
                       {"anchorPointX", "0.1"},
                       {"flipY", "1"},
                       {"unknown", "x"}});
    // The values arrive as texts and are converted on the way: "12" becomes the tag 12 and "7.5"
    // the x of 7.5. The key that matches nothing does not disturb what was read before it.
    Widget* widget = fromBinary(tree);
    EXPECT_EQ(widget->getName(), "b");
    EXPECT_EQ(widget->getTag(), 12);
    EXPECT_EQ(widget->getPosition(), Vec2(7.5f, 8));
    EXPECT_FALSE(widget->isIgnoreSize());
    EXPECT_TRUE(widget->getContentSize().equals(tessel::Size(60, 25)));
    EXPECT_TRUE(widget->isVisible());
    EXPECT_FLOAT_EQ(widget->getScaleX(), 3);
    // The plain widget reader's loop has only the basic group: the colour keys are its subclasses'.
    EXPECT_EQ(widget->getOpacity(), 255);
    EXPECT_EQ(widget->getColor(), tessel::ColorRGB(255, 255, 255));
    EXPECT_FALSE(widget->isFlippedY());
}

TEST_F(WidgetReaderTest, BinaryQuirksOfTheConversionsAndTheScratch) {
    struct Row {
        const char* visible;
        bool shown;
    };
    // Only an integer reading of 1 is true: the text true hides the widget.
    for (const Row& row : {Row{"1", true}, Row{"true", false}, Row{"0", false}, Row{"2", false},
                           Row{"99999999999999999999", false}}) {
        BinaryWidget tree(Members{{"visible", row.visible}});
        // "2" does not count as true either, and the long row of nines, too large even for a
        // 64-bit integer, hides the widget as well. The streamed text names the row when a check
        // fails.
        EXPECT_EQ(fromBinary(tree)->isVisible(), row.shown) << row.visible;
    }
    // Here an empty text turns into "default", unlike in the layout table, where an empty name
    // stays empty.
    BinaryWidget unnamed(Members{{"name", ""}});
    EXPECT_EQ(fromBinary(unnamed)->getName(), "default");

    // The scratch is not reset: a size percent read for one widget stays for the next.
    BinaryWidget first(Members{{"sizePercentX", "0.4"}, {"positionPercentY", "0.3"}});
    // Called for what it leaves behind in the reader; the returned widget is not looked at.
    fromBinary(first);
    BinaryWidget second(Members{{"sizePercentY", "0.2"}});
    Widget* next = fromBinary(second);
    // The second tree holds just sizePercentY, so 0.2 is its own while 0.4 and 0.3 are left from
    // the first. A binary test that checks a percent has to give both components, or its result
    // depends on what ran before.
    EXPECT_FLOAT_EQ(next->getSizePercent().x, 0.4f);
    EXPECT_FLOAT_EQ(next->getSizePercent().y, 0.2f);
    EXPECT_FLOAT_EQ(next->getPositionPercent().y, 0.3f);
}

TEST_F(WidgetReaderTest, BinaryLayoutParameterByType) {
    // Type 2 decides the class, and the gravity beside it does not turn the parameter into a
    // linear one. Margins that are not given stay 0, so marginTop 5 reads back as 0, 5, 0, 0.
    BinaryWidget relative({{"name", "r"}}, {{"type", "2"},
                                            {"relativeName", "me"},
                                            {"relativeToName", "you"},
                                            {"align", "1"},
                                            {"gravity", "2"},
                                            {"marginTop", "5"}});
    Widget* widget = fromBinary(relative);
    auto* rp = dynamic_cast<RelativeLayoutParameter*>(widget->getLayoutParameter());
    ASSERT_NE(rp, nullptr);
    EXPECT_EQ(rp->getRelativeName(), "me");
    EXPECT_EQ(rp->getRelativeToWidgetName(), "you");
    EXPECT_EQ(rp->getAlign(), RelativeLayoutParameter::RelativeAlign::PARENT_TOP_LEFT);
    EXPECT_EQ(rp->getMargin(), tessel::ui::Margin(0, 5, 0, 0));

    // The root has no texts of its own, so its one child is the parameter record at 16, whose
    // three texts start at 32, which is 16 * (2 + 0).
    BinaryWidget linear(Members{}, {{"type", "1"}, {"gravity", "2"}, {"marginLeft", "1.5"}});
    auto* lp = dynamic_cast<LinearLayoutParameter*>(fromBinary(linear)->getLayoutParameter());
    ASSERT_NE(lp, nullptr);
    EXPECT_EQ(lp->getGravity(), LinearLayoutParameter::LinearGravity::TOP);
    EXPECT_FLOAT_EQ(lp->getMargin().left, 1.5f);

    // Without a type there is no class to choose, so a gravity alone creates no parameter.
    BinaryWidget none(Members{}, Members{{"gravity", "2"}});
    EXPECT_EQ(fromBinary(none)->getLayoutParameter(), nullptr);
}

TEST_F(WidgetReaderTest, ResolvesImagePathsOfTheOlderFormats) {
    // The prefix is held by the shared GUIReader and would outlast this test, so it is set back at
    // the end. The checks in between are EXPECTs, which carry on after a failure, so that reset is
    // still reached.
    GUIReader::getInstance()->setFilePath("ui/");
    rapidjson::Document document;
    document.Parse(R"({"file": "a.png", "number": 3})");
    struct Row {
        const char* key;
        int type;
        const char* path;
    };
    for (const Row& row : {Row{"file", 0, "ui/a.png"}, Row{"file", 1, "a.png"}, Row{"file", 2, ""},
                           Row{"absent", 0, ""}, Row{"number", 1, ""}}) {
        // Type 0 puts the file path in front, 1 takes the text as it stands, and 2 gives an empty
        // path even for a valid key. A missing key and a number in place of a text also come back
        // as empty paths.
        EXPECT_EQ(reader()->resolveResourcePath(document, row.key, row.type), row.path)
            << row.key << row.type;
    }
    // In the binary tree the text is the first child's; two characters or fewer count as none.
    BinaryWidget image(Members{{"path", "b.png"}});
    BinaryWidget tiny(Members{{"path", "ab"}});
    EXPECT_EQ(reader()->resolveResourcePath(&image.reader, image.root(), 0), "ui/b.png");
    EXPECT_EQ(reader()->resolveResourcePath(&image.reader, image.root(), 1), "b.png");
    EXPECT_EQ(reader()->resolveResourcePath(&tiny.reader, tiny.root(), 1), "");
    GUIReader::getInstance()->setFilePath("");
}

TEST_F(WidgetReaderTest, XmlWriterKeepsTheCallbackTexts) {
    tinyxml2::XMLDocument document;
    // The code below dereferences the root element, so a failed parse has to end the test here.
    ASSERT_EQ(document.Parse(R"(<W Name="go" CallBackType="Touch" CallBackName="onGo" TouchEnable="True"/>)"),
              tinyxml2::XML_SUCCESS);
    flatbuffers::FlatBufferBuilder builder;
    // The writer builds into the builder it is given and returns the table's offset, which Finish
    // then makes the root of the buffer.
    builder.Finish(reader()->createOptionsWithFlatBuffers(document.RootElement(), &builder));
    const auto* options = flatbuffers::GetRoot<lyt::NodeOptions>(builder.GetBufferPointer());
    EXPECT_EQ(options->name()->str(), "go");
    EXPECT_EQ(options->callBackType()->str(), "Touch");
    EXPECT_EQ(options->callBackName()->str(), "onGo");
    EXPECT_TRUE(options->touchEnabled());
    // The element says nothing about layout, and the written table has a layout component all the
    // same.
    ASSERT_NE(options->layoutComponent(), nullptr);
}

TEST_F(WidgetReaderTest, IsRegisteredWithTheFactoryAndTheVerifier) {
    // Both registrations come from the loader's table, the one way readers are registered.
    tessel::LytLoader::getInstance();
    // The factory hands out the shared reader and not a new object, so the two pointers are equal.
    EXPECT_EQ(tessel::ObjectFactory::getInstance()->createObject("WidgetReader"), reader());
    EXPECT_NE(LytVerifier::getInstance()->find("WidgetReader"), nullptr);
}

} // namespace
} // namespace mosaic
