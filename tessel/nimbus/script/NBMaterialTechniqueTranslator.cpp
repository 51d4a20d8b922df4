/*
 * Passes the material context of a technique node down to its pass blocks and translates them in
 * script order, all into the same material.
 */
#include "nimbus/script/NBMaterialTechniqueTranslator.h"

#include "nimbus/script/NBMaterialKeywordTable.h"
#include "nimbus/script/NBMaterialPassTranslator.h"

namespace tessel {

NBMaterialTechniqueTranslator::~NBMaterialTechniqueTranslator() = default;

void NBMaterialTechniqueTranslator::translate(NBScriptCompiler* compiler, NBAbstractNode* node) {
    if (node == nullptr || node->type != NBAbstractNodeType::OBJECT) {
        return;
    }
    // Copied before the loop, since each pass takes its context from this node. Its type is
    // checked by the pass translator, not here.
    if (node->parent != nullptr) {
        node->context = node->parent->context;
    }
    for (const std::unique_ptr<NBAbstractNode>& child : static_cast<NBObjectAbstractNode*>(node)->children) {
        if (child->type == NBAbstractNodeType::OBJECT &&
            static_cast<const NBObjectAbstractNode*>(child.get())->cls ==
                NBMaterialKeywordTable[NBMaterialKeyword::Pass]) {
            NBMaterialPassTranslator().translate(compiler, child.get());
        }
    }
}

} // namespace tessel
