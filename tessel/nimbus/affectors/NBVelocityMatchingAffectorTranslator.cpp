/*
 * Reads the one property of the velocity matching affector, its radius, under either of two
 * keywords. Other words return false, with no base translator to try.
 */
#include "nimbus/affectors/NBVelocityMatchingAffectorTranslator.h"

#include "nimbus/affectors/NBVelocityMatchingAffector.h"
#include "nimbus/script/NBPropertyReaders.h"
#include "nimbus/script/NBScriptKeywordTable.h"

namespace tessel {

NBVelocityMatchingAffectorTranslator::~NBVelocityMatchingAffectorTranslator() = default;

bool NBVelocityMatchingAffectorTranslator::translateChildProperty(NBScriptCompiler* compiler,
                                                                  NBAbstractNode* node) {
    const NBPropertyAbstractNode* property = nbscript::propertyOf(node);
    if (property == nullptr ||
        !(property->name == NBScriptKeywordTable[NBScriptKeyword::Radius] ||
          property->name == NBScriptKeywordTable[NBScriptKeyword::VelocityMatchingRadius])) {
        return false;
    }
    auto* affector = dynamic_cast<NBVelocityMatchingAffector*>(property->parent->context);
    float value{};
    // The affector is tested first, so the value is not read when the section belongs to another
    // type. The setter runs only after a successful read.
    if (affector == nullptr || !nbscript::readFloat(compiler, *property, &value)) {
        return false;
    }
    affector->setRadius(value);
    return true;
}

} // namespace tessel
