/*
 * Stores retained Ref objects in a uthash table whose entries carry their own key, and turns
 * property-list values into trees of such containers. Both setObject forms fix the key kind, look
 * the key up and hand a new entry to replaceOrAdd; lookups and removals check the kind before they
 * search. An entry owns one reference to its object, taken in makeElement and given back in
 * removeElement. The conversion functions return objects whose one reference the caller owns,
 * while create and clone return autoreleased ones.
 */
#include "base/__Dictionary.h"

#include <uthash.h>

#include "base/DataVisitor.h"
#include "base/Macros.h"
#include "base/__Array.h"
#include "base/__String.h"

namespace tessel {

// One entry. The string key is held whole: cutting long keys made different keys share an entry.
struct DictElement {
    // The table keeps a pointer into this text instead of a copy, so the text must not change, nor
    // the entry move, while it is in the table.
    std::string stringKey;
    intptr_t integerKey = 0;
    Ref* object = nullptr;
    UT_hash_handle hh;
};

namespace {

// The reference taken here belongs to the entry until removeElement releases it. The caller fills
// in the key before the entry goes into the table.
DictElement* makeElement(Ref* object) {
    auto* element = new DictElement();
    object->retain();
    element->object = object;
    return element;
}

__Array* newArrayWithValueVector(const ValueVector& vector);

// A new object (one reference, not autoreleased) for one property-list value.
Ref* newObjectWithValue(const Value& value) {
    switch (value.getType()) {
    case Value::Type::VECTOR:
        return newArrayWithValueVector(value.asValueVector());
    case Value::Type::MAP:
        return __Dictionary::newWithValueMap(value.asValueMap());
    default:
        return new __String(value.asString());
    }
}

__Array* newArrayWithValueVector(const ValueVector& vector) {
    auto* array = new __Array();
    array->init();
    for (const Value& element : vector) {
        Ref* object = newObjectWithValue(element);
        array->addObject(object);
        // The object starts with one reference and addObject takes a second; dropping ours leaves
        // the array as the only owner.
        object->release();
    }
    return array;
}

} // namespace

__Dictionary* __Dictionary::create() {
    auto* dictionary = new __Dictionary();
    dictionary->autorelease();
    return dictionary;
}

__Dictionary* __Dictionary::createWithContentsOfFile(const std::string& path) {
    __Dictionary* dictionary = newWithContentsOfFile(path);
    dictionary->autorelease();
    return dictionary;
}

__Dictionary* __Dictionary::newWithValueMap(const ValueMap& map) {
    auto* dictionary = new __Dictionary();
    for (const auto& [key, value] : map) {
        Ref* object = newObjectWithValue(value);
        dictionary->setObject(object, key);
        object->release();
    }
    return dictionary;
}

bool __Dictionary::fixKeyKind(KeyKind kind) {
    // The first insertion decides: after a string key, an integer key fails the comparison below
    // and setObject stores nothing.
    if (_keyKind == KeyKind::Unknown) {
        _keyKind = kind;
    }
    TS_ASSERT(_keyKind == kind, "__Dictionary holds %s keys; do not mix key kinds",
              _keyKind == KeyKind::String ? "string" : "integer");
    return _keyKind == kind;
}

void __Dictionary::replaceOrAdd(DictElement* existing, DictElement* fresh) {
    if (!existing) {
        if (_keyKind == KeyKind::String) {
            HASH_ADD_KEYPTR(hh, _elements, fresh->stringKey.data(), fresh->stringKey.size(), fresh);
        } else {
            HASH_ADD(hh, _elements, integerKey, sizeof(intptr_t), fresh);
        }
        return;
    }
    // Hold the old object until the replacement is in: its release may run code that reads this dictionary.
    Ref* old = existing->object;
    old->retain();
    removeElement(existing);
    // The old entry is gone, so this call takes the adding branch above and recurses only once.
    // The fresh entry goes to the end of the insertion order, not to the place of the old one.
    replaceOrAdd(nullptr, fresh);
    old->release();
}

void __Dictionary::setObject(Ref* object, const std::string& key) {
    TS_ASSERT(object != nullptr, "__Dictionary::setObject of a null object for key '%s'", key.c_str());
    if (!object || !fixKeyKind(KeyKind::String)) {
        return;
    }
    DictElement* existing = nullptr;
    HASH_FIND(hh, _elements, key.data(), key.size(), existing);
    // Storing the same object again changes neither its reference count nor its place in the
    // order.
    if (existing && existing->object == object) {
        return;
    }
    DictElement* fresh = makeElement(object);
    fresh->stringKey = key;
    replaceOrAdd(existing, fresh);
}

void __Dictionary::setObject(Ref* object, intptr_t key) {
    TS_ASSERT(object != nullptr, "__Dictionary::setObject of a null object for key %lld",
              static_cast<long long>(key));
    if (!object || !fixKeyKind(KeyKind::Integer)) {
        return;
    }
    DictElement* existing = nullptr;
    HASH_FIND(hh, _elements, &key, sizeof(intptr_t), existing);
    if (existing && existing->object == object) {
        return;
    }
    DictElement* fresh = makeElement(object);
    fresh->integerKey = key;
    replaceOrAdd(existing, fresh);
}

Ref* __Dictionary::objectForKey(const std::string& key) const {
    // Keys of the other kind are hashed from different bytes, so a mismatch is answered with null
    // without a search.
    if (_keyKind != KeyKind::String || !_elements) {
        return nullptr;
    }
    DictElement* element = nullptr;
    HASH_FIND(hh, _elements, key.data(), key.size(), element);
    return element ? element->object : nullptr;
}

Ref* __Dictionary::objectForKey(intptr_t key) const {
    if (_keyKind != KeyKind::Integer || !_elements) {
        return nullptr;
    }
    DictElement* element = nullptr;
    HASH_FIND(hh, _elements, &key, sizeof(intptr_t), element);
    return element ? element->object : nullptr;
}

void __Dictionary::removeObjectForKey(const std::string& key) {
    if (_keyKind != KeyKind::String || !_elements) {
        return;
    }
    DictElement* element = nullptr;
    HASH_FIND(hh, _elements, key.data(), key.size(), element);
    if (element) {
        removeElement(element);
    }
}

void __Dictionary::removeObjectForKey(intptr_t key) {
    if (_keyKind != KeyKind::Integer || !_elements) {
        return;
    }
    DictElement* element = nullptr;
    HASH_FIND(hh, _elements, &key, sizeof(intptr_t), element);
    if (element) {
        removeElement(element);
    }
}

void __Dictionary::removeElement(DictElement* element) {
    HASH_DEL(_elements, element);
    Ref* object = element->object;
    delete element;
    // Released last, when the entry is already out of the table and freed, because the release may
    // destroy the object and run code that uses this dictionary.
    object->release();
}

void __Dictionary::removeAllObjects() {
    DictElement* element = nullptr;
    DictElement* next = nullptr;
    // The macro reads the next entry before the body runs, so the current one can be freed inside
    // the loop.
    HASH_ITER(hh, _elements, element, next) {
        removeElement(element);
    }
}

int64_t __Dictionary::count() const {
    return static_cast<int64_t>(HASH_COUNT(_elements));
}

void __Dictionary::acceptVisitor(DataVisitor& visitor) const {
    visitor.visit(this);
}

__Dictionary* __Dictionary::clone() const {
    __Dictionary* copy = create();
    // hh.next follows insertion order, so adding in this sequence gives the copy the same order.
    for (DictElement* element = _elements; element; element = static_cast<DictElement*>(element->hh.next)) {
        const auto* clonable = dynamic_cast<const Clonable*>(element->object);
        if (!clonable) {
            continue;
        }
        Clonable* objectCopy = clonable->clone();
        auto* refCopy = dynamic_cast<Ref*>(objectCopy);
        if (!refCopy) {
            // Only Ref clones are autoreleased; any other clone is ours to free.
            delete objectCopy;
            continue;
        }
        // An entry exists only after fixKeyKind has settled the kind, so anything other than
        // String is Integer here.
        if (_keyKind == KeyKind::String) {
            copy->setObject(refCopy, element->stringKey);
        } else {
            copy->setObject(refCopy, element->integerKey);
        }
    }
    return copy;
}

__Dictionary::~__Dictionary() {
    removeAllObjects();
}

} // namespace tessel
