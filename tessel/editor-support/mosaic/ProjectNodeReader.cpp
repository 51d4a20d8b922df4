/*
 * Stores a reference to another layout, with its action speed, beside the common node options, and
 * applies only those common options when reading. It builds no node itself:
 * setPropsWithFlatBuffers works on one the caller already has, and neither the file name nor the
 * speed is read from the table here.
 */
#include "editor-support/mosaic/ProjectNodeReader.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include <tinyxml2.h>

#include "2d/Node.h"
#include "editor-support/mosaic/NodeReader.h"
#include "editor-support/mosaic/ReaderSingleton.h"
#include "editor-support/mosaic/lyt_generated.h"

namespace mosaic {

ProjectNodeReader* ProjectNodeReader::getInstance() {
    return readerSingleton<ProjectNodeReader>();
}

flatbuffers::Offset<flatbuffers::Table>
ProjectNodeReader::createOptionsWithFlatBuffers(const tinyxml2::XMLElement* element,
                                                flatbuffers::FlatBufferBuilder* builder) {
    const auto nodeOptions = NodeReader::writeNodeOptions(element, builder, false);
    // Stays 1 when the element has no InnerActionSpeed attribute.
    float innerActionSpeed = 1.0f;
    std::string fileName;
    if (element) {
        for (const tinyxml2::XMLAttribute* a = element->FirstAttribute(); a; a = a->Next()) {
            if (std::strcmp(a->Name(), "InnerActionSpeed") == 0) {
                innerActionSpeed = static_cast<float>(std::atof(a->Value()));
                break;
            }
        }
        for (const tinyxml2::XMLElement* c = element->FirstChildElement("FileData"); c;
             c = c->NextSiblingElement("FileData")) {
            if (const char* path = c->Attribute("Path")) {
                const std::string text = path;
                // Swaps the extension, so "ui/Menu.abc" becomes "ui/Menu.lyt"; without a dot,
                // rfind gives npos, the whole path is kept and ".lyt" is appended. With several
                // FileData children the last one having a Path wins.
                fileName = text.substr(0, text.rfind('.')) + ".lyt";
            }
        }
    }
    // The string has to be finished before the options table is started; it is empty when no path
    // was found.
    const auto fileNameOffset = builder->CreateString(fileName);
    return flatbuffers::Offset<flatbuffers::Table>(
        lyt::CreateProjectNodeOptions(*builder, nodeOptions, fileNameOffset, innerActionSpeed).o);
}

void ProjectNodeReader::setPropsWithFlatBuffers(tessel::Node* node, const flatbuffers::Table* options) {
    if (!node || !options) {
        return;
    }
    const auto* table = reinterpret_cast<const lyt::ProjectNodeOptions*>(options);
    NodeReader::getInstance()->setPropsWithFlatBuffers(
        node, reinterpret_cast<const flatbuffers::Table*>(table->nodeOptions()));
}

// Always null, whatever the options, so callers must make the node themselves before applying the
// table.
tessel::Node* ProjectNodeReader::createNodeWithFlatBuffers(const flatbuffers::Table*) {
    return nullptr;
}

} // namespace mosaic
