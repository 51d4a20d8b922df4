/*
 * Turns a script's force vector and its application word into settings on the affector of the
 * enclosing section. Each value is read into a local first and handed over only once it has been
 * read and recognised, so a false result leaves the affector unchanged.
 */
#include "nimbus/affectors/NBBaseForceAffectorTranslator.h"

#include "math/Vec3.h"
#include "nimbus/affectors/NBBaseForceAffector.h"
#include "nimbus/script/NBPropertyReaders.h"
#include "nimbus/script/NBScriptKeywordTable.h"

namespace tessel {

namespace {

using namespace nbscript;

using Keyword = NBScriptKeyword;

} // namespace

NBBaseForceAffectorTranslator::~NBBaseForceAffectorTranslator() = default;

bool NBBaseForceAffectorTranslator::translateChildProperty(NBScriptCompiler* compiler, NBAbstractNode* node) {
    const NBPropertyAbstractNode* property = nbscript::propertyOf(node);
    if (property == nullptr) {
        return false;
    }
    // The cast is to the shared base, so one translator serves each affector derived from it; a
    // context of another type is refused.
    auto* affector = dynamic_cast<NBBaseForceAffector*>(property->parent->context);
    if (affector == nullptr) {
        return false;
    }
    const std::string& name = property->name;
    if (is(name, Keyword::ForceVector, Keyword::ForceAffVector)) {
        Vec3 force;
        if (!nbscript::readVector3(compiler, *property, &force)) {
            return false;
        }
        affector->setForceVector(force);
        return true;
    }
    if (is(name, Keyword::ForceApplication, Keyword::ForceAffApplication)) {
        std::string word;
        if (!nbscript::readString(compiler, *property, &word)) {
            return false;
        }
        // Only these two words are accepted; another word is an error, not a fall back to the
        // default Add.
        if (word == NBScriptKeywordTable[Keyword::Add]) {
            affector->setForceApplication(NBBaseForceAffector::ForceApplication::Add);
        } else if (word == NBScriptKeywordTable[Keyword::Average]) {
            affector->setForceApplication(NBBaseForceAffector::ForceApplication::Average);
        } else {
            return false;
        }
        return true;
    }
    return false;
}

} // namespace tessel
