/*
 * Translates a plain node between the editor's XML and the engine: one half writes a NodeOptions
 * table from an element, the other applies such a table to a node. Writing gathers all attributes
 * and child elements into a NodeFields value first, then writes the layout component table and the
 * node table that refers to it. Applying sets the basic properties, replaces the node's extension
 * data and finishes with the layout component. Several properties are set only when they differ
 * from a fixed value, so applying a table to a node that was already changed does not reset it.
 */
#include "editor-support/mosaic/NodeReader.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include <tinyxml2.h>

#include "2d/Node.h"
#include "base/ObjectFactory.h"
#include "editor-support/mosaic/ComExtensionData.h"
#include "editor-support/mosaic/ReaderSingleton.h"
#include "editor-support/mosaic/lyt_generated.h"
#include "ui/LayoutComponent.h"

namespace mosaic {

namespace {

// Exact match: "true", "1" and a null text all count as false.
bool isTrue(const char* text) {
    return text && std::strcmp(text, "True") == 0;
}

// The fallback covers only a missing attribute. Text that is not a number gives 0 from atof, so
// ScaleX="abc" is a scale of 0 and not 1.
float floatAttribute(const tinyxml2::XMLElement* element, const char* name, float fallback) {
    const char* text = element->Attribute(name);
    return text ? static_cast<float>(std::atof(text)) : fallback;
}

// The values read from the element before any table is written: flatbuffers wants nested tables and
// strings finished before the table that holds them starts.
struct NodeFields {
    // Strings left empty here are still written, as empty strings and not as missing fields.
    std::string name, frameEvent, userData, callBackType, callBackName;
    int actionTag = 0, zOrder = 0, tag = 0;
    bool visible = true, flipX = false, flipY = false, touchEnabled = false;
    int alpha = 255;
    // These stand when the element lacks the matching child. An element with no AnchorPoint is
    // therefore written with (0, 0), which setPropsWithFlatBuffers does apply, because it differs
    // from (0.5, 0.5).
    lyt::FloatPair rotationSkew{0, 0}, position{0, 0}, scale{1, 1}, anchorPoint{0, 0}, size{0, 0};
    lyt::ColorBytes color{255, 255, 255, 255};
    // Layout component.
    bool positionPercentXEnabled = false, positionPercentYEnabled = false;
    // The flags come from attributes of the element, the percent values from its PrePosition and
    // PreSize children, so either can be present without the other.
    bool percentWidthEnabled = false, percentHeightEnabled = false;
    bool stretchWidthEnabled = false, stretchHeightEnabled = false;
    float positionPercentX = 0, positionPercentY = 0, percentWidth = 0, percentHeight = 0;
    float leftMargin = 0, rightMargin = 0, topMargin = 0, bottomMargin = 0;
    std::string horizontalEdge, verticalEdge;
};

// Stores one attribute in its field. Each call stands alone, so attributes may come in any order.
// Numbers go through atoi and atof, which give 0 for text that is not a number.
void readAttribute(NodeFields& f, const char* name, const char* value, bool storeCallbacks) {
    const std::string key = name;
    if (key == "Name") {
        f.name = value;
    } else if (key == "ActionTag") {
        f.actionTag = std::atoi(value);
    } else if (key == "RotationSkewX") {
        // The pair is rebuilt with the other half kept, so the X and Y attributes do not wipe each
        // other out.
        f.rotationSkew = lyt::FloatPair(static_cast<float>(std::atof(value)), f.rotationSkew.y());
    } else if (key == "RotationSkewY") {
        f.rotationSkew = lyt::FloatPair(f.rotationSkew.x(), static_cast<float>(std::atof(value)));
    } else if (key == "ZOrder") {
        f.zOrder = std::atoi(value);
    } else if (key == "VisibleForFrame") {
        // Visible by default, but once the attribute is there, any text other than "True" hides
        // the node.
        f.visible = isTrue(value);
    } else if (key == "Alpha") {
        // Held as an int here and narrowed to a byte on writing: 300 ends up as 44.
        f.alpha = std::atoi(value);
    } else if (key == "Tag") {
        f.tag = std::atoi(value);
    } else if (key == "FlipX") {
        f.flipX = isTrue(value);
    } else if (key == "FlipY") {
        f.flipY = isTrue(value);
    } else if (key == "TouchEnable") {
        f.touchEnabled = isTrue(value);
    } else if (key == "FrameEvent") {
        f.frameEvent = value;
    } else if (key == "UserData") {
        // When storeCallbacks is false the two callback keys match no branch, so both fields stay
        // empty and are written that way.
        f.userData = value;
    } else if (key == "CallBackType" && storeCallbacks) {
        f.callBackType = value;
    } else if (key == "CallBackName" && storeCallbacks) {
        f.callBackName = value;
    } else if (key == "PositionPercentXEnabled") {
        f.positionPercentXEnabled = isTrue(value);
    } else if (key == "PositionPercentYEnabled") {
        f.positionPercentYEnabled = isTrue(value);
    } else if (key == "PercentWidthEnabled") {
        f.percentWidthEnabled = isTrue(value);
    } else if (key == "PercentHeightEnabled") {
        f.percentHeightEnabled = isTrue(value);
    } else if (key == "StretchWidthEnable") {
        f.stretchWidthEnabled = isTrue(value);
    } else if (key == "StretchHeightEnable") {
        f.stretchHeightEnabled = isTrue(value);
    } else if (key == "HorizontalEdge") {
        // Edges stay as text in the table; applyLayoutComponent turns them into codes.
        f.horizontalEdge = value;
    } else if (key == "VerticalEdge") {
        f.verticalEdge = value;
    } else if (key == "LeftMargin") {
        f.leftMargin = static_cast<float>(std::atof(value));
    } else if (key == "RightMargin") {
        f.rightMargin = static_cast<float>(std::atof(value));
    } else if (key == "TopMargin") {
        f.topMargin = static_cast<float>(std::atof(value));
    } else if (key == "BottomMargin") {
        f.bottomMargin = static_cast<float>(std::atof(value));
    }
    // "Rotation", "Visible" and every other attribute carry nothing the tables keep.
}

// Stores one child element, told apart by its tag name. A second child of the same name replaces
// the whole value of the first, defaults included.
void readChild(NodeFields& f, const tinyxml2::XMLElement* child) {
    const std::string key = child->Name();
    if (key == "Position") {
        f.position = lyt::FloatPair(floatAttribute(child, "X", 0), floatAttribute(child, "Y", 0));
    } else if (key == "Scale") {
        // A missing axis means no scaling, hence 1 here, while the anchor below reads the same
        // attribute names with 0.
        f.scale = lyt::FloatPair(floatAttribute(child, "ScaleX", 1), floatAttribute(child, "ScaleY", 1));
    } else if (key == "AnchorPoint") {
        f.anchorPoint =
            lyt::FloatPair(floatAttribute(child, "ScaleX", 0), floatAttribute(child, "ScaleY", 0));
    } else if (key == "CColor") {
        // A missing channel is 255. Values are narrowed to a byte, so 256 becomes 0.
        auto byte = [child](const char* name) {
            const char* text = child->Attribute(name);
            return static_cast<uint8_t>(text ? std::atoi(text) : 255);
        };
        // Alpha goes first, and the reading side depends on that order when it picks out red,
        // green and blue.
        f.color = lyt::ColorBytes(byte("A"), byte("R"), byte("G"), byte("B"));
    } else if (key == "Size") {
        f.size = lyt::FloatPair(floatAttribute(child, "X", 0), floatAttribute(child, "Y", 0));
    } else if (key == "PrePosition") {
        f.positionPercentX = floatAttribute(child, "X", 0);
        f.positionPercentY = floatAttribute(child, "Y", 0);
    } else if (key == "PreSize") {
        f.percentWidth = floatAttribute(child, "X", 0);
        f.percentHeight = floatAttribute(child, "Y", 0);
    }
}

} // namespace

NodeReader* NodeReader::getInstance() {
    return readerSingleton<NodeReader>();
}

tessel::Ref* NodeReader::createInstance() {
    return getInstance();
}

// A null element is allowed and gives a table of the NodeFields defaults. Callers pass
// storeCallbacks as true to keep the CallBackType and CallBackName texts.
flatbuffers::Offset<lyt::NodeOptions> NodeReader::writeNodeOptions(const tinyxml2::XMLElement* element,
                                                                   flatbuffers::FlatBufferBuilder* builder,
                                                                   bool storeCallbacks) {
    NodeFields f;
    if (element) {
        for (const tinyxml2::XMLAttribute* a = element->FirstAttribute(); a; a = a->Next()) {
            readAttribute(f, a->Name(), a->Value(), storeCallbacks);
        }
        for (const tinyxml2::XMLElement* c = element->FirstChildElement(); c; c = c->NextSiblingElement()) {
            readChild(f, c);
        }
    }
    // Written first, because the node table stores its offset and flatbuffers tables cannot be
    // built inside one another. It is written even when the element sets no layout attribute, so a
    // table made here always has a layout component to apply.
    const auto layout = lyt::CreateLayoutComponentOptionsDirect(
        *builder, f.positionPercentXEnabled, f.positionPercentYEnabled, f.positionPercentX,
        f.positionPercentY, f.percentWidthEnabled, f.percentHeightEnabled, f.percentWidth, f.percentHeight,
        f.stretchWidthEnabled, f.stretchHeightEnabled, f.horizontalEdge.c_str(), f.verticalEdge.c_str(),
        f.leftMargin, f.rightMargin, f.topMargin, f.bottomMargin);
    return lyt::CreateNodeOptionsDirect(*builder, f.name.c_str(), f.actionTag, &f.rotationSkew, f.zOrder,
                                        f.visible, static_cast<uint8_t>(f.alpha), f.tag, &f.position,
                                        &f.scale, &f.anchorPoint, &f.color, &f.size, f.flipX, f.flipY, false,
                                        f.touchEnabled, f.frameEvent.c_str(), f.userData.c_str(),
                                        f.callBackType.c_str(), f.callBackName.c_str(), layout);
}

flatbuffers::Offset<flatbuffers::Table>
NodeReader::createOptionsWithFlatBuffers(const tinyxml2::XMLElement* element,
                                         flatbuffers::FlatBufferBuilder* builder) {
    // Only the offset's type changes, not the data. The receiver has to know that the table is
    // really a NodeOptions. Callback texts are left out for plain nodes.
    return flatbuffers::Offset<flatbuffers::Table>(writeNodeOptions(element, builder, false).o);
}

// Puts the user data and action tag on the node as a component. Options must not be null, as they
// are read without a test.
void NodeReader::attachExtensionData(tessel::Node* node, const lyt::NodeOptions* options) {
    // Created before the old component is touched, so a failure here leaves the node with the data
    // it had.
    auto* extension = ComExtensionData::create();
    if (!extension) {
        return;
    }
    extension->setCustomProperty(options->userData() ? options->userData()->str() : std::string());
    extension->setActionTag(options->actionTag());
    // The old component goes first, so that the node holds a single one under this name and
    // lookups find the new data.
    if (node->getComponent(ComExtensionData::kComponentName)) {
        node->removeComponentByName(ComExtensionData::kComponentName);
    }
    node->addComponent(extension);
}

void NodeReader::setPropsWithFlatBuffers(tessel::Node* node, const flatbuffers::Table* nodeOptions) {
    if (!node || !nodeOptions) {
        return;
    }
    const auto* options = reinterpret_cast<const lyt::NodeOptions*>(nodeOptions);
    // Name and tag are set in every case: a table without a name clears the one the node had.
    node->setName(options->name() ? options->name()->str() : std::string());
    if (const auto* position = options->position()) {
        node->setPositionVec(tessel::Vec2(position->x(), position->y()));
    }
    // Each axis is looked at alone: (1, 2) sets only the Y scale. A value of 1 is skipped, so a
    // node already scaled by 2 keeps that.
    if (const auto* scale = options->scale()) {
        if (scale->x() != 1.0f) {
            node->setScaleX(scale->x());
        }
        if (scale->y() != 1.0f) {
            node->setScaleY(scale->y());
        }
    }
    if (const auto* skew = options->rotationSkew()) {
        if (skew->x() != 0.0f) {
            node->setRotationSkewX(skew->x());
        }
        if (skew->y() != 0.0f) {
            node->setRotationSkewY(skew->y());
        }
    }
    // Both axes are set together as soon as one differs from 0.5: (0.5, 0) is applied whole, while
    // (0.5, 0.5) leaves the node's anchor as it is.
    if (const auto* anchor = options->anchorPoint()) {
        if (anchor->x() != 0.5f || anchor->y() != 0.5f) {
            node->setAnchorPoint(tessel::Vec2(anchor->x(), anchor->y()));
        }
    }
    if (options->zOrder() != 0) {
        node->setLocalZOrder(options->zOrder());
    }
    // This only ever hides. A visible flag in the table does not show a node that was hidden
    // before.
    if (!options->visible()) {
        node->setVisible(false);
    }
    if (const auto* size = options->size()) {
        node->setContentSize(tessel::Size(size->x(), size->y()));
    }
    // Full opacity is skipped, so a node that is already translucent stays so.
    if (options->alpha() != 255) {
        node->setOpacity(options->alpha());
    }
    // The first byte is the alpha byte, which a node's colour does not take.
    if (const auto* color = options->color()) {
        node->setColor(tessel::ColorRGB(color->r(), color->g(), color->b()));
    }
    node->setTag(options->tag());
    attachExtensionData(node, options);
    // With both cascades on, the colour and opacity set above also carry over to the node's
    // children.
    node->setCascadeColorEnabled(true);
    node->setCascadeOpacityEnabled(true);
    // Kept for last, so that position, anchor and size from the table are in place when the layout
    // rules are set.
    applyLayoutComponent(node, options->layoutComponent());
}

void NodeReader::applyLayoutComponent(tessel::Node* node, const lyt::LayoutComponentOptions* options) {
    using tessel::ui::LayoutComponent;
    if (!node || !options) {
        return;
    }
    // Without a layout component the node simply keeps the position and size it was given.
    LayoutComponent* layout = LayoutComponent::bindLayoutComponent(node);
    if (!layout) {
        return;
    }
    const std::string horizontal = options->horizontalEdge() ? options->horizontalEdge()->str() : "";
    const std::string vertical = options->verticalEdge() ? options->verticalEdge()->str() : "";
    // Gives 1 for the first name, 2 for the second, 3 for "BothEdge" and 0 for anything else,
    // empty text included. A vertical "TopEdge" is thus 2. The casts below need the values of both
    // edge enums to follow this numbering.
    auto edge = [](const std::string& text, const char* one, const char* two) {
        return text == one ? 1 : text == two ? 2 : text == "BothEdge" ? 3 : 0;
    };
    // Enabling a percent turns the matching stretch off and an edge turns its percent position off:
    // the order decides which setting wins.
    layout->setPositionPercentXEnabled(options->positionPercentXEnabled());
    layout->setPositionPercentYEnabled(options->positionPercentYEnabled());
    layout->setPositionPercentX(options->positionPercentX());
    layout->setPositionPercentY(options->positionPercentY());
    layout->setPercentWidthEnabled(options->percentWidthEnabled());
    layout->setPercentHeightEnabled(options->percentHeightEnabled());
    layout->setPercentWidth(options->percentWidth());
    layout->setPercentHeight(options->percentHeight());
    layout->setStretchWidthEnabled(options->stretchWidthEnabled());
    layout->setStretchHeightEnabled(options->stretchHeightEnabled());
    layout->setHorizontalEdge(
        static_cast<LayoutComponent::HorizontalEdge>(edge(horizontal, "LeftEdge", "RightEdge")));
    layout->setVerticalEdge(
        static_cast<LayoutComponent::VerticalEdge>(edge(vertical, "BottomEdge", "TopEdge")));
    layout->setTopMargin(options->topMargin());
    layout->setBottomMargin(options->bottomMargin());
    layout->setLeftMargin(options->leftMargin());
    layout->setRightMargin(options->rightMargin());
}

// Null options give a plain node with nothing applied. If create fails, the null node is ignored
// by setPropsWithFlatBuffers and returned to the caller.
tessel::Node* NodeReader::createNodeWithFlatBuffers(const flatbuffers::Table* nodeOptions) {
    tessel::Node* node = tessel::Node::create();
    setPropsWithFlatBuffers(node, nodeOptions);
    return node;
}

} // namespace mosaic
