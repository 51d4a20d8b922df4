/*
 * Fills a loading bar from a JSON dictionary, a binary JSON node or a flatbuffers table, and
 * writes that table from the editor's XML. Each path lets WidgetReader handle the common settings:
 * the JSON paths call it before the bar's own fields, the table path after them. Direction travels
 * as a number everywhere and is decoded by barDirectionOf. The binary path gathers percent and cap
 * insets while walking the children and applies them once the walk is over, because the keys may
 * come in any order.
 */
#include "editor-support/mosaic/LoadingBarReader.h"

#include <tinyxml2.h>

#include "base/ObjectFactory.h"
#include "editor-support/mosaic/BinaryJsonNode.h"
#include "editor-support/mosaic/BinaryJsonReader.h"
#include "editor-support/mosaic/DictionaryHelper.h"
#include "editor-support/mosaic/OptionsXml.h"
#include "editor-support/mosaic/ReaderSingleton.h"
#include "editor-support/mosaic/ResourceReferenceRule.h"
#include "editor-support/mosaic/lyt_generated.h"
#include "platform/FileUtils.h"
#include "ui/LoadingBar.h"

namespace mosaic {

LoadingBarReader* LoadingBarReader::getInstance() {
    return readerSingleton<LoadingBarReader>();
}

tessel::Ref* LoadingBarReader::createInstance() {
    return getInstance();
}

namespace {

using tessel::ui::LoadingBar;
using tessel::ui::Widget;

// Only 1 fills from the right; 0 and any unknown code give LEFT.
LoadingBar::Direction barDirectionOf(int value) {
    return value == 1 ? LoadingBar::Direction::RIGHT : LoadingBar::Direction::LEFT;
}

} // namespace

void LoadingBarReader::setPropsFromJsonDictionary(Widget* widget, const rapidjson::Value& options) {
    auto* bar = dynamic_cast<LoadingBar*>(widget);
    if (!bar) {
        return;
    }
    WidgetReader::setPropsFromJsonDictionary(bar, options);
    DictionaryHelper* json = DictionaryHelper::getInstance();
    // An empty path skips the load, so the bar keeps whatever texture it has.
    if (const SourcedImage image = jsonImage(options, "textureData"); !image.path.empty()) {
        bar->loadTexture(image.path, image.textureType());
    }
    const bool scale9 = json->getBooleanValue(options, "scale9Enable");
    bar->setScale9Enabled(scale9);
    // Width and height fall back to 1 when the keys are missing. The insets are read in either
    // case but used only when nine-slice is on.
    const tessel::Rect insets(json->getFloatValue(options, "capInsetsX"),
                              json->getFloatValue(options, "capInsetsY"),
                              json->getFloatValue(options, "capInsetsWidth", 1.0f),
                              json->getFloatValue(options, "capInsetsHeight", 1.0f));
    if (scale9) {
        bar->setCapInsets(insets);
    }
    // Set after the texture, so that the dictionary's width and height replace any size that
    // loading the image gave the bar.
    bar->setContentSize(
        tessel::Size(json->getFloatValue(options, "width"), json->getFloatValue(options, "height")));
    bar->setDirection(barDirectionOf(json->getIntValue(options, "direction")));
    // A missing percent means a full bar here, whereas the XML path falls back to 80.
    bar->setPercent(static_cast<float>(json->getIntValue(options, "percent", 100)));
    setColorPropsFromJsonDictionary(bar, options);
}

void LoadingBarReader::setPropsFromBinary(Widget* widget, BinaryJsonReader* reader, BinaryJsonNode* node) {
    auto* bar = dynamic_cast<LoadingBar*>(widget);
    if (!bar || !reader || !node) {
        return;
    }
    WidgetReader::setPropsFromBinary(bar, reader, node);
    // Pairs with applyBasicProperties at the end: this must run before the walk, and the other
    // after the texture, insets and percent are in place.
    captureBasicProperties(bar);
    // Starts from the bar's present value, so a node without a "percent" child keeps it, cut to a
    // whole number.
    int percent = static_cast<int>(bar->getPercent());
    tessel::Rect insets;
    walkBinary(bar, reader, node,
               [&](BinaryJsonNode* child, const std::string& key, const std::string& value) {
                   if (key == "scale9Enable") {
                       bar->setScale9Enabled(toBool(value));
                   } else if (key == "textureData") {
                       if (const SourcedImage image = binaryImage(reader, child); !image.path.empty()) {
                           bar->loadTexture(image.path, image.textureType());
                       }
                   } else if (key == "direction") {
                       bar->setDirection(barDirectionOf(toInt(value)));
                   } else if (key == "percent") {
                       percent = toInt(value);
                   } else if (key == "capInsetsX") {
                       insets.origin.x = toFloat(value);
                   } else if (key == "capInsetsY") {
                       insets.origin.y = toFloat(value);
                   } else if (key == "capInsetsWidth") {
                       insets.size.width = toFloat(value);
                   } else if (key == "capInsetsHeight") {
                       insets.size.height = toFloat(value);
                   }
               });
    // Asks the bar and not a local flag, so nine-slice that was already on before the walk also
    // gets the insets. Doing this inside the walk would miss insets stored after "scale9Enable".
    if (bar->isScale9Enabled()) {
        bar->setCapInsets(insets);
    }
    bar->setPercent(static_cast<float>(percent));
    applyBasicProperties(bar);
}

flatbuffers::Offset<flatbuffers::Table>
LoadingBarReader::createOptionsWithFlatBuffers(const tinyxml2::XMLElement* element,
                                               flatbuffers::FlatBufferBuilder* builder) {
    const auto widgetOptions = WidgetReader::createOptionsWithFlatBuffers(element, builder);
    // These values are written as they stand when the element is null: 80 percent, filling from
    // the left, with no image read.
    int percent = 80, direction = 0;
    xml::Resource image;
    if (element) {
        if (const char* type = element->Attribute("ProgressType")) {
            // Only the exact text "Left_To_Right" gives 0. Any other text gives 1, which
            // barDirectionOf reads as RIGHT, while a missing attribute keeps 0.
            direction = std::string(type) == "Left_To_Right" ? 0 : 1;
        }
        percent = xml::intAttribute(element, "ProgressInfo", 80);
        // With several ImageFileData children the last one becomes the bar's image, but the sheet
        // of each is noted with the builder.
        for (const tinyxml2::XMLElement* child = element->FirstChildElement("ImageFileData"); child;
             child = child->NextSiblingElement("ImageFileData")) {
            image = xml::readResource(child, true);
            xml::noteSheet(builder, image);
        }
    }
    // The resource table has to be complete before CreateLoadingBarOptions starts its own, since
    // flatbuffers tables are not built inside one another.
    const auto textureData = xml::writeResource(builder, image);
    return flatbuffers::Offset<flatbuffers::Table>(
        lyt::CreateLoadingBarOptions(*builder, flatbuffers::Offset<lyt::NodeOptions>(widgetOptions.o),
                                     textureData, percent, direction)
            .o);
}

void LoadingBarReader::setPropsWithFlatBuffers(tessel::Node* node, const flatbuffers::Table* options) {
    auto* bar = dynamic_cast<LoadingBar*>(node);
    if (!bar || !options) {
        return;
    }
    const auto* table = reinterpret_cast<const lyt::LoadingBarOptions*>(options);
    ResourceReferenceRule::loadWith(table->textureData(), [bar](const std::string& path, int type) {
        bar->loadTexture(path, textureTypeOf(type));
    });
    bar->setDirection(barDirectionOf(table->direction()));
    bar->setPercent(static_cast<float>(table->percent()));
    // Runs after the texture is loaded, so a value set by the common options replaces one that
    // came with the image.
    WidgetReader::setPropsWithFlatBuffers(
        bar, reinterpret_cast<const flatbuffers::Table*>(table->widgetOptions()));
}

tessel::Node* LoadingBarReader::createNodeWithFlatBuffers(const flatbuffers::Table* options) {
    // A failed create is passed on as null; null options give a bar with its settings as created.
    LoadingBar* bar = LoadingBar::create();
    if (bar) {
        setPropsWithFlatBuffers(bar, options);
    }
    return bar;
}

} // namespace mosaic
