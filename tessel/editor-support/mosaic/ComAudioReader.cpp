/*
 * Turns a layout's audio element into a FlatBuffers options table, and that table into a ComAudio
 * component. createOptionsWithFlatBuffers is the writing side, from XML;
 * createComponentWithFlatBuffers and setPropsWithFlatBuffers read the same table back, the first
 * for the audio fields and the second for the nested node options, which NodeReader applies.
 */
#include "editor-support/mosaic/ComAudioReader.h"
#include "editor-support/mosaic/LayoutResourcePath.h"

#include <tinyxml2.h>

#include "editor-support/mosaic/ComAudio.h"
#include "editor-support/mosaic/NodeReader.h"
#include "editor-support/mosaic/OptionsXml.h"
#include "editor-support/mosaic/ReaderSingleton.h"
#include "editor-support/mosaic/lyt_generated.h"

namespace mosaic {

ComAudioReader* ComAudioReader::getInstance() {
    return readerSingleton<ComAudioReader>();
}

flatbuffers::Offset<flatbuffers::Table>
ComAudioReader::createOptionsWithFlatBuffers(const tinyxml2::XMLElement* element,
                                             flatbuffers::FlatBufferBuilder* builder) {
    const auto nodeOptions = NodeReader::writeNodeOptions(element, builder, false);
    bool loop = false;
    int volume = 0;
    std::string name;
    xml::Resource file;
    if (element) {
        loop = xml::isTrue(element->Attribute("Loop"));
        volume = static_cast<int>(xml::floatAttribute(element, "Volume", 0.0f));
        if (const char* text = element->Attribute("Name")) {
            name = text;
        }
        for (const tinyxml2::XMLElement* child = element->FirstChildElement("FileData"); child;
             child = child->NextSiblingElement("FileData")) {
            // Each FileData child overwrites the one before, so the last one counts; with none,
            // the default Resource is written.
            file = xml::readResource(child, false);
        }
    }
    const auto fileData = xml::writeResource(builder, file);
    // The node options and the file table have to be complete before the options table is begun,
    // because FlatBuffers cannot nest their construction. The offset is rewrapped as a plain Table
    // to fit the interface's common return type.
    return flatbuffers::Offset<flatbuffers::Table>(
        lyt::CreateAudioComponentOptionsDirect(*builder, nodeOptions, name.c_str(), false, loop, volume,
                                               fileData)
            .o);
}

ComAudio* ComAudioReader::createComponentWithFlatBuffers(const flatbuffers::Table* options) {
    if (!options) {
        return nullptr;
    }
    // The cast checks nothing: the options must be an AudioComponentOptions table.
    const auto* table = reinterpret_cast<const lyt::AudioComponentOptions*>(options);
    ComAudio* audio = ComAudio::create();
    if (!audio) {
        return nullptr;
    }
    const lyt::ResourceReference* file = table->fileData();
    // A file that is absent, of another type or without a path still yields a component, with its
    // file path left empty.
    if (file && file->resourceType() == 0) {
        const std::string path = layoutResourcePath(file, "sound");
        if (!path.empty()) {
            audio->setFilePath(path);
        }
    }
    audio->setLoopEnabled(table->loop());
    if (table->name()) {
        audio->setName(table->name()->str());
    }
    return audio;
}

void ComAudioReader::setPropsWithFlatBuffers(tessel::Node* node, const flatbuffers::Table* options) {
    if (!node || !options) {
        return;
    }
    const auto* table = reinterpret_cast<const lyt::AudioComponentOptions*>(options);
    NodeReader::getInstance()->setPropsWithFlatBuffers(
        node, reinterpret_cast<const flatbuffers::Table*>(table->nodeOptions()));
}

tessel::Node* ComAudioReader::createNodeWithFlatBuffers(const flatbuffers::Table*) {
    return nullptr;
}

} // namespace mosaic
