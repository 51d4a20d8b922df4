/*
 * Turns one property node of a script into a setter call on the circle emitter that the parent
 * node carries as its context. The property's name picks the branch, the value is read into a
 * local, and the setter runs only after a successful read, so a bad value leaves the emitter as it
 * was.
 */
#include "nimbus/emitters/NBCircleEmitterTranslator.h"

#include "math/Vec3.h"
#include "nimbus/emitters/NBCircleEmitter.h"
#include "nimbus/script/NBPropertyReaders.h"
#include "nimbus/script/NBScriptKeywordTable.h"

namespace tessel {

namespace {

using namespace nbscript;

using Keyword = NBScriptKeyword;

} // namespace

NBCircleEmitterTranslator::~NBCircleEmitterTranslator() = default;

bool NBCircleEmitterTranslator::translateChildProperty(NBScriptCompiler* compiler, NBAbstractNode* node) {
    // The parent is checked here because its context is read next, and the node type because the
    // cast to a property node further down is unchecked.
    if (node == nullptr || node->type != NBAbstractNodeType::PROPERTY || node->parent == nullptr) {
        return false;
    }
    // A context that is not a circle emitter, or a null one, gives null here, and the property is
    // declined.
    auto* emitter = dynamic_cast<NBCircleEmitter*>(node->parent->context);
    if (emitter == nullptr) {
        return false;
    }
    const auto& property = static_cast<const NBPropertyAbstractNode&>(*node);
    const std::string& name = property.name;
    // Each property answers to two keywords, and either one leads to the same setter.
    if (is(name, Keyword::Radius, Keyword::CircleEmRadius)) {
        float value = 0;
        if (!readFloat(compiler, property, &value)) {
            return false;
        }
        emitter->setRadius(value);
        return true;
    }
    if (is(name, Keyword::Step, Keyword::CircleEmStep)) {
        float value = 0;
        if (!readFloat(compiler, property, &value)) {
            return false;
        }
        emitter->setStep(value);
        return true;
    }
    // The setter changes the running angle and the start angle together, so the value also holds
    // after a restart.
    if (is(name, Keyword::Angle, Keyword::CircleEmAngle)) {
        float value = 0;
        if (!readFloat(compiler, property, &value)) {
            return false;
        }
        emitter->setCircleAngle(value);
        return true;
    }
    if (is(name, Keyword::EmitRandom, Keyword::CircleEmRandom)) {
        bool value = false;
        if (!readBool(compiler, property, &value)) {
            return false;
        }
        emitter->setEmitRandom(value);
        return true;
    }
    if (is(name, Keyword::Normal, Keyword::CircleEmNormal)) {
        // Three reals, further values ignored.
        Vec3 normal;
        if (!getVector3(property.values.begin(), property.values.end(), &normal)) {
            return false;
        }
        emitter->setNormal(normal);
        return true;
    }
    return false;
}

} // namespace tessel
