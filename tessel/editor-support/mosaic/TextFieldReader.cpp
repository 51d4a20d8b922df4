/*
 * Fills a text input widget from a JSON dictionary, a binary JSON tree or a FlatBuffers table, and
 * turns an editor XML element into that table. The JSON and table setters see all options at once,
 * so they set the length limit and the password character only when those modes are on. The binary
 * setter receives one key at a time and applies each by itself. WidgetReader handles the common
 * properties, and the order around its call matters in setPropsWithFlatBuffers, where the stored
 * size is set last.
 */
#include "editor-support/mosaic/TextFieldReader.h"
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
#include "ui/TextField.h"
#include "ui/UITSTextField.h"

namespace mosaic {

TextFieldReader* TextFieldReader::getInstance() {
    return readerSingleton<TextFieldReader>();
}

tessel::Ref* TextFieldReader::createInstance() {
    return getInstance();
}

namespace {

using tessel::ui::TextField;
using tessel::ui::Widget;

} // namespace

void TextFieldReader::setPropsFromJsonDictionary(Widget* widget, const rapidjson::Value& options) {
    auto* field = dynamic_cast<TextField*>(widget);
    if (!field) {
        return;
    }
    WidgetReader::setPropsFromJsonDictionary(field, options);
    DictionaryHelper* json = DictionaryHelper::getInstance();
    // No fallback is passed here, unlike for the text, and a null result keeps the placeholder the
    // field has.
    if (const char* placeHolder = json->getStringValue(options, "placeHolder")) {
        field->setPlaceHolder(placeHolder);
    }
    field->setString(json->getStringValue(options, "text", "Text Tield"));
    field->setFontSize(json->getIntValue(options, "fontSize", 20));
    const std::string fontName = json->getStringValue(options, "fontName", "");
    // The name is tried as a file in the layout folder first: with "ui/" and "a.ttf", an existing
    // "ui/a.ttf" is used, else "a.ttf" is passed on unchanged.
    const std::string fontPath = GUIReader::getInstance()->getFilePath() + fontName;
    field->setFontName(tessel::FileUtils::getInstance()->isFileExist(fontPath) ? fontPath : fontName);
    // Both sides must be present; a width alone changes nothing.
    if (json->hasMember(options, "touchSizeWidth") && json->hasMember(options, "touchSizeHeight")) {
        field->setTouchSize(tessel::Size(json->getFloatValue(options, "touchSizeWidth"),
                                         json->getFloatValue(options, "touchSizeHeight")));
    }
    const bool maxLength = json->getBooleanValue(options, "maxLengthEnable");
    field->setMaxLengthEnabled(maxLength);
    // The limit is read only when it is switched on, and is 10 if the number is missing. When it
    // is off, the field's earlier maximum is not touched.
    if (maxLength) {
        field->setMaxLength(json->getIntValue(options, "maxLength", 10));
    }
    const bool password = json->getBooleanValue(options, "passwordEnable");
    field->setPasswordEnabled(password);
    if (password) {
        field->setPasswordStyleText(json->getStringValue(options, "passwordStyleText", "*"));
    }
    setColorPropsFromJsonDictionary(field, options);
}

void TextFieldReader::setPropsFromBinary(Widget* widget, BinaryJsonReader* reader, BinaryJsonNode* node) {
    auto* field = dynamic_cast<TextField*>(widget);
    if (!field || !reader || !node) {
        return;
    }
    // The capture has to come before the walk and applyBasicProperties after it, so keep the two
    // around walkBinary.
    captureBasicProperties(field);
    walkBinary(field, reader, node, [&](BinaryJsonNode*, const std::string& key, const std::string& value) {
        if (key == "placeHolder") {
            field->setPlaceHolder(value);
        } else if (key == "text") {
            field->setString(value);
        } else if (key == "fontSize") {
            field->setFontSize(toInt(value));
        } else if (key == "fontName") {
            // The name is passed on as stored, without the folder lookup of the JSON setter.
            field->setFontName(value);
        } else if (key == "touchSizeWidth") {
            // Width and height arrive as separate keys, so each replaces its own side and keeps
            // the other. From 0 x 0, a width of 200 gives 200 x 0 and a height of 50 then gives
            // 200 x 50; the reverse order ends the same.
            field->setTouchSize(tessel::Size(toFloat(value), field->getTouchSize().height));
        } else if (key == "touchSizeHeight") {
            field->setTouchSize(tessel::Size(field->getTouchSize().width, toFloat(value)));
        } else if (key == "maxLengthEnable") {
            field->setMaxLengthEnabled(toBool(value));
        } else if (key == "maxLength") {
            // The number is applied whatever maxLengthEnable says, because that key may not have
            // been met yet. The same holds for passwordStyleText.
            field->setMaxLength(toInt(value));
        } else if (key == "passwordEnable") {
            field->setPasswordEnabled(toBool(value));
        } else if (key == "passwordStyleText") {
            field->setPasswordStyleText(value);
        }
    });
    applyBasicProperties(field);
}

flatbuffers::Offset<flatbuffers::Table>
TextFieldReader::createOptionsWithFlatBuffers(const tinyxml2::XMLElement* element,
                                              flatbuffers::FlatBufferBuilder* builder) {
    // The common options are finished before the field's own table is started, since FlatBuffers
    // tables cannot be built nested; the font resource below follows the same rule.
    const auto widgetOptions = WidgetReader::createOptionsWithFlatBuffers(element, builder);
    // These values stand for attributes the element lacks. Only placeHolder and styleText start
    // with text; fontName and text start empty.
    std::string fontName, text, placeHolder = "Text Field", styleText = "*";
    int fontSize = 20, maxLength = 10;
    bool password = false, maxLengthEnabled = false, customSize = false;
    xml::Resource font;
    if (element) {
        // Attributes may come in any order, and names without a branch here are skipped.
        for (const tinyxml2::XMLAttribute* a = element->FirstAttribute(); a; a = a->Next()) {
            const std::string name = a->Name();
            const char* value = a->Value();
            if (name == "FontName") {
                fontName = value;
            } else if (name == "FontSize") {
                fontSize = xml::intOf(value);
            } else if (name == "LabelText") {
                text = value;
            } else if (name == "PlaceHolderText") {
                placeHolder = value;
            } else if (name == "PasswordEnable") {
                password = xml::isTrue(value);
            } else if (name == "PasswordStyleText") {
                styleText = value;
            } else if (name == "MaxLengthEnable") {
                maxLengthEnabled = xml::isTrue(value);
            } else if (name == "MaxLengthText") {
                maxLength = xml::intOf(value);
            } else if (name == "IsCustomSize") {
                customSize = xml::isTrue(value);
            }
        }
        // A later FontResource replaces an earlier one.
        for (const tinyxml2::XMLElement* child = element->FirstChildElement("FontResource"); child;
             child = child->NextSiblingElement("FontResource")) {
            font = xml::readResource(child, false);
        }
    }
    const auto fontData = xml::writeResource(builder, font);
    // The typed offset is rewrapped as a plain Table offset to fit the override's return type;
    // setPropsWithFlatBuffers casts the table back to TextFieldOptions.
    return flatbuffers::Offset<flatbuffers::Table>(
        lyt::CreateTextFieldOptionsDirect(*builder, flatbuffers::Offset<lyt::NodeOptions>(widgetOptions.o),
                                          fontData, fontName.c_str(), fontSize, text.c_str(),
                                          placeHolder.c_str(), password, styleText.c_str(), maxLengthEnabled,
                                          maxLength, 0, 0, customSize)
            .o);
}

void TextFieldReader::setPropsWithFlatBuffers(tessel::Node* node, const flatbuffers::Table* options) {
    auto* field = dynamic_cast<TextField*>(node);
    if (!field || !options) {
        return;
    }
    // The cast is unchecked, so the caller must pass a table built as TextFieldOptions.
    const auto* table = reinterpret_cast<const lyt::TextFieldOptions*>(options);
    field->setPlaceHolder(textOf(table->placeHolder()));
    field->setString(textOf(table->text()));
    field->setFontSize(table->fontSize());
    field->setFontName(textOf(table->fontName()));
    field->setMaxLengthEnabled(table->maxLengthEnable());
    // The table carries a limit even when the mode is off (the XML conversion writes 10 by
    // default), so the flag decides and not the number.
    if (table->maxLengthEnable()) {
        field->setMaxLength(table->maxLength());
    }
    field->setPasswordEnabled(table->passwordEnable());
    if (table->passwordEnable() && table->passwordStyleText()) {
        field->setPasswordStyleText(table->passwordStyleText()->str());
    }
    const lyt::ResourceReference* font = table->fontResource();
    const std::string fontPath = layoutResourcePath(font, "font");
    // An existing font file overrides the font name set above; with an empty path or a missing
    // file that name stays in force.
    if (!fontPath.empty() && tessel::FileUtils::getInstance()->isFileExist(fontPath)) {
        field->setFontName(fontPath);
    }
    const lyt::NodeOptions* widgetOptions = table->widgetOptions();
    WidgetReader::setPropsWithFlatBuffers(field, reinterpret_cast<const flatbuffers::Table*>(widgetOptions));
    // Both flags are cleared after the common options, which could otherwise leave them on, and
    // before the content size is set, so that the stored size is the one that counts.
    field->setUnifySizeEnabled(false);
    field->setIgnoreSize(false);
    // Text without spaces can then wrap inside the fixed width.
    if (tessel::Label* renderer = field->getTextFieldRenderer()) {
        renderer->setLineBreakWithoutSpace(true);
    }
    // With no stored size the field keeps the size it has at this point.
    if (widgetOptions && widgetOptions->size()) {
        field->setContentSize(tessel::Size(widgetOptions->size()->x(), widgetOptions->size()->y()));
    }
}

tessel::Node* TextFieldReader::createNodeWithFlatBuffers(const flatbuffers::Table* options) {
    TextField* field = TextField::create();
    // A failed create returns null; null options return a field with its defaults.
    if (field) {
        setPropsWithFlatBuffers(field, options);
    }
    return field;
}

} // namespace mosaic
