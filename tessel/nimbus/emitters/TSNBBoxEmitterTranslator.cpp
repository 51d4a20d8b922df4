/*
 * Carries a script's box sizes to the box emitter found as the context of the property's parent
 * node. Each property node brings one size, and three like branches test the word, read a float
 * and call the matching setter, which also updates the half-extent. A false result leaves the
 * emitter unchanged.
 */
#include "nimbus/emitters/TSNBBoxEmitterTranslator.h"

#include "nimbus/emitters/TSNBBoxEmitter.h"
#include "nimbus/script/NBPropertyReaders.h"
#include "nimbus/script/NBScriptKeywordTable.h"

namespace tessel {

namespace {

using namespace nbscript;

using Keyword = NBScriptKeyword;

} // namespace

TSNBBoxEmitterTranslator::~TSNBBoxEmitterTranslator() = default;

bool TSNBBoxEmitterTranslator::translateChildProperty(NBScriptCompiler* compiler, NBAbstractNode* node) {
    if (node == nullptr || node->type != NBAbstractNodeType::PROPERTY || node->parent == nullptr) {
        return false;
    }
    auto* emitter = dynamic_cast<TSNBBoxEmitter*>(node->parent->context);
    if (emitter == nullptr) {
        return false;
    }
    // Valid only because the node's type was tested as PROPERTY above.
    const auto& property = static_cast<const NBPropertyAbstractNode&>(*node);
    const std::string& name = property.name;
    // Both keywords lead to the same setter.
    if (is(name, Keyword::BoxWidth, Keyword::BoxEmWidth)) {
        float value = 0;
        // Once the word has matched, a bad value ends the call; the later branches are not tried.
        if (!readFloat(compiler, property, &value)) {
            return false;
        }
        emitter->setBoxWidth(value);
        return true;
    }
    if (is(name, Keyword::BoxHeight, Keyword::BoxEmHeight)) {
        float value = 0;
        if (!readFloat(compiler, property, &value)) {
            return false;
        }
        emitter->setBoxHeight(value);
        return true;
    }
    if (is(name, Keyword::BoxDepth, Keyword::BoxEmDepth)) {
        float value = 0;
        if (!readFloat(compiler, property, &value)) {
            return false;
        }
        emitter->setBoxDepth(value);
        return true;
    }
    return false;
}

} // namespace tessel
