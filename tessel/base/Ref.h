// The manually reference-counted base of every engine object.
#pragma once

#include <atomic>
#include <cstdint>

namespace tessel {

class Ref {
public:
    /// Adds one reference.
    void retain();

    /// Drops one reference; at zero the object deletes itself. Releasing a freed object is a caller error.
    void release();

    /// Hands the creation reference to the current autorelease pool, which drops it when it is next
    /// cleared (the director does so at the end of every frame). Main thread only.
    Ref* autorelease();

    /// The current number of references.
    unsigned int getReferenceCount() const;

    /// Objects derived from Ref that are alive in this process; leak checks of the tests read it.
    static long getLiveObjectCount();

    virtual ~Ref();

    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;

protected:
    Ref();

private:
    // Atomic because HTTP requests and responses are retained and released on two threads at once.
    std::atomic<unsigned int> _referenceCount{1};

public:
    /// Process-wide id, starting at 1; used only by script bindings.
    unsigned int _ID;
    /// Non-zero only when a script engine has bound the object.
    int _scriptID = 0;
    /// The script engine's handle for the object.
    void* _scriptObject = nullptr;
};

} // namespace tessel
