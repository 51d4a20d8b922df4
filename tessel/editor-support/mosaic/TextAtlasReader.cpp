/*
 * Fills text atlases from JSON, binary JSON nodes or a TextAtlasOptions table, and writes that
 * table from the editor's XML. The text, map file, cell size and start character go to the atlas
 * in a single setProperty call, so each path gathers them first and makes the call only for a map
 * of resource type 0. When that call is skipped, the atlas keeps its text and map, but the common
 * widget options are still applied.
 */
#include "editor-support/mosaic/TextAtlasReader.h"
#include "editor-support/mosaic/LayoutResourcePath.h"

#include <tinyxml2.h>

#include "base/ObjectFactory.h"
#include "editor-support/mosaic/BinaryJsonNode.h"
#include "editor-support/mosaic/BinaryJsonReader.h"
#include "editor-support/mosaic/DictionaryHelper.h"
#include "editor-support/mosaic/GUIReader.h"
#include "editor-support/mosaic/LytValues.h"
#include "editor-support/mosaic/OptionsXml.h"
#include "editor-support/mosaic/ReaderSingleton.h"
#include "editor-support/mosaic/lyt_generated.h"
#include "platform/FileUtils.h"
#include "ui/TextAtlas.h"

namespace mosaic {

TextAtlasReader* TextAtlasReader::getInstance() {
    return readerSingleton<TextAtlasReader>();
}

tessel::Ref* TextAtlasReader::createInstance() {
    return getInstance();
}

namespace {

using tessel::ui::TextAtlas;
using tessel::ui::Widget;

} // namespace

void TextAtlasReader::setPropsFromJsonDictionary(Widget* widget, const rapidjson::Value& options) {
    auto* atlas = dynamic_cast<TextAtlas*>(widget);
    if (!atlas) {
        return;
    }
    WidgetReader::setPropsFromJsonDictionary(atlas, options);
    DictionaryHelper* json = DictionaryHelper::getInstance();
    // The sub-dictionary may not be an object, so it is checked before "path" is read from it; a
    // null path then skips the map.
    const rapidjson::Value& file = json->getSubDictionary(options, "charMapFileData");
    const char* path = file.IsObject() ? json->getStringValue(file, "path") : nullptr;
    // Without a file or start characters there is no map to draw from.
    const char* start = json->getStringValue(options, "startCharMap");
    // A missing resourceType counts as 0, a plain file. The null checks come first, so the type is
    // read only from a real object.
    if (path && start && json->getIntValue(file, "resourceType", 0) == 0) {
        // The stored path is relative to the GUI reader's file path, which is put in front as it
        // stands, with no separator added. Missing values fall back to "12345678" and cells of 24
        // by 32.
        atlas->setProperty(json->getStringValue(options, "stringValue", "12345678"),
                           GUIReader::getInstance()->getFilePath() + path,
                           json->getIntValue(options, "itemWidth", 24),
                           json->getIntValue(options, "itemHeight", 32), start);
    }
    setColorPropsFromJsonDictionary(atlas, options);
}

void TextAtlasReader::setPropsFromBinary(Widget* widget, BinaryJsonReader* reader, BinaryJsonNode* node) {
    auto* atlas = dynamic_cast<TextAtlas*>(widget);
    if (!atlas || !reader || !node) {
        return;
    }
    captureBasicProperties(atlas);
    // Gathered during the walk because setProperty needs them all at once and the keys may come in
    // any order. The fallbacks differ from JSON's: empty text and a cell size of 0.
    std::string stringValue, startCharMap;
    float itemWidth = 0, itemHeight = 0;
    bool hasMap = false;
    SourcedImage map;
    walkBinary(atlas, reader, node,
               [&](BinaryJsonNode* child, const std::string& key, const std::string& value) {
                   if (key == "stringValue") {
                       stringValue = value;
                   } else if (key == "itemWidth") {
                       itemWidth = toFloat(value);
                   } else if (key == "itemHeight") {
                       itemHeight = toFloat(value);
                   } else if (key == "startCharMap") {
                       startCharMap = value;
                   } else if (key == "charMapFileData") {
                       map = binaryImage(reader, child);
                       // Follows the last "charMapFileData" met, so a later one with an empty path
                       // cancels an earlier map.
                       hasMap = !map.path.empty();
                   }
               });
    // A map of any other type is ignored, and the gathered text and sizes are dropped with it.
    if (hasMap && map.type == 0) {
        // The sizes are read as floats and cut to whole numbers, so 24.9 becomes 24.
        atlas->setProperty(stringValue, map.path, static_cast<int>(itemWidth), static_cast<int>(itemHeight),
                           startCharMap);
    }
    applyBasicProperties(atlas);
}

flatbuffers::Offset<flatbuffers::Table>
TextAtlasReader::createOptionsWithFlatBuffers(const tinyxml2::XMLElement* element,
                                              flatbuffers::FlatBufferBuilder* builder) {
    const auto widgetOptions = WidgetReader::createOptionsWithFlatBuffers(element, builder);
    // Stored when "LabelText" is missing; an attribute that is present but empty replaces it with
    // empty text. The start character has no such fallback and stays empty.
    std::string text = "0123456789", start;
    int itemWidth = 0, itemHeight = 0;
    xml::Resource map;
    if (element) {
        if (const char* value = element->Attribute("LabelText")) {
            text = value;
        }
        if (const char* value = element->Attribute("StartChar")) {
            start = value;
        }
        itemWidth = xml::intAttribute(element, "CharWidth", 0);
        itemHeight = xml::intAttribute(element, "CharHeight", 0);
        // The last matching child wins, and its reference is written only once, after the loop.
        for (const tinyxml2::XMLElement* child = element->FirstChildElement("LabelAtlasFileImage_CNB"); child;
             child = child->NextSiblingElement("LabelAtlasFileImage_CNB")) {
            map = xml::readResource(child, false);
        }
    }
    // Finished before the atlas table is created, since the builder can't nest tables. The Direct
    // variant below writes the two strings itself before it starts the table.
    const auto mapData = xml::writeResource(builder, map);
    return flatbuffers::Offset<flatbuffers::Table>(
        lyt::CreateTextAtlasOptionsDirect(*builder, flatbuffers::Offset<lyt::NodeOptions>(widgetOptions.o),
                                          mapData, text.c_str(), start.c_str(), itemWidth, itemHeight)
            .o);
}

void TextAtlasReader::setPropsWithFlatBuffers(tessel::Node* node, const flatbuffers::Table* options) {
    auto* atlas = dynamic_cast<TextAtlas*>(node);
    if (!atlas || !options) {
        return;
    }
    const auto* table = reinterpret_cast<const lyt::TextAtlasOptions*>(options);
    const lyt::ResourceReference* map = table->charMapFileData();
    const std::string path = layoutResourcePath(map, "character map");
    // All of these must hold before the atlas is touched: a reference, type 0, a path and an
    // existing file. If one fails, the stored text isn't applied either, because text and map go
    // in together.
    if (map && map->resourceType() == 0 && !path.empty() &&
        tessel::FileUtils::getInstance()->isFileExist(path)) {
        atlas->setProperty(textOf(table->stringValue()), path, table->itemWidth(), table->itemHeight(),
                           textOf(table->startCharMap()));
    }
    WidgetReader::setPropsWithFlatBuffers(
        atlas, reinterpret_cast<const flatbuffers::Table*>(table->widgetOptions()));
    // Comes after the common options, so the atlas ends up ignoring a set size whatever they
    // chose.
    atlas->setIgnoreSize(true);
}

tessel::Node* TextAtlasReader::createNodeWithFlatBuffers(const flatbuffers::Table* options) {
    // Null options give an atlas with its defaults, without the ignore-size call; a failed
    // creation returns null.
    TextAtlas* atlas = TextAtlas::create();
    if (atlas) {
        setPropsWithFlatBuffers(atlas, options);
    }
    return atlas;
}

} // namespace mosaic
