// A fixed table of script keywords by position, shared by the particle and the material keywords.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace tessel {

/// `kSlots` texts indexed by position; the positions the words do not fill hold empty texts. Built at
/// compile time, so it exists before any script is compiled and never changes. Names are compared with
/// an entry as whole texts, byte for byte (case-sensitive).
template <class Keyword, size_t kSlots> class NBKeywordTable {
public:
    /// Fills positions 0.. in the order of `words`; there must be no more words than slots.
    template <size_t kWordCount>
    consteval explicit NBKeywordTable(const std::string_view (&words)[kWordCount]) {
        static_assert(kWordCount == static_cast<size_t>(Keyword::Count), "one word for each keyword");
        static_assert(kWordCount <= kSlots, "more words than slots");
        for (size_t i = 0; i < kWordCount; ++i) {
            _entries[i] = words[i];
        }
    }

    /// The text of a keyword.
    constexpr std::string_view operator[](Keyword keyword) const {
        return _entries[static_cast<size_t>(keyword)];
    }

    /// The text at a position; empty past the last word and past the end of the table.
    constexpr std::string_view at(size_t position) const {
        return position < kSlots ? _entries[position] : std::string_view();
    }

    static constexpr size_t size() { return kSlots; }

private:
    std::array<std::string_view, kSlots> _entries{};
};

} // namespace tessel
