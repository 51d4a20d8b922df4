/*
 * Builds an observer from its block in a particle script. The type word selects what the observer
 * manager creates; the new observer is then attached to the technique found in the parent's
 * context, named, and made the context of its own node. Only after that are the children
 * translated, with applyCommonObserverProperty handling the words shared by all types and
 * declining the rest.
 */
#include "nimbus/script/NBObserverTranslator.h"

#include "nimbus/core/NBObserver.h"
#include "nimbus/core/NBObserverManager.h"
#include "nimbus/core/NBParticleSystem3D.h"
#include "nimbus/script/NBPropertyReaders.h"
#include "nimbus/script/NBScriptKeywordTable.h"

namespace tessel {

namespace {

using namespace nbscript;

using Keyword = NBScriptKeyword;
using Kind = NBScriptValueKind;

// The kinds a script may name; particles carry only the first three, so an observer of the others
// observes no particle.
struct KindWord {
    Keyword word;
    // Cast directly to NBParticle3D::ParticleType, so each number must match that enumeration's
    // value; the TechniqueParticle word, for example, yields 1.
    int32_t kind;
};
constexpr KindWord kKindWords[] = {
    {Keyword::VisualParticle, 0},   {Keyword::TechniqueParticle, 1}, {Keyword::EmitterParticle, 2},
    {Keyword::AffectorParticle, 3}, {Keyword::SystemParticle, 4},
};

/// False when the property is none of the common words.
bool applyCommonObserverProperty(NBScriptCompiler* compiler, const NBPropertyAbstractNode& property,
                                 NBObserver* observer) {
    const std::string& name = property.name;
    bool flag = false;
    float real = 0.0f;
    std::string word;
    if (is(name, Keyword::Enabled)) {
        if (NBScriptTranslator::passValidateProperty(compiler, &property, name, Kind::BOOL) &&
            NBScriptTranslator::getBoolean(property.values.front().get(), &flag)) {
            observer->setEnabled(flag);
        }
    } else if (is(name, Keyword::ObserveParticleType)) {
        if (NBScriptTranslator::passValidateProperty(compiler, &property, name, Kind::STRING) &&
            NBScriptTranslator::getString(property.values.front().get(), &word)) {
            // A word that matches no row leaves the observed type unchanged.
            for (const KindWord& kind : kKindWords) {
                if (is(word, kind.word)) {
                    observer->setParticleTypeToObserve(static_cast<NBParticle3D::ParticleType>(kind.kind));
                    break;
                }
            }
        }
    } else if (is(name, Keyword::ObserveInterval)) {
        if (NBScriptTranslator::passValidateProperty(compiler, &property, name, Kind::REAL) &&
            NBScriptTranslator::getFloat(property.values.front().get(), &real)) {
            observer->setObserverInterval(real);
        }
    } else if (is(name, Keyword::ObserveUntilEvent)) {
        if (NBScriptTranslator::passValidateProperty(compiler, &property, name, Kind::BOOL) &&
            NBScriptTranslator::getBoolean(property.values.front().get(), &flag)) {
            observer->setObserveUntilEvent(flag);
        }
    } else {
        return false;
    }
    // True means the name was recognised, even when its value could not be read. Such a property
    // is therefore not passed on as if it belonged to the type.
    return true;
}

} // namespace

NBObserverTranslator::~NBObserverTranslator() = default;

void NBObserverTranslator::translate(NBScriptCompiler* compiler, NBAbstractNode* node) {
    NBObserverManager* manager = NBObserverManager::Instance();
    NBScriptTranslator* typeTranslator = nullptr;
    // A null result ends the call before anything is created.
    NBObjectAbstractNode* object = componentBlock(node, *manager, typeTranslator);
    if (object == nullptr) {
        return;
    }
    const std::string& typeWord = object->name;
    // An unknown type word gives null, and the block is dropped before the technique is touched.
    NBObserver* observer = manager->createObserver(typeWord);
    _observer = observer;
    if (observer == nullptr) {
        return;
    }
    observer->setObserverType(typeWord);
    // Without a technique above, the observer joins nothing and the autorelease pool frees it.
    if (object->parent != nullptr && object->parent->context != nullptr) {
        // The cast filters out a parent whose context is something other than a particle system.
        if (auto* technique = dynamic_cast<NBParticleSystem3D*>(object->parent->context)) {
            technique->addObserver(observer);
        }
    }
    // An unnamed block skips the call, so the observer keeps the name it was created with.
    if (const std::string name = componentName(*object); !name.empty()) {
        observer->setName(name);
    }
    // Set before the children are translated, because nested translators look for their target in
    // the parent node's context, as this one does above.
    object->context = observer;
    // The callback's false result marks a property as not common, leaving it to typeTranslator. It
    // captures by reference, so it must not outlive this call.
    translateComponentChildren(compiler, object, typeTranslator, [&](const NBPropertyAbstractNode& property) {
        return applyCommonObserverProperty(compiler, property, observer);
    });
}

} // namespace tessel
