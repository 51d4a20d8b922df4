/*
 * Routes one script property to the sine force affector being built. The affector comes from the
 * context of the property's parent section. The two frequency words are handled here, and other
 * words go on to the translator shared by the force affectors.
 */
#include "nimbus/affectors/NBSineForceAffectorTranslator.h"

#include "nimbus/affectors/NBBaseForceAffectorTranslator.h"
#include "nimbus/affectors/NBSineForceAffector.h"
#include "nimbus/script/NBPropertyReaders.h"
#include "nimbus/script/NBScriptKeywordTable.h"

namespace tessel {

namespace {

using namespace nbscript;

using Keyword = NBScriptKeyword;

} // namespace

NBSineForceAffectorTranslator::~NBSineForceAffectorTranslator() = default;

bool NBSineForceAffectorTranslator::translateChildProperty(NBScriptCompiler* compiler, NBAbstractNode* node) {
    const NBPropertyAbstractNode* property = nbscript::propertyOf(node);
    if (property == nullptr) {
        return false;
    }
    auto* affector = dynamic_cast<NBSineForceAffector*>(property->parent->context);
    if (affector == nullptr) {
        return false;
    }
    const std::string& name = property->name;
    // Each bound answers to two keywords. Remembering which bound matched lets both share one
    // read, so a value that does not read leaves the range as it was.
    const bool isMin = is(name, Keyword::MinFrequency, Keyword::SinefAffFrequencyMin);
    if (isMin || is(name, Keyword::MaxFrequency, Keyword::SinefAffFrequencyMax)) {
        float frequency = 0.0f;
        if (!nbscript::readFloat(compiler, *property, &frequency)) {
            return false;
        }
        if (isMin) {
            affector->setFrequencyMin(frequency);
        } else {
            affector->setFrequencyMax(frequency);
        }
        return true;
    }
    // The same node is passed on whole, so the base translator looks up the section's affector
    // again for itself.
    NBBaseForceAffectorTranslator forceTranslator;
    return forceTranslator.translateChildProperty(compiler, node);
}

} // namespace tessel
