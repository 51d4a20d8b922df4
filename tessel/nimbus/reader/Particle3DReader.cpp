/*
 * Converts a particle node from its XML form to a FlatBuffers table, and later builds a live
 * particle system from such a table. Writing stores the 3D options and a reference to the script.
 * Loading resolves that reference, loads the script, applies the 3D options and starts the system,
 * in that order.
 */
#include "nimbus/reader/Particle3DReader.h"

#include <string>

#include <tinyxml2.h>

#include "3d/reader/Node3DReader.h"
#include "editor-support/mosaic/LayoutResourcePath.h"
#include "editor-support/mosaic/ReaderSingleton.h"
#include "editor-support/mosaic/lyt_generated.h"
#include "nimbus/core/NBParticleSystem3D.h"

namespace mosaic {

namespace {

constexpr const char* kWhat = "particle script";

} // namespace

Particle3DReader* Particle3DReader::getInstance() {
    return readerSingleton<Particle3DReader>();
}

tessel::Ref* Particle3DReader::createInstance() {
    return getInstance();
}

flatbuffers::Offset<flatbuffers::Table>
Particle3DReader::createOptionsWithFlatBuffers(const tinyxml2::XMLElement* element,
                                               flatbuffers::FlatBufferBuilder* builder) {
    // FlatBuffers does not allow one table to be built inside another, so the 3D options and the
    // file reference are finished before the table that holds their offsets is begun.
    const auto node3D = Node3DReader::writeNode3DOption(element, builder);
    std::string path;
    int resourceType = 0;
    if (element) {
        // Path and type are taken independently, so a later element without a "Path" leaves the
        // earlier path in place and can still change the type.
        for (const tinyxml2::XMLElement* file = element->FirstChildElement("FileData"); file != nullptr;
             file = file->NextSiblingElement("FileData")) {
            if (const char* text = file->Attribute("Path")) {
                path = text;
            }
            if (const char* type = file->Attribute("Type")) {
                const std::string word = type;
                if (word == "Normal") {
                    resourceType = 1;
                } else if (word == "Default") {
                    resourceType = 0;
                }
            }
        }
    }
    const auto fileData = lyt::CreateResourceReferenceDirect(*builder, path.c_str(), "", resourceType);
    // The protocol returns an untyped table offset, so the raw offset is wrapped again; the reader
    // must cast back to Particle3DOptions.
    return flatbuffers::Offset<flatbuffers::Table>(
        lyt::CreateParticle3DOptions(*builder, node3D, fileData).o);
}

void Particle3DReader::setPropsWithFlatBuffers(tessel::Node* node, const flatbuffers::Table* options) {
    if (!node || !options) {
        return;
    }
    // The cast relies on the caller passing a Particle3DOptions table, since nothing here checks
    // the type. The nested 3D table goes to the 3D reader, which knows its layout.
    const auto* table = reinterpret_cast<const lyt::Particle3DOptions*>(options);
    Node3DReader::getInstance()->setPropsWithFlatBuffers(
        node, reinterpret_cast<const flatbuffers::Table*>(table->node3DOption()));
}

tessel::Node* Particle3DReader::createNodeWithFlatBuffers(const flatbuffers::Table* options) {
    const auto* table = reinterpret_cast<const lyt::Particle3DOptions*>(options);
    // A layout comes from outside the program: its script stays under the resource roots.
    const std::string path = existingLayoutResource(table ? table->fileData() : nullptr, kWhat);
    tessel::NBParticleSystem3D* system = tessel::NBParticleSystem3D::create();
    if (!system) {
        return nullptr;
    }
    if (!path.empty()) {
        // A script that yields nothing leaves the system empty; it still starts and shows nothing.
        system->initWithFilePath(path);
    }
    // The 3D options are applied before the start, so the system begins with its transform in
    // place. With null options this call does nothing and the system is still started and
    // returned.
    setPropsWithFlatBuffers(system, options);
    system->startParticleSystem();
    return system;
}

} // namespace mosaic
