/*
 * Fills Layout panels from a JSON dictionary, a binary tree or a flatbuffers table, and builds
 * that table from the editor's XML. The XML side collects the fields in a PanelXml and then writes
 * them, while the table side applies the panel fields, the common options and the size in that
 * order. The binary side gathers scattered keys in locals and sets most of them after the walk. It
 * also uses fields of the shared reader, such as _color and _opacity, so two binary reads must not
 * overlap. The three setters do not share defaults: a missing key can mean something different in
 * each.
 */
#include "editor-support/mosaic/LayoutReader.h"

#include <tinyxml2.h>

#include "base/Director.h"
#include "base/ObjectFactory.h"
#include "editor-support/mosaic/BinaryJsonNode.h"
#include "editor-support/mosaic/BinaryJsonReader.h"
#include "editor-support/mosaic/DictionaryHelper.h"
#include "editor-support/mosaic/ReaderSingleton.h"
#include "editor-support/mosaic/ResourceReferenceRule.h"
#include "editor-support/mosaic/lyt_generated.h"
#include "ui/Layout.h"

namespace mosaic {

namespace {

using tessel::ColorRGB;
using tessel::ui::Layout;
using tessel::ui::Widget;

// Holds only the two colours whose JSON defaults vary by class. The gradient's start colour is not
// here because it defaults to white for every class.
struct ClassColours {
    ColorRGB solid;
    ColorRGB gradientEnd;
};

// The editor's default background colours of an older layout's panel, by the panel's class.
ClassColours defaultColoursOf(const Widget& widget) {
    // The choice rests on the description string and not on the C++ type, so a widget with any
    // other description takes the last pair. Only PageView has an end colour that differs from its
    // solid colour.
    const std::string kind = widget.getDescription();
    if (kind == "PageView") {
        return {ColorRGB(150, 150, 100), ColorRGB(255, 150, 100)};
    }
    if (kind == "ListView") {
        return {ColorRGB(150, 150, 255), ColorRGB(150, 150, 255)};
    }
    if (kind == "ScrollView") {
        return {ColorRGB(255, 150, 100), ColorRGB(255, 150, 100)};
    }
    return {ColorRGB(150, 200, 255), ColorRGB(150, 200, 255)};
}

// Keeps the low eight bits, so values outside 0 to 255 wrap and are not clamped: 300 becomes 44,
// 256 becomes 0 and -1 becomes 255.
uint8_t byteOf(int value) {
    return static_cast<uint8_t>(value & 0xff);
}

// Each component falls back on its own. With fallback (150, 200, 255) and only the red key present
// as 10, the result is (10, 200, 255).
ColorRGB jsonColour(const rapidjson::Value& options, const char* r, const char* g, const char* b,
                    const ColorRGB& fallback) {
    DictionaryHelper* json = DictionaryHelper::getInstance();
    return ColorRGB(byteOf(json->getIntValue(options, r, fallback.r)),
                    byteOf(json->getIntValue(options, g, fallback.g)),
                    byteOf(json->getIntValue(options, b, fallback.b)));
}

// A table may omit a colour field, which then reads as null and counts as black.
ColorRGB rgbOf(const lyt::ColorBytes* color) {
    return color ? ColorRGB(color->r(), color->g(), color->b()) : ColorRGB(0, 0, 0);
}

} // namespace

LayoutReader* LayoutReader::getInstance() {
    return readerSingleton<LayoutReader>();
}

tessel::Ref* LayoutReader::createInstance() {
    return getInstance();
}

// ---- JSON ---------------------------------------------------------------------------------------------

void LayoutReader::setPropsFromJsonDictionary(Widget* widget, const rapidjson::Value& options) {
    auto* panel = dynamic_cast<Layout*>(widget);
    if (!panel) {
        return;
    }
    WidgetReader::setPropsFromJsonDictionary(panel, options);
    DictionaryHelper* json = DictionaryHelper::getInstance();
    // With adaptScreen on, the window size wins and the width and height keys are not read.
    if (json->getBooleanValue(options, "adaptScreen")) {
        panel->setContentSize(tessel::Director::getInstance()->getWinSize());
    } else {
        panel->setContentSize(
            tessel::Size(json->getFloatValue(options, "width"), json->getFloatValue(options, "height")));
    }
    panel->setClippingEnabled(json->getBooleanValue(options, "clipAble"));
    const bool scale9 = json->getBooleanValue(options, "backGroundScale9Enable");
    panel->setBackGroundImageScale9Enabled(scale9);

    // The class defaults are looked up once and serve as fallbacks for the solid and end colours
    // below.
    const ClassColours defaults = defaultColoursOf(*panel);
    const ColorRGB solid = jsonColour(options, "bgColorR", "bgColorG", "bgColorB", defaults.solid);
    const ColorRGB start =
        jsonColour(options, "bgStartColorR", "bgStartColorG", "bgStartColorB", ColorRGB(255, 255, 255));
    const ColorRGB end =
        jsonColour(options, "bgEndColorR", "bgEndColorG", "bgEndColorB", defaults.gradientEnd);
    // The two components have different defaults: a missing vectorY gives -0.5, while a missing
    // vectorX gives the helper's own default.
    panel->setBackGroundColorVector(tessel::Vec2(json->getFloatValue(options, "vectorX"),
                                                 json->getFloatValue(options, "vectorY", -0.5f)));
    const uint8_t opacity = byteOf(json->getIntValue(options, "bgColorOpacity", 100));
    // The number is cast straight to the enum with no range check, so the stored values have to
    // match the enum's numbering. The type is set before the colours here, in the binary path and
    // in applyPanelFields.
    panel->setBackGroundColorType(
        static_cast<Layout::BackGroundColorType>(json->getIntValue(options, "colorType", 1)));
    panel->setBackGroundColorGradient(start, end);
    panel->setBackGroundColor(solid);
    panel->setBackGroundColorOpacity(opacity);

    if (const SourcedImage image = jsonImage(options, "backGroundImageData"); !image.path.empty()) {
        panel->setBackGroundImage(image.path, image.textureType());
    }
    // Uses the switch value read earlier, and comes after the image is set. Missing width and
    // height keys give a 1 x 1 centre.
    if (scale9) {
        panel->setBackGroundImageCapInsets(tessel::Rect(
            json->getFloatValue(options, "capInsetsX"), json->getFloatValue(options, "capInsetsY"),
            json->getFloatValue(options, "capInsetsWidth", 1.0f),
            json->getFloatValue(options, "capInsetsHeight", 1.0f)));
    }
    // The key is tested first so that a dictionary without it keeps the panel's current layout
    // type. The binary path has no such test and writes 0 in that case.
    if (json->hasMember(options, "layoutType")) {
        panel->setLayoutType(static_cast<Layout::Type>(json->getIntValue(options, "layoutType")));
    }
    // The node colour and opacity keys also tint the background image, with opaque white as the
    // default, which leaves the image unchanged.
    panel->setBackGroundImageColor(
        jsonColour(options, "colorR", "colorG", "colorB", ColorRGB(255, 255, 255)));
    panel->setBackGroundImageOpacity(byteOf(json->getIntValue(options, "opacity", 255)));
    setColorPropsFromJsonDictionary(panel, options);
}

// ---- Binary tree --------------------------------------------------------------------------------------

void LayoutReader::setPropsFromBinary(Widget* widget, BinaryJsonReader* reader, BinaryJsonNode* node) {
    auto* panel = dynamic_cast<Layout*>(widget);
    if (!panel || !reader || !node) {
        return;
    }
    WidgetReader::setPropsFromBinary(panel, reader, node);
    captureBasicProperties(panel);
    // Opacity starts from the panel's current value, so a tree without that key writes the same
    // value back. The colours, vector and layout type start at zero, so missing keys there give
    // black, a zero vector and type 0.
    int opacity = panel->getBackGroundColorOpacity();
    int solid[3] = {0, 0, 0}, start[3] = {0, 0, 0}, end[3] = {0, 0, 0};
    float vectorX = 0, vectorY = 0;
    tessel::Rect insets;
    int layoutType = 0;
    walkBinary(
        panel, reader, node, [&](BinaryJsonNode* child, const std::string& key, const std::string& value) {
            static const char* const kColourKeys[9] = {"bgColorR",      "bgColorG",      "bgColorB",
                                                       "bgStartColorR", "bgStartColorG", "bgStartColorB",
                                                       "bgEndColorR",   "bgEndColorG",   "bgEndColorB"};
            // The keys stand in groups of three, so the index gives both the colour and the
            // component. For bgStartColorB, i is 5: that selects start, and 5 % 3 = 2 selects its
            // third slot. A new key must keep this grouping.
            for (int i = 0; i < 9; ++i) {
                if (key == kColourKeys[i]) {
                    int* target = i < 3 ? solid : i < 6 ? start : end;
                    target[i % 3] = toInt(value);
                    // Ends only the callback for this key; the walk goes on with the next one.
                    return;
                }
            }
            if (key == "adaptScreen") {
                // Kept in the reader and not acted on in this method, whereas the JSON path sets
                // the window size itself.
                _isAdaptScreen = toBool(value);
            } else if (key == "clipAble") {
                panel->setClippingEnabled(toBool(value));
            } else if (key == "backGroundScale9Enable") {
                // Takes effect during the walk, while the insets wait until after it, so the order
                // of these keys in the tree does not matter.
                panel->setBackGroundImageScale9Enabled(toBool(value));
            } else if (key == "bgColorOpacity") {
                opacity = toInt(value);
            } else if (key == "layoutType") {
                layoutType = toInt(value);
            } else if (key == "vectorX") {
                vectorX = toFloat(value);
            } else if (key == "vectorY") {
                vectorY = toFloat(value);
            } else if (key == "capInsetsX") {
                insets.origin.x = toFloat(value);
            } else if (key == "capInsetsY") {
                insets.origin.y = toFloat(value);
            } else if (key == "capInsetsWidth") {
                insets.size.width = toFloat(value);
            } else if (key == "capInsetsHeight") {
                insets.size.height = toFloat(value);
            } else if (key == "colorType") {
                // Applied at once and only when the key is present, so a tree without it leaves
                // the panel's colour type as it was.
                panel->setBackGroundColorType(static_cast<Layout::BackGroundColorType>(toInt(value)));
            } else if (key == "backGroundImageData") {
                if (const SourcedImage image = binaryImage(reader, child); !image.path.empty()) {
                    panel->setBackGroundImage(image.path, image.textureType());
                }
            }
        });
    // The components stay plain ints during the walk and are narrowed here, wrapping as byteOf
    // does.
    auto colour = [](const int rgb[3]) { return ColorRGB(byteOf(rgb[0]), byteOf(rgb[1]), byteOf(rgb[2])); };
    panel->setBackGroundColorGradient(colour(start), colour(end));
    panel->setBackGroundColor(colour(solid));
    panel->setBackGroundColorVector(tessel::Vec2(vectorX, vectorY));
    panel->setBackGroundColorOpacity(byteOf(opacity));
    // This method does not assign _color or _opacity itself. It relies on the inherited steps
    // before it, so these two calls must stay after the walk.
    panel->setBackGroundImageColor(_color);
    panel->setBackGroundImageOpacity(_opacity);
    // Read back from the panel, so a panel that was nine-slice before the call also gets the
    // collected insets.
    if (panel->isBackGroundImageScale9Enabled()) {
        panel->setBackGroundImageCapInsets(insets);
    }
    panel->setLayoutType(static_cast<Layout::Type>(layoutType));
    // Comes last, once the walk has seen every key, to finish what captureBasicProperties began.
    applyBasicProperties(panel);
}

// ---- Layout files -------------------------------------------------------------------------------------

LayoutReader::PanelXml LayoutReader::readPanelXml(const tinyxml2::XMLElement* element,
                                                  flatbuffers::FlatBufferBuilder* builder) {
    PanelXml panel;
    // A null element yields the PanelXml defaults, so the writer still produces a complete table.
    if (!element) {
        return panel;
    }
    // Attributes are read in a full pass before any child element, because the Size child below
    // depends on Scale9Enable. Names that match no branch are ignored.
    for (const tinyxml2::XMLAttribute* a = element->FirstAttribute(); a; a = a->Next()) {
        const std::string name = a->Name();
        const char* value = a->Value();
        if (name == "ClipAble") {
            panel.clipAble = xml::isTrue(value);
        } else if (name == "ComboBoxIndex") {
            panel.colorType = xml::intOf(value);
        } else if (name == "BackColorAlpha") {
            panel.colorOpacity = xml::intOf(value);
        } else if (name == "Scale9Enable") {
            panel.scale9 = xml::isTrue(value);
        } else if (name == "Scale9OriginX") {
            // The struct is rebuilt whole to change one value. Although c refers to the object
            // being assigned, the new value is complete before the assignment, so the old parts
            // are read in time. Starting from zeros, Scale9OriginX 5 gives (5, 0, 0, 0), and
            // Scale9Width 20 then gives (5, 0, 20, 0).
            const lyt::CapInsets& c = panel.capInsets;
            panel.capInsets = lyt::CapInsets(xml::floatOf(value), c.y(), c.width(), c.height());
        } else if (name == "Scale9OriginY") {
            const lyt::CapInsets& c = panel.capInsets;
            panel.capInsets = lyt::CapInsets(c.x(), xml::floatOf(value), c.width(), c.height());
        } else if (name == "Scale9Width") {
            const lyt::CapInsets& c = panel.capInsets;
            panel.capInsets = lyt::CapInsets(c.x(), c.y(), xml::floatOf(value), c.height());
        } else if (name == "Scale9Height") {
            const lyt::CapInsets& c = panel.capInsets;
            panel.capInsets = lyt::CapInsets(c.x(), c.y(), c.width(), xml::floatOf(value));
        }
    }
    for (const tinyxml2::XMLElement* child = element->FirstChildElement(); child;
         child = child->NextSiblingElement()) {
        const std::string name = child->Name();
        // This child counts only as the nine-slice size. With the switch off, that size stays 0 x
        // 0 and the panel takes its size from the common options.
        if (name == "Size" && panel.scale9) {
            panel.scale9Size =
                lyt::FloatPair(xml::floatAttribute(child, "X", 0), xml::floatAttribute(child, "Y", 0));
        } else if (name == "SingleColor") {
            panel.single = xml::colorOf(child, panel.single, false);
        } else if (name == "FirstColor") {
            panel.first = xml::colorOf(child, panel.first, false);
        } else if (name == "EndColor") {
            panel.end = xml::colorOf(child, panel.end, false);
        } else if (name == "ColorVector") {
            // An attribute missing from a present ColorVector reads as 0, so an element with only
            // ScaleX 1 gives (1, 0). The default (0, -0.5) survives only when the whole element is
            // absent.
            panel.colorVector = lyt::FloatPair(xml::floatAttribute(child, "ScaleX", 0),
                                               xml::floatAttribute(child, "ScaleY", 0));
        } else if (name == "FileData") {
            // A repeated FileData replaces the resource read before it, while each one is passed
            // to noteSheet.
            panel.image = xml::readResource(child, true);
            xml::noteSheet(builder, panel.image);
        }
    }
    return panel;
}

// Common options and image resource are written before the panel table, since flatbuffers does not
// allow one table to be built inside another. The colours, vector, insets and size are structs
// passed by address, so the PanelXml must live until the create call returns.
flatbuffers::Offset<flatbuffers::Table>
LayoutReader::createOptionsWithFlatBuffers(const tinyxml2::XMLElement* element,
                                           flatbuffers::FlatBufferBuilder* builder) {
    const auto widgetOptions = WidgetReader::createOptionsWithFlatBuffers(element, builder);
    const PanelXml panel = readPanelXml(element, builder);
    const auto image = xml::writeResource(builder, panel.image);
    return flatbuffers::Offset<flatbuffers::Table>(
        lyt::CreateLayoutOptions(*builder, flatbuffers::Offset<lyt::NodeOptions>(widgetOptions.o), image,
                                 panel.clipAble, &panel.single, &panel.first, &panel.end, panel.colorType,
                                 byteOf(panel.colorOpacity), &panel.colorVector, &panel.capInsets,
                                 &panel.scale9Size, panel.scale9)
            .o);
}

// Serves every table that begins with the panel fields, so it must read nothing beyond them. It
// sets the nine-slice switch that applyPanelSize later reads back, and therefore has to run first.
void LayoutReader::applyPanelFields(Layout* panel, const lyt::LayoutOptions* table) {
    panel->setClippingEnabled(table->clipAble());
    panel->setBackGroundImageScale9Enabled(table->backGroundScale9Enable());
    const ColorRGB solid = rgbOf(table->bgColor());
    const ColorRGB start = rgbOf(table->bgStartColor());
    const ColorRGB end = rgbOf(table->bgEndColor());
    // A table without a vector leaves the panel's own direction in place, whereas a missing colour
    // is set to black.
    if (const lyt::FloatPair* vector = table->colorVector()) {
        panel->setBackGroundColorVector(tessel::Vec2(vector->x(), vector->y()));
    }
    panel->setBackGroundColorType(static_cast<Layout::BackGroundColorType>(table->colorType()));
    panel->setBackGroundColorGradient(start, end);
    panel->setBackGroundColor(solid);
    panel->setBackGroundColorOpacity(table->bgColorOpacity());
    ResourceReferenceRule::loadWith(table->backGroundImageData(), [panel](const std::string& path, int type) {
        panel->setBackGroundImage(path, textureTypeOf(type));
    });
    // The node colour is skipped when absent, but opacity is set whenever the common options
    // exist. Both are applied before the common options are, so the base reader has the last word
    // on them.
    if (const lyt::NodeOptions* widgetOptions = table->widgetOptions()) {
        if (const lyt::ColorBytes* color = widgetOptions->color()) {
            panel->setColor(ColorRGB(color->r(), color->g(), color->b()));
        }
        panel->setOpacity(widgetOptions->alpha());
    }
}

// Depends on two earlier steps: applyPanelFields sets the nine-slice switch, and the common
// options have been applied by the time isIgnoreSize is asked. Exactly one size source is
// considered. With the switch off and a common size of 320 x 240, the panel becomes 320 x 240,
// unless it ignores its size, in which case it is left alone.
void LayoutReader::applyPanelSize(Layout* panel, const lyt::LayoutOptions* table) {
    if (panel->isBackGroundImageScale9Enabled()) {
        if (const lyt::CapInsets* insets = table->capInsets()) {
            panel->setBackGroundImageCapInsets(
                tessel::Rect(insets->x(), insets->y(), insets->width(), insets->height()));
        }
        // When the switch is on but the table has no nine-slice size, the panel keeps its present
        // size; there is no fallback to the common size.
        if (const lyt::FloatPair* size = table->scale9Size()) {
            panel->setContentSize(tessel::Size(size->x(), size->y()));
        }
    } else if (!panel->isIgnoreSize() && table->widgetOptions() && table->widgetOptions()->size()) {
        const lyt::FloatPair* size = table->widgetOptions()->size();
        panel->setContentSize(tessel::Size(size->x(), size->y()));
    }
}

void LayoutReader::setPropsWithFlatBuffers(tessel::Node* node, const flatbuffers::Table* options) {
    auto* panel = dynamic_cast<Layout*>(node);
    if (!panel || !options) {
        return;
    }
    // The cast is unchecked. It holds for LayoutOptions and for any table that begins with the
    // same fields.
    const auto* table = reinterpret_cast<const lyt::LayoutOptions*>(options);
    applyPanelFields(panel, table);
    WidgetReader::setPropsWithFlatBuffers(
        panel, reinterpret_cast<const flatbuffers::Table*>(table->widgetOptions()));
    // Must follow the common options, so that the size chosen here is the final one.
    applyPanelSize(panel, table);
}

tessel::Node* LayoutReader::createNodeWithFlatBuffers(const flatbuffers::Table* options) {
    Layout* panel = Layout::create();
    if (panel) {
        // The call is virtual, so a derived reader that overrides only the setter has its own
        // version run on the Layout made here. With null options the panel stays as created.
        setPropsWithFlatBuffers(panel, options);
    }
    return panel;
}

} // namespace mosaic
