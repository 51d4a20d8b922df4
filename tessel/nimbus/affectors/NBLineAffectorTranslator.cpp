/*
 * Turns script properties into setter calls on the line affector of the enclosing section. The end
 * is a vector and is handled by itself; the other words choose a float setter, so that reading the
 * number and its failure are dealt with in one place.
 */
#include "nimbus/affectors/NBLineAffectorTranslator.h"

#include "math/Vec3.h"
#include "nimbus/affectors/NBLineAffector.h"
#include "nimbus/script/NBPropertyReaders.h"
#include "nimbus/script/NBScriptKeywordTable.h"

namespace tessel {

namespace {

using namespace nbscript;

using Keyword = NBScriptKeyword;

} // namespace

NBLineAffectorTranslator::~NBLineAffectorTranslator() = default;

bool NBLineAffectorTranslator::translateChildProperty(NBScriptCompiler* compiler, NBAbstractNode* node) {
    const NBPropertyAbstractNode* property = nbscript::propertyOf(node);
    if (property == nullptr) {
        return false;
    }
    auto* affector = dynamic_cast<NBLineAffector*>(property->parent->context);
    if (affector == nullptr) {
        return false;
    }
    const std::string& name = property->name;
    if (is(name, Keyword::End, Keyword::LineAffEnd)) {
        Vec3 end;
        // Read into a local first, so a vector that fails to read leaves the affector's end as it
        // was.
        if (!nbscript::readVector3(compiler, *property, &end)) {
            return false;
        }
        affector->setEnd(end);
        return true;
    }
    using Setter = void (NBLineAffector::*)(float);
    // Stays null when no word matches; the test below then returns before trying to read a value.
    Setter setter = nullptr;
    // Going through the setters matters: setMaxDeviation also refreshes the scaled deviation, and
    // setDrift keeps its complement to 1 in step.
    if (is(name, Keyword::MaxDeviation, Keyword::LineAffMaxDeviation)) {
        setter = &NBLineAffector::setMaxDeviation;
    } else if (is(name, Keyword::TimeStep, Keyword::LineAffTimeStep)) {
        setter = &NBLineAffector::setTimeStep;
    } else if (is(name, Keyword::Drift, Keyword::LineAffDrift)) {
        setter = &NBLineAffector::setDrift;
    }
    float value = 0.0f;
    if (setter == nullptr || !nbscript::readFloat(compiler, *property, &value)) {
        return false;
    }
    (affector->*setter)(value);
    return true;
}

} // namespace tessel
