// Path resolution shared by the sound engine and the long audio sources.
#pragma once

#include <string>

namespace Resonar {

class RSUtilities {
public:
    /// A path that starts with "/" unchanged; otherwise the file utilities' full path for the name, or
    /// the name itself when nothing is found (so that later log lines still name the file). Main thread
    /// for relative names.
    static std::string fullPathFromRelativePath(const std::string& relativePath);
};

} // namespace Resonar
