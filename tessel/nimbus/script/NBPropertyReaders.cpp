#include "nimbus/script/NBPropertyReaders.h"

#include "math/Vec3.h"
#include "nimbus/script/NBAbstractNode.h"
#include "nimbus/script/NBScriptTranslator.h"

namespace tessel::nbscript {

bool is(const std::string& name, NBScriptKeyword keyword) {
    return name == NBScriptKeywordTable[keyword];
}

bool is(const std::string& name, NBScriptKeyword first, NBScriptKeyword second) {
    return name == NBScriptKeywordTable[first] || name == NBScriptKeywordTable[second];
}

bool readFloat(NBScriptCompiler* compiler, const NBPropertyAbstractNode& property, float* outValue) {
    return NBScriptTranslator::passValidateProperty(compiler, &property, property.name,
                                                    NBScriptValueKind::REAL) &&
           NBScriptTranslator::getFloat(property.values.front().get(), outValue);
}

bool readBool(NBScriptCompiler* compiler, const NBPropertyAbstractNode& property, bool* outValue) {
    return NBScriptTranslator::passValidateProperty(compiler, &property, property.name,
                                                    NBScriptValueKind::BOOL) &&
           NBScriptTranslator::getBoolean(property.values.front().get(), outValue);
}

bool readWord(NBScriptCompiler* compiler, const NBPropertyAbstractNode& property, std::string* outValue) {
    return NBScriptTranslator::passValidateProperty(compiler, &property, property.name,
                                                    NBScriptValueKind::STRING) &&
           NBScriptTranslator::getString(property.values.front().get(), outValue);
}

bool readUInt(NBScriptCompiler* compiler, const NBPropertyAbstractNode& property, unsigned int* outValue) {
    return NBScriptTranslator::passValidateProperty(compiler, &property, property.name,
                                                    NBScriptValueKind::UINT) &&
           NBScriptTranslator::getUInt(property.values.front().get(), outValue);
}

bool readVector3(NBScriptCompiler* compiler, const NBPropertyAbstractNode& property, Vec3* outValue) {
    return NBScriptTranslator::passValidateProperty(compiler, &property, property.name,
                                                    NBScriptValueKind::VECTOR3) &&
           NBScriptTranslator::getVector3(property.values.begin(), property.values.end(), outValue);
}

} // namespace tessel::nbscript
