// The legacy reference-counted array of Ref objects, on top of RefArray.
#pragma once

#include <cstdint>

#include "base/Clonable.h"
#include "base/Ref.h"

namespace tessel {

class DataVisitor;
struct RefArray;

class __Array : public Ref, public Clonable {
public:
    /// A new autoreleased, initialised, empty array.
    static __Array* create();

    /// A new autoreleased, empty array with room for `capacity` objects (7 when 0 or less).
    static __Array* createWithCapacity(int64_t capacity);

    /// An array that is not initialised holds nothing and must get `init` or `initWithCapacity` once.
    __Array() = default;

    /// Makes room for 7 objects; true.
    bool init();
    bool initWithCapacity(int64_t capacity);

    /// Retains the object and appends it, growing the storage when full.
    void addObject(Ref* object);

    int64_t count() const;

    /// The object at the index; the index must be below `count`.
    Ref* getObjectAtIndex(int64_t index) const;

    virtual void acceptVisitor(DataVisitor& visitor) const;

    /// A new autoreleased array holding clones of the elements that can be cloned into Ref objects;
    /// the others are skipped.
    __Array* clone() const override;

    ~__Array() override;

private:
    RefArray* _data = nullptr;
};

} // namespace tessel
