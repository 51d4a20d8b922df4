/*
 * Carries a bone's settings from an XML element into a FlatBuffers table, and from such a table
 * onto a live node. The writing side works from the element alone and touches no node. The loading
 * side creates a bone and passes it through applyOptions, which sets the bone's own fields before
 * handing the nested common options to the node reader. The reader keeps no state between calls.
 */
#include "editor-support/timeline/BoneNodeReader.h"

#include <cstdlib>
#include <cstring>

#include <tinyxml2.h>

#include "base/ObjectFactory.h"
#include "editor-support/mosaic/NodeReader.h"
#include "editor-support/mosaic/lyt_generated.h"
#include "editor-support/timeline/BoneNode.h"

namespace {
// The editor's defaults: GL_ONE and GL_ONE_MINUS_SRC_ALPHA.
constexpr int kDefaultBlendSrc = 1;
constexpr int kDefaultBlendDst = 771;
} // namespace

BoneNodeReader* BoneNodeReader::getInstance() {
    return mosaic::readerSingleton<BoneNodeReader>();
}

tessel::Ref* BoneNodeReader::createInstance() {
    return getInstance();
}

flatbuffers::Offset<flatbuffers::Table>
BoneNodeReader::createOptionsWithFlatBuffers(const tinyxml2::XMLElement* element,
                                             flatbuffers::FlatBufferBuilder* builder) {
    // Must be complete before CreateBoneNodeOptions starts its table, because a FlatBuffers
    // builder cannot nest one table's construction inside another's.
    const auto nodeOptions = mosaic::NodeReader::writeNodeOptions(element, builder, false);
    float length = 0.0f;
    int src = kDefaultBlendSrc;
    int dst = kDefaultBlendDst;
    if (element) {
        for (const tinyxml2::XMLAttribute* a = element->FirstAttribute(); a; a = a->Next()) {
            if (std::strcmp(a->Name(), "Length") == 0) {
                length = static_cast<float>(std::atof(a->Value()));
            }
        }
        for (const tinyxml2::XMLElement* c = element->FirstChildElement("BlendFunc"); c;
             c = c->NextSiblingElement("BlendFunc")) {
            // Each BlendFunc child overwrites both values, so the last one wins and its missing
            // attributes return to the defaults: Src="770" followed by a child with only Dst="1"
            // gives 1 and 1, not 770 and 1.
            src = c->Attribute("Src") ? std::atoi(c->Attribute("Src")) : kDefaultBlendSrc;
            dst = c->Attribute("Dst") ? std::atoi(c->Attribute("Dst")) : kDefaultBlendDst;
        }
    }
    const mosaic::lyt::BlendPair blend(src, dst);
    return flatbuffers::Offset<flatbuffers::Table>(
        mosaic::lyt::CreateBoneNodeOptions(*builder, nodeOptions, length, &blend).o);
}

void BoneNodeReader::setPropsWithFlatBuffers(tessel::Node* node, const flatbuffers::Table* options) {
    auto* bone = dynamic_cast<mosaic::timeline::BoneNode*>(node);
    if (!bone || !options) {
        return;
    }
    const auto* table = reinterpret_cast<const mosaic::lyt::BoneNodeOptions*>(options);
    bone->setDebugDrawLength(table->length());
    if (const mosaic::lyt::BlendPair* blend = table->blendFunc()) {
        bone->setBlendFunc(tessel::BlendFunc{uint32_t(blend->src()), uint32_t(blend->dst())});
    }
}

// A null node, as when the bone could not be created, comes back as null; null options leave the
// node as it was made.
tessel::Node* BoneNodeReader::applyOptions(tessel::Node* node, const flatbuffers::Table* options) {
    if (!node || !options) {
        return node;
    }
    setPropsWithFlatBuffers(node, options);
    const auto* table = reinterpret_cast<const mosaic::lyt::BoneNodeOptions*>(options);
    mosaic::NodeReader::getInstance()->setPropsWithFlatBuffers(
        node, reinterpret_cast<const flatbuffers::Table*>(table->nodeOptions()));
    return node;
}

tessel::Node* BoneNodeReader::createNodeWithFlatBuffers(const flatbuffers::Table* options) {
    return applyOptions(mosaic::timeline::BoneNode::create(), options);
}
