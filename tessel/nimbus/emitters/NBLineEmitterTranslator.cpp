/*
 * Applies the line emitter's script properties, one node per call, to the emitter held in the
 * parent node's context. The name selects a setter, and the value must read completely before that
 * setter is called. False covers a foreign word, an unreadable value and a wrong context alike.
 */
#include "nimbus/emitters/NBLineEmitterTranslator.h"

#include "math/Vec3.h"
#include "nimbus/emitters/NBLineEmitter.h"
#include "nimbus/script/NBPropertyReaders.h"
#include "nimbus/script/NBScriptKeywordTable.h"

namespace tessel {

namespace {

using namespace nbscript;

using Keyword = NBScriptKeyword;

} // namespace

NBLineEmitterTranslator::~NBLineEmitterTranslator() = default;

bool NBLineEmitterTranslator::translateChildProperty(NBScriptCompiler* compiler, NBAbstractNode* node) {
    if (node == nullptr || node->type != NBAbstractNodeType::PROPERTY || node->parent == nullptr) {
        return false;
    }
    // The cast checks the real type of the context, so these words have no effect inside a section
    // of another emitter type.
    auto* emitter = dynamic_cast<NBLineEmitter*>(node->parent->context);
    if (emitter == nullptr) {
        return false;
    }
    const auto& property = static_cast<const NBPropertyAbstractNode&>(*node);
    const std::string& name = property.name;
    if (is(name, Keyword::End, Keyword::LineEmEnd)) {
        Vec3 end;
        if (!readVector3(compiler, property, &end)) {
            return false;
        }
        emitter->setEnd(end);
        return true;
    }
    // The two increments may come in either order in the script: each setter derives the step
    // range again from both.
    if (is(name, Keyword::MaxIncrement, Keyword::LineEmMaxIncrement)) {
        float value = 0;
        if (!readFloat(compiler, property, &value)) {
            return false;
        }
        emitter->setMaxIncrement(value);
        return true;
    }
    if (is(name, Keyword::MinIncrement, Keyword::LineEmMinIncrement)) {
        float value = 0;
        if (!readFloat(compiler, property, &value)) {
            return false;
        }
        emitter->setMinIncrement(value);
        return true;
    }
    // A value above zero also makes the first particle after a start sit on the emitter itself.
    if (is(name, Keyword::MaxDeviation, Keyword::LineEmMaxDeviation)) {
        float value = 0;
        if (!readFloat(compiler, property, &value)) {
            return false;
        }
        emitter->setMaxDeviation(value);
        return true;
    }
    return false;
}

} // namespace tessel
