/*
 * Fills a push button from one of three inputs, a JSON dictionary, the binary node tree or a
 * flatbuffer table, and also writes that table from the editor's XML. Each route leaves the common
 * widget properties to WidgetReader and adds the images, nine-slice data and title here. The order
 * of steps matters where one value depends on another: the nine-slice switch decides whether
 * insets and size are used, and the table route sets the size after the common options. Values
 * that may arrive in any order are gathered in locals first and applied or written at the end.
 */
#include "editor-support/mosaic/ButtonReader.h"
#include "editor-support/mosaic/LayoutResourcePath.h"

#include <tinyxml2.h>

#include "2d/Label.h"
#include "base/ObjectFactory.h"
#include "editor-support/mosaic/BinaryJsonNode.h"
#include "editor-support/mosaic/BinaryJsonReader.h"
#include "editor-support/mosaic/DictionaryHelper.h"
#include "editor-support/mosaic/LytValues.h"
#include "editor-support/mosaic/OptionsXml.h"
#include "editor-support/mosaic/ReaderSingleton.h"
#include "editor-support/mosaic/ResourceReferenceRule.h"
#include "editor-support/mosaic/lyt_generated.h"
#include "platform/FileUtils.h"
#include "ui/Button.h"

namespace mosaic {

namespace {

using tessel::ui::Button;
using tessel::ui::Widget;

} // namespace

ButtonReader* ButtonReader::getInstance() {
    return readerSingleton<ButtonReader>();
}

tessel::Ref* ButtonReader::createInstance() {
    return getInstance();
}

// ---- JSON ---------------------------------------------------------------------------------------------

void ButtonReader::setPropsFromJsonDictionary(Widget* widget, const rapidjson::Value& options) {
    // A widget of another class is left untouched, common properties included.
    auto* button = dynamic_cast<Button*>(widget);
    if (!button) {
        return;
    }
    WidgetReader::setPropsFromJsonDictionary(button, options);
    DictionaryHelper* json = DictionaryHelper::getInstance();
    // Kept for the end of the method too, where it decides whether insets and size are read at
    // all.
    const bool scale9 = json->getBooleanValue(options, "scale9Enable");
    button->setScale9Enabled(scale9);
    // An empty path skips the load, so the button keeps the image it has for that state. The same
    // holds for the pressed and disabled images below.
    if (const SourcedImage image = jsonImage(options, "normalData"); !image.path.empty()) {
        button->loadTextureNormal(image.path, image.textureType());
    }
    if (const SourcedImage image = jsonImage(options, "pressedData"); !image.path.empty()) {
        button->loadTexturePressed(image.path, image.textureType());
    }
    if (const SourcedImage image = jsonImage(options, "disabledData"); !image.path.empty()) {
        button->loadTextureDisabled(image.path, image.textureType());
    }
    if (scale9) {
        button->setCapInsets(tessel::Rect(
            json->getFloatValue(options, "capInsetsX"), json->getFloatValue(options, "capInsetsY"),
            json->getFloatValue(options, "capInsetsWidth"), json->getFloatValue(options, "capInsetsHeight")));
        // The size is taken only when both members are present; with just a width, the button
        // keeps its current size rather than getting a height of 0.
        if (json->hasMember(options, "scale9Width") && json->hasMember(options, "scale9Height")) {
            button->setContentSize(tessel::Size(json->getFloatValue(options, "scale9Width"),
                                                json->getFloatValue(options, "scale9Height")));
        }
    }
    // A null text leaves the title alone, while an empty one clears it.
    if (const char* text = json->getStringValue(options, "text")) {
        button->setTitleText(text);
    }
    // A missing channel counts as 255, so a dictionary without colours gives a white title. The
    // cast keeps the low eight bits: 256 would become 0.
    button->setTitleColor(
        tessel::ColorRGB(static_cast<uint8_t>(json->getIntValue(options, "textColorR", 255)),
                         static_cast<uint8_t>(json->getIntValue(options, "textColorG", 255)),
                         static_cast<uint8_t>(json->getIntValue(options, "textColorB", 255))));
    button->setTitleFontSize(static_cast<float>(json->getIntValue(options, "fontSize", 14)));
    button->setTitleFontName(json->getStringValue(options, "fontName", ""));
    setColorPropsFromJsonDictionary(button, options);
}

// ---- Binary tree --------------------------------------------------------------------------------------

void ButtonReader::setPropsFromBinary(Widget* widget, BinaryJsonReader* reader, BinaryJsonNode* node) {
    // All three arguments are needed; if one is null or the widget is not a button, nothing is
    // changed.
    auto* button = dynamic_cast<Button*>(widget);
    if (!button || !reader || !node) {
        return;
    }
    WidgetReader::setPropsFromBinary(button, reader, node);
    // Opens the bracket that applyBasicProperties closes after the walk, so the walk must stay
    // between the two calls.
    captureBasicProperties(button);
    // The tree delivers insets, size and colour as separate members, one callback each, so the
    // parts are collected here and set on the button together once the walk is over.
    tessel::Rect insets;
    float scale9Width = 0, scale9Height = 0;
    tessel::ColorRGB title(255, 255, 255);
    // Called with a child record, its key and its value as text. Keys not listed here fall through
    // without effect in this callback.
    walkBinary(button, reader, node,
               [&](BinaryJsonNode* child, const std::string& key, const std::string& value) {
                   if (key == "scale9Enable") {
                       button->setScale9Enabled(toBool(value));
                   } else if (key == "normalData" || key == "pressedData" || key == "disabledData") {
                       // An image member is a record with content of its own, so it is read from
                       // the child and not from the value text.
                       const SourcedImage image = binaryImage(reader, child);
                       if (image.path.empty()) {
                           // Leaves the callback for this child only; the walk goes on with the
                           // next one.
                           return;
                       }
                       if (key == "normalData") {
                           button->loadTextureNormal(image.path, image.textureType());
                       } else if (key == "pressedData") {
                           button->loadTexturePressed(image.path, image.textureType());
                       } else {
                           button->loadTextureDisabled(image.path, image.textureType());
                       }
                   } else if (key == "capInsetsX") {
                       insets.origin.x = toFloat(value);
                   } else if (key == "capInsetsY") {
                       insets.origin.y = toFloat(value);
                   } else if (key == "capInsetsWidth") {
                       insets.size.width = toFloat(value);
                   } else if (key == "capInsetsHeight") {
                       insets.size.height = toFloat(value);
                   } else if (key == "scale9Width") {
                       scale9Width = toFloat(value);
                   } else if (key == "scale9Height") {
                       scale9Height = toFloat(value);
                   } else if (key == "text") {
                       button->setTitleText(value);
                   } else if (key == "textColorR") {
                       // Only this channel changes, the others stay at 255 until their own member
                       // turns up: a tree with just textColorR 0 ends with 0, 255, 255.
                       title.r = static_cast<uint8_t>(toInt(value));
                   } else if (key == "textColorG") {
                       title.g = static_cast<uint8_t>(toInt(value));
                   } else if (key == "textColorB") {
                       title.b = static_cast<uint8_t>(toInt(value));
                   } else if (key == "fontSize") {
                       button->setTitleFontSize(toFloat(value));
                   } else if (key == "fontName") {
                       button->setTitleFontName(value);
                   }
               });
    applyBasicProperties(button);
    // The button is asked here, after the walk, because scale9Enable may come before or after the
    // insets and the size. Without nine-slice the collected values are dropped.
    if (button->isScale9Enabled()) {
        button->setCapInsets(insets);
        button->setContentSize(tessel::Size(scale9Width, scale9Height));
    }
    button->setTitleColor(title);
}

// ---- Layout files -------------------------------------------------------------------------------------

flatbuffers::Offset<flatbuffers::Table>
ButtonReader::createOptionsWithFlatBuffers(const tinyxml2::XMLElement* element,
                                           flatbuffers::FlatBufferBuilder* builder) {
    // Written before anything else of this button: a flatbuffer table cannot be started inside
    // another, so each nested one must be finished before ButtonOptions begins.
    const auto widgetOptions = WidgetReader::createOptionsWithFlatBuffers(element, builder);
    // These starting values are what gets written when the XML does not give the attribute, or
    // when there is no element at all: enabled display, size 14 title, no outline, no shadow.
    bool scale9 = false, displayState = true, outline = false, shadow = false;
    int fontSize = 14, outlineSize = 1, blurRadius = 0;
    float shadowOffsetX = 2, shadowOffsetY = -2;
    std::string text, fontName;
    // The generated structs are replaced whole, so each inset attribute below builds a new one
    // from the three parts it keeps. Scale9OriginX 5 followed by Scale9OriginY 6 goes from 5, 0,
    // 0, 0 to 5, 6, 0, 0, in whichever order they come.
    lyt::CapInsets insets(0, 0, 0, 0);
    lyt::FloatPair scale9Size(0, 0);
    lyt::ColorBytes textColor(255, 255, 255, 255), outlineColor(255, 0, 0, 0), shadowColor(255, 0, 0, 0);
    xml::Resource normal, pressed, disabled, font;
    if (element) {
        // Attributes are read before the child elements, because the Size child below is used only
        // if Scale9Enable has already been seen.
        for (const tinyxml2::XMLAttribute* a = element->FirstAttribute(); a; a = a->Next()) {
            const std::string name = a->Name();
            const char* value = a->Value();
            if (name == "Scale9Enable") {
                scale9 = xml::isTrue(value);
            } else if (name == "DisplayState") {
                displayState = xml::isTrue(value);
            } else if (name == "OutlineEnabled") {
                outline = xml::isTrue(value);
            } else if (name == "ShadowEnabled") {
                shadow = xml::isTrue(value);
            } else if (name == "FontSize") {
                fontSize = xml::intOf(value);
            } else if (name == "OutlineSize") {
                outlineSize = xml::intOf(value);
            } else if (name == "ShadowBlurRadius") {
                blurRadius = xml::intOf(value);
            } else if (name == "Scale9OriginX") {
                insets = lyt::CapInsets(xml::floatOf(value), insets.y(), insets.width(), insets.height());
            } else if (name == "Scale9OriginY") {
                insets = lyt::CapInsets(insets.x(), xml::floatOf(value), insets.width(), insets.height());
            } else if (name == "Scale9Width") {
                // In the XML, Scale9Width and Scale9Height are the extent of the inset rectangle.
                // In the JSON and binary inputs the similar scale9Width and scale9Height are the
                // size of the button, which here comes from the Size child.
                insets = lyt::CapInsets(insets.x(), insets.y(), xml::floatOf(value), insets.height());
            } else if (name == "Scale9Height") {
                insets = lyt::CapInsets(insets.x(), insets.y(), insets.width(), xml::floatOf(value));
            } else if (name == "ShadowOffsetX") {
                shadowOffsetX = xml::floatOf(value);
            } else if (name == "ShadowOffsetY") {
                shadowOffsetY = xml::floatOf(value);
            } else if (name == "ButtonText") {
                text = value;
            } else if (name == "FontName") {
                fontName = value;
            }
        }
        for (const tinyxml2::XMLElement* child = element->FirstChildElement(); child;
             child = child->NextSiblingElement()) {
            const std::string name = child->Name();
            // Without nine-slice the stored size stays 0, 0; setPropsWithFlatBuffers then takes
            // the size from the common options instead.
            if (name == "Size" && scale9) {
                scale9Size =
                    lyt::FloatPair(xml::floatAttribute(child, "X", 0), xml::floatAttribute(child, "Y", 0));
            } else if (name == "TextColor") {
                // The current colour is passed in as the fallback for what the element leaves out.
                textColor = xml::colorOf(child, textColor, false);
            } else if (name == "OutlineColor") {
                outlineColor = xml::colorOf(child, outlineColor, true);
            } else if (name == "ShadowColor") {
                shadowColor = xml::colorOf(child, shadowColor, true);
            } else if (name == "NormalFileData") {
                normal = xml::readResource(child, true);
                // Noted for the three state images only; the font resource below has no such step.
                xml::noteSheet(builder, normal);
            } else if (name == "PressedFileData") {
                pressed = xml::readResource(child, true);
                xml::noteSheet(builder, pressed);
            } else if (name == "DisabledFileData") {
                disabled = xml::readResource(child, true);
                xml::noteSheet(builder, disabled);
            } else if (name == "FontResource") {
                font = xml::readResource(child, true);
            }
        }
    }
    // The four references are written even for elements that were not found, and like the common
    // options they have to be complete before the table that points to them is started.
    const auto normalData = xml::writeResource(builder, normal);
    const auto pressedData = xml::writeResource(builder, pressed);
    const auto disabledData = xml::writeResource(builder, disabled);
    const auto fontData = xml::writeResource(builder, font);
    // Only the offset's number is carried over between the table types; the caller gets an untyped
    // offset and must know that it stands for ButtonOptions. The strings are stored by the Direct
    // call itself, before it starts the table.
    return flatbuffers::Offset<flatbuffers::Table>(
        lyt::CreateButtonOptionsDirect(*builder, flatbuffers::Offset<lyt::NodeOptions>(widgetOptions.o),
                                       normalData, pressedData, disabledData, fontData, text.c_str(),
                                       fontName.c_str(), fontSize, &textColor, &insets, &scale9Size, scale9,
                                       displayState, outline, &outlineColor, outlineSize, shadow,
                                       &shadowColor, shadowOffsetX, shadowOffsetY, blurRadius)
            .o);
}

void ButtonReader::setPropsWithFlatBuffers(tessel::Node* node, const flatbuffers::Table* options) {
    auto* button = dynamic_cast<Button*>(node);
    if (!button || !options) {
        return;
    }
    // Nothing checks the table's type, so the caller must pass ButtonOptions, as written by
    // createOptionsWithFlatBuffers.
    const auto* table = reinterpret_cast<const lyt::ButtonOptions*>(options);
    const bool scale9 = table->scale9Enable();
    button->setScale9Enabled(scale9);
    // The rule resolves the reference and hands the path and resource type to the loader, so the
    // three states differ only in the Button method called.
    ResourceReferenceRule::loadWith(table->normalData(), [button](const std::string& path, int type) {
        button->loadTextureNormal(path, textureTypeOf(type));
    });
    ResourceReferenceRule::loadWith(table->pressedData(), [button](const std::string& path, int type) {
        button->loadTexturePressed(path, textureTypeOf(type));
    });
    ResourceReferenceRule::loadWith(table->disabledData(), [button](const std::string& path, int type) {
        button->loadTextureDisabled(path, textureTypeOf(type));
    });
    // An absent string clears the title, whereas an absent colour below leaves the current one.
    button->setTitleText(table->text() ? table->text()->str() : std::string());
    if (const lyt::ColorBytes* color = table->textColor()) {
        button->setTitleColor(tessel::ColorRGB(color->r(), color->g(), color->b()));
    }
    button->setTitleFontSize(static_cast<float>(table->fontSize()));
    button->setTitleFontName(table->fontName() ? table->fontName()->str() : std::string());
    // A font file wins over the font name.
    if (const lyt::ResourceReference* font = table->fontResource()) {
        // An empty path means no usable font file was found, and the font name set above then
        // stays.
        const std::string path = existingLayoutResource(font, "font");
        if (!path.empty()) {
            button->setTitleFontName(path);
        }
    }
    // One flag drives both the look and the reaction to touches: a false state gives a dimmed
    // button that is also disabled.
    const bool displayState = table->displayState();
    button->setBright(displayState);
    button->setEnabled(displayState);
    // Outline and shadow belong to the title's label, not to the button, so both are skipped when
    // there is no label. Each needs its switch and its colour.
    if (tessel::Label* title = button->getTitleRenderer()) {
        if (table->outlineEnabled() && table->outlineColor()) {
            title->enableOutline(rgbaOf(*table->outlineColor()), table->outlineSize());
        }
        if (table->shadowEnabled() && table->shadowColor()) {
            title->enableShadow(rgbaOf(*table->shadowColor()),
                                tessel::Size(table->shadowOffsetX(), table->shadowOffsetY()),
                                table->shadowBlurRadius());
        }
    }
    const lyt::NodeOptions* widgetOptions = table->widgetOptions();
    // Comes before the size is set, so that the sizes below have the last word over whatever the
    // common options apply.
    WidgetReader::setPropsWithFlatBuffers(button, reinterpret_cast<const flatbuffers::Table*>(widgetOptions));
    if (scale9) {
        // Both are turned off before the size is set, so that the button takes the explicit
        // nine-slice size and not one derived from its content.
        button->setUnifySizeEnabled(false);
        button->setIgnoreSize(false);
        if (const lyt::CapInsets* insets = table->capInsets()) {
            button->setCapInsets(tessel::Rect(insets->x(), insets->y(), insets->width(), insets->height()));
        }
        if (const lyt::FloatPair* size = table->scale9Size()) {
            button->setContentSize(tessel::Size(size->x(), size->y()));
        }
    } else if (widgetOptions && widgetOptions->size()) {
        // A plain button takes the size of the common options, if these hold one.
        button->setContentSize(tessel::Size(widgetOptions->size()->x(), widgetOptions->size()->y()));
    }
    // Set a second time because the common options and the size were applied since; the display
    // state must decide the final look.
    button->setBright(displayState);
}

// With null options the button is still returned, in its default state, since
// setPropsWithFlatBuffers then returns at once. A failed create gives null.
tessel::Node* ButtonReader::createNodeWithFlatBuffers(const flatbuffers::Table* options) {
    Button* button = Button::create();
    if (button) {
        setPropsWithFlatBuffers(button, options);
    }
    return button;
}

} // namespace mosaic
