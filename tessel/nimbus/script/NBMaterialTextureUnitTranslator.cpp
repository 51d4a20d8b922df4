/*
 * Reads the texture name and address mode of a texture unit into the material of the enclosing
 * pass. The parent's context must already hold that material, which the pass translator sees to
 * before it visits its children.
 */
#include "nimbus/script/NBMaterialTextureUnitTranslator.h"

#include "nimbus/script/NBMaterial.h"
#include "nimbus/script/NBMaterialKeywordTable.h"

namespace tessel {

NBMaterialTextureUnitTranslator::~NBMaterialTextureUnitTranslator() = default;

void NBMaterialTextureUnitTranslator::translate(NBScriptCompiler* compiler, NBAbstractNode* node) {
    if (node == nullptr || node->type != NBAbstractNodeType::OBJECT || node->parent == nullptr) {
        return;
    }
    // Taken from the parent without being copied into this node. A null context or one of another
    // type gives null, and the unit is skipped.
    auto* material = dynamic_cast<NBMaterial*>(node->parent->context);
    if (material == nullptr) {
        return;
    }
    const auto& keywords = NBMaterialKeywordTable;
    for (const std::unique_ptr<NBAbstractNode>& child : static_cast<NBObjectAbstractNode*>(node)->children) {
        if (child->type != NBAbstractNodeType::PROPERTY) {
            continue;
        }
        const auto* property = static_cast<const NBPropertyAbstractNode*>(child.get());
        std::string word;
        if (property->name == keywords[NBMaterialKeyword::Texture]) {
            // No value kind is asked for here, unlike the address mode below; the first value is
            // the file name and any others go unused.
            if (passValidatePropertyHasValues(compiler, property, keywords[NBMaterialKeyword::Texture]) &&
                getString(property->values.front().get(), &word)) {
                material->textureFile = word;
            }
        } else if (property->name == keywords[NBMaterialKeyword::TexAddressMode]) {
            if (!passValidateProperty(compiler, property, keywords[NBMaterialKeyword::TexAddressMode],
                                      NBScriptValueKind::STRING) ||
                !getString(property->values.front().get(), &word)) {
                continue;
            }
            // A word other than these three keeps the current mode, which is GL_CLAMP_TO_EDGE
            // until a script changes it.
            if (word == keywords[NBMaterialKeyword::Clamp]) {
                material->wrapMode = GL_CLAMP_TO_EDGE;
            } else if (word == keywords[NBMaterialKeyword::Repeat]) {
                material->wrapMode = GL_REPEAT;
            } else if (word == keywords[NBMaterialKeyword::Mirror]) {
                material->wrapMode = GL_MIRRORED_REPEAT;
            }
        }
    }
}

} // namespace tessel
