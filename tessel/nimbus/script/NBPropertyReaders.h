// The small readers every translator applies to its properties: a name against a keyword's spellings,
// and one property validated and read as a value of one kind.
#pragma once

#include <string>

#include "nimbus/script/NBScriptKeywordTable.h"

namespace tessel {

class NBPropertyAbstractNode;
class NBScriptCompiler;
struct Vec3;

namespace nbscript {

/// True when `name` is the keyword's word.
bool is(const std::string& name, NBScriptKeyword keyword);
/// True when `name` is either word: a property's short and long spellings.
bool is(const std::string& name, NBScriptKeyword first, NBScriptKeyword second);

// Each validates `property` as one value of its kind and reads it: false, and `outValue` untouched,
// when the value is missing or does not read (the validators print nothing).
bool readFloat(NBScriptCompiler* compiler, const NBPropertyAbstractNode& property, float* outValue);
bool readBool(NBScriptCompiler* compiler, const NBPropertyAbstractNode& property, bool* outValue);
bool readWord(NBScriptCompiler* compiler, const NBPropertyAbstractNode& property, std::string* outValue);
bool readUInt(NBScriptCompiler* compiler, const NBPropertyAbstractNode& property, unsigned int* outValue);
/// Exactly three values, each read as a float.
bool readVector3(NBScriptCompiler* compiler, const NBPropertyAbstractNode& property, Vec3* outValue);

} // namespace nbscript
} // namespace tessel
