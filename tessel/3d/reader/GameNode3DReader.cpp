/*
 * Converts a 3D scene's root between its editor XML and its flatbuffers table, and builds a plain
 * node from that table. Applying a table also drives the one piece of shared state, s_skyBoxBrush:
 * setPropsWithFlatBuffers first empties it, then fills it through makeSkyBoxBrush if the table
 * asks for a sky box. Each root applied therefore replaces the sky box of the one before, and
 * later code picks up the result through getSkyBoxBrush.
 */
#include "3d/reader/GameNode3DReader.h"

#include <string>

#include <tinyxml2.h>

#include "2d/CameraBackgroundBrush.h"
#include "2d/Node.h"
#include "3d/reader/Options3DXml.h"
#include "editor-support/mosaic/ComExtensionData.h"
#include "editor-support/mosaic/LayoutResourcePath.h"
#include "editor-support/mosaic/OptionsXml.h"
#include "editor-support/mosaic/ReaderSingleton.h"
#include "editor-support/mosaic/lyt_generated.h"

namespace mosaic {

namespace {

// Stays null until a root with a complete sky box is applied. Changes go through setSkyBoxBrush,
// which keeps the reference count balanced.
tessel::CameraBackgroundSkyBoxBrush* s_skyBoxBrush = nullptr; // retained

// A null element or a missing attribute gives an empty string; building a std::string from the
// null that Attribute returns would be undefined behaviour.
std::string textAttribute(const tinyxml2::XMLElement* element, const char* name) {
    const char* text = element ? element->Attribute(name) : nullptr;
    return text ? std::string(text) : std::string();
}

} // namespace

GameNode3DReader* GameNode3DReader::getInstance() {
    return readerSingleton<GameNode3DReader>();
}

tessel::Ref* GameNode3DReader::createInstance() {
    return getInstance();
}

tessel::CameraBackgroundSkyBoxBrush* GameNode3DReader::getSkyBoxBrush() {
    return s_skyBoxBrush;
}

void GameNode3DReader::setSkyBoxBrush(tessel::CameraBackgroundSkyBoxBrush* brush) {
    // The new brush is retained before the old one is released, so passing the brush already held
    // is harmless: its count goes up by one and down by one instead of possibly reaching 0 in
    // between.
    if (brush) {
        brush->retain();
    }
    if (s_skyBoxBrush) {
        s_skyBoxBrush->release();
    }
    s_skyBoxBrush = brush;
}

tessel::CameraBackgroundSkyBoxBrush*
GameNode3DReader::makeSkyBoxBrush(const lyt::ResourceReference* const (&faces)[6]) {
    std::string paths[6];
    for (int i = 0; i < 6; ++i) {
        paths[i] = existingLayoutResource(faces[i], "sky-box face");
        if (paths[i].empty()) {
            return nullptr;
        }
    }
    return tessel::CameraBackgroundSkyBoxBrush::create(paths[0], paths[1], paths[2], paths[3], paths[4],
                                                       paths[5]);
}

flatbuffers::Offset<flatbuffers::Table>
GameNode3DReader::createOptionsWithFlatBuffers(const tinyxml2::XMLElement* element,
                                               flatbuffers::FlatBufferBuilder* builder) {
    const std::string name = textAttribute(element, "Name");
    const std::string frameEvent = textAttribute(element, "FrameEvent");
    const std::string userData = textAttribute(element, "UserData");
    const int skyBoxMask = xml::strictIntAttribute(element, "skyBoxMask", 1);
    // The element is tested first because skyBoxEnabledOf and Attribute both need a real one; a
    // null element writes both switches as false.
    const bool skyBoxEnabled = element && xml::skyBoxEnabledOf(element);
    const bool useDefaultLight = element && xml::isTrue(element->Attribute("UseDefaultLight"));
    // The face references are tables of their own and must be finished before the option table
    // starts, as flatbuffers cannot nest one table's building in another's.
    const auto faces = xml::writeSkyBoxFaces(element, builder);
    return flatbuffers::Offset<flatbuffers::Table>(
        lyt::CreateGameNode3DOptionDirect(*builder, name.c_str(), skyBoxMask, skyBoxEnabled, faces[0],
                                          faces[1], faces[2], faces[3], faces[4], faces[5],
                                          frameEvent.c_str(), userData.c_str(), useDefaultLight)
            .o);
}

void GameNode3DReader::setPropsWithFlatBuffers(tessel::Node* node, const flatbuffers::Table* options) {
    // This return comes before the sky box is cleared, so a null node or table leaves the shared
    // brush as it was.
    if (!node || !options) {
        return;
    }
    const auto* table = reinterpret_cast<const lyt::GameNode3DOption*>(options);
    node->setName(table->name() ? table->name()->str() : std::string());
    // Cleared whatever the table says, so that a root without a sky box, or with a face file
    // missing, does not keep the previous scene's.
    setSkyBoxBrush(nullptr);
    if (table->skyBoxEnabled()) {
        // The order is the one makeSkyBoxBrush and kSkyBoxFaceElements use: index 0 is left (+X),
        // index 5 is back (-Z). Swapping two entries would swap two sides of the sky.
        const lyt::ResourceReference* const faces[6] = {table->leftFileData(),    table->rightFileData(),
                                                        table->upFileData(),      table->downFileData(),
                                                        table->forwardFileData(), table->backFileData()};
        setSkyBoxBrush(makeSkyBoxBrush(faces));
    }
    if (auto* extension = ComExtensionData::create()) {
        extension->setCustomProperty(table->customProperty() ? table->customProperty()->str()
                                                             : std::string());
        // An extension set earlier is removed first, so the node ends up with just the new one
        // under this name.
        if (node->getComponent(ComExtensionData::kComponentName)) {
            node->removeComponentByName(ComExtensionData::kComponentName);
        }
        node->addComponent(extension);
    }
}

tessel::Node* GameNode3DReader::createNodeWithFlatBuffers(const flatbuffers::Table* options) {
    tessel::Node* node = tessel::Node::create();
    setPropsWithFlatBuffers(node, options);
    return node;
}

} // namespace mosaic
