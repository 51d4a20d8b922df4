/*
 * Handles the one property of an NBAlignAffector, its resize switch, under either of two keywords;
 * other names are refused before the context is looked at.
 */
#include "nimbus/affectors/NBAlignAffectorTranslator.h"

#include "nimbus/affectors/NBAlignAffector.h"
#include "nimbus/script/NBPropertyReaders.h"
#include "nimbus/script/NBScriptKeywordTable.h"

namespace tessel {

NBAlignAffectorTranslator::~NBAlignAffectorTranslator() = default;

bool NBAlignAffectorTranslator::translateChildProperty(NBScriptCompiler* compiler, NBAbstractNode* node) {
    const NBPropertyAbstractNode* property = nbscript::propertyOf(node);
    if (property == nullptr || !(property->name == NBScriptKeywordTable[NBScriptKeyword::Resize] ||
                                 property->name == NBScriptKeywordTable[NBScriptKeyword::AlignAffResize])) {
        return false;
    }
    auto* affector = dynamic_cast<NBAlignAffector*>(property->parent->context);
    bool value{};
    // The affector is tested first, so nothing is parsed without a target, and a failed read
    // leaves the resize setting alone.
    if (affector == nullptr || !nbscript::readBool(compiler, *property, &value)) {
        return false;
    }
    affector->setResize(value);
    return true;
}

} // namespace tessel
