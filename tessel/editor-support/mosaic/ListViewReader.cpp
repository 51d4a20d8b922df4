/*
 * Carries list view settings from three kinds of input to a widget: a JSON dictionary, a binary
 * JSON node, and a flatbuffers table that createOptionsWithFlatBuffers writes from the editor's
 * XML. The two JSON paths let the scroll view reader run first and then set direction, gravity and
 * item margin from numeric codes. The table path works from alignment texts instead, and applies
 * panel fields, list fields, common widget options and panel size in that order. Gravity goes
 * through setGravityCode on each path, so a code out of range leaves the list as it was.
 */
#include "editor-support/mosaic/ListViewReader.h"

#include <cmath>

#include <tinyxml2.h>

#include "base/ObjectFactory.h"
#include "editor-support/mosaic/BinaryJsonNode.h"
#include "editor-support/mosaic/BinaryJsonReader.h"
#include "editor-support/mosaic/DictionaryHelper.h"
#include "editor-support/mosaic/LytValues.h"
#include "editor-support/mosaic/ReaderSingleton.h"
#include "editor-support/mosaic/lyt_generated.h"
#include "ui/ListView.h"

namespace mosaic {

namespace {

using tessel::ui::ListView;
using tessel::ui::ScrollView;
using tessel::ui::Widget;

// A list runs one way only: any other code is read as horizontal.
ScrollView::Direction listDirectionOf(int value) {
    return value == 1 ? ScrollView::Direction::VERTICAL : ScrollView::Direction::HORIZONTAL;
}

// Codes outside 0 to 5 leave the current gravity alone. setPropsWithFlatBuffers relies on this by
// passing -1 for an alignment text it does not know.
void setGravityCode(ListView* list, int code) {
    if (code >= 0 && code <= 5) {
        list->setGravity(static_cast<ListView::Gravity>(code));
    }
}

} // namespace

ListViewReader* ListViewReader::getInstance() {
    return readerSingleton<ListViewReader>();
}

tessel::Ref* ListViewReader::createInstance() {
    return getInstance();
}

void ListViewReader::setPropsFromJsonDictionary(Widget* widget, const rapidjson::Value& options) {
    // A null widget or one of another type fails the cast, and nothing is changed, not even by the
    // base reader.
    auto* list = dynamic_cast<ListView*>(widget);
    if (!list) {
        return;
    }
    ScrollViewReader::setPropsFromJsonDictionary(list, options);
    DictionaryHelper* json = DictionaryHelper::getInstance();
    // The code is read as a float and cut toward zero, so 1.9 becomes 1 and gives a vertical list.
    // A missing key reads as 2, which listDirectionOf turns into horizontal.
    list->setDirection(
        listDirectionOf(static_cast<int>(std::trunc(json->getFloatValue(options, "direction", 2.0f)))));
    setGravityCode(list, json->getIntValue(options, "gravity", 3));
    list->setItemsMargin(json->getFloatValue(options, "itemMargin"));
}

void ListViewReader::setPropsFromBinary(Widget* widget, BinaryJsonReader* reader, BinaryJsonNode* node) {
    auto* list = dynamic_cast<ListView*>(widget);
    if (!list || !reader || !node) {
        return;
    }
    ScrollViewReader::setPropsFromBinary(list, reader, node);
    BinaryJsonNode* children = node->getChildArray(reader);
    // A null child array counts as no children, so only the base reader's settings apply.
    const int count = children ? node->getChildNum(reader) : 0;
    for (int i = 0; i < count; ++i) {
        const std::string key = children[i].getName(reader);
        const std::string value = children[i].getValue(reader);
        // Keys are applied in the order they are stored, so the last of a repeated key wins. There
        // are no defaults here, unlike in the JSON path: an absent key leaves what the list
        // already has.
        if (key == "direction") {
            list->setDirection(listDirectionOf(toInt(value)));
        } else if (key == "gravity") {
            setGravityCode(list, toInt(value));
        } else if (key == "itemMargin") {
            list->setItemsMargin(toFloat(value));
        }
    }
}

flatbuffers::Offset<flatbuffers::Table>
ListViewReader::createOptionsWithFlatBuffers(const tinyxml2::XMLElement* element,
                                             flatbuffers::FlatBufferBuilder* builder) {
    // The common options, the panel parts and the image are each finished before the list table is
    // begun, because a flatbuffers table cannot be started while another is being built.
    const auto widgetOptions = WidgetReader::createOptionsWithFlatBuffers(element, builder);
    const PanelXml panel = readPanelXml(element, builder);
    const lyt::FloatPair innerSize = innerSizeXml(element);
    std::string directionType, horizontalType, verticalType;
    bool bounce = false;
    int itemMargin = 0;
    if (element) {
        auto text = [element](const char* name) {
            // Attribute gives null for a missing name, and a std::string must not be built from
            // null.
            const char* value = element->Attribute(name);
            return value ? std::string(value) : std::string();
        };
        directionType = text("DirectionType");
        horizontalType = text("HorizontalType");
        verticalType = text("VerticalType");
        bounce = xml::isTrue(element->Attribute("IsBounceEnabled"));
        itemMargin = xml::intAttribute(element, "ItemMargin", 0);
    }
    const auto image = xml::writeResource(builder, panel.image);
    // The literal 0 fills field 13, which the reading side skips in favour of the DirectionType
    // text. The opacity keeps its low byte only: 300 is stored as 44.
    return flatbuffers::Offset<flatbuffers::Table>(
        lyt::CreateListViewOptionsDirect(*builder, flatbuffers::Offset<lyt::NodeOptions>(widgetOptions.o),
                                         image, panel.clipAble, &panel.single, &panel.first, &panel.end,
                                         panel.colorType, static_cast<uint8_t>(panel.colorOpacity & 0xff),
                                         &panel.colorVector, &panel.capInsets, &panel.scale9Size,
                                         panel.scale9, &innerSize, 0, bounce, itemMargin,
                                         directionType.c_str(), horizontalType.c_str(), verticalType.c_str())
            .o);
}

void ListViewReader::setPropsWithFlatBuffers(tessel::Node* node, const flatbuffers::Table* options) {
    auto* list = dynamic_cast<ListView*>(node);
    if (!list || !options) {
        return;
    }
    const auto* table = reinterpret_cast<const lyt::ListViewOptions*>(options);
    // The same table is viewed as two types. This holds only while the fields the panel helpers
    // read sit in the same slots of ListViewOptions and LayoutOptions.
    const auto* panel = reinterpret_cast<const lyt::LayoutOptions*>(options);
    applyPanelFields(list, panel);
    if (const lyt::FloatPair* inner = table->innerSize()) {
        list->setInnerContainerSize(tessel::Size(inner->x(), inner->y()));
    }
    list->setBounceEnabled(table->bounceEnable());
    const std::string directionType = textOf(table->directionType());
    // Gravity works across the list's direction, so a horizontal list reads the vertical alignment
    // text and a vertical one the horizontal text. A directionType that is neither empty nor
    // "Vertical" leaves both direction and gravity unchanged.
    if (directionType.empty()) {
        list->setDirection(ScrollView::Direction::HORIZONTAL);
        const std::string vertical = textOf(table->verticalType());
        // A missing text gives 3, "Align_Bottom" 4 and "Align_VerticalCenter" 5; the vertical list
        // below uses 0, 1 and 2 in the same way.
        setGravityCode(list, vertical.empty()                     ? 3
                             : vertical == "Align_Bottom"         ? 4
                             : vertical == "Align_VerticalCenter" ? 5
                                                                  : -1);
    } else if (directionType == "Vertical") {
        list->setDirection(ScrollView::Direction::VERTICAL);
        const std::string horizontal = textOf(table->horizontalType());
        setGravityCode(list, horizontal.empty()                       ? 0
                             : horizontal == "Align_Right"            ? 1
                             : horizontal == "Align_HorizontalCenter" ? 2
                                                                      : -1);
    }
    list->setItemsMargin(static_cast<float>(table->itemMargin()));
    WidgetReader::setPropsWithFlatBuffers(
        list, reinterpret_cast<const flatbuffers::Table*>(table->widgetOptions()));
    // Comes after the common options, so the panel's size has the last word if both set one.
    applyPanelSize(list, panel);
}

tessel::Node* ListViewReader::createNodeWithFlatBuffers(const flatbuffers::Table* options) {
    ListView* list = ListView::create();
    // Null options still give a list, with its settings as created, because
    // setPropsWithFlatBuffers returns early.
    if (list) {
        setPropsWithFlatBuffers(list, options);
    }
    return list;
}

} // namespace mosaic
