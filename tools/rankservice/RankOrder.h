// One ranking's order kept in memory beside its table, so that a player's place costs a few
// microseconds however many players there are: the keys sorted in blocks of a bounded size; a place is
// the sizes of the blocks before plus a search in one. The table stays the record: the order is read
// from it at start and follows each committed write.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct RankKey {
    int32_t score = 0;    ///< the first order: the run (weekly) or the level (all-time); higher first
    int32_t tieScore = 0; ///< the second: the level (weekly), 0 (all-time); higher first
    std::array<uint8_t, 16> account{}; ///< last, in the order of its hex text: the tie-break

    bool operator==(const RankKey&) const = default;
};

/// The account's 32 hex digits as the key's bytes (in the same order as the text sorts).
std::array<uint8_t, 16> accountBytes(const std::string& account);

/// Whether a ranks ahead of b.
bool ranksAhead(const RankKey& a, const RankKey& b);

class RankOrder {
public:
    /// Replaces the order with the keys (any order, no two equal).
    void assign(std::vector<RankKey> keys);
    void insert(const RankKey& key);
    /// False when the key is not in the order.
    bool erase(const RankKey& key);
    /// The key's place, 1 first; 0 when it is not in the order.
    size_t placeOf(const RankKey& key) const;
    size_t size() const { return _size; }

private:
    // A block splits past twice this size: a search, an insert or an erase moves at most that many keys.
    static constexpr size_t kBlockKeys = 512;

    /// The first block whose last key does not rank ahead of the key (the block it belongs in).
    size_t blockFor(const RankKey& key) const;

    std::vector<std::vector<RankKey>> _blocks;
    size_t _size = 0;
};
