/*
 * Keeps Ref objects in a RefArray that initWithCapacity allocates; both create functions and init
 * go through it. Objects enter through addObject and are read back by index. A null _data marks an
 * array that has not been initialised: it counts as empty, and addObject gives it storage first.
 * clone makes a deep copy by cloning the elements in turn, not by sharing them.
 */
#include "base/__Array.h"

#include "base/DataVisitor.h"
#include "base/Macros.h"
#include "base/RefArray.h"

namespace tessel {

namespace {
constexpr int64_t kDefaultArrayCapacity = 7;
}

__Array* __Array::create() {
    return createWithCapacity(kDefaultArrayCapacity);
}

__Array* __Array::createWithCapacity(int64_t capacity) {
    auto* array = new __Array();
    array->initWithCapacity(capacity);
    array->autorelease();
    return array;
}

bool __Array::init() {
    return initWithCapacity(kDefaultArrayCapacity);
}

bool __Array::initWithCapacity(int64_t capacity) {
    TS_ASSERT(_data == nullptr, "__Array initialised twice");
    if (_data) {
        // A repeated call leaves the storage and its objects as they are, so the new capacity is
        // ignored.
        return true;
    }
    _data = RefArray::create(capacity > 0 ? capacity : kDefaultArrayCapacity);
    return true;
}

void __Array::addObject(Ref* object) {
    TS_ASSERT(_data != nullptr, "__Array::addObject before init");
    TS_ASSERT(object != nullptr, "__Array::addObject of a null object");
    if (!_data) {
        init();
    }
    if (object) {
        _data->appendObjectWithResize(object);
    }
}

int64_t __Array::count() const {
    return _data ? _data->count : 0;
}

Ref* __Array::getObjectAtIndex(int64_t index) const {
    TS_ASSERT(index >= 0 && index < count(), "__Array index %lld out of range, count %lld",
              static_cast<long long>(index), static_cast<long long>(count()));
    if (index < 0 || index >= count()) {
        return nullptr;
    }
    return _data->items[index];
}

void __Array::acceptVisitor(DataVisitor& visitor) const {
    visitor.visit(this);
}

__Array* __Array::clone() const {
    const int64_t sourceCount = count();
    // An empty source asks for 1, because 0 would be turned into the default of 7.
    __Array* copy = createWithCapacity(sourceCount > 0 ? sourceCount : 1);
    for (int64_t i = 0; i < sourceCount; ++i) {
        Ref* element = _data->items[i];
        if (!element) {
            break;
        }
        // Ref and Clonable are separate bases, so only a runtime cast can tell whether an element
        // can be cloned.
        const auto* clonable = dynamic_cast<const Clonable*>(element);
        if (!clonable) {
            continue;
        }
        Clonable* elementCopy = clonable->clone();
        if (auto* refCopy = dynamic_cast<Ref*>(elementCopy)) {
            copy->addObject(refCopy);
        } else {
            // Only Ref clones are autoreleased; any other clone is ours to free.
            delete elementCopy;
        }
    }
    return copy;
}

__Array::~__Array() {
    RefArray::free(_data);
}

} // namespace tessel
