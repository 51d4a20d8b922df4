/*
 * Fills a bitmap-font text widget from a JSON dictionary, a binary JSON tree or a FlatBuffers
 * table, and turns an editor XML element into such a table. Each setter first casts its target and
 * returns without a change when it is another class. WidgetReader handles the common widget
 * properties; the code here adds the font file and the string. createOptionsWithFlatBuffers writes
 * the fields that setPropsWithFlatBuffers later reads, and createNodeWithFlatBuffers makes a
 * widget and hands it to that setter.
 */
#include "editor-support/mosaic/TextBMFontReader.h"
#include "editor-support/mosaic/LayoutResourcePath.h"

#include <tinyxml2.h>

#include "2d/FontAtlasCache.h"
#include "base/ObjectFactory.h"
#include "editor-support/mosaic/BinaryJsonNode.h"
#include "editor-support/mosaic/BinaryJsonReader.h"
#include "editor-support/mosaic/DictionaryHelper.h"
#include "editor-support/mosaic/GUIReader.h"
#include "editor-support/mosaic/OptionsXml.h"
#include "editor-support/mosaic/ReaderSingleton.h"
#include "editor-support/mosaic/lyt_generated.h"
#include "platform/FileUtils.h"
#include "ui/TextBMFont.h"

namespace mosaic {

TextBMFontReader* TextBMFontReader::getInstance() {
    return readerSingleton<TextBMFontReader>();
}

tessel::Ref* TextBMFontReader::createInstance() {
    return getInstance();
}

namespace {

using tessel::ui::TextBMFont;
using tessel::ui::Widget;

} // namespace

void TextBMFontReader::setPropsFromJsonDictionary(Widget* widget, const rapidjson::Value& options) {
    auto* text = dynamic_cast<TextBMFont*>(widget);
    if (!text) {
        return;
    }
    WidgetReader::setPropsFromJsonDictionary(text, options);
    DictionaryHelper* json = DictionaryHelper::getInstance();
    const rapidjson::Value& file = json->getSubDictionary(options, "fileNameData");
    // An entry that is not an object gives a null path, and the test below then leaves the font
    // alone.
    const char* path = file.IsObject() ? json->getStringValue(file, "path") : nullptr;
    // Only resource type 0 is loaded, and a missing type counts as 0. The folder and path are
    // joined without a separator: "ui/" and "a.fnt" give "ui/a.fnt".
    if (path && *path && json->getIntValue(file, "resourceType", 0) == 0) {
        text->setFntFile(GUIReader::getInstance()->getFilePath() + path);
    }
    text->setString(json->getStringValue(options, "text", "Text Label"));
    setColorPropsFromJsonDictionary(text, options);
}

void TextBMFontReader::setPropsFromBinary(Widget* widget, BinaryJsonReader* reader, BinaryJsonNode* node) {
    auto* text = dynamic_cast<TextBMFont*>(widget);
    if (!text || !reader || !node) {
        return;
    }
    captureBasicProperties(text);
    walkBinary(text, reader, node,
               [&](BinaryJsonNode* child, const std::string& key, const std::string& value) {
                   if (key == "fileNameData") {
                       // The font is a nested node, so it is decoded from child and not from
                       // value. Unlike the JSON setter, this one puts no folder in front of the
                       // path.
                       const SourcedImage font = binaryImage(reader, child);
                       if (font.type == 0 && !font.path.empty()) {
                           text->setFntFile(font.path);
                       }
                   } else if (key == "text") {
                       text->setString(value);
                   }
               });
    applyBasicProperties(text);
}

flatbuffers::Offset<flatbuffers::Table>
TextBMFontReader::createOptionsWithFlatBuffers(const tinyxml2::XMLElement* element,
                                               flatbuffers::FlatBufferBuilder* builder) {
    // FlatBuffers cannot build one table inside another, so the common options and the font
    // resource are finished before the table that refers to them is started.
    const auto widgetOptions = WidgetReader::createOptionsWithFlatBuffers(element, builder);
    std::string text = "Fnt Text Label";
    xml::Resource font;
    if (element) {
        if (const char* value = element->Attribute("LabelText")) {
            text = value;
        }
        // With several font children the last one wins; with none, the default resource is
        // written.
        for (const tinyxml2::XMLElement* child = element->FirstChildElement("LabelBMFontFile_CNB"); child;
             child = child->NextSiblingElement("LabelBMFontFile_CNB")) {
            font = xml::readResource(child, false);
        }
    }
    const auto fontData = xml::writeResource(builder, font);
    return flatbuffers::Offset<flatbuffers::Table>(
        lyt::CreateTextBMFontOptionsDirect(*builder, flatbuffers::Offset<lyt::NodeOptions>(widgetOptions.o),
                                           fontData, text.c_str())
            .o);
}

void TextBMFontReader::setPropsWithFlatBuffers(tessel::Node* node, const flatbuffers::Table* options) {
    auto* text = dynamic_cast<TextBMFont*>(node);
    if (!text || !options) {
        return;
    }
    const auto* table = reinterpret_cast<const lyt::TextBMFontOptions*>(options);
    const lyt::ResourceReference* font = table->fileNameData();
    // The font is replaced only if the reference is absent or of type 0, the path is not empty and
    // the file exists; otherwise the widget keeps the font it had.
    const std::string path = layoutResourcePath(font, "bitmap font");
    // The atlas is asked for first so that a font file that does not parse leaves the font unset; the
    // label takes its own reference before this one is given back.
    if ((!font || font->resourceType() == 0) && !path.empty() &&
        tessel::FileUtils::getInstance()->isFileExist(path)) {
        if (tessel::FontAtlas* atlas = tessel::FontAtlasCache::getFontAtlasFNT(path)) {
            text->setFntFile(path);
            tessel::FontAtlasCache::releaseFontAtlas(atlas);
        }
    }
    text->setString(table->text() ? table->text()->str() : std::string());
    WidgetReader::setPropsWithFlatBuffers(
        text, reinterpret_cast<const flatbuffers::Table*>(table->widgetOptions()));
    // This follows the common options so that the label ends with ignore size on, whatever they
    // set.
    text->setIgnoreSize(true);
}

tessel::Node* TextBMFontReader::createNodeWithFlatBuffers(const flatbuffers::Table* options) {
    TextBMFont* text = TextBMFont::create();
    // With null options the setter returns early and the widget comes back with its defaults; a
    // failed create gives null.
    if (text) {
        setPropsWithFlatBuffers(text, options);
    }
    return text;
}

} // namespace mosaic
