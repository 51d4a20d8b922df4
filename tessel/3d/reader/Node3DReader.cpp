/*
 * Converts the part that 3D nodes share between its editor XML and a Node3DOption table, and
 * applies it to any node. For writing, readFields gathers the element's attributes and children
 * into a Node3DFields, from which writeNode3DOption builds the common table and then the 3D table
 * around it. For reading, setPropsWithFlatBuffers applies the 3D values and then hands the
 * embedded common table to NodeReader. Other readers call these two steps for their own nodes, so
 * a change here reaches them as well.
 */
#include "3d/reader/Node3DReader.h"

#include <string>

#include <tinyxml2.h>

#include "2d/Node.h"
#include "3d/reader/Options3DXml.h"
#include "editor-support/mosaic/NodeReader.h"
#include "editor-support/mosaic/OptionsXml.h"
#include "editor-support/mosaic/ReaderSingleton.h"
#include "editor-support/mosaic/lyt_generated.h"

namespace mosaic {

namespace {

// Read whole before any table starts: flatbuffers wants strings finished first.
struct Node3DFields {
    std::string name, frameEvent, userData;
    // These defaults are what a null element writes: fully opaque, visible, and no camera bits.
    int actionTag = 0, tag = 0, alpha = 255, cameraMask = 0;
    bool visible = true;
    // A missing scale is 1, not 0: a node scaled by 0 would vanish.
    lyt::Vec3 position{0, 0, 0}, rotation{0, 0, 0}, scale{1, 1, 1};
    lyt::ColorBytes color{255, 255, 255, 255};
};

Node3DFields readFields(const tinyxml2::XMLElement* element) {
    Node3DFields f;
    if (!element) {
        return f;
    }
    if (const char* name = element->Attribute("Name")) {
        f.name = name;
    }
    if (const char* frameEvent = element->Attribute("FrameEvent")) {
        f.frameEvent = frameEvent;
    }
    if (const char* userData = element->Attribute("UserData")) {
        f.userData = userData;
    }
    f.actionTag = xml::strictIntAttribute(element, "ActionTag", 0);
    f.tag = xml::strictIntAttribute(element, "Tag", 0);
    // Keeps the low byte, as the table stores alpha in eight bits: 300 becomes 44 and -1 becomes
    // 255.
    f.alpha = xml::strictIntAttribute(element, "Alpha", 255) & 0xff;
    f.cameraMask = xml::strictIntAttribute(element, "CameraFlagMode", 0);
    // A missing attribute keeps the node visible; only one that is present and not true hides it.
    if (const char* visible = element->Attribute("VisibleForFrame")) {
        f.visible = xml::isTrue(visible);
    }
    // Children are matched by element name in any order, and others are skipped. If a name is
    // repeated, the later child replaces the earlier one, except that a colour starts from the one
    // read so far.
    for (const tinyxml2::XMLElement* child = element->FirstChildElement(); child;
         child = child->NextSiblingElement()) {
        const std::string key = child->Name();
        if (key == "Position3D") {
            f.position = xml::vec3Of(child, 0.0f);
        } else if (key == "Rotation3D") {
            f.rotation = xml::vec3Of(child, 0.0f);
        } else if (key == "Scale3D") {
            // The fallback works per axis: a Scale3D with only X="2" gives (2, 1, 1).
            f.scale = xml::vec3Of(child, 1.0f);
        } else if (key == "CColor") {
            f.color = xml::colorOf(child, f.color, true);
        }
    }
    return f;
}

} // namespace

Node3DReader* Node3DReader::getInstance() {
    return readerSingleton<Node3DReader>();
}

tessel::Ref* Node3DReader::createInstance() {
    return getInstance();
}

flatbuffers::Offset<lyt::Node3DOption>
Node3DReader::writeNode3DOption(const tinyxml2::XMLElement* element,
                                flatbuffers::FlatBufferBuilder* builder) {
    // Has to live until both tables are written, since the calls below take pointers to its
    // strings and structs.
    const Node3DFields f = readFields(element);
    // The 2D position and scale are the X and Y of the 3D ones. The structs the common table requires
    // are stored with the values the common reader leaves alone (anchor 0.5, no skew), so that each node
    // keeps its own.
    const lyt::FloatPair position(f.position.x(), f.position.y());
    const lyt::FloatPair scale(f.scale.x(), f.scale.y());
    const lyt::FloatPair skew(0, 0), anchor(0.5f, 0.5f), size(0, 0);
    // Finished before the outer table starts; the Direct form likewise creates the strings before
    // it opens the common table.
    const auto nodeOptions = lyt::CreateNodeOptionsDirect(
        *builder, f.name.c_str(), f.actionTag, &skew, 0, f.visible, static_cast<uint8_t>(f.alpha), f.tag,
        &position, &scale, &anchor, &f.color, &size, false, false, false, false, f.frameEvent.c_str(),
        f.userData.c_str());
    return lyt::CreateNode3DOption(*builder, nodeOptions, &f.position, &f.rotation, &f.scale, f.cameraMask);
}

flatbuffers::Offset<flatbuffers::Table>
Node3DReader::createOptionsWithFlatBuffers(const tinyxml2::XMLElement* element,
                                           flatbuffers::FlatBufferBuilder* builder) {
    return flatbuffers::Offset<flatbuffers::Table>(writeNode3DOption(element, builder).o);
}

void Node3DReader::setPropsWithFlatBuffers(tessel::Node* node, const flatbuffers::Table* options) {
    if (!node || !options) {
        return;
    }
    const auto* table = reinterpret_cast<const lyt::Node3DOption*>(options);
    // Null when the table stores no such vector; the node then keeps the value it has. The same
    // goes for rotation and scale.
    if (const lyt::Vec3* position = table->position3D()) {
        node->setPosition3D(tessel::Vec3(position->x(), position->y(), position->z()));
    }
    if (const lyt::Vec3* rotation = table->rotation3D()) {
        node->setRotation3D(tessel::Vec3(rotation->x(), rotation->y(), rotation->z()));
    }
    if (const lyt::Vec3* scale = table->scale3D()) {
        node->setScaleX(scale->x());
        node->setScaleY(scale->y());
        node->setScaleZ(scale->z());
    }
    // The cast keeps the low 16 bits, so 65537 becomes 1. Passing true covers the children
    // attached by now, which is why a reader that adds a child does so before calling this.
    node->setCameraMask(static_cast<uint16_t>(table->cameraMask()), true);
    // Runs last. In tables from writeNode3DOption the common position and scale repeat the X and Y
    // set above, so the two parts agree.
    NodeReader::getInstance()->setPropsWithFlatBuffers(
        node, reinterpret_cast<const flatbuffers::Table*>(table->nodeOptions()));
}

tessel::Node* Node3DReader::createNodeWithFlatBuffers(const flatbuffers::Table* options) {
    // Null options give a node with its default values.
    tessel::Node* node = tessel::Node::create();
    setPropsWithFlatBuffers(node, options);
    return node;
}

} // namespace mosaic
