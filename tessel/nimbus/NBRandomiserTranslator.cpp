/*
 * Carries script properties over to an NBRandomiser. The direction switch is a bool and has its
 * own branch; the float settings share one path, where setterOf maps the name to a member function
 * that is called with the parsed value. An unknown name or a failed read returns false before a
 * setter runs.
 */
#include "nimbus/NBRandomiserTranslator.h"

#include "nimbus/NBRandomiser.h"
#include "nimbus/script/NBPropertyReader.h"
#include "nimbus/script/NBScriptKeywordTable.h"

namespace tessel {

namespace {

using Keyword = NBScriptKeyword;
using Setter = void (NBRandomiser::*)(float);

bool is(const std::string& name, Keyword first, Keyword second) {
    return name == NBScriptKeywordTable[first] || name == NBScriptKeywordTable[second];
}

// Either of two keywords selects the same setter. Null marks a name that is not a float setting,
// which the caller must test before calling through the pointer.
Setter setterOf(const std::string& name) {
    if (is(name, Keyword::MaxDeviationX, Keyword::RandAffMaxDeviationX)) {
        return &NBRandomiser::setMaxDeviationX;
    }
    if (is(name, Keyword::MaxDeviationY, Keyword::RandAffMaxDeviationY)) {
        return &NBRandomiser::setMaxDeviationY;
    }
    if (is(name, Keyword::MaxDeviationZ, Keyword::RandAffMaxDeviationZ)) {
        return &NBRandomiser::setMaxDeviationZ;
    }
    if (is(name, Keyword::TimeStep, Keyword::RandAffTimeStep)) {
        return &NBRandomiser::setTimeStep;
    }
    return nullptr;
}

} // namespace

NBRandomiserTranslator::~NBRandomiserTranslator() = default;

bool NBRandomiserTranslator::translateChildProperty(NBScriptCompiler* compiler, NBAbstractNode* node) {
    const NBPropertyAbstractNode* property = NBPropertyReader::propertyOf(node);
    if (property == nullptr) {
        return false;
    }
    auto* affector = dynamic_cast<NBRandomiser*>(property->parent->context);
    if (affector == nullptr) {
        return false;
    }
    // Handled apart from setterOf because a bool setter does not fit the Setter signature.
    if (is(property->name, Keyword::UseDirection, Keyword::RandAffDirection)) {
        bool direction = false;
        if (!NBPropertyReader::readBool(compiler, *property, &direction)) {
            return false;
        }
        affector->setRandomDirection(direction);
        return true;
    }
    Setter setter = setterOf(property->name);
    float value = 0.0f;
    // The null test comes first, so readFloat is not run for a name unknown here.
    if (setter == nullptr || !NBPropertyReader::readFloat(compiler, *property, &value)) {
        return false;
    }
    (affector->*setter)(value);
    return true;
}

} // namespace tessel
