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

    /// Forgets every map (tests).
    void clear() { _maps.clear(); }

private:
    PlistCache() = default;

    std::map<std::string, tessel::ValueMap> _maps;
};
