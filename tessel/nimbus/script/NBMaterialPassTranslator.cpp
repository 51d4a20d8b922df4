/*
 * Turns one pass block of a parsed material script into settings on an NBMaterial. The translate
 * method takes the material from the parent node, stores it in the pass node and walks the
 * children in script order: properties go through applyPassProperty to a helper for their kind of
 * value, texture units to their own translator. Every helper writes straight into that one
 * material, so later properties act on what earlier ones left. A value that cannot be read leaves
 * its setting alone, except in specular, where it counts as 0.
 */
#include "nimbus/script/NBMaterialPassTranslator.h"

#include "math/Vec4.h"
#include "nimbus/script/NBMaterial.h"
#include "nimbus/script/NBMaterialKeywordTable.h"
#include "nimbus/script/NBMaterialTextureUnitTranslator.h"

namespace tessel {

namespace {

using PassKeyword = NBMaterialKeyword;

const auto& kPassKeywords = NBMaterialKeywordTable;

// "on" and "off" of a one-value property; any other value leaves the flag.
void applySwitch(NBScriptCompiler* compiler, const NBPropertyAbstractNode& property, PassKeyword keyword,
                 bool* flag) {
    std::string word;
    // The validation runs before values.front(), which is undefined on an empty list; the short
    // circuit keeps that order.
    if (!NBScriptTranslator::passValidateProperty(compiler, &property, kPassKeywords[keyword],
                                                  NBScriptValueKind::STRING) ||
        !NBScriptTranslator::getString(property.values.front().get(), &word)) {
        return;
    }
    if (word == kPassKeywords[PassKeyword::On]) {
        *flag = true;
    } else if (word == kPassKeywords[PassKeyword::Off]) {
        *flag = false;
    }
}

void applyColour(NBScriptCompiler* compiler, const NBPropertyAbstractNode& property, PassKeyword keyword,
                 Vec4* colour) {
    // Read into a local first, so that a failed read cannot leave the material's colour half
    // written.
    Vec4 read;
    if (NBScriptTranslator::passValidateProperty(compiler, &property, kPassKeywords[keyword],
                                                 NBScriptValueKind::VECTOR4) &&
        NBScriptTranslator::getVector4(property.values.begin(), property.values.end(), &read)) {
        *colour = read;
    }
}

// Red, green, blue, alpha and shininess, each 0 where missing or not a number; always replaced.
void applySpecular(const NBPropertyAbstractNode& property, NBMaterial* material) {
    // Starting from zeros means no earlier specular setting survives: the values 0.5 0.5 0.5 give
    // that colour with alpha 0 and shininess 0.
    float parts[5] = {};
    for (size_t i = 0; i < 5 && i < property.values.size(); ++i) {
        float value = 0;
        // Each value keeps its position: if the second cannot be read, green stays 0 and the third
        // is still blue. Values past the fifth are ignored.
        if (NBScriptTranslator::getFloat(property.values[i].get(), &value)) {
            parts[i] = value;
        }
    }
    material->specularColor.set(parts[0], parts[1], parts[2], parts[3]);
    material->shininess = parts[4];
}

// A preset by the first word, then, with exactly two values, the destination factor by the second.
void applySceneBlend(NBScriptCompiler* compiler, const NBPropertyAbstractNode& property,
                     NBMaterial* material) {
    // This has to come first, because values[0] below needs a list that is not empty.
    if (!NBScriptTranslator::passValidatePropertyHasValues(compiler, &property,
                                                           kPassKeywords[PassKeyword::SceneBlend])) {
        return;
    }
    // A reference into the material, so a factor that no branch below assigns keeps the value it
    // had before this property.
    BlendFunc& blend = material->blendFunc;
    std::string word;
    if (NBScriptTranslator::getString(property.values[0].get(), &word)) {
        if (word == kPassKeywords[PassKeyword::Add]) {
            blend = {GL_ONE, GL_ONE};
        } else if (word == kPassKeywords[PassKeyword::AlphaBlend]) {
            blend = {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
        } else if (word == kPassKeywords[PassKeyword::ColourBlend]) {
            blend = {GL_SRC_COLOR, GL_ONE_MINUS_SRC_COLOR};
        } else if (word == kPassKeywords[PassKeyword::Modulate]) {
            blend = {GL_DST_COLOR, GL_ZERO};
        } else if (word == kPassKeywords[PassKeyword::Replace]) {
            blend = {GL_ONE, GL_ZERO};
        } else if (word == kPassKeywords[PassKeyword::SrcColour]) {
            // Unlike the presets above, this word and dest_colour set the source factor alone. By
            // itself src_colour keeps the destination factor already in the material, while
            // "src_colour one" ends as GL_SRC_COLOR, GL_ONE.
            blend.src = GL_SRC_COLOR;
        } else if (word == kPassKeywords[PassKeyword::DestColour]) {
            blend.src = GL_DST_COLOR;
        }
    }
    // The second word also applies after a preset: "alpha_blend one" first sets GL_SRC_ALPHA,
    // GL_ONE_MINUS_SRC_ALPHA and ends as GL_SRC_ALPHA, GL_ONE. With three or more values only the
    // first word counts.
    if (property.values.size() != 2 || !NBScriptTranslator::getString(property.values[1].get(), &word)) {
        return;
    }
    if (word == kPassKeywords[PassKeyword::One]) {
        blend.dst = GL_ONE;
    } else if (word == kPassKeywords[PassKeyword::Zero]) {
        blend.dst = GL_ZERO;
    } else if (word == kPassKeywords[PassKeyword::SrcColour]) {
        blend.dst = GL_SRC_COLOR;
    } else if (word == kPassKeywords[PassKeyword::DestColour]) {
        blend.dst = GL_DST_COLOR;
    }
}

// Picks the helper by the property's name. The keyword travels along because applySwitch and
// applyColour each serve several names and hand it to the validation.
void applyPassProperty(NBScriptCompiler* compiler, const NBPropertyAbstractNode& property,
                       NBMaterial* material) {
    const std::string& name = property.name;
    if (name == kPassKeywords[PassKeyword::Lighting]) {
        applySwitch(compiler, property, PassKeyword::Lighting, &material->lightingEnabled);
    } else if (name == kPassKeywords[PassKeyword::Ambient]) {
        applyColour(compiler, property, PassKeyword::Ambient, &material->ambientColor);
    } else if (name == kPassKeywords[PassKeyword::Diffuse]) {
        applyColour(compiler, property, PassKeyword::Diffuse, &material->diffuseColor);
    } else if (name == kPassKeywords[PassKeyword::Specular]) {
        applySpecular(property, material);
    } else if (name == kPassKeywords[PassKeyword::Emissive]) {
        applyColour(compiler, property, PassKeyword::Emissive, &material->emissiveColor);
    } else if (name == kPassKeywords[PassKeyword::SceneBlend]) {
        applySceneBlend(compiler, property, material);
    } else if (name == kPassKeywords[PassKeyword::DepthCheck]) {
        applySwitch(compiler, property, PassKeyword::DepthCheck, &material->depthTest);
    } else if (name == kPassKeywords[PassKeyword::DepthWrite]) {
        applySwitch(compiler, property, PassKeyword::DepthWrite, &material->depthWrite);
    }
}

} // namespace

NBMaterialPassTranslator::~NBMaterialPassTranslator() = default;

void NBMaterialPassTranslator::translate(NBScriptCompiler* compiler, NBAbstractNode* node) {
    if (node == nullptr || node->type != NBAbstractNodeType::OBJECT) {
        return;
    }
    // Must happen before the children are visited: the texture unit translator takes the material
    // from this node's context, not from an argument.
    if (node->parent != nullptr) {
        node->context = node->parent->context;
    }
    // The cast gives null both for an empty context and for one that holds another kind of object;
    // the whole pass is then skipped, texture units included.
    auto* material = dynamic_cast<NBMaterial*>(node->context);
    if (material == nullptr) {
        return;
    }
    for (const std::unique_ptr<NBAbstractNode>& child : static_cast<NBObjectAbstractNode*>(node)->children) {
        if (child->type == NBAbstractNodeType::OBJECT) {
            if (static_cast<const NBObjectAbstractNode*>(child.get())->cls ==
                kPassKeywords[PassKeyword::TextureUnit]) {
                // The material has a single textureFile and wrapMode, so with several units the
                // last one to set a field wins.
                NBMaterialTextureUnitTranslator().translate(compiler, child.get());
            }
        } else if (child->type == NBAbstractNodeType::PROPERTY) {
            applyPassProperty(compiler, *static_cast<const NBPropertyAbstractNode*>(child.get()), material);
        }
    }
}

} // namespace tessel
