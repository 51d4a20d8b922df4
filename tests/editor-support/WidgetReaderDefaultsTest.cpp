// Every widget reader given a table that holds nothing but its common options: each absent field must
// read as the layout format's default, which is not always what the editor's writer stores.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "2d/Label.h"
#include "ReaderTestSupport.h"
#include "editor-support/mosaic/ButtonReader.h"
#include "editor-support/mosaic/CheckBoxReader.h"
#include "editor-support/mosaic/ImageViewReader.h"
#include "editor-support/mosaic/LayoutReader.h"
#include "editor-support/mosaic/LoadingBarReader.h"
#include "editor-support/mosaic/SliderReader.h"
#include "editor-support/mosaic/TextAtlasReader.h"
#include "editor-support/mosaic/TextBMFontReader.h"
#include "editor-support/mosaic/TextFieldReader.h"
#include "editor-support/mosaic/TextReader.h"
#include "ui/Button.h"
#include "ui/CheckBox.h"
#include "ui/ImageView.h"
#include "ui/Layout.h"
#include "ui/LoadingBar.h"
#include "ui/Slider.h"
#include "ui/Text.h"
#include "ui/TextAtlas.h"
#include "ui/TextBMFont.h"
#include "ui/TextField.h"

namespace tessel::test {
namespace {

namespace lyt = mosaic::lyt;
using Offset = flatbuffers::Offset<lyt::NodeOptions>;
using Builder = flatbuffers::FlatBufferBuilder;

// Builds the reader's table holding only the common options.
template <class TableBuilder> flatbuffers::Offset<void> onlyWidgetOptions(Builder& builder, Offset common) {
    // Constructing the builder opens the table, so the common options must already be finished
    // when they are passed in; FlatBuffers cannot nest one table inside another that is still
    // open.
    TableBuilder table(builder);
    table.add_widgetOptions(common);
    // Drops the table's type and keeps its raw offset, so the function has the same signature for
    // each kind of table and fits the case's function pointer.
    return flatbuffers::Offset<void>(table.Finish().o);
}

struct DefaultsCase {
    // Used only to label failures; the reader itself comes from the next field.
    const char* reader;
    // A function rather than a pointer to the reader, so the instance is fetched when its case
    // runs.
    mosaic::NodeReaderProtocol* (*instance)();
    flatbuffers::Offset<void> (*build)(Builder&, Offset);
    // Receives the node after its name has been checked, and casts it to the widget type it
    // expects.
    std::function<void(Node*)> check;
};

// Each getInstance returns its own reader type, and a pointer to such a function does not convert
// to one returning the protocol. This wrapper makes the conversion to the base pointer and gives
// all the cases one function type.
template <class Reader> mosaic::NodeReaderProtocol* instanceOf() {
    return Reader::getInstance();
}

using ReaderDefaults = ReaderTest;

// Runs each reader on a table with no fields of its own and hands the node to that case's check. A
// failed ASSERT inside a check leaves only that lambda, so the remaining readers are still tried.
TEST_F(ReaderDefaults, AnOptionsTableWithOnlyItsCommonOptionsReadsEveryOtherFieldAsItsDefault) {
    const DefaultsCase cases[] = {
        {"ButtonReader", &instanceOf<mosaic::ButtonReader>, &onlyWidgetOptions<lyt::ButtonOptionsBuilder>,
         [](Node* node) {
             auto* button = dynamic_cast<ui::Button*>(node);
             ASSERT_NE(button, nullptr);
             EXPECT_FLOAT_EQ(button->getTitleFontSize(), 0.0f)
                 << "the writer's 14 is not the table's default";
             // Nothing in the table speaks of the button's state, and it must come out usable:
             // enabled and bright.
             EXPECT_TRUE(button->isEnabled());
             EXPECT_TRUE(button->isBright());
             EXPECT_FALSE(button->isScale9Enabled());
             // The size is part of the common options, so it reaches the button even though its
             // own fields are absent.
             EXPECT_TRUE(sizeIs(button->getContentSize(), 30, 20));
             ASSERT_NE(button->getTitleRenderer(), nullptr);
             EXPECT_EQ(button->getTitleRenderer()->getLabelEffectType(), LabelEffect::Normal)
                 << "no outline without its colour";
             EXPECT_FALSE(button->getTitleRenderer()->isShadowEnabled());
         }},
        {"CheckBoxReader", &instanceOf<mosaic::CheckBoxReader>,
         &onlyWidgetOptions<lyt::CheckBoxOptionsBuilder>,
         [](Node* node) {
             auto* box = dynamic_cast<ui::CheckBox*>(node);
             ASSERT_NE(box, nullptr);
             // An absent state means ticked, not cleared, which is easy to get backwards when the
             // reader is changed.
             EXPECT_TRUE(box->isSelected());
             EXPECT_TRUE(box->isEnabled());
         }},
        {"SliderReader", &instanceOf<mosaic::SliderReader>, &onlyWidgetOptions<lyt::SliderOptionsBuilder>,
         [](Node* node) {
             auto* slider = dynamic_cast<ui::Slider*>(node);
             ASSERT_NE(slider, nullptr);
             // The slider starts at the middle rather than at zero when no percent is stored.
             EXPECT_EQ(slider->getPercent(), 50);
             EXPECT_TRUE(slider->isEnabled());
         }},
        {"LoadingBarReader", &instanceOf<mosaic::LoadingBarReader>,
         &onlyWidgetOptions<lyt::LoadingBarOptionsBuilder>,
         [](Node* node) {
             auto* bar = dynamic_cast<ui::LoadingBar*>(node);
             ASSERT_NE(bar, nullptr);
             // The bar's default differs from the slider's 50, so the two readers cannot share one
             // fallback.
             EXPECT_FLOAT_EQ(bar->getPercent(), 80.0f);
             EXPECT_EQ(bar->getDirection(), ui::LoadingBar::Direction::LEFT);
         }},
        {"ImageViewReader", &instanceOf<mosaic::ImageViewReader>,
         &onlyWidgetOptions<lyt::ImageViewOptionsBuilder>,
         [](Node* node) {
             auto* image = dynamic_cast<ui::ImageView*>(node);
             ASSERT_NE(image, nullptr);
             EXPECT_FALSE(image->isScale9Enabled());
             // With no image to show, the view still takes the stored 30 x 20 instead of shrinking
             // to its content.
             EXPECT_TRUE(sizeIs(image->getContentSize(), 30, 20));
         }},
        {"TextReader", &instanceOf<mosaic::TextReader>, &onlyWidgetOptions<lyt::TextOptionsBuilder>,
         [](Node* node) {
             auto* text = dynamic_cast<ui::Text*>(node);
             ASSERT_NE(text, nullptr);
             EXPECT_TRUE(text->isIgnoreSize()) << "not a custom size";
             // The table's default is an empty string; a fallback such as "Text Label" belongs to
             // the older JSON input and must not appear here.
             EXPECT_EQ(text->getString(), "");
             EXPECT_EQ(text->getTextHorizontalAlignment(), TextHAlignment::Left);
             EXPECT_EQ(text->getLabelRenderer()->getLabelEffectType(), LabelEffect::Normal);
         }},
        {"TextAtlasReader", &instanceOf<mosaic::TextAtlasReader>,
         &onlyWidgetOptions<lyt::TextAtlasOptionsBuilder>,
         [](Node* node) {
             auto* atlas = dynamic_cast<ui::TextAtlas*>(node);
             ASSERT_NE(atlas, nullptr);
             // As with the plain text, the atlas sizes itself, so the stored 30 x 20 is not
             // compared.
             EXPECT_TRUE(atlas->isIgnoreSize());
             EXPECT_EQ(atlas->getString(), "");
         }},
        {"TextBMFontReader", &instanceOf<mosaic::TextBMFontReader>,
         &onlyWidgetOptions<lyt::TextBMFontOptionsBuilder>,
         [](Node* node) {
             auto* text = dynamic_cast<ui::TextBMFont*>(node);
             ASSERT_NE(text, nullptr);
             EXPECT_TRUE(text->isIgnoreSize());
             // No font was named, so the reader must leave the file name empty and still return a
             // widget.
             EXPECT_EQ(text->getFntFile(), "");
         }},
        {"TextFieldReader", &instanceOf<mosaic::TextFieldReader>,
         &onlyWidgetOptions<lyt::TextFieldOptionsBuilder>,
         [](Node* node) {
             auto* field = dynamic_cast<ui::TextField*>(node);
             ASSERT_NE(field, nullptr);
             EXPECT_FALSE(field->isMaxLengthEnabled());
             EXPECT_FALSE(field->isPasswordEnabled());
             // This is where the text field parts from the other texts: it does not size itself,
             // which is why the stored size can be checked on the next line.
             EXPECT_FALSE(field->isIgnoreSize());
             EXPECT_TRUE(sizeIs(field->getContentSize(), 30, 20)) << "the stored size is kept";
         }},
        {"LayoutReader", &instanceOf<mosaic::LayoutReader>, &onlyWidgetOptions<lyt::LayoutOptionsBuilder>,
         [](Node* node) {
             auto* panel = dynamic_cast<ui::Layout*>(node);
             ASSERT_NE(panel, nullptr);
             EXPECT_EQ(panel->getBackGroundColorType(), ui::Layout::BackGroundColorType::NONE);
             // The opacity is full even though no background colour is drawn, so giving the panel
             // a colour type later shows the colour opaque.
             EXPECT_EQ(panel->getBackGroundColorOpacity(), 255);
             EXPECT_FALSE(panel->isClippingEnabled());
             EXPECT_TRUE(sizeIs(panel->getContentSize(), 30, 20));
         }},
    };
    // Only the name and the size are set. Both are checked on the built nodes, which shows that
    // the common options were read and not skipped along with the absent fields.
    NodeOptionsSpec spec;
    spec.name = "only-common";
    spec.size = {30, 20};
    for (const DefaultsCase& c : cases) {
        SCOPED_TRACE(c.reader);
        // The table is built anew for each case by that case's own function, so nothing stored for
        // one reader can reach the next.
        Node* node = build(c.instance(), table(spec, c.build));
        // This assertion stands in the test body itself, so a reader that returns null ends the
        // whole test and the later cases do not run.
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->getName(), "only-common");
        c.check(node);
    }
}

} // namespace
} // namespace tessel::test
