// The ranking order kept in memory against the same keys sorted whole: places after every insert and
// erase, across block splits and emptied blocks, and keys it does not hold.
#include "RankOrder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

namespace {

RankKey keyOf(int score, int tieScore, int player) {
    char account[33];
    std::snprintf(account, sizeof account, "%032x", player);
    return RankKey{score, tieScore, accountBytes(account)};
}

// The places a plain sort gives.
void expectSamePlaces(const RankOrder& order, std::vector<RankKey> keys) {
    std::sort(keys.begin(), keys.end(), ranksAhead);
    ASSERT_EQ(order.size(), keys.size());
    for (size_t i = 0; i < keys.size(); ++i) {
        ASSERT_EQ(order.placeOf(keys[i]), i + 1) << "key " << i;
    }
}

TEST(RankOrder, RanksByScoreThenTieScoreThenAccountText) {
    RankOrder order;
    order.assign({keyOf(5, 1, 2), keyOf(5, 1, 1), keyOf(5, 9, 3), keyOf(7, 0, 4)});
    EXPECT_EQ(order.placeOf(keyOf(7, 0, 4)), 1u);
    EXPECT_EQ(order.placeOf(keyOf(5, 9, 3)), 2u);
    EXPECT_EQ(order.placeOf(keyOf(5, 1, 1)), 3u);
    EXPECT_EQ(order.placeOf(keyOf(5, 1, 2)), 4u);
    // The account's bytes keep its text's order: "...0a" after "...09".
    EXPECT_TRUE(ranksAhead(keyOf(1, 1, 9), keyOf(1, 1, 10)));
    EXPECT_EQ(order.placeOf(keyOf(5, 1, 5)), 0u);
    EXPECT_EQ(order.placeOf(keyOf(100, 0, 4)), 0u);
    EXPECT_FALSE(order.erase(keyOf(5, 2, 1)));
}

TEST(RankOrder, PlacesMatchAPlainSortThroughInsertsAndErasesAcrossBlocks) {
    std::mt19937 random(7);
    RankOrder order;
    std::vector<RankKey> keys;
    for (int i = 0; i < 3000; ++i) {
        keys.push_back(keyOf(static_cast<int>(random() % 50), static_cast<int>(random() % 5), i));
    }
    order.assign(keys);
    expectSamePlaces(order, keys);
    // Players climbing: each key leaves its place and takes a new one, as an update does.
    for (int round = 0; round < 4000; ++round) {
        const size_t at = random() % keys.size();
        ASSERT_TRUE(order.erase(keys[at]));
        keys[at].score += static_cast<int>(random() % 40);
        order.insert(keys[at]);
    }
    expectSamePlaces(order, keys);
    // New players, all with the same scores: a run of ties grows one block past its split.
    for (int i = 3000; i < 6000; ++i) {
        keys.push_back(keyOf(20, 2, i));
        order.insert(keys.back());
    }
    expectSamePlaces(order, keys);
    // Emptied blocks go; the order still answers.
    std::shuffle(keys.begin(), keys.end(), random);
    while (keys.size() > 10) {
        ASSERT_TRUE(order.erase(keys.back()));
        keys.pop_back();
    }
    expectSamePlaces(order, keys);
}

} // namespace
