/*
 * Fills a text widget from a JSON dictionary, a binary JSON tree or a FlatBuffers table, and turns
 * an editor XML element into that table. The JSON and binary setters look for the font name in the
 * layout folder; the table setter prefers a font resource and falls back to the name. Outline and
 * shadow are handled only in the XML and table forms. Alignments are stored as 0 to 2 by
 * createOptionsWithFlatBuffers and cast to the engine's enums by setPropsWithFlatBuffers, which
 * also moves the common colour from the node to the glyphs.
 */
#include "editor-support/mosaic/TextReader.h"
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
#include "ui/Text.h"

namespace mosaic {

TextReader* TextReader::getInstance() {
    return readerSingleton<TextReader>();
}

tessel::Ref* TextReader::createInstance() {
    return getInstance();
}

namespace {

using tessel::ui::Text;
using tessel::ui::Widget;

// A font name of an older layout: a TrueType file beside the layout when there is one, else the name of
// a system font.
std::string fontNameInLayoutFolder(const std::string& name) {
    // Folder and name are joined without a separator, so the folder must bring its own: "ui/" and
    // "a.ttf" give "ui/a.ttf".
    const std::string path = GUIReader::getInstance()->getFilePath() + name;
    return tessel::FileUtils::getInstance()->isFileExist(path) ? path : name;
}

// Returns the position of text in names, which is the number stored in the table: "HT_Center"
// among the horizontal names gives 1. A name that is not listed returns current, so the caller's
// value survives. The text must not be null, as it is made into a std::string.
int alignmentOf(const char* text, const char* const names[3], int current) {
    for (int i = 0; i < 3; ++i) {
        if (std::string(text) == names[i]) {
            return i;
        }
    }
    return current;
}

} // namespace

void TextReader::setPropsFromJsonDictionary(Widget* widget, const rapidjson::Value& options) {
    auto* text = dynamic_cast<Text*>(widget);
    if (!text) {
        return;
    }
    WidgetReader::setPropsFromJsonDictionary(text, options);
    DictionaryHelper* json = DictionaryHelper::getInstance();
    text->setTouchScaleChangeEnabled(json->getBooleanValue(options, "touchScaleEnable"));
    text->setString(json->getStringValue(options, "text", "Text Label"));
    // The size is read as a whole number, 20 when missing, and only then widened to the float the
    // widget takes.
    text->setFontSize(static_cast<float>(json->getIntValue(options, "fontSize", 20)));
    text->setFontName(fontNameInLayoutFolder(json->getStringValue(options, "fontName", "")));
    // A wrapping area needs both sides; if one is missing, the widget's area stays as it was.
    if (json->hasMember(options, "areaWidth") && json->hasMember(options, "areaHeight")) {
        text->setTextAreaSize(tessel::Size(json->getFloatValue(options, "areaWidth"),
                                           json->getFloatValue(options, "areaHeight")));
    }
    // Without the key the widget keeps its own alignment instead of being reset to the first enum
    // value.
    if (json->hasMember(options, "hAlignment")) {
        text->setTextHorizontalAlignment(
            static_cast<tessel::TextHAlignment>(json->getIntValue(options, "hAlignment")));
    }
    if (json->hasMember(options, "vAlignment")) {
        text->setTextVerticalAlignment(
            static_cast<tessel::TextVAlignment>(json->getIntValue(options, "vAlignment")));
    }
    setColorPropsFromJsonDictionary(text, options);
}

void TextReader::setPropsFromBinary(Widget* widget, BinaryJsonReader* reader, BinaryJsonNode* node) {
    auto* text = dynamic_cast<Text*>(widget);
    if (!text || !reader || !node) {
        return;
    }
    // Keep this before the walk and applyBasicProperties after it; the two calls enclose the
    // reading of the keys.
    captureBasicProperties(text);
    walkBinary(text, reader, node, [&](BinaryJsonNode*, const std::string& key, const std::string& value) {
        if (key == "touchScaleEnable") {
            text->setTouchScaleChangeEnabled(toBool(value));
        } else if (key == "text") {
            text->setString(value);
        } else if (key == "fontName") {
            // The name goes through the same folder lookup as in the JSON setter.
            text->setFontName(fontNameInLayoutFolder(value));
        } else if (key == "fontSize") {
            text->setFontSize(static_cast<float>(toInt(value)));
        } else if (key == "areaWidth") {
            // Each key changes one side and reads the other back from the widget. A width of 300
            // and then a height of 80 give 300 x 80, in either order.
            text->setTextAreaSize(tessel::Size(toFloat(value), text->getTextAreaSize().height));
        } else if (key == "areaHeight") {
            text->setTextAreaSize(tessel::Size(text->getTextAreaSize().width, toFloat(value)));
        } else if (key == "hAlignment") {
            text->setTextHorizontalAlignment(static_cast<tessel::TextHAlignment>(toInt(value)));
        } else if (key == "vAlignment") {
            text->setTextVerticalAlignment(static_cast<tessel::TextVAlignment>(toInt(value)));
        }
    });
    applyBasicProperties(text);
}

flatbuffers::Offset<flatbuffers::Table>
TextReader::createOptionsWithFlatBuffers(const tinyxml2::XMLElement* element,
                                         flatbuffers::FlatBufferBuilder* builder) {
    // The order of the names is part of the format: their positions are cast to TextHAlignment and
    // TextVAlignment on loading, so "VT_Bottom" must stay at 2.
    static const char* const kHorizontal[3] = {"HT_Left", "HT_Center", "HT_Right"};
    static const char* const kVertical[3] = {"VT_Top", "VT_Center", "VT_Bottom"};
    // This table is finished before the text's own is begun, because FlatBuffers tables cannot be
    // built nested; fontData below is made early for the same reason.
    const auto widgetOptions = WidgetReader::createOptionsWithFlatBuffers(element, builder);
    // From here on, the initial values are what gets stored for attributes and children the
    // element lacks, such as size 20 and no wrapping area.
    std::string fontName, text = "Text Label";
    int fontSize = 20, areaWidth = 0, areaHeight = 0, hAlignment = 0, vAlignment = 0;
    int outlineSize = 1, blurRadius = 0;
    bool touchScale = false, customSize = false, outline = false, shadow = false;
    float shadowOffsetX = 2, shadowOffsetY = -2;
    lyt::ColorBytes outlineColor(255, 0, 0, 0), shadowColor(255, 0, 0, 0);
    xml::Resource font;
    if (element) {
        for (const tinyxml2::XMLAttribute* a = element->FirstAttribute(); a; a = a->Next()) {
            const std::string name = a->Name();
            const char* value = a->Value();
            if (name == "FontName") {
                fontName = value;
            } else if (name == "FontSize") {
                fontSize = xml::intOf(value);
            } else if (name == "LabelText") {
                text = value;
            } else if (name == "AreaWidth") {
                areaWidth = xml::intOf(value);
            } else if (name == "AreaHeight") {
                areaHeight = xml::intOf(value);
            } else if (name == "HorizontalAlignmentType") {
                // The present value is passed in, so an unknown alignment name leaves it
                // unchanged.
                hAlignment = alignmentOf(value, kHorizontal, hAlignment);
            } else if (name == "VerticalAlignmentType") {
                vAlignment = alignmentOf(value, kVertical, vAlignment);
            } else if (name == "TouchScaleChangeAble") {
                touchScale = xml::isTrue(value);
            } else if (name == "IsCustomSize") {
                customSize = xml::isTrue(value);
            } else if (name == "OutlineEnabled") {
                outline = xml::isTrue(value);
            } else if (name == "OutlineSize") {
                // The size is stored even if the outline is off; the flag decides at load time
                // whether it is used. The shadow values work the same way.
                outlineSize = xml::intOf(value);
            } else if (name == "ShadowEnabled") {
                shadow = xml::isTrue(value);
            } else if (name == "ShadowOffsetX") {
                shadowOffsetX = xml::floatOf(value);
            } else if (name == "ShadowOffsetY") {
                shadowOffsetY = xml::floatOf(value);
            } else if (name == "ShadowBlurRadius") {
                blurRadius = xml::intOf(value);
            }
        }
        // Children are matched by name in one pass; unknown ones are skipped and a repeated one
        // replaces the earlier.
        for (const tinyxml2::XMLElement* child = element->FirstChildElement(); child;
             child = child->NextSiblingElement()) {
            const std::string name = child->Name();
            if (name == "FontResource") {
                font = xml::readResource(child, false);
            } else if (name == "OutlineColor") {
                outlineColor = xml::colorOf(child, outlineColor, true);
            } else if (name == "ShadowColor") {
                shadowColor = xml::colorOf(child, shadowColor, true);
            }
        }
    }
    const auto fontData = xml::writeResource(builder, font);
    // The colours are passed by address because FlatBuffers copies structs into the table itself
    // and does not refer to them by offset, so the locals need to live only until the call
    // returns.
    return flatbuffers::Offset<flatbuffers::Table>(
        lyt::CreateTextOptionsDirect(*builder, flatbuffers::Offset<lyt::NodeOptions>(widgetOptions.o),
                                     fontData, fontName.c_str(), fontSize, text.c_str(), areaWidth,
                                     areaHeight, hAlignment, vAlignment, touchScale, customSize, outline,
                                     &outlineColor, outlineSize, shadow, &shadowColor, shadowOffsetX,
                                     shadowOffsetY, blurRadius)
            .o);
}

void TextReader::setPropsWithFlatBuffers(tessel::Node* node, const flatbuffers::Table* options) {
    auto* text = dynamic_cast<Text*>(node);
    if (!text || !options) {
        return;
    }
    // The cast is unchecked: the table must have been built as TextOptions.
    const auto* table = reinterpret_cast<const lyt::TextOptions*>(options);
    text->setTouchScaleChangeEnabled(table->touchScaleEnable());
    text->setFontSize(static_cast<float>(table->fontSize()));
    const tessel::Size area(static_cast<float>(table->areaWidth()), static_cast<float>(table->areaHeight()));
    // An area of 0 x 0 means none was stored and is skipped. One side is enough to set it, so 200
    // x 0 is applied.
    if (area.width != 0 || area.height != 0) {
        text->setTextAreaSize(area);
    }
    const lyt::ResourceReference* font = table->fontResource();
    const std::string fontPath = layoutResourcePath(font, "font");
    // A font file that exists wins over the stored name; an absent name becomes an empty string.
    if (!fontPath.empty() && tessel::FileUtils::getInstance()->isFileExist(fontPath)) {
        text->setFontName(fontPath);
    } else {
        text->setFontName(table->fontName() ? table->fontName()->str() : std::string());
    }
    text->setTextHorizontalAlignment(static_cast<tessel::TextHAlignment>(table->hAlignment()));
    text->setTextVerticalAlignment(static_cast<tessel::TextVAlignment>(table->vAlignment()));
    // A struct field that is absent reads as null, so the effect needs both its flag and its
    // colour. The shadow below is tested in the same way.
    if (table->outlineEnabled() && table->outlineColor()) {
        text->enableOutline(rgbaOf(*table->outlineColor()), table->outlineSize());
    }
    if (table->shadowEnabled() && table->shadowColor()) {
        text->enableShadow(rgbaOf(*table->shadowColor()),
                           tessel::Size(table->shadowOffsetX(), table->shadowOffsetY()),
                           table->shadowBlurRadius());
    }
    text->setString(table->text() ? table->text()->str() : std::string());

    // The editor's colour of a text is its glyph colour; the node keeps the colour it had.
    const tessel::ColorRGB nodeColor = text->getColor();
    const lyt::NodeOptions* widgetOptions = table->widgetOptions();
    WidgetReader::setPropsWithFlatBuffers(text, reinterpret_cast<const flatbuffers::Table*>(widgetOptions));
    // This must come after the common options, which may put the stored colour on the node. With a
    // white node and a stored red, the node stays white and the next step turns the glyphs red.
    text->setColor(nodeColor);
    if (widgetOptions && widgetOptions->color()) {
        text->setTextColor(rgbaOf(*widgetOptions->color()));
    }
    text->setUnifySizeEnabled(false);
    // Set after the common options so that the text's own choice stands. A custom size turns
    // ignore size off and lets the stored size in below; otherwise that size is skipped.
    text->setIgnoreSize(!table->isCustomSize());
    // The flag is read back from the widget, so the size is set only if the widget really has
    // ignore size off.
    if (!text->isIgnoreSize() && widgetOptions && widgetOptions->size()) {
        text->setContentSize(tessel::Size(widgetOptions->size()->x(), widgetOptions->size()->y()));
    }
}

tessel::Node* TextReader::createNodeWithFlatBuffers(const flatbuffers::Table* options) {
    Text* text = Text::create();
    // A failed create returns null, and null options leave the new text with its defaults.
    if (text) {
        setPropsWithFlatBuffers(text, options);
    }
    return text;
}

} // namespace mosaic
