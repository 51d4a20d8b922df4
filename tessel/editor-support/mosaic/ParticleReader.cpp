/*
 * Converts a particle element to a ParticleOptions table and builds a node from such a table.
 * Creation decides between a particle system and a plain node by looking at the file reference,
 * then sends either one through setPropsWithFlatBuffers. That method handles the blend function
 * itself and leaves the nested node options to NodeReader, so both kinds of node get the common
 * options the same way.
 */
#include "editor-support/mosaic/ParticleReader.h"
#include "editor-support/mosaic/LayoutResourcePath.h"

#include <tinyxml2.h>

#include "2d/ParticleSystemQuad.h"
#include "base/ObjectFactory.h"
#include "editor-support/mosaic/NodeReader.h"
#include "editor-support/mosaic/OptionsXml.h"
#include "editor-support/mosaic/ReaderSingleton.h"
#include "editor-support/mosaic/lyt_generated.h"
#include "platform/FileUtils.h"

namespace mosaic {

ParticleReader* ParticleReader::getInstance() {
    return readerSingleton<ParticleReader>();
}

tessel::Ref* ParticleReader::createInstance() {
    return getInstance();
}

flatbuffers::Offset<flatbuffers::Table>
ParticleReader::createOptionsWithFlatBuffers(const tinyxml2::XMLElement* element,
                                             flatbuffers::FlatBufferBuilder* builder) {
    const auto nodeOptions = NodeReader::writeNodeOptions(element, builder, false);
    xml::Resource file;
    // The same pair serves as fallback for each attribute below, so a BlendFunc child with only
    // Src "5" stores 5 and 771.
    lyt::BlendPair blend(1, 771);
    for (const tinyxml2::XMLElement* child = element ? element->FirstChildElement() : nullptr; child;
         child = child->NextSiblingElement()) {
        const std::string name = child->Name();
        if (name == "FileData") {
            file = xml::readResource(child, false);
        } else if (name == "BlendFunc") {
            blend = lyt::BlendPair(xml::intAttribute(child, "Src", 1), xml::intAttribute(child, "Dst", 771));
        }
    }
    // Written before CreateParticleOptions opens its table, since FlatBuffers does not allow
    // nested building. The blend pair is a struct stored inline, hence passed by address.
    const auto fileData = xml::writeResource(builder, file);
    return flatbuffers::Offset<flatbuffers::Table>(
        lyt::CreateParticleOptions(*builder, nodeOptions, fileData, &blend).o);
}

void ParticleReader::setPropsWithFlatBuffers(tessel::Node* node, const flatbuffers::Table* options) {
    if (!node || !options) {
        return;
    }
    const auto* table = reinterpret_cast<const lyt::ParticleOptions*>(options);
    // The cast gives null for the plain node made when the file is unusable; the blend function is
    // then skipped and the common options still apply.
    auto* system = dynamic_cast<tessel::ParticleSystemQuad*>(node);
    if (system && table->blendFunc()) {
        system->setBlendFunc(tessel::BlendFunc{static_cast<uint32_t>(table->blendFunc()->src()),
                                               static_cast<uint32_t>(table->blendFunc()->dst())});
    }
    NodeReader::getInstance()->setPropsWithFlatBuffers(
        node, reinterpret_cast<const flatbuffers::Table*>(table->nodeOptions()));
}

tessel::Node* ParticleReader::createNodeWithFlatBuffers(const flatbuffers::Table* options) {
    const auto* table = reinterpret_cast<const lyt::ParticleOptions*>(options);
    const lyt::ResourceReference* file = table ? table->fileData() : nullptr;
    const std::string path = layoutResourcePath(file, "particle file");
    // Null options leave file null, which leads to the plain node below; setPropsWithFlatBuffers
    // then returns at once and the node keeps its defaults.
    if (file && file->resourceType() == 0 && !path.empty() &&
        tessel::FileUtils::getInstance()->isFileExist(path)) {
        tessel::ParticleSystemQuad* system = tessel::ParticleSystemQuad::create(path);
        if (!system) {
            // A file that exists but yields no system ends in null; the plain node is not used as
            // a substitute here.
            return nullptr;
        }
        setPropsWithFlatBuffers(system, options);
        // Layout particles move with their node's parent, whatever the file says.
        system->setPositionType(tessel::ParticleSystem::PositionType::Grouped);
        return system;
    }
    tessel::Node* node = tessel::Node::create();
    if (node) {
        setPropsWithFlatBuffers(node, options);
    }
    return node;
}

} // namespace mosaic
