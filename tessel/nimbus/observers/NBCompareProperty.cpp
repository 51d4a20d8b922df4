/*
 * Parses a two-value property in two steps: readMode checks the count and turns the first value
 * into a comparison, then readReal or readUInt parses the second as its own kind of number. The
 * mode goes in as well as out, so callers must fill it with the current mode first.
 */
#include "nimbus/observers/NBCompareProperty.h"

#include <string>

#include "nimbus/script/NBAbstractNode.h"
#include "nimbus/script/NBScriptKeywordTable.h"
#include "nimbus/script/NBScriptTranslator.h"

namespace tessel {

bool NBCompareProperty::readMode(NBScriptCompiler* compiler, const NBPropertyAbstractNode& property,
                                 NBComparison* inOutMode) {
    // Minimum and maximum are both 2, which lets values[0] here and values[1] in the callers be
    // indexed.
    if (!NBScriptTranslator::passValidatePropertyCountRange(compiler, &property, property.name, 2, 2)) {
        return false;
    }
    std::string word;
    if (!NBScriptTranslator::getString(property.values[0].get(), &word)) {
        return false;
    }
    if (word == NBScriptKeywordTable[NBScriptKeyword::LessThan]) {
        *inOutMode = NBComparison::LessThan;
    } else if (word == NBScriptKeywordTable[NBScriptKeyword::Equals]) {
        *inOutMode = NBComparison::Equals;
    } else if (word == NBScriptKeywordTable[NBScriptKeyword::GreaterThan]) {
        *inOutMode = NBComparison::GreaterThan;
    }
    // False is kept for a wrong count or an unreadable first value; an unmatched word still lets
    // the number be parsed.
    return true;
}

bool NBCompareProperty::readReal(NBScriptCompiler* compiler, const NBPropertyAbstractNode& property,
                                 NBComparison* inOutMode, float* outValue) {
    return readMode(compiler, property, inOutMode) &&
           NBScriptTranslator::getFloat(property.values[1].get(), outValue);
}

bool NBCompareProperty::readUInt(NBScriptCompiler* compiler, const NBPropertyAbstractNode& property,
                                 NBComparison* inOutMode, unsigned int* outValue) {
    return readMode(compiler, property, inOutMode) &&
           NBScriptTranslator::getUInt(property.values[1].get(), outValue);
}

} // namespace tessel
