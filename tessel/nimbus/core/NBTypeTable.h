// The rows of a Nimbus type registry: a script type word and the function that makes a component of that
// type. Each manager keeps its engine types as rows tried in order; the first row of a word wins.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "base/Log.h"

namespace tessel {

template <typename Component> class NBTypeTable {
public:
    /// Makes a new component with its class defaults, autoreleased; null when memory runs out.
    using Create = Component* (*)();

    struct Row {
        std::string typeWord;
        Create create;
    };

    /// The row of a class whose static create makes it: NBTypeTable<NBEmitter>::rowOf<SomeEmitter>("Some").
    template <typename Kind> static Row rowOf(std::string typeWord) {
        return {std::move(typeWord), []() -> Component* { return Kind::create(); }};
    }

    explicit NBTypeTable(std::vector<Row> rows) : _rows(std::move(rows)) {}

    /// A new component of the type word (exact, case-sensitive), or null for a word without a row.
    Component* create(const std::string& typeWord) const {
        for (const Row& row : _rows) {
            if (row.typeWord == typeWord) {
                return row.create ? row.create() : nullptr;
            }
        }
        return nullptr;
    }

    /// Adds a row after the engine's for a type defined elsewhere (a tool's, a test's). False, and no
    /// change, when the word already has a row or there is no function.
    bool addType(const std::string& typeWord, Create create) {
        if (create == nullptr || hasType(typeWord)) {
            return false;
        }
        _rows.push_back({typeWord, create});
        return true;
    }

    bool hasType(const std::string& typeWord) const {
        for (const Row& row : _rows) {
            if (row.typeWord == typeWord) {
                return true;
            }
        }
        return false;
    }

private:
    std::vector<Row> _rows;
};

/// A copy of `source`: a new component of its type word made by `manager`'s `create`, filled by the
/// source's copyAttributesTo. Null, with a log line naming the owner (`ownerKind` `ownerName`) and the
/// component (`kind`), when the word has no type.
template <typename Component, typename Manager>
Component* copyByTypeWord(Component* source, const std::string& typeWord, const Manager* manager,
                          Component* (Manager::*create)(const std::string&) const, const char* ownerKind,
                          const std::string& ownerName, const char* kind) {
    Component* copy = (manager->*create)(typeWord);
    if (copy == nullptr) {
        log("nimbus: %s '%s': %s '%s' of type '%s' is not copied: no such type", ownerKind, ownerName.c_str(),
            kind, source->getName().c_str(), typeWord.c_str());
        return nullptr;
    }
    source->copyAttributesTo(copy);
    return copy;
}

} // namespace tessel
