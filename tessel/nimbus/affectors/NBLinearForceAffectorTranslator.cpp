/*
 * Passes each property to a general force translator, built on the stack for that one call, and
 * returns its answer unchanged.
 */
#include "nimbus/affectors/NBLinearForceAffectorTranslator.h"

#include "nimbus/affectors/NBBaseForceAffectorTranslator.h"

namespace tessel {

NBLinearForceAffectorTranslator::~NBLinearForceAffectorTranslator() = default;

bool NBLinearForceAffectorTranslator::translateChildProperty(NBScriptCompiler* compiler,
                                                             NBAbstractNode* node) {
    NBBaseForceAffectorTranslator forceTranslator;
    return forceTranslator.translateChildProperty(compiler, node);
}

} // namespace tessel
