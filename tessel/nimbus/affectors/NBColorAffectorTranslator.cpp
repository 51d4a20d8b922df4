/*
 * Fills a colour affector from script properties: timed colours, added one per property, and the
 * word that selects how they are applied. Repeated timed colours build up the table, while a later
 * operation replaces the earlier one.
 */
#include "nimbus/affectors/NBColorAffectorTranslator.h"

#include "math/Vec4.h"
#include "nimbus/affectors/NBColorAffector.h"
#include "nimbus/script/NBPropertyReaders.h"
#include "nimbus/script/NBScriptKeywordTable.h"

namespace tessel {

namespace {

using namespace nbscript;

using Keyword = NBScriptKeyword;

} // namespace

NBColorAffectorTranslator::~NBColorAffectorTranslator() = default;

bool NBColorAffectorTranslator::translateChildProperty(NBScriptCompiler* compiler, NBAbstractNode* node) {
    const NBPropertyAbstractNode* property = nbscript::propertyOf(node);
    if (property == nullptr) {
        return false;
    }
    auto* affector = dynamic_cast<NBColorAffector*>(property->parent->context);
    if (affector == nullptr) {
        return false;
    }
    const std::string& name = property->name;
    if (is(name, Keyword::TimeColour) || is(name, Keyword::ColourAffTimeColour)) {
        // The count is checked before the loop because slots holds five floats and the loop writes
        // one for each value.
        if (!passValidatePropertyCountRange(compiler, property, name, 4, 5)) {
            return false;
        }
        // A value that does not read leaves its slot at 0: a missing alpha is 0.
        float slots[5] = {0, 0, 0, 0, 0};
        for (size_t i = 0; i < property->values.size(); ++i) {
            getFloat(property->values[i].get(), &slots[i]);
        }
        // The first value is the share of life and the rest are the colour: 0.5 1 0 0 stores (1,
        // 0, 0, 0) at 0.5.
        affector->addTimeColour(slots[0], Vec4(slots[1], slots[2], slots[3], slots[4]));
        return true;
    }
    if (is(name, Keyword::ColourOperation)) {
        std::string word;
        if (!nbscript::readString(compiler, *property, &word)) {
            return false;
        }
        // An unknown word returns false and keeps the operation set before.
        if (is(word, Keyword::Set)) {
            affector->setColourOperation(NBColorAffector::kSet);
        } else if (is(word, Keyword::Multiply)) {
            affector->setColourOperation(NBColorAffector::kMultiply);
        } else {
            return false;
        }
        return true;
    }
    return false;
}

} // namespace tessel
