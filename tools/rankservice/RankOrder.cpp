/*
 * Keeps a ranking's keys in consecutive blocks, each sorted and none empty, so that an insert or
 * erase shifts keys inside one block instead of the whole ranking. A lookup first picks the block
 * by its last key (blockFor) and then searches within it. There is no lock here: RankDatabase
 * makes its calls under its own.
 */
#include "RankOrder.h"

#include <algorithm>

// Each pair of digits makes one byte, high digit first: "a3" gives 10 * 16 + 3 = 163. Other
// characters count as 0 and a short text leaves zero bytes at the end, so distinct keys rely on
// accounts of 32 lower-case hex digits.
std::array<uint8_t, 16> accountBytes(const std::string& account) {
    const auto nibble = [](char c) -> uint8_t {
        return c >= '0' && c <= '9' ? static_cast<uint8_t>(c - '0')
                                    : (c >= 'a' && c <= 'f' ? static_cast<uint8_t>(c - 'a' + 10) : 0);
    };
    std::array<uint8_t, 16> bytes{};
    for (size_t i = 0; i < bytes.size() && 2 * i + 1 < account.size(); ++i) {
        bytes[i] = static_cast<uint8_t>(nibble(account[2 * i]) << 4 | nibble(account[2 * i + 1]));
    }
    return bytes;
}

bool ranksAhead(const RankKey& a, const RankKey& b) {
    if (a.score != b.score) {
        return a.score > b.score;
    }
    if (a.tieScore != b.tieScore) {
        return a.tieScore > b.tieScore;
    }
    return a.account < b.account;
}

void RankOrder::assign(std::vector<RankKey> keys) {
    std::sort(keys.begin(), keys.end(), ranksAhead);
    _blocks.clear();
    _size = keys.size();
    // 1100 keys make blocks of 512, 512 and 76.
    for (size_t at = 0; at < keys.size(); at += kBlockKeys) {
        const auto begin = keys.begin() + static_cast<long>(at);
        _blocks.emplace_back(begin, begin + static_cast<long>(std::min(kBlockKeys, keys.size() - at)));
    }
}

size_t RankOrder::blockFor(const RankKey& key) const {
    const auto found =
        std::partition_point(_blocks.begin(), _blocks.end(), [&key](const std::vector<RankKey>& block) {
            return ranksAhead(block.back(), key);
        });
    return static_cast<size_t>(found - _blocks.begin());
}

void RankOrder::insert(const RankKey& key) {
    if (_blocks.empty()) {
        _blocks.push_back({key});
        _size = 1;
        return;
    }
    // A key behind all the others finds no block and joins the last one.
    const size_t index = std::min(blockFor(key), _blocks.size() - 1);
    std::vector<RankKey>& block = _blocks[index];
    block.insert(std::lower_bound(block.begin(), block.end(), key, ranksAhead), key);
    ++_size;
    // The 1025th key splits a block into 512 and 513. The reference block must not be used after
    // the insertion into _blocks, which may move the blocks.
    if (block.size() > 2 * kBlockKeys) {
        std::vector<RankKey> upper(block.begin() + static_cast<long>(kBlockKeys), block.end());
        block.resize(kBlockKeys);
        _blocks.insert(_blocks.begin() + static_cast<long>(index) + 1, std::move(upper));
    }
}

bool RankOrder::erase(const RankKey& key) {
    const size_t index = blockFor(key);
    if (index >= _blocks.size()) {
        return false;
    }
    std::vector<RankKey>& block = _blocks[index];
    const auto at = std::lower_bound(block.begin(), block.end(), key, ranksAhead);
    if (at == block.end() || !(*at == key)) {
        return false;
    }
    block.erase(at);
    --_size;
    // blockFor reads the last key of the blocks it probes, so an empty one must not stay.
    if (block.empty()) {
        _blocks.erase(_blocks.begin() + static_cast<long>(index));
    }
    return true;
}

size_t RankOrder::placeOf(const RankKey& key) const {
    const size_t index = blockFor(key);
    if (index >= _blocks.size()) {
        return 0;
    }
    const std::vector<RankKey>& block = _blocks[index];
    const auto at = std::lower_bound(block.begin(), block.end(), key, ranksAhead);
    if (at == block.end() || !(*at == key)) {
        return 0;
    }
    // Index 3 in the third block, behind two of 512, is place 1024 + 3 + 1 = 1028.
    size_t before = 0;
    for (size_t i = 0; i < index; ++i) {
        before += _blocks[i].size();
    }
    return before + static_cast<size_t>(at - block.begin()) + 1;
}
