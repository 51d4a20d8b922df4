// The rows of a Nimbus type registry: a script type word, the function that makes a component of that
// type and the translator of the type's own script properties. Each manager keeps its rows in the order
// they are tried; the first row of a word wins.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "base/Log.h"

namespace tessel {

class NBScriptTranslator;

template <typename Component> class NBTypeTable {
public:
    /// Makes a new component with its class defaults, autoreleased; null when memory runs out.
    using Create = Component* (*)();

    /// Either part may be missing: a type added from outside has no translator, and a word that other
    /// types' translators fall back to may have a translator but make nothing.
    struct Row {
        std::string typeWord;
        Create create;
        NBScriptTranslator* translator;
    };

    /// The row of a class whose static create makes it:
    /// NBTypeTable<NBEmitter>::rowOf<SomeEmitter>("Some", &someTranslator).
    template <typename Kind> static Row rowOf(std::string typeWord, NBScriptTranslator* translator) {
        return {std::move(typeWord), []() -> Component* { return Kind::create(); }, translator};
    }

    explicit NBTypeTable(std::vector<Row> rows) : _rows(std::move(rows)) {}

    /// A new component of the type word (exact, case-sensitive), or null for a word whose rows make none.
    Component* create(const std::string& typeWord) const {
        const Row* row = find(typeWord, &Row::create);
        return row != nullptr ? row->create() : nullptr;
    }

    /// The translator of the type word's own properties (not owned), or null for a word with none.
    NBScriptTranslator* translatorOf(const std::string& typeWord) const {
        const Row* row = find(typeWord, &Row::translator);
        return row != nullptr ? row->translator : nullptr;
    }

    /// Adds a row after the engine's for a type defined elsewhere (a tool's, a test's). False, and no
    /// change, when the word already makes a component or there is no function.
    bool addType(const std::string& typeWord, Create create) {
        if (create == nullptr || hasType(typeWord)) {
            return false;
        }
        _rows.push_back({typeWord, create, nullptr});
        return true;
    }

    /// Whether a row of the word makes a component.
    bool hasType(const std::string& typeWord) const { return find(typeWord, &Row::create) != nullptr; }

private:
    /// The first row of the word whose `part` is set, or null.
    template <typename Part> const Row* find(const std::string& typeWord, Part Row::*part) const {
        for (const Row& row : _rows) {
            if (row.*part != nullptr && row.typeWord == typeWord) {
                return &row;
            }
        }
        return nullptr;
    }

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
