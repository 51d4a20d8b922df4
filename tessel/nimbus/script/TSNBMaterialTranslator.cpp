/*
 * Translates one object node at a time: the material is made and named, offered to the cache and
 * left in the node's context before any child is visited, because a child translator is handed
 * only the compiler and its own node.
 */
#include "nimbus/script/TSNBMaterialTranslator.h"

#include "nimbus/script/NBMaterial.h"
#include "nimbus/script/NBMaterialCache.h"
#include "nimbus/script/NBMaterialKeywordTable.h"
#include "nimbus/script/NBMaterialTechniqueTranslator.h"

namespace tessel {

TSNBMaterialTranslator::~TSNBMaterialTranslator() = default;

void TSNBMaterialTranslator::translate(NBScriptCompiler* compiler, NBAbstractNode* node) {
    if (node == nullptr || node->type != NBAbstractNodeType::OBJECT) {
        return;
    }
    auto* object = static_cast<NBObjectAbstractNode*>(node);
    _material = NBMaterial::create();
    if (_material == nullptr) {
        return;
    }
    _material->fileName = object->file.str();
    _material->name = object->name;
    (_cache != nullptr ? _cache : NBMaterialCache::getInstance())->addMaterial(_material);
    object->context = _material;
    for (const std::unique_ptr<NBAbstractNode>& child : object->children) {
        // The type is tested before the class word because the cast is valid only for OBJECT
        // children. Other children are passed over without a message.
        if (child->type == NBAbstractNodeType::OBJECT &&
            static_cast<const NBObjectAbstractNode*>(child.get())->cls ==
                NBMaterialKeywordTable[NBMaterialKeyword::Technique]) {
            NBMaterialTechniqueTranslator().translate(compiler, child.get());
        }
    }
}

} // namespace tessel
