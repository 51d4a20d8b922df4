// Parsed property lists kept in memory by name, so that a description read from disk once during loading
// (the crushed icon's particle effect) is built many times during a fight.
#pragma once

#include <map>
#include <string>

#include "base/Value.h"

class PlistCache {
public:
    /// The one cache, empty at first. Main thread.
    static PlistCache* getInstance();

    /// Reads the file's root dictionary and keeps it under the name; the first load under a name wins
    /// (the file is still read). A file that cannot be read keeps an empty map (logged).
    void load(const std::string& file, const std::string& name);
    /// A copy of the map kept under the name; empty for a name never loaded.
    tessel::ValueMap get(const std::string& name) const;
    /// The folder of the file kept under the name ("" for a name never loaded or a file at the root),
    /// which the names inside it (a particle description's texture) are relative to.
    std::string directoryOf(const std::string& name) const;

    /// Forgets every map (tests).
    void clear() {
        _maps.clear();
        _directories.clear();
    }

private:
    PlistCache() = default;

    std::map<std::string, tessel::ValueMap> _maps;
    std::map<std::string, std::string> _directories;
};
