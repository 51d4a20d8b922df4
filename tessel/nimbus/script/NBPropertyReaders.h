// The small readers every translator applies to its properties: a name against a keyword's spellings,
// one property validated by kind and read from its atoms, and the dynamic values of a section.
#pragma once

#include <string>

#include "nimbus/script/NBScriptKeywordTable.h"

namespace tessel {

class NBAbstractNode;
class NBDynamicAttribute;
class NBObjectAbstractNode;
class NBPropertyAbstractNode;
class NBScriptCompiler;
struct Vec3;
struct Vec4;

namespace nbscript {

/// True when `name` is the keyword's word.
bool is(const std::string& name, NBScriptKeyword keyword);
/// True when `name` is either word: a property's short and long spellings.
bool is(const std::string& name, NBScriptKeyword first, NBScriptKeyword second);

// Each validates `property` as one value of its kind and reads it: false, and `outValue` untouched,
// when the value is missing or does not read (the validators print nothing).
bool readFloat(NBScriptCompiler* compiler, const NBPropertyAbstractNode& property, float* outValue);
bool readBool(NBScriptCompiler* compiler, const NBPropertyAbstractNode& property, bool* outValue);
bool readString(NBScriptCompiler* compiler, const NBPropertyAbstractNode& property, std::string* outValue);
bool readUInt(NBScriptCompiler* compiler, const NBPropertyAbstractNode& property, unsigned int* outValue);
/// Exactly three values, each read as a float.
bool readVector3(NBScriptCompiler* compiler, const NBPropertyAbstractNode& property, Vec3* outValue);
/// All four channels are needed: three pass validation but read nothing.
bool readColour(NBScriptCompiler* compiler, const NBPropertyAbstractNode& property, Vec4* outValue);

/// A real as a new fixed dynamic value, owned by the caller; null when it does not read.
NBDynamicAttribute* readFixed(NBScriptCompiler* compiler, const NBPropertyAbstractNode& property);
/// The dynamic value a child section describes, taken out of the section: the caller owns it. Null
/// when the section describes none.
NBDynamicAttribute* takeDynamicSection(NBScriptCompiler* compiler, NBObjectAbstractNode* section);
/// The node as a property with a parent, or null for any other node.
const NBPropertyAbstractNode* propertyOf(const NBAbstractNode* node);

} // namespace nbscript
} // namespace tessel
