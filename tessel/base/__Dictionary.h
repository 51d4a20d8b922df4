// The legacy reference-counted dictionary of Ref objects, keyed by strings or by integers (one kind per
// dictionary, fixed by the first insertion). A property list can be loaded into it.
#pragma once

#include <cstdint>
#include <string>

#include "base/Clonable.h"
#include "base/Ref.h"
#include "base/Value.h"

namespace tessel {

class DataVisitor;
struct DictElement;

class __Dictionary : public Ref, public Clonable {
public:
    /// A new autoreleased, empty dictionary whose key kind is not yet known.
    static __Dictionary* create();

    /// The property list at the path (resolved by the file utilities) as a dictionary of __String,
    /// __Array and __Dictionary objects; autoreleased, and empty (never null) when the file cannot be read.
    static __Dictionary* createWithContentsOfFile(const std::string& path);

    /// As createWithContentsOfFile, but not autoreleased: the caller owns the one reference.
    static __Dictionary* newWithContentsOfFile(const std::string& path);

    /// The map converted as a property list is: vectors become __Array, maps __Dictionary and every
    /// other value a __String of Value::asString. Not autoreleased: the caller owns the one reference.
    static __Dictionary* newWithValueMap(const ValueMap& map);

    __Dictionary() = default;

    /// Retains the object and stores it under the key, releasing an object it replaces. Keys are kept
    /// whole and compared by their bytes. Mixing string and integer keys in one dictionary is a caller error.
    void setObject(Ref* object, const std::string& key);
    void setObject(Ref* object, intptr_t key);

    /// The object under the key, or null (also while the dictionary has never held anything).
    Ref* objectForKey(const std::string& key) const;
    Ref* objectForKey(intptr_t key) const;

    /// Releases and forgets the object under the key; nothing happens for a missing key.
    void removeObjectForKey(const std::string& key);
    void removeObjectForKey(intptr_t key);

    /// Releases every object. The key kind stays as it was.
    void removeAllObjects();

    int64_t count() const;

    virtual void acceptVisitor(DataVisitor& visitor) const;

    /// A new autoreleased dictionary holding, under the same keys and in insertion order, clones of the
    /// objects that can be cloned into Ref objects; the others are skipped.
    __Dictionary* clone() const override;

    ~__Dictionary() override;

private:
    enum class KeyKind : int32_t { Unknown = 0, String = 1, Integer = 2 };

    bool fixKeyKind(KeyKind kind);
    void replaceOrAdd(DictElement* existing, DictElement* fresh);
    void removeElement(DictElement* element);

    // Head of a uthash table of elements, kept in insertion order; null when empty.
    DictElement* _elements = nullptr;
    KeyKind _keyKind = KeyKind::Unknown;
};

} // namespace tessel
