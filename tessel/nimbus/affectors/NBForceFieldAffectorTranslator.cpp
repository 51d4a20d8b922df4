/*
 * Turns one script property into one setter call on the force field affector that the enclosing
 * section holds as its context. translateChildProperty finds that affector and keeps generation
 * suppressed while apply works; apply picks a reader by the kind of value and then a setter by the
 * name. When the result is false no setter has been called, so the affector keeps its settings.
 */
#include "nimbus/affectors/NBForceFieldAffectorTranslator.h"

#include <cstdint>

#include "math/Vec3.h"
#include "nimbus/affectors/NBForceFieldAffector.h"
#include "nimbus/script/NBPropertyReaders.h"
#include "nimbus/script/NBScriptKeywordTable.h"

namespace tessel {

namespace {

using namespace nbscript;

using Keyword = NBScriptKeyword;

/// False when the property is none of the affector's or its value does not read.
bool apply(NBScriptCompiler* compiler, const NBPropertyAbstractNode& property,
           NBForceFieldAffector* affector) {
    const std::string& name = property.name;
    float real = 0.0f;
    unsigned int count = 0;
    bool flag = false;
    Vec3 vector;
    // Names are grouped by the kind of value they take, so each group reads once and then tests
    // the name again to choose the setter. A new property has to be added to both the group's
    // condition and its inner choice.
    if (is(name, Keyword::ForcefieldType)) {
        std::string word;
        if (!nbscript::readString(compiler, property, &word)) {
            return false;
        }
        if (is(word, Keyword::Realtime)) {
            affector->setForceFieldType(NBForceField::ForceFieldType::Realtime);
        } else if (is(word, Keyword::Matrix)) {
            affector->setForceFieldType(NBForceField::ForceFieldType::Matrix);
        } else {
            // An unknown type word is refused before a setter runs, so the affector keeps the type
            // it had.
            return false;
        }
    } else if (is(name, Keyword::Octaves) || is(name, Keyword::ForcefieldSize)) {
        if (!nbscript::readUInt(compiler, property, &count)) {
            return false;
        }
        if (is(name, Keyword::Octaves)) {
            // The setter's cap still applies: a script value of 40 ends up as 32 octaves.
            affector->setOctaves(static_cast<uint16_t>(count));
        } else {
            affector->setForceFieldSize(count);
        }
    } else if (is(name, Keyword::Worldsize) || is(name, Keyword::Movement)) {
        if (!nbscript::readVector3(compiler, property, &vector)) {
            return false;
        }
        if (is(name, Keyword::Worldsize)) {
            // True means that the value was read, not that it was taken: the setter ignores a size
            // such as (0, 10, 10), yet the property still counts as applied.
            affector->setWorldSize(vector);
        } else {
            affector->setMovement(vector);
        }
    } else if (is(name, Keyword::IgnoreNegativeX) || is(name, Keyword::IgnoreNegativeY) ||
               is(name, Keyword::IgnoreNegativeZ)) {
        if (!nbscript::readBool(compiler, property, &flag)) {
            return false;
        }
        if (is(name, Keyword::IgnoreNegativeX)) {
            affector->setIgnoreNegativeX(flag);
        } else if (is(name, Keyword::IgnoreNegativeY)) {
            affector->setIgnoreNegativeY(flag);
        } else {
            affector->setIgnoreNegativeZ(flag);
        }
    } else if (is(name, Keyword::Delta) || is(name, Keyword::Force) || is(name, Keyword::Frequency) ||
               is(name, Keyword::Amplitude) || is(name, Keyword::Persistence) ||
               is(name, Keyword::MovementFrequency)) {
        if (!nbscript::readFloat(compiler, property, &real)) {
            return false;
        }
        if (is(name, Keyword::Delta)) {
            affector->setDelta(real);
        } else if (is(name, Keyword::Force)) {
            affector->setScaleForce(real);
        } else if (is(name, Keyword::Frequency)) {
            // Read as a float and widened to the double the setter takes, so noise settings from a
            // script carry float precision.
            affector->setFrequency(real);
        } else if (is(name, Keyword::Amplitude)) {
            affector->setAmplitude(real);
        } else if (is(name, Keyword::Persistence)) {
            affector->setPersistence(real);
        } else {
            // Reached for the movement frequency alone, since the group's condition admits six
            // names and the other five are handled above. A seventh name without its own branch
            // would land here.
            affector->setMovementFrequency(real);
        }
    } else {
        return false;
    }
    return true;
}

} // namespace

NBForceFieldAffectorTranslator::~NBForceFieldAffectorTranslator() = default;

bool NBForceFieldAffectorTranslator::translateChildProperty(NBScriptCompiler* compiler,
                                                            NBAbstractNode* node) {
    const NBPropertyAbstractNode* property = nbscript::propertyOf(node);
    if (property == nullptr) {
        return false;
    }
    // The cast gives null both for a section without a context and for a context of another type,
    // so one test covers the two cases.
    auto* affector = dynamic_cast<NBForceFieldAffector*>(property->parent->context);
    if (affector == nullptr) {
        return false;
    }
    // Without this, each noise, type or size property would be passed on to the field as it is
    // read, though prepare builds the field from the stored values anyway.
    affector->suppressGeneration(true);
    const bool applied = apply(compiler, *property, affector);
    // The result is held in a local so that this line runs after a failed read too; otherwise
    // later setter calls would no longer reach the field.
    affector->suppressGeneration(false);
    return applied;
}

} // namespace tessel
