/*
 * Applies the options that widgets have in common, from three sources: a JSON dictionary, a binary
 * layout tree and the FlatBuffers table of a layout file. The JSON and table forms set the widget
 * directly. The binary form meets its members one at a time as key and text, so it gathers
 * position, size, percentages, colour, opacity and anchor in fields of the reader and writes them
 * at the end. That makes captureBasicProperties, the key setters and applyBasicProperties a fixed
 * sequence. The reader is a shared singleton, so one widget's sequence has to finish before the
 * next one begins.
 */
#include "editor-support/mosaic/WidgetReader.h"

#include "base/Director.h"
#include "base/ObjectFactory.h"
#include "base/Utils.h"
#include "base/Value.h"
#include "editor-support/mosaic/BinaryJsonNode.h"
#include "editor-support/mosaic/BinaryJsonReader.h"
#include "editor-support/mosaic/DictionaryHelper.h"
#include "editor-support/mosaic/GUIReader.h"
#include "editor-support/mosaic/NodeReader.h"
#include "editor-support/mosaic/ReaderSingleton.h"
#include "editor-support/mosaic/lyt_generated.h"
#include "ui/LayoutParameter.h"
#include "ui/Widget.h"

namespace mosaic {

namespace {

using tessel::ui::LinearLayoutParameter;
using tessel::ui::Margin;
using tessel::ui::RelativeLayoutParameter;
using tessel::ui::Widget;

// atoi's reading, saturating instead of overflowing: the engine's value conversion of a text.
int integerOf(const std::string& text) {
    return tessel::Value(text).asInt();
}

// The path a texture type makes of an older layout's image name: files sit in the layout's folder.
std::string pathOfType(const std::string& value, int textureType) {
    // With the layout's folder "ui/" and the name "a.png", type 0 gives "ui/a.png" and type 1
    // gives "a.png". The folder is joined without a separator, and any other type gives an empty
    // path.
    switch (textureType) {
    case 0:
        return GUIReader::getInstance()->getFilePath() + value;
    case 1:
        return value;
    default:
        return std::string();
    }
}

// Only 1 means percent; every other number, unknown ones included, falls back to absolute.
Widget::SizeType sizeTypeOf(int value) {
    return value == 1 ? Widget::SizeType::PERCENT : Widget::SizeType::ABSOLUTE;
}

// The same rule as for the size type: 1 is percent, anything else absolute.
Widget::PositionType positionTypeOf(int value) {
    return value == 1 ? Widget::PositionType::PERCENT : Widget::PositionType::ABSOLUTE;
}

// The children of a binary node; null with a count of 0 when there are none.
struct Children {
    BinaryJsonNode* first = nullptr;
    int count = 0;
};

Children childrenOf(BinaryJsonReader* reader, BinaryJsonNode* node) {
    Children children;
    children.first = node->getChildArray(reader);
    // The count is read only when there is an array, so callers can loop up to count without
    // testing the pointer. Reader and node must not be null.
    children.count = children.first ? node->getChildNum(reader) : 0;
    return children;
}

} // namespace

WidgetReader* WidgetReader::getInstance() {
    return readerSingleton<WidgetReader>();
}

// Hands out the shared instance instead of a new object, so values gathered in its fields are
// common to everyone who asks for this reader.
tessel::Ref* WidgetReader::createInstance() {
    return getInstance();
}

// Binary members carry their values as text, and these converters are the one place where the text
// is read. A flag is true only for the number 1: "1" is true, while "0", "2" and "true" are false.
WidgetReader::WidgetReader()
    : toInt(integerOf), toBool([](const std::string& text) { return integerOf(text) == 1; }),
      toFloat(
          [](const std::string& text) { return static_cast<float>(tessel::truncatedAtof(text.c_str())); }) {}

// ---- JSON ---------------------------------------------------------------------------------------------

void WidgetReader::setPropsFromJsonDictionary(Widget* widget, const rapidjson::Value& options) {
    if (!widget) {
        return;
    }
    DictionaryHelper* json = DictionaryHelper::getInstance();
    // An absent key keeps the flag the widget's class has set, where reading it regardless would
    // overwrite that flag.
    if (json->hasMember(options, "ignoreSize")) {
        widget->setIgnoreSize(json->getBooleanValue(options, "ignoreSize"));
    }
    widget->setSizeType(sizeTypeOf(json->getIntValue(options, "sizeType")));
    widget->setPositionType(positionTypeOf(json->getIntValue(options, "positionType")));
    widget->setSizePercent(tessel::Vec2(json->getFloatValue(options, "sizePercentX"),
                                        json->getFloatValue(options, "sizePercentY")));
    widget->setPositionPercent(tessel::Vec2(json->getFloatValue(options, "positionPercentX"),
                                            json->getFloatValue(options, "positionPercentY")));
    // A widget that adapts to the screen takes the window size, and its stored width and height
    // are not read.
    if (json->getBooleanValue(options, "adaptScreen")) {
        widget->setContentSize(tessel::Director::getInstance()->getWinSize());
    } else {
        widget->setContentSize(
            tessel::Size(json->getFloatValue(options, "width"), json->getFloatValue(options, "height")));
    }
    widget->setTag(json->getIntValue(options, "tag"));
    widget->setActionTag(json->getIntValue(options, "actiontag"));
    widget->setTouchEnabled(json->getBooleanValue(options, "touchAble"));
    widget->setName(json->getStringValue(options, "name", "default"));
    widget->setPositionVec(
        tessel::Vec2(json->getFloatValue(options, "x"), json->getFloatValue(options, "y")));
    // The default of 1 keeps a widget at its natural scale when the document leaves the key out.
    widget->setScaleX(json->getFloatValue(options, "scaleX", 1.0f));
    widget->setScaleY(json->getFloatValue(options, "scaleY", 1.0f));
    widget->setRotation(json->getFloatValue(options, "rotation"));
    // Like ignoreSize, this is touched only when stored, so a document that says nothing about
    // visibility does not change it.
    if (json->hasMember(options, "visible")) {
        widget->setVisible(json->getBooleanValue(options, "visible"));
    }
    widget->setLocalZOrder(json->getIntValue(options, "ZOrder"));
    setLayoutParameterFromJson(widget, options);
}

void WidgetReader::setLayoutParameterFromJson(Widget* widget, const rapidjson::Value& options) {
    DictionaryHelper* json = DictionaryHelper::getInstance();
    const rapidjson::Value& parameter = json->getSubDictionary(options, "layoutParameter");
    // Without a parameter object the widget keeps the layout parameter it has.
    if (!parameter.IsObject()) {
        return;
    }
    tessel::ui::LayoutParameter* made = nullptr;
    // Type 1 makes a linear parameter and type 2 a relative one. Any other type returns early,
    // before a margin is read or anything is attached.
    switch (json->getIntValue(parameter, "type")) {
    case 1: {
        LinearLayoutParameter* linear = LinearLayoutParameter::create();
        if (linear) {
            linear->setGravity(
                static_cast<LinearLayoutParameter::LinearGravity>(json->getIntValue(parameter, "gravity")));
        }
        made = linear;
        break;
    }
    case 2: {
        RelativeLayoutParameter* relative = RelativeLayoutParameter::create();
        if (relative) {
            // The empty default makes sure that the setter gets a text even if the key is missing.
            relative->setRelativeName(json->getStringValue(parameter, "relativeName", ""));
            relative->setRelativeToWidgetName(json->getStringValue(parameter, "relativeToName", ""));
            relative->setAlign(
                static_cast<RelativeLayoutParameter::RelativeAlign>(json->getIntValue(parameter, "align")));
        }
        made = relative;
        break;
    }
    default:
        return;
    }
    if (!made) {
        return;
    }
    // The margin takes left, top, right, bottom in that order; the document calls the last one
    // "marginDown".
    made->setMargin(
        Margin(json->getFloatValue(parameter, "marginLeft"), json->getFloatValue(parameter, "marginTop"),
               json->getFloatValue(parameter, "marginRight"), json->getFloatValue(parameter, "marginDown")));
    widget->setLayoutParameter(made);
}

// setPropsFromJsonDictionary does not call this, so whoever wants colour, opacity, anchor and
// flips from the document has to call it as well.
void WidgetReader::setColorPropsFromJsonDictionary(Widget* widget, const rapidjson::Value& options) {
    if (!widget) {
        return;
    }
    DictionaryHelper* json = DictionaryHelper::getInstance();
    // A missing opacity leaves the widget's own value in place. A stored one is cut to its low
    // byte: 255 stays 255, but 300 becomes 44.
    if (json->isNotNull(json->getSubDictionary(options, "opacity"))) {
        widget->setOpacity(static_cast<uint8_t>(json->getIntValue(options, "opacity") & 0xff));
    }
    // Each channel defaults on its own, so a document with only "colorR" of 0 gives (0, 255, 255).
    widget->setColor(tessel::ColorRGB(static_cast<uint8_t>(json->getIntValue(options, "colorR", 255)),
                                      static_cast<uint8_t>(json->getIntValue(options, "colorG", 255)),
                                      static_cast<uint8_t>(json->getIntValue(options, "colorB", 255))));
    const bool hasX = json->hasMember(options, "anchorPointX");
    const bool hasY = json->hasMember(options, "anchorPointY");
    // One axis is enough to change the anchor, and the other keeps its current value: (0.5, 0.5)
    // with only "anchorPointX" of 0 becomes (0, 0.5).
    if (hasX || hasY) {
        const tessel::Vec2 current = widget->getAnchorPoint();
        widget->setAnchorPoint(
            tessel::Vec2(hasX ? json->getFloatValue(options, "anchorPointX", current.x) : current.x,
                         hasY ? json->getFloatValue(options, "anchorPointY", current.y) : current.y));
    }
    widget->setFlippedX(json->getBooleanValue(options, "flipX"));
    widget->setFlippedY(json->getBooleanValue(options, "flipY"));
}

std::string WidgetReader::resolveResourcePath(const rapidjson::Value& options, const char* key,
                                              int textureType) const {
    const char* value = DictionaryHelper::getInstance()->getStringValue(options, key);
    // A null text gives an empty path, without the folder in front.
    return value ? pathOfType(value, textureType) : std::string();
}

WidgetReader::SourcedImage WidgetReader::jsonImage(const rapidjson::Value& options, const char* key) const {
    SourcedImage image;
    DictionaryHelper* json = DictionaryHelper::getInstance();
    const rapidjson::Value& resource = json->getSubDictionary(options, key);
    // Without a resource object the image is returned as constructed, so callers get a usable
    // value and not an error.
    if (!resource.IsObject()) {
        return image;
    }
    // The type is read first because it decides how the path below is formed.
    image.type = json->getIntValue(resource, "resourceType", 0);
    image.path = resolveResourcePath(resource, "path", image.type);
    return image;
}

// ---- Binary tree --------------------------------------------------------------------------------------

std::string WidgetReader::resolveResourcePath(BinaryJsonReader* reader, BinaryJsonNode* node,
                                              int textureType) const {
    if (!reader || !node) {
        return std::string();
    }
    const Children children = childrenOf(reader, node);
    if (children.count < 1) {
        return std::string();
    }
    const std::string value = children.first[0].getValue(reader);
    // The first child holds the file name. Texts of one or two characters count as no name and
    // give an empty path, so the folder is never returned for them.
    return value.size() <= 2 ? std::string() : pathOfType(value, textureType);
}

WidgetReader::SourcedImage WidgetReader::binaryImage(BinaryJsonReader* reader, BinaryJsonNode* node) const {
    SourcedImage image;
    if (!reader || !node) {
        return image;
    }
    const Children children = childrenOf(reader, node);
    // Here the parts are found by position, not by name: child 0 is the path and child 2 the type.
    // A node with fewer than three children cannot supply the type and gives the image as
    // constructed.
    if (children.count < 3) {
        return image;
    }
    image.type = toInt(children.first[2].getValue(reader));
    image.path = resolveResourcePath(reader, node, image.type);
    return image;
}

// Starts the pending position, opacity and anchor from the widget, so a member missing from the
// node leaves them as they were. Colour is the exception: it is reset to white, on the widget too.
// Must run before the first key setter.
void WidgetReader::captureBasicProperties(Widget* widget) {
    _position = widget->getPosition();
    _color = tessel::ColorRGB(255, 255, 255);
    widget->setColor(_color);
    _opacity = widget->getOpacity();
    _savedAnchorPoint = widget->getAnchorPoint();
}

// Writes the gathered values in one go, after all members have been seen. Until then the widget
// does not show them.
void WidgetReader::applyBasicProperties(Widget* widget) {
    widget->setPositionPercent(_positionPercent);
    widget->setSizePercent(tessel::Vec2(_sizePercentX, _sizePercentY));
    if (_isAdaptScreen) {
        const tessel::Size window = tessel::Director::getInstance()->getWinSize();
        _width = window.width;
        _height = window.height;
    }
    widget->setColor(_color);
    widget->setOpacity(_opacity);
    // The flag was set directly while the members were read, so it is final here wherever
    // "ignoreSize" was stored. When it is on, the gathered width and height are not applied.
    if (!widget->isIgnoreSize()) {
        widget->setContentSize(tessel::Size(_width, _height));
    }
    widget->setPositionVec(_position);
    widget->setAnchorPoint(_savedAnchorPoint);
}

void WidgetReader::setPropsFromBinary(Widget* widget, BinaryJsonReader* reader, BinaryJsonNode* node) {
    if (!widget || !reader || !node) {
        return;
    }
    captureBasicProperties(widget);
    const Children children = childrenOf(reader, node);
    for (int i = 0; i < children.count; ++i) {
        BinaryJsonNode* child = &children.first[i];
        // The result is not used, so a member that is not a basic property is passed over here.
        setBasicPropertyFromBinary(widget, reader, child, child->getName(reader), child->getValue(reader));
    }
    applyBasicProperties(widget);
}

// Independent properties go straight to the widget. Those that belong together wait in fields,
// since their halves arrive as separate members: "x" of 10 and "y" of 20 become one position (10,
// 20) in applyBasicProperties. Returns false for an unknown key, which tells the caller that the
// member is still unhandled.
bool WidgetReader::setBasicPropertyFromBinary(Widget* widget, BinaryJsonReader* reader, BinaryJsonNode* child,
                                              const std::string& key, const std::string& value) {
    if (key == "ignoreSize") {
        widget->setIgnoreSize(toBool(value));
    } else if (key == "sizeType") {
        widget->setSizeType(sizeTypeOf(toInt(value)));
    } else if (key == "positionType") {
        widget->setPositionType(positionTypeOf(toInt(value)));
    } else if (key == "sizePercentX") {
        _sizePercentX = toFloat(value);
    } else if (key == "sizePercentY") {
        _sizePercentY = toFloat(value);
    } else if (key == "positionPercentX") {
        _positionPercent.x = toFloat(value);
    } else if (key == "positionPercentY") {
        _positionPercent.y = toFloat(value);
    } else if (key == "width") {
        _width = toFloat(value);
    } else if (key == "height") {
        _height = toFloat(value);
    } else if (key == "tag") {
        widget->setTag(toInt(value));
    } else if (key == "actiontag") {
        widget->setActionTag(toInt(value));
    } else if (key == "touchAble") {
        widget->setTouchEnabled(toBool(value));
    } else if (key == "name") {
        // An empty text becomes "default", the name the JSON form gives when the key is missing.
        widget->setName(value.empty() ? "default" : value);
    } else if (key == "x") {
        _position.x = toFloat(value);
    } else if (key == "y") {
        _position.y = toFloat(value);
    } else if (key == "scaleX") {
        widget->setScaleX(toFloat(value));
    } else if (key == "scaleY") {
        widget->setScaleY(toFloat(value));
    } else if (key == "rotation") {
        widget->setRotation(toFloat(value));
    } else if (key == "visible") {
        widget->setVisible(toBool(value));
    } else if (key == "ZOrder") {
        widget->setLocalZOrder(toInt(value));
    } else if (key == "layoutParameter") {
        // The only key here that needs the node itself, because its value is a subtree and not a
        // text.
        setLayoutParameterFromBinary(widget, reader, child);
    } else {
        return false;
    }
    return true;
}

// The flips are set at once, while colour, opacity and anchor only change the pending fields. The
// call therefore has to fall between captureBasicProperties and applyBasicProperties, or the
// values are overwritten or never written. An anchor axis that is not stored keeps its captured
// value.
bool WidgetReader::setColorPropertyFromBinary(Widget* widget, const std::string& key,
                                              const std::string& value) {
    if (key == "opacity") {
        // The cast keeps the low byte, so 300 becomes 44 just as in the JSON form; the colour
        // channels below are cut the same way.
        _opacity = static_cast<uint8_t>(toInt(value));
    } else if (key == "colorR") {
        _color.r = static_cast<uint8_t>(toInt(value));
    } else if (key == "colorG") {
        _color.g = static_cast<uint8_t>(toInt(value));
    } else if (key == "colorB") {
        _color.b = static_cast<uint8_t>(toInt(value));
    } else if (key == "flipX") {
        widget->setFlippedX(toBool(value));
    } else if (key == "flipY") {
        widget->setFlippedY(toBool(value));
    } else if (key == "anchorPointX") {
        _savedAnchorPoint.x = toFloat(value);
    } else if (key == "anchorPointY") {
        _savedAnchorPoint.y = toFloat(value);
    } else {
        return false;
    }
    return true;
}

void WidgetReader::setLayoutParameterFromBinary(Widget* widget, BinaryJsonReader* reader,
                                                BinaryJsonNode* parameterNode) {
    // Both kinds are made up front because "type" may be stored after "gravity" or "align". Each
    // key fills the object it belongs to, and the choice is made after the loop.
    LinearLayoutParameter* linear = LinearLayoutParameter::create();
    RelativeLayoutParameter* relative = RelativeLayoutParameter::create();
    if (!linear || !relative) {
        return;
    }
    Margin margin;
    // Stays -1 when no type is stored, so neither parameter is attached and the widget keeps the
    // one it had.
    int type = -1;
    const Children children = childrenOf(reader, parameterNode);
    for (int i = 0; i < children.count; ++i) {
        BinaryJsonNode& child = children.first[i];
        const std::string key = child.getName(reader);
        const std::string value = child.getValue(reader);
        if (key == "type") {
            type = toInt(value);
        } else if (key == "gravity") {
            linear->setGravity(static_cast<LinearLayoutParameter::LinearGravity>(toInt(value)));
        } else if (key == "relativeName") {
            relative->setRelativeName(value);
        } else if (key == "relativeToName") {
            relative->setRelativeToWidgetName(value);
        } else if (key == "align") {
            relative->setAlign(static_cast<RelativeLayoutParameter::RelativeAlign>(toInt(value)));
        } else if (key == "marginLeft") {
            margin.left = toFloat(value);
        } else if (key == "marginTop") {
            margin.top = toFloat(value);
        } else if (key == "marginRight") {
            margin.right = toFloat(value);
        } else if (key == "marginDown") {
            margin.bottom = toFloat(value);
        }
    }
    // Both get the margin, as it is shared by the two kinds; only the one that matches the type
    // reaches the widget.
    linear->setMargin(margin);
    relative->setMargin(margin);
    if (type == 1) {
        widget->setLayoutParameter(linear);
    } else if (type == 2) {
        widget->setLayoutParameter(relative);
    }
}

// ---- Layout files -------------------------------------------------------------------------------------

flatbuffers::Offset<flatbuffers::Table>
WidgetReader::createOptionsWithFlatBuffers(const tinyxml2::XMLElement* element,
                                           flatbuffers::FlatBufferBuilder* builder) {
    // Only the static type of the offset changes here; the value is the same.
    // setPropsWithFlatBuffers casts the generic table back to read it.
    return flatbuffers::Offset<flatbuffers::Table>(NodeReader::writeNodeOptions(element, builder, true).o);
}

void WidgetReader::setPropsWithFlatBuffers(tessel::Node* node, const flatbuffers::Table* nodeOptions) {
    auto* widget = dynamic_cast<Widget*>(node);
    // A node that is not a widget is left untouched, and so is a widget without a table.
    if (!widget || !nodeOptions) {
        return;
    }
    // The cast checks nothing at run time, so the table passed in must really be a NodeOptions
    // table.
    const auto* options = reinterpret_cast<const lyt::NodeOptions*>(nodeOptions);
    // Cascading is turned on so that the colour and opacity set further down also reach the
    // widget's children.
    widget->setCascadeColorEnabled(true);
    widget->setCascadeOpacityEnabled(true);
    // A starting value that the stored anchor replaces near the end; without a stored one the
    // anchor remains (0, 0).
    widget->setAnchorPoint(tessel::Vec2(0, 0));
    // The stored flag takes effect once with the unified size; the widget then ends with ignore size off
    // and its size driven through the layout component.
    widget->setUnifySizeEnabled(true);
    widget->setIgnoreSize(options->ignoreSize());
    widget->setUnifySizeEnabled(false);
    widget->setLayoutComponentEnabled(true);
    widget->setIgnoreSize(false);
    // Set only after ignore size is off, so the stored size holds. Size, position, scale, skew,
    // colour and anchor may each be absent from the table, which reads as null and leaves the
    // widget's value alone.
    if (const auto* size = options->size()) {
        widget->setContentSize(tessel::Size(size->x(), size->y()));
    }
    widget->setTag(options->tag());
    widget->setActionTag(options->actionTag());
    NodeReader::attachExtensionData(widget, options);
    widget->setTouchEnabled(options->touchEnabled());
    // A missing string also reads as null and becomes an empty name here, not the "default" of the
    // two older forms.
    widget->setName(options->name() ? options->name()->str() : std::string());
    if (const auto* position = options->position()) {
        widget->setPositionVec(tessel::Vec2(position->x(), position->y()));
    }
    if (const auto* scale = options->scale()) {
        widget->setScaleX(scale->x());
        widget->setScaleY(scale->y());
    }
    // The axes are set one by one because they may differ; equal values amount to a plain
    // rotation.
    if (const auto* skew = options->rotationSkew()) {
        widget->setRotationSkewX(skew->x());
        widget->setRotationSkewY(skew->y());
    }
    widget->setVisible(options->visible());
    widget->setLocalZOrder(options->zOrder());
    // The first byte is the alpha byte, which a widget's colour does not take.
    if (const auto* color = options->color()) {
        widget->setColor(tessel::ColorRGB(color->r(), color->g(), color->b()));
    }
    // Opacity comes from its own field, separate from the colour.
    widget->setOpacity(options->alpha());
    if (const auto* anchor = options->anchorPoint()) {
        widget->setAnchorPoint(tessel::Vec2(anchor->x(), anchor->y()));
    }
    widget->setFlippedX(options->flipX());
    widget->setFlippedY(options->flipY());
    widget->setCallbackType(options->callBackType() ? options->callBackType()->str() : std::string());
    widget->setCallbackName(options->callBackName() ? options->callBackName()->str() : std::string());
    // Comes last, when the size, position and anchor it works with have been set on the widget.
    NodeReader::applyLayoutComponent(widget, options->layoutComponent());
}

// With a null table the new widget is returned with its defaults. If the widget could not be
// created, setPropsWithFlatBuffers does nothing and null is returned.
tessel::Node* WidgetReader::createNodeWithFlatBuffers(const flatbuffers::Table* nodeOptions) {
    Widget* widget = Widget::create();
    setPropsWithFlatBuffers(widget, nodeOptions);
    return widget;
}

} // namespace mosaic
