// Reads the observer properties of the form "<keyword> <compare word> <number>": the word sets the mode
// (an unknown word keeps it), then the number is read.
#pragma once

#include "nimbus/observers/NBComparison.h"

namespace tessel {

class NBPropertyAbstractNode;
class NBScriptCompiler;

class NBCompareProperty {
public:
    /// Needs exactly two values. The mode is set from the first before the second is read, so a number
    /// that does not read still changes the mode; true only when the number was read.
    static bool readReal(NBScriptCompiler* compiler, const NBPropertyAbstractNode& property,
                         NBComparison* inOutMode, float* outValue);
    /// As readReal, for an unsigned 32-bit number.
    static bool readUInt(NBScriptCompiler* compiler, const NBPropertyAbstractNode& property,
                         NBComparison* inOutMode, unsigned int* outValue);

private:
    static bool readMode(NBScriptCompiler* compiler, const NBPropertyAbstractNode& property,
                         NBComparison* inOutMode);
};

} // namespace tessel
