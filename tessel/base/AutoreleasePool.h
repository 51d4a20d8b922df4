#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace tessel {

class Ref;

/// Holds one reference per entry and gives them all up when cleared. Main thread only.
class AutoreleasePool {
public:
    /// Pushes itself on the pool manager's stack.
    explicit AutoreleasePool(const std::string& name);
    /// Clears itself, then pops the top of the manager's stack.
    ~AutoreleasePool();

    AutoreleasePool(const AutoreleasePool&) = delete;
    AutoreleasePool& operator=(const AutoreleasePool&) = delete;

    /// Appends without retaining: the pool takes over the caller's reference. Duplicates are kept.
    void addObject(Ref* object);

    /// Releases every entry, first added first. Objects autoreleased while this runs (by destructors)
    /// land in the emptied pool and wait for the next clear.
    void clear();

    /// Whether the object is held (once or more).
    bool contains(Ref* object) const;

    /// Number of entries, duplicates counted.
    std::size_t getObjectCount() const { return _managedObjects.size(); }

    const std::string& getName() const { return _name; }

private:
    std::vector<Ref*> _managedObjects;
    std::string _name;
};

} // namespace tessel
