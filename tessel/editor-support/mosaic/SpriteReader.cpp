/*
 * Writes SpriteOptions from the editor's XML and applies them to sprites. When applying, the
 * common options go through the node reader first, and the image, blend function, tint, opacity
 * and flips are then set on top. That order matters, because the later steps read the same common
 * options again and override part of what the node reader did.
 */
#include "editor-support/mosaic/SpriteReader.h"

#include <tinyxml2.h>

#include "2d/Sprite.h"
#include "base/ObjectFactory.h"
#include "editor-support/mosaic/NodeReader.h"
#include "editor-support/mosaic/OptionsXml.h"
#include "editor-support/mosaic/ReaderSingleton.h"
#include "editor-support/mosaic/ResourceReferenceRule.h"
#include "editor-support/mosaic/lyt_generated.h"

namespace mosaic {

SpriteReader* SpriteReader::getInstance() {
    return readerSingleton<SpriteReader>();
}

tessel::Ref* SpriteReader::createInstance() {
    return getInstance();
}

flatbuffers::Offset<flatbuffers::Table>
SpriteReader::createOptionsWithFlatBuffers(const tinyxml2::XMLElement* element,
                                           flatbuffers::FlatBufferBuilder* builder) {
    // Written first, as the builder can't nest tables; the file reference is likewise finished
    // before the sprite's table is created.
    const auto nodeOptions = NodeReader::writeNodeOptions(element, builder, false);
    xml::Resource file;
    lyt::BlendPair blend(1, 771);
    for (const tinyxml2::XMLElement* child = element ? element->FirstChildElement() : nullptr; child;
         child = child->NextSiblingElement()) {
        const std::string name = child->Name();
        if (name == "FileData") {
            // A later "FileData" replaces an earlier one, though noteSheet has been called for
            // both.
            file = xml::readResource(child, true);
            xml::noteSheet(builder, file);
        } else if (name == "BlendFunc") {
            // Each attribute falls back on its own, so a "BlendFunc" with only Src 770 is stored
            // as (770, 771).
            blend = lyt::BlendPair(xml::intAttribute(child, "Src", 1), xml::intAttribute(child, "Dst", 771));
        }
    }
    const auto fileData = xml::writeResource(builder, file);
    return flatbuffers::Offset<flatbuffers::Table>(
        lyt::CreateSpriteOptions(*builder, nodeOptions, fileData, &blend).o);
}

void SpriteReader::setPropsWithFlatBuffers(tessel::Node* node, const flatbuffers::Table* options) {
    auto* sprite = dynamic_cast<tessel::Sprite*>(node);
    if (!sprite || !options) {
        return;
    }
    const auto* table = reinterpret_cast<const lyt::SpriteOptions*>(options);
    const lyt::NodeOptions* nodeOptions = table->nodeOptions();
    NodeReader::getInstance()->setPropsWithFlatBuffers(
        sprite, reinterpret_cast<const flatbuffers::Table*>(nodeOptions));

    // When the reference resolves to nothing, neither branch runs and the sprite keeps its image.
    const ResourceReferenceRule::Resolved image = ResourceReferenceRule::resolve(table->fileData());
    if (image.kind == ResourceReferenceRule::Kind::File) {
        sprite->setTexture(image.path);
    } else if (image.kind == ResourceReferenceRule::Kind::SpriteFrame) {
        sprite->setSpriteFrame(image.frame);
    }
    // Set after the image, so the stored blend function holds even if changing the texture touches
    // it.
    if (const lyt::BlendPair* blend = table->blendFunc()) {
        sprite->setBlendFunc(
            tessel::BlendFunc{static_cast<uint32_t>(blend->src()), static_cast<uint32_t>(blend->dst())});
    }
    // Colour and flips are stored in the common options, so without them only the image and blend
    // function apply.
    if (!nodeOptions) {
        return;
    }
    // The colour's own alpha wins over the node's alpha once it says anything but opaque.
    if (const lyt::ColorBytes* color = nodeOptions->color()) {
        // An alpha of 128 sets opacity 128, while 255 leaves the opacity the node reader applied.
        if (color->a() != 255) {
            sprite->setOpacity(color->a());
        }
        // One channel below 255 is enough to set all three; plain white leaves the sprite's colour
        // alone.
        if (color->r() != 255 || color->g() != 255 || color->b() != 255) {
            sprite->setColor(tessel::ColorRGB(color->r(), color->g(), color->b()));
        }
    }
    // A false flag leaves a flip the sprite's class made.
    if (nodeOptions->flipX()) {
        sprite->setFlippedX(true);
    }
    if (nodeOptions->flipY()) {
        sprite->setFlippedY(true);
    }
}

tessel::Node* SpriteReader::createNodeWithFlatBuffers(const flatbuffers::Table* options) {
    // A derived reader can return its own sprite class here and reuse setPropsWithFlatBuffers,
    // which accepts any Sprite subclass.
    tessel::Sprite* sprite = tessel::Sprite::createEmpty();
    if (sprite) {
        setPropsWithFlatBuffers(sprite, options);
    }
    return sprite;
}

} // namespace mosaic
