/*
 * Reads the velocity-scaling affector's rate and two flags from a script. The rate may be a plain
 * property, giving a fixed value, or a section, giving a dynamic one, and both end in the same
 * ownership-taking setter. Unknown words and contexts that hold another kind of object are
 * answered with false, without changing anything.
 */
#include "nimbus/affectors/NBScaleVelocityAffectorTranslator.h"

#include "nimbus/affectors/NBScaleVelocityAffector.h"
#include "nimbus/core/NBDynamicAttribute.h"
#include "nimbus/script/NBPropertyReaders.h"
#include "nimbus/script/NBScriptKeywordTable.h"

namespace tessel {

namespace {

using namespace nbscript;

using Keyword = NBScriptKeyword;

} // namespace

NBScaleVelocityAffectorTranslator::~NBScaleVelocityAffectorTranslator() = default;

bool NBScaleVelocityAffectorTranslator::translateChildProperty(NBScriptCompiler* compiler,
                                                               NBAbstractNode* node) {
    const NBPropertyAbstractNode* property = nbscript::propertyOf(node);
    if (property == nullptr) {
        return false;
    }
    auto* affector = dynamic_cast<NBScaleVelocityAffector*>(property->parent->context);
    if (affector == nullptr) {
        return false;
    }
    const std::string& name = property->name;
    if (is(name, Keyword::VelocityScale)) {
        NBDynamicAttribute* rate = nbscript::readFixed(compiler, *property);
        // Stops before the setter, which would accept null and drop the current rate.
        if (rate == nullptr) {
            return false;
        }
        affector->setVelocityScale(rate);
        return true;
    }
    // The two flags share one read, and the word found here decides afterwards which of them is
    // set.
    const bool sinceStart = is(name, Keyword::SinceStartSystem);
    if (sinceStart || is(name, Keyword::StopAtFlip)) {
        bool flag = false;
        // Neither flag is changed when the value does not read as a boolean.
        if (!nbscript::readBool(compiler, *property, &flag)) {
            return false;
        }
        if (sinceStart) {
            affector->setSinceStartSystem(flag);
        } else {
            affector->setStopAtFlip(flag);
        }
        return true;
    }
    return false;
}

bool NBScaleVelocityAffectorTranslator::translateChildObject(NBScriptCompiler* compiler,
                                                             NBAbstractNode* node) {
    // The type and parent are checked first because the cast and the context lookup below depend
    // on them.
    if (node == nullptr || node->type != NBAbstractNodeType::OBJECT || node->parent == nullptr) {
        return false;
    }
    auto* section = static_cast<NBObjectAbstractNode*>(node);
    auto* affector = dynamic_cast<NBScaleVelocityAffector*>(node->parent->context);
    if (affector == nullptr || !is(section->cls, Keyword::VelocityScale)) {
        return false;
    }
    // A section that yields no rate is still reported as handled, and the affector keeps its
    // earlier rate.
    if (NBDynamicAttribute* rate = nbscript::takeDynamicSection(compiler, section)) {
        affector->setVelocityScale(rate);
    }
    return true;
}

} // namespace tessel
