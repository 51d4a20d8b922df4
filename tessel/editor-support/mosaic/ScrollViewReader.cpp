/*
 * Fills scroll views from JSON, from binary JSON nodes or from a ScrollViewOptions table, and
 * writes that table from the editor's XML. The panel part goes to the layout reader and its
 * helpers, and the code here adds inner size, direction and bouncing. Each source has its own
 * fallback for a missing inner size: 200 by 200 in JSON, 0 by 0 in binary nodes, 200 by 300 in
 * XML. Numeric directions pass through scrollDirectionOf before they reach the view.
 */
#include "editor-support/mosaic/ScrollViewReader.h"

#include <cmath>

#include <tinyxml2.h>

#include "base/ObjectFactory.h"
#include "editor-support/mosaic/BinaryJsonNode.h"
#include "editor-support/mosaic/BinaryJsonReader.h"
#include "editor-support/mosaic/DictionaryHelper.h"
#include "editor-support/mosaic/ReaderSingleton.h"
#include "editor-support/mosaic/lyt_generated.h"
#include "ui/ScrollView.h"

namespace mosaic {

namespace {

using tessel::ui::ScrollView;
using tessel::ui::Widget;

// Range check before the cast, so a bad number in a file can't become an invalid enum value: 3 is
// cast, while 4 and -1 give NONE.
ScrollView::Direction scrollDirectionOf(int value) {
    return value >= 0 && value <= 3 ? static_cast<ScrollView::Direction>(value) : ScrollView::Direction::NONE;
}

} // namespace

ScrollViewReader* ScrollViewReader::getInstance() {
    return readerSingleton<ScrollViewReader>();
}

tessel::Ref* ScrollViewReader::createInstance() {
    return getInstance();
}

void ScrollViewReader::setPropsFromJsonDictionary(Widget* widget, const rapidjson::Value& options) {
    auto* view = dynamic_cast<ScrollView*>(widget);
    if (!view) {
        return;
    }
    LayoutReader::setPropsFromJsonDictionary(view, options);
    DictionaryHelper* json = DictionaryHelper::getInstance();
    view->setInnerContainerSize(tessel::Size(json->getFloatValue(options, "innerWidth", 200.0f),
                                             json->getFloatValue(options, "innerHeight", 200.0f)));
    // Read as a float and cut toward zero before the range check, so 2.9 becomes 2 and -0.5
    // becomes 0. A missing key gives 1.
    view->setDirection(
        scrollDirectionOf(static_cast<int>(std::trunc(json->getFloatValue(options, "direction", 1.0f)))));
    view->setBounceEnabled(json->getBooleanValue(options, "bounceEnable"));
    setColorPropsFromJsonDictionary(view, options);
}

void ScrollViewReader::setPropsFromBinary(Widget* widget, BinaryJsonReader* reader, BinaryJsonNode* node) {
    auto* view = dynamic_cast<ScrollView*>(widget);
    if (!view || !reader || !node) {
        return;
    }
    LayoutReader::setPropsFromBinary(view, reader, node);
    // Collected over the loop and set once after it, because the two keys may come in either order
    // and one may be missing. A node with only innerHeight 480 ends with an inner size of 0 by
    // 480.
    float innerWidth = 0, innerHeight = 0;
    BinaryJsonNode* children = node->getChildArray(reader);
    // Without a child array the loop is skipped, but the inner size is still set, to 0 by 0.
    const int count = children ? node->getChildNum(reader) : 0;
    for (int i = 0; i < count; ++i) {
        const std::string key = children[i].getName(reader);
        const std::string value = children[i].getValue(reader);
        if (key == "innerWidth") {
            innerWidth = toFloat(value);
        } else if (key == "innerHeight") {
            innerHeight = toFloat(value);
        } else if (key == "direction") {
            view->setDirection(scrollDirectionOf(toInt(value)));
        } else if (key == "bounceEnable") {
            view->setBounceEnabled(toBool(value));
        }
    }
    view->setInnerContainerSize(tessel::Size(innerWidth, innerHeight));
}

lyt::FloatPair ScrollViewReader::innerSizeXml(const tinyxml2::XMLElement* element) {
    lyt::FloatPair size(200, 300);
    // The last "InnerNodeSize" wins. The (200, 300) default holds only when there is no such
    // element: one with just Width 500 gives (500, 0).
    for (const tinyxml2::XMLElement* child = element ? element->FirstChildElement("InnerNodeSize") : nullptr;
         child; child = child->NextSiblingElement("InnerNodeSize")) {
        size =
            lyt::FloatPair(xml::floatAttribute(child, "Width", 0), xml::floatAttribute(child, "Height", 0));
    }
    return size;
}

flatbuffers::Offset<flatbuffers::Table>
ScrollViewReader::createOptionsWithFlatBuffers(const tinyxml2::XMLElement* element,
                                               flatbuffers::FlatBufferBuilder* builder) {
    // The common options, and the image further down, are written before the scroll view's table
    // is created, because a FlatBufferBuilder can't start one table inside another. The widget
    // writer is called directly because its offset becomes the widgetOptions field.
    const auto widgetOptions = WidgetReader::createOptionsWithFlatBuffers(element, builder);
    const PanelXml panel = readPanelXml(element, builder);
    const lyt::FloatPair innerSize = innerSizeXml(element);
    int direction = 0;
    bool bounce = false;
    if (element) {
        if (const char* type = element->Attribute("ScrollDirectionType")) {
            const std::string text = type;
            // Text that matches none of the three names keeps 0, the same value as a missing
            // attribute.
            direction = text == "Vertical"              ? 1
                        : text == "Horizontal"          ? 2
                        : text == "Vertical_Horizontal" ? 3
                                                        : direction;
        }
        bounce = xml::isTrue(element->Attribute("IsBounceEnabled"));
    }
    const auto image = xml::writeResource(builder, panel.image);
    // The argument order puts the panel's twelve fields first and inner size, direction and
    // bouncing after them; the reading side depends on this. The opacity is cut to its low byte,
    // so 300 would be stored as 44.
    return flatbuffers::Offset<flatbuffers::Table>(
        lyt::CreateScrollViewOptions(*builder, flatbuffers::Offset<lyt::NodeOptions>(widgetOptions.o), image,
                                     panel.clipAble, &panel.single, &panel.first, &panel.end, panel.colorType,
                                     static_cast<uint8_t>(panel.colorOpacity & 0xff), &panel.colorVector,
                                     &panel.capInsets, &panel.scale9Size, panel.scale9, &innerSize, direction,
                                     bounce)
            .o);
}

void ScrollViewReader::setPropsWithFlatBuffers(tessel::Node* node, const flatbuffers::Table* options) {
    auto* view = dynamic_cast<ScrollView*>(node);
    if (!view || !options) {
        return;
    }
    const auto* table = reinterpret_cast<const lyt::ScrollViewOptions*>(options);
    // Fields 0 to 11 are the panel's, with the same ids.
    const auto* panel = reinterpret_cast<const lyt::LayoutOptions*>(options);
    // The panel helpers can read this table because FlatBuffers finds fields by id, not by table
    // type. A change to ids 0 to 11 in one of the two schemas must be made in the other as well.
    applyPanelFields(view, panel);
    // A table without an inner size leaves the view's own.
    if (const lyt::FloatPair* inner = table->innerSize()) {
        view->setInnerContainerSize(tessel::Size(inner->x(), inner->y()));
    }
    view->setDirection(scrollDirectionOf(table->direction()));
    view->setBounceEnabled(table->bounceEnable());
    WidgetReader::setPropsWithFlatBuffers(
        view, reinterpret_cast<const flatbuffers::Table*>(table->widgetOptions()));
    // Runs after the common options so that they can't overwrite the size applied here.
    applyPanelSize(view, panel);
}

tessel::Node* ScrollViewReader::createNodeWithFlatBuffers(const flatbuffers::Table* options) {
    // Null options still give a view, with its defaults untouched; a failed creation returns null.
    ScrollView* view = ScrollView::create();
    if (view) {
        setPropsWithFlatBuffers(view, options);
    }
    return view;
}

} // namespace mosaic
