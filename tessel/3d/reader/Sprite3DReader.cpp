/*
 * Converts a 3D model node between its editor XML and its flatbuffers table, and builds the sprite
 * from that table. createNodeWithFlatBuffers finds and loads the model file, then
 * setPropsWithFlatBuffers starts the clip and sets colour, face culling and light mask before
 * passing the shared 3D part to Node3DReader. The clip comes from the same file as the model,
 * which is looked up again when an animation is wanted.
 */
#include "3d/reader/Sprite3DReader.h"

#include <string>

#include <tinyxml2.h>

#include "2d/ActionInterval.h"
#include "3d/Animate3D.h"
#include "3d/Animation3D.h"
#include "3d/Sprite3D.h"
#include "3d/reader/Node3DReader.h"
#include "3d/reader/Options3DXml.h"
#include "base/Log.h"
#include "editor-support/mosaic/LayoutResourcePath.h"
#include "editor-support/mosaic/OptionsXml.h"
#include "editor-support/mosaic/ReaderSingleton.h"
#include "editor-support/mosaic/lyt_generated.h"

namespace mosaic {

namespace {

constexpr const char* kWhat = "3D model";

/// Loops the model's first clip on the sprite; a model without clips (logged by the clip loader) runs
/// nothing.
void runFirstClip(tessel::Sprite3D* sprite, const std::string& path) {
    // The lookup gives an empty path when there is no usable file, so nothing is loaded or run.
    if (path.empty()) {
        return;
    }
    tessel::Animation3D* clip = tessel::Animation3D::create(path);
    if (!clip) {
        return;
    }
    if (tessel::Animate3D* animate = tessel::Animate3D::create(clip)) {
        sprite->runAction(tessel::RepeatForever::create(animate));
    }
}

} // namespace

Sprite3DReader* Sprite3DReader::getInstance() {
    return readerSingleton<Sprite3DReader>();
}

tessel::Ref* Sprite3DReader::createInstance() {
    return getInstance();
}

flatbuffers::Offset<flatbuffers::Table>
Sprite3DReader::createOptionsWithFlatBuffers(const tinyxml2::XMLElement* element,
                                             flatbuffers::FlatBufferBuilder* builder) {
    // The shared part and the file reference below are separate tables, and both must be complete
    // before the sprite's table starts.
    const auto node3D = Node3DReader::writeNode3DOption(element, builder);
    std::string path;
    int resourceType = 0, lightFlag = 0;
    bool runAction = false, isFlipped = false;
    if (element) {
        if (const tinyxml2::XMLElement* file = element->FirstChildElement("FileData")) {
            if (const char* text = file->Attribute("Path")) {
                path = text;
            }
            // The editor's own numbering for models, unlike the images' rule.
            const char* type = file->Attribute("Type");
            // Only the exact text "Normal" gives 1; a missing or different type gives 0.
            resourceType = type && std::string(type) == "Normal" ? 1 : 0;
        }
        runAction = xml::isTrue(element->Attribute("RunAction3D"));
        isFlipped = xml::isTrue(element->Attribute("IsFlipped"));
        lightFlag = xml::lightFlagOf(element->Attribute("LightFlag"), lightFlag);
    }
    // Written even when the element names no file, with an empty path, so the table holds a
    // reference either way.
    const auto fileData = lyt::CreateResourceReferenceDirect(*builder, path.c_str(), "", resourceType);
    return flatbuffers::Offset<flatbuffers::Table>(
        lyt::CreateSprite3DOptions(*builder, node3D, fileData, runAction, isFlipped, lightFlag).o);
}

void Sprite3DReader::setPropsWithFlatBuffers(tessel::Node* node, const flatbuffers::Table* options) {
    if (!node || !options) {
        return;
    }
    const auto* table = reinterpret_cast<const lyt::Sprite3DOptions*>(options);
    const lyt::Node3DOption* node3D = table->node3DOption();
    // For a node that is not a Sprite3D the model settings are skipped, and only the shared 3D
    // part at the end is applied.
    if (auto* sprite = dynamic_cast<tessel::Sprite3D*>(node)) {
        if (table->runAction()) {
            runFirstClip(sprite, existingLayoutResource(table->fileData(), kWhat));
        }
        // Either nested table may be absent, so each step is tested before the next is read.
        const lyt::NodeOptions* common = node3D ? node3D->nodeOptions() : nullptr;
        if (const lyt::ColorBytes* color = common ? common->color() : nullptr) {
            // Only values other than 255 are applied. A colour of (255, 128, 255) with alpha 255
            // calls setColor alone, and opaque white leaves the sprite's present colour and
            // opacity untouched.
            if (color->a() != 255) {
                sprite->setOpacity(color->a());
            }
            if (color->r() != 255 || color->g() != 255 || color->b() != 255) {
                sprite->setColor(tessel::ColorRGB(color->r(), color->g(), color->b()));
            }
        }
        if (table->isFlipped()) {
            // With front faces culled, the back faces are the ones drawn. That suits a model whose
            // winding is reversed, as a scale that mirrors it does.
            sprite->setCullFaceEnabled(true);
            sprite->setCullFace(GL_FRONT);
        }
        // A flag of 0, written when the element has no usable "LightFlag", becomes 1, the same bit
        // as "LIGHT0"; "LIGHT3" arrives as 8 and is kept.
        sprite->setLightMask(table->lightFlag() > 0 ? static_cast<uint32_t>(table->lightFlag()) : 1u);
    }
    Node3DReader::getInstance()->setPropsWithFlatBuffers(node,
                                                         reinterpret_cast<const flatbuffers::Table*>(node3D));
}

tessel::Node* Sprite3DReader::createNodeWithFlatBuffers(const flatbuffers::Table* options) {
    const auto* table = reinterpret_cast<const lyt::Sprite3DOptions*>(options);
    // The table may be null here, in which case the lookup gets a null reference.
    const std::string path = existingLayoutResource(table ? table->fileData() : nullptr, kWhat);
    tessel::Sprite3D* sprite = tessel::Sprite3D::create();
    if (!sprite) {
        return nullptr;
    }
    // The sprite is created empty and loaded afterwards, so a missing or broken model still yields
    // a node that keeps its place in the layout.
    if (!path.empty() && !sprite->initWithFile(path)) {
        tessel::log("lyt: %s '%s' did not load; its 3D sprite stays empty", kWhat, path.c_str());
    }
    // Comes after loading, so that the clip starts on a sprite that already has its model.
    setPropsWithFlatBuffers(sprite, options);
    return sprite;
}

} // namespace mosaic
