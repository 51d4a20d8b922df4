// The copy interface of the legacy containers and of the few engine objects that can duplicate themselves.
#pragma once

namespace tessel {

class Clonable {
public:
    /// A new copy of the object; for Ref objects it is autoreleased, so the caller retains what it keeps.
    virtual Clonable* clone() const = 0;

    virtual ~Clonable() = default;
};

} // namespace tessel
