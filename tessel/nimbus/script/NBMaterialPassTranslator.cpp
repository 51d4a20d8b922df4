#include "nimbus/script/NBMaterialPassTranslator.h"

#include "math/Vec4.h"
#include "nimbus/script/NBMaterial.h"
#include "nimbus/script/NBMaterialKeywordTable.h"
#include "nimbus/script/NBMaterialTextureUnitTranslator.h"

namespace tessel {

namespace {

using Keyword = NBMaterialKeyword;

const auto& kKeywords = NBMaterialKeywordTable;

// "on" and "off" of a one-value property; any other value leaves the flag.
void applySwitch(NBScriptCompiler* compiler, const NBPropertyAbstractNode& property, Keyword keyword,
                 bool* flag) {
    std::string word;
    if (!NBScriptTranslator::passValidateProperty(compiler, &property, kKeywords[keyword],
                                                  NBScriptValueKind::STRING) ||
        !NBScriptTranslator::getString(property.values.front().get(), &word)) {
        return;
    }
    if (word == kKeywords[Keyword::On]) {
        *flag = true;
    } else if (word == kKeywords[Keyword::Off]) {
        *flag = false;
    }
}

void applyColour(NBScriptCompiler* compiler, const NBPropertyAbstractNode& property, Keyword keyword,
                 Vec4* colour) {
    Vec4 read;
    if (NBScriptTranslator::passValidateProperty(compiler, &property, kKeywords[keyword],
                                                 NBScriptValueKind::VECTOR4) &&
        NBScriptTranslator::getVector4(property.values.begin(), property.values.end(), &read)) {
        *colour = read;
    }
}

// Red, green, blue, alpha and shininess, each 0 where missing or not a number; always replaced.
void applySpecular(const NBPropertyAbstractNode& property, NBMaterial* material) {
    float parts[5] = {};
    for (size_t i = 0; i < 5 && i < property.values.size(); ++i) {
        float value = 0;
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
    if (!NBScriptTranslator::passValidatePropertyHasValues(compiler, &property,
                                                           kKeywords[Keyword::SceneBlend])) {
        return;
    }
    BlendFunc& blend = material->blendFunc;
    std::string word;
    if (NBScriptTranslator::getString(property.values[0].get(), &word)) {
        if (word == kKeywords[Keyword::Add]) {
            blend = {GL_ONE, GL_ONE};
        } else if (word == kKeywords[Keyword::AlphaBlend]) {
            blend = {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
        } else if (word == kKeywords[Keyword::ColourBlend]) {
            blend = {GL_SRC_COLOR, GL_ONE_MINUS_SRC_COLOR};
        } else if (word == kKeywords[Keyword::Modulate]) {
            blend = {GL_DST_COLOR, GL_ZERO};
        } else if (word == kKeywords[Keyword::Replace]) {
            blend = {GL_ONE, GL_ZERO};
        } else if (word == kKeywords[Keyword::SrcColour]) {
            blend.src = GL_SRC_COLOR;
        } else if (word == kKeywords[Keyword::DestColour]) {
            blend.src = GL_DST_COLOR;
        }
    }
    if (property.values.size() != 2 || !NBScriptTranslator::getString(property.values[1].get(), &word)) {
        return;
    }
    if (word == kKeywords[Keyword::One]) {
        blend.dst = GL_ONE;
    } else if (word == kKeywords[Keyword::Zero]) {
        blend.dst = GL_ZERO;
    } else if (word == kKeywords[Keyword::SrcColour]) {
        blend.dst = GL_SRC_COLOR;
    } else if (word == kKeywords[Keyword::DestColour]) {
        blend.dst = GL_DST_COLOR;
    }
}

void applyProperty(NBScriptCompiler* compiler, const NBPropertyAbstractNode& property, NBMaterial* material) {
    const std::string& name = property.name;
    if (name == kKeywords[Keyword::Lighting]) {
        applySwitch(compiler, property, Keyword::Lighting, &material->lightingEnabled);
    } else if (name == kKeywords[Keyword::Ambient]) {
        applyColour(compiler, property, Keyword::Ambient, &material->ambientColor);
    } else if (name == kKeywords[Keyword::Diffuse]) {
        applyColour(compiler, property, Keyword::Diffuse, &material->diffuseColor);
    } else if (name == kKeywords[Keyword::Specular]) {
        applySpecular(property, material);
    } else if (name == kKeywords[Keyword::Emissive]) {
        applyColour(compiler, property, Keyword::Emissive, &material->emissiveColor);
    } else if (name == kKeywords[Keyword::SceneBlend]) {
        applySceneBlend(compiler, property, material);
    } else if (name == kKeywords[Keyword::DepthCheck]) {
        applySwitch(compiler, property, Keyword::DepthCheck, &material->depthTest);
    } else if (name == kKeywords[Keyword::DepthWrite]) {
        applySwitch(compiler, property, Keyword::DepthWrite, &material->depthWrite);
    }
}

} // namespace

NBMaterialPassTranslator::~NBMaterialPassTranslator() = default;

void NBMaterialPassTranslator::translate(NBScriptCompiler* compiler, NBAbstractNode* node) {
    if (node == nullptr || node->type != NBAbstractNodeType::OBJECT) {
        return;
    }
    if (node->parent != nullptr) {
        node->context = node->parent->context;
    }
    auto* material = dynamic_cast<NBMaterial*>(node->context);
    if (material == nullptr) {
        return;
    }
    for (const std::unique_ptr<NBAbstractNode>& child : static_cast<NBObjectAbstractNode*>(node)->children) {
        if (child->type == NBAbstractNodeType::OBJECT) {
            if (static_cast<const NBObjectAbstractNode*>(child.get())->cls ==
                kKeywords[Keyword::TextureUnit]) {
                NBMaterialTextureUnitTranslator().translate(compiler, child.get());
            }
        } else if (child->type == NBAbstractNodeType::PROPERTY) {
            applyProperty(compiler, *static_cast<const NBPropertyAbstractNode*>(child.get()), material);
        }
    }
}

} // namespace tessel
