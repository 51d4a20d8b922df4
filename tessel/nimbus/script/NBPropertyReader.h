// Reads the one value a component's script property holds: validated by kind, then read from its atoms.
// Each reader is false, with the output untouched, when the count or a value does not fit.
#pragma once

#include <string>

#include "nimbus/script/NBScriptTranslator.h"

namespace tessel {

class NBDynamicAttribute;
struct Vec3;
struct Vec4;

class NBPropertyReader {
public:
    static bool readFloat(NBScriptCompiler* compiler, const NBPropertyAbstractNode& property,
                          float* outValue);
    static bool readBool(NBScriptCompiler* compiler, const NBPropertyAbstractNode& property, bool* outValue);
    static bool readUInt(NBScriptCompiler* compiler, const NBPropertyAbstractNode& property,
                         unsigned int* outValue);
    static bool readString(NBScriptCompiler* compiler, const NBPropertyAbstractNode& property,
                           std::string* outValue);
    static bool readVector3(NBScriptCompiler* compiler, const NBPropertyAbstractNode& property,
                            Vec3* outValue);
    /// All four channels are needed: three pass validation but read nothing.
    static bool readColour(NBScriptCompiler* compiler, const NBPropertyAbstractNode& property,
                           Vec4* outValue);

    /// A real as a new fixed dynamic value, owned by the caller; null when it does not read.
    static NBDynamicAttribute* readFixed(NBScriptCompiler* compiler, const NBPropertyAbstractNode& property);
    /// The dynamic value a child section describes, taken out of the section: the caller owns it. Null
    /// when the section describes none.
    static NBDynamicAttribute* takeDynamicSection(NBScriptCompiler* compiler, NBObjectAbstractNode* section);

    /// The property node as a property with its parent's context, or null for any other node.
    static const NBPropertyAbstractNode* propertyOf(const NBAbstractNode* node);
};

} // namespace tessel
