// The one count of resources the run asked for and did not find, or found and could not use: each place
// that already logs such a miss (a file, a sprite frame, an armature or its movement, a layout child
// looked up by name, a strings key, a sound) or such damage (a layout, a table, a story script that is
// empty, cut short or garbage) notes it here too, so that a whole run can be audited at its end. Any
// thread.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace tessel {

enum class ResourceKind { File, SpriteFrame, Armature, Movement, LayoutChild, StringsKey, Sound };

class ResourceMisses {
public:
    /// Records a miss; true the first time this kind and name are seen (the caller may log it only then).
    static bool note(ResourceKind kind, const std::string& name);
    /// Distinct misses noted so far.
    static size_t count();
    /// One line per distinct miss, in the order first seen: "<kind>: <name>".
    static std::vector<std::string> lines();
    /// Records a resource found but damaged, by the kind its reader names ("layout", "table", "story");
    /// true the first time this kind and name are seen.
    static bool noteDamaged(const std::string& kind, const std::string& name);
    /// One line per distinct damaged resource, in the order first seen: "<kind>: <name>".
    static std::vector<std::string> damagedLines();
    /// Forgets every miss and every damaged resource (tests, a new run).
    static void clear();
    /// The kind's name in the lines: "file", "sprite frame", "armature", "movement", "layout child",
    /// "strings key", "sound".
    static const char* kindName(ResourceKind kind);
};

} // namespace tessel
