// Property lists in memory: XML and binary ones parsed into Value trees, Value trees written as XML
// (through libplist). File access is left to FileUtils.
#pragma once

#include <cstdint>
#include <string>

#include "base/Value.h"

namespace tessel {

class PropertyList {
public:
    /// Containers nested deeper than this make the whole property list unreadable.
    static constexpr int kMaxDepth = 512;

    /// Parses XML or binary property-list bytes into *outRoot: a dictionary root gives a MAP, an array
    /// root a VECTOR. Strings, booleans, integers (cut to 32 bits) and reals (as DOUBLE) are kept; data,
    /// date and uid objects are left out. False, with a log line naming `source`, for bytes that are not
    /// a property list; *outRoot is then NONE.
    static bool parse(const char* bytes, int64_t size, const std::string& source, Value* outRoot);

    /// The property list as XML text. NONE, BYTE and integer-keyed map values are left out; floats are
    /// written as reals, so they read back as DOUBLE.
    static bool toXml(const ValueMap& map, std::string* outXml);
    static bool toXml(const ValueVector& vector, std::string* outXml);
};

} // namespace tessel
