/*
 * Builds an affector from one parsed script block and fills it from the block's children.
 * translate gets the object node and the type's translator from componentBlock, has the manager
 * create the affector, joins it to the enclosing technique, names it and then has the children
 * translated. The callback it passes along handles the words shared by affectors of every type,
 * and a false answer from that callback leaves a word to the type's translator. Setters run only
 * after a value has been read successfully.
 */
#include "nimbus/script/NBAffectorTranslator.h"

#include "math/Vec3.h"
#include "nimbus/core/NBAffector.h"
#include "nimbus/core/NBAffectorManager.h"
#include "nimbus/core/NBParticleSystem3D.h"
#include "nimbus/script/NBPropertyReaders.h"
#include "nimbus/script/NBScriptKeywordTable.h"

namespace tessel {

namespace {

using namespace nbscript;

using Keyword = NBScriptKeyword;

// Reads one word and maps it to the matching enum value. A word that is none of the three, or a
// value that does not read, leaves the affector's current specialisation as it was.
void applySpecialisation(NBScriptCompiler* compiler, const NBPropertyAbstractNode& property,
                         NBAffector* affector) {
    std::string word;
    if (!nbscript::readString(compiler, property, &word)) {
        return;
    }
    if (is(word, Keyword::SpecialDefault)) {
        affector->setAffectSpecialisation(NBAffector::AffectSpecialisation::Default);
    } else if (is(word, Keyword::SpecialTtlIncrease)) {
        affector->setAffectSpecialisation(NBAffector::AffectSpecialisation::TtlIncrease);
    } else if (is(word, Keyword::SpecialTtlDecrease)) {
        affector->setAffectSpecialisation(NBAffector::AffectSpecialisation::TtlDecrease);
    }
}

/// False when the property is none of the common words.
bool applyCommonAffectorProperty(NBScriptCompiler* compiler, const NBPropertyAbstractNode& property,
                                 NBAffector* affector) {
    const std::string& name = property.name;
    if (is(name, Keyword::Enabled)) {
        bool enabled = false;
        if (nbscript::readBool(compiler, property, &enabled)) {
            affector->setEnabled(enabled);
        }
    } else if (is(name, Keyword::Position)) {
        Vec3 position;
        if (nbscript::readVector3(compiler, property, &position)) {
            affector->setPosition(position);
        }
    } else if (is(name, Keyword::MassAffector)) {
        float mass = 0.0f;
        if (nbscript::readFloat(compiler, property, &mass)) {
            affector->setMass(mass);
        }
    } else if (is(name, Keyword::AffectSpecialisation)) {
        applySpecialisation(compiler, property, affector);
    } else if (is(name, Keyword::ExcludeEmitter)) {
        if (NBScriptTranslator::passValidatePropertyHasValues(compiler, &property, property.name)) {
            // Takes a list rather than a single value: three names give three addEmitterToExclude
            // calls. A value that is not a string is skipped, and the names after it are still
            // added.
            for (const std::unique_ptr<NBAbstractNode>& value : property.values) {
                std::string emitterName;
                if (NBScriptTranslator::getString(value.get(), &emitterName)) {
                    affector->addEmitterToExclude(emitterName);
                }
            }
        }
    } else {
        return false;
    }
    // Reached for every known word, even when its value did not read, so a bad value for a shared
    // word is not offered to the type's translator as if the word were unknown.
    return true;
}

} // namespace

NBAffectorTranslator::~NBAffectorTranslator() = default;

void NBAffectorTranslator::translate(NBScriptCompiler* compiler, NBAbstractNode* node) {
    NBAffectorManager* manager = NBAffectorManager::Instance();
    NBScriptTranslator* typeTranslator = nullptr;
    NBObjectAbstractNode* object = componentBlock(node, *manager, typeTranslator);
    if (object == nullptr) {
        return;
    }
    const std::string& typeWord = object->name;
    NBAffector* affector = manager->createAffector(typeWord);
    _affector = affector;
    if (affector == nullptr) {
        return;
    }
    affector->setAffectorType(typeWord);
    // Without a technique above, the affector joins nothing and the autorelease pool frees it.
    if (object->parent != nullptr && object->parent->context != nullptr) {
        if (auto* technique = dynamic_cast<NBParticleSystem3D*>(object->parent->context)) {
            technique->addAffector(affector);
        }
    }
    if (const std::string name = componentName(*object); !name.empty()) {
        affector->setName(name);
    }
    // Must come before the children are translated: a nested block finds its owner through its
    // parent's context, just as this method finds the technique above.
    object->context = affector;
    translateComponentChildren(compiler, object, typeTranslator, [&](const NBPropertyAbstractNode& property) {
        return applyCommonAffectorProperty(compiler, property, affector);
    });
}

} // namespace tessel
