// The game's shared helpers: splitting and replacing text, the random numbers and weighted draws, node
// tree pausing and frame animations from the sprite-frame cache.
#include "data/GameUtils.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "2d/Animation.h"
#include "2d/AnimationCache.h"
#include "2d/Node.h"
#include "2d/SpriteFrame.h"
#include "2d/SpriteFrameCache.h"
#include "base/Director.h"
#include "base/TextJoin.h"
#include "support/LogCapture.h"

namespace {

// The pieces are appended to the caller's list, which is not cleared first, so every row starts
// with "kept" already in it. One separator always yields two pieces, even next to another one or
// at the end: "5--6" gives "5", "" and "6". An empty text still gives one empty piece, not none.
TEST(GameUtils, SplitStringKeepsEmptyPieces) {
    struct Row {
        const char* text;
        std::vector<std::string> pieces;
    };
    const Row rows[] = {
        {"2016-6-12", {"2016", "6", "12"}},
        {"5--6", {"5", "", "6"}},
        {"5-6-", {"5", "6", ""}},
        {"", {""}},
        {"alone", {"alone"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        std::vector<std::string> pieces{"kept"};
        splitString(row.text, "-", pieces);
        std::vector<std::string> expected{"kept"};
        expected.insert(expected.end(), row.pieces.begin(), row.pieces.end());
        EXPECT_EQ(pieces, expected);
    }
}

// The call edits its argument in place and also answers the result, so both are compared. The row
// "aXa" with "a" to "aa" shows why the search has to resume behind the inserted text: from its
// start it would find the new "a" again and never finish.
TEST(GameUtils, ReplaceAllNeverSearchesInsertedText) {
    struct Row {
        const char* text;
        const char* from;
        const char* to;
        const char* expected;
    };
    // In the second row the source text holds a backslash and the letter n as two characters, and
    // the replacement is one real line break.
    const Row rows[] = {
        {" a b  c ", " ", "", "abc"},
        {"one\\ntwo\\n", "\\n", "\n", "one\ntwo\n"},
        {"aXa", "a", "aa", "aaXaa"},
        {"none", "z", "y", "none"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        std::string text = row.text;
        EXPECT_EQ(replaceAll(text, row.from, row.to), row.expected);
        EXPECT_EQ(text, row.expected);
    }
}

TEST(GameUtils, RandomIntCoversBothEndsAndNothingOutside) {
    srand(7);
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(randomInt(3, 3), 3);
    }
    // With 101 possible values and 20000 draws each value is expected about 198 times, so a value
    // missing from the set means it cannot be drawn, not that luck was bad. A range that left out
    // either end would give 100.
    std::set<int32_t> seen;
    for (int i = 0; i < 20000; ++i) {
        const int32_t v = randomInt(0, 100);
        ASSERT_GE(v, 0);
        ASSERT_LE(v, 100);
        seen.insert(v);
    }
    EXPECT_EQ(seen.size(), 101u);
    for (int i = 0; i < 1000; ++i) {
        const float f = randomFloat(-2.0f, 5.0f);
        ASSERT_GE(f, -2.0f);
        ASSERT_LE(f, 5.0f);
    }
}

// While a seed is fixed, seedRandom restarts the same sequence instead of taking a new seed. The
// first draws come before any call of seedRandom, so fixRandomSeed has to seed at once as well.
TEST(GameUtils, AFixedSeedSurvivesClockSeedingUntilCleared) {
    // Eight numbers out of about a million values each make an accidental match of two sequences
    // practically impossible, which the final inequality relies on.
    auto draws = [] {
        std::vector<int32_t> out;
        for (int i = 0; i < 8; ++i) {
            out.push_back(randomInt(0, 1 << 20));
        }
        return out;
    };
    fixRandomSeed(1234);
    const std::vector<int32_t> first = draws();
    seedRandom();
    EXPECT_EQ(draws(), first);
    seedRandom();
    seedRandom();
    EXPECT_EQ(draws(), first);
    // The seed is shared by the whole process, so it is released before the test ends. The plain
    // srand that follows gives the same draws, which shows that a fixed seed is nothing more than
    // srand with that number.
    releaseRandomSeed();
    srand(1234);
    EXPECT_EQ(draws(), first);
    seedRandom();
    EXPECT_NE(draws(), first);
}

TEST(GameUtils, WeightedPicksAreDistinctAndSkipZeroWeightsWhilePositiveOnesRemain) {
    struct Row {
        const char* name;
        std::vector<int32_t> weights;
        int picks;
        std::vector<int32_t> expected; // empty: checked by the rules only
    };
    // Where chance decides the order, expected stays empty and only the rules are checked. For {0,
    // 5, 0, 3} with four picks, indices 1 and 3 come first in either order, then the two zeros.
    const Row rows[] = {
        {"all zero take list order", {0, 0, 0}, 2, {0, 1}},
        {"zeros after the positive ones", {0, 5, 0, 3}, 4, {}},
        {"one positive weight first", {0, 0, 9}, 1, {2}},
        {"more picks than weights", {4, 4}, 5, {}},
        {"no picks", {1, 2}, 0, {}},
    };
    // One seed could meet the rules by luck, so each row is drawn under fifty of them.
    for (int seed = 1; seed <= 50; ++seed) {
        srand(unsigned(seed));
        for (const Row& row : rows) {
            SCOPED_TRACE(row.name);
            std::vector<int32_t> weights = row.weights;
            std::vector<int32_t> picks;
            pickWeightedIndices(weights, picks, row.picks);
            EXPECT_EQ(weights, row.weights);
            // Asking for more picks than there are weights is no error: five picks from {4, 4}
            // give two, since an index is not drawn twice.
            EXPECT_EQ(picks.size(), std::min<size_t>(size_t(row.picks), row.weights.size()));
            EXPECT_EQ(std::set<int32_t>(picks.begin(), picks.end()).size(), picks.size());
            if (!row.expected.empty()) {
                EXPECT_EQ(picks, row.expected);
            }
            // No zero weight comes before every positive weight is taken.
            size_t positives = 0;
            for (int32_t w : row.weights) {
                positives += w > 0 ? 1 : 0;
            }
            for (size_t p = 0; p < picks.size() && p < positives; ++p) {
                EXPECT_GT(row.weights[size_t(picks[p])], 0) << "pick " << p;
            }
        }
    }
    const int32_t plain[] = {0, 0, 1};
    std::vector<int32_t> picks;
    // The array form takes the number of weights first and the number of picks last. Index 2 has
    // the only positive weight and leads; the zeros follow in list order.
    pickWeightedIndicesFromArray(3, plain, picks, 3);
    EXPECT_EQ(picks, (std::vector<int32_t>{2, 0, 1}));
}

TEST(GameUtils, WeightedPicksFollowTheWeights) {
    // The expected count is 1000 of 4000 with a standard deviation of about 27, so the limits 800
    // and 1200 lie some seven deviations away.
    srand(11);
    int firstCount = 0;
    const int draws = 4000;
    for (int i = 0; i < draws; ++i) {
        std::vector<int32_t> picks;
        pickWeightedIndices({1, 3}, picks, 1);
        firstCount += picks.at(0) == 0 ? 1 : 0;
    }
    // Weight 1 of 4: a quarter, far from the half that ignoring the weights would give.
    EXPECT_GT(firstCount, draws / 5);
    EXPECT_LT(firstCount, draws * 3 / 10);
}

// Writes its name into the shared list before passing the call on, so the list shows the order in
// which the nodes were reached. The list is only pointed to and must outlive the nodes.
class OrderNode : public tessel::Node {
public:
    explicit OrderNode(std::string name, std::vector<std::string>* log) : _log(log) { setName(name); }
    void pause() override {
        _log->push_back(tessel::joinText("pause ", getName()));
        Node::pause();
    }
    void resume() override {
        _log->push_back(tessel::joinText("resume ", getName()));
        Node::resume();
    }

private:
    std::vector<std::string>* _log;
};

TEST(GameUtils, PausingATreeVisitsTheNodeThenItsChildrenDepthFirst) {
    tessel::Director::getInstance();
    std::vector<std::string> log;
    auto* root = new OrderNode("root", &log);
    root->init();
    auto* a = new OrderNode("a", &log);
    auto* a1 = new OrderNode("a1", &log);
    auto* b = new OrderNode("b", &log);
    root->addChild(a);
    a->addChild(a1);
    root->addChild(b);
    pauseNodeTree(root);
    resumeNodeTree(root);
    // A null root is accepted and adds nothing to the list compared below.
    pauseNodeTree(nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"pause root", "pause a", "pause a1", "pause b", "resume root",
                                             "resume a", "resume a1", "resume b"}));
    // The test gives back the reference it got from each new. The children are still held by their
    // parents here and go when root, released last, goes.
    for (tessel::Node* n :
         {static_cast<tessel::Node*>(a1), static_cast<tessel::Node*>(a), static_cast<tessel::Node*>(b)}) {
        n->release();
    }
    root->release();
}

TEST(GameUtils, FrameAnimationsSkipMissingFramesAndComeFromTheCacheWhenKept) {
    tessel::SpriteFrameCache* frames = tessel::SpriteFrameCache::getInstance();
    // Number 2 is left out on purpose, to make a gap in the middle of the animation.
    for (int i : {0, 1, 3}) {
        frames->addSpriteFrame(tessel::SpriteFrame::createWithTexture(nullptr, tessel::Rect(0, 0, 8, 8),
                                                                      false, tessel::Vec2(),
                                                                      tessel::Size(8, 8)),
                               tessel::joinText("walk_", i, ".png"));
    }
    tessel::test::LogCapture capture;
    tessel::Animation* walk = createFrameAnimation("walk", 4, true, 0.1f);
    ASSERT_NE(walk, nullptr);
    EXPECT_TRUE(capture.sawLineContaining("walk_2.png"));
    ASSERT_EQ(walk->getFrames().size(), 3u);
    // A missing frame leaves no hole: walk_3 moves up to index 2.
    EXPECT_EQ(walk->getFrames().at(2)->getSpriteFrame(), frames->getSpriteFrameByName("walk_3.png"));
    EXPECT_FLOAT_EQ(walk->getDelayPerUnit(), 0.1f);
    // The cache is asked by name alone. The other count and delay of this call are ignored, and
    // the animation built first comes back.
    EXPECT_EQ(createFrameAnimation("walk", 1, false, 0.5f), walk);

    tessel::Animation* unkept = createFrameAnimation("walk_once", 0, false, 0.2f);
    ASSERT_NE(unkept, nullptr);
    EXPECT_EQ(tessel::AnimationCache::getInstance()->getAnimation("walk_once"), nullptr);
    // Both caches are process-wide, so they are emptied to keep these frames and the kept
    // animation out of later tests.
    tessel::AnimationCache::destroyInstance();
    tessel::SpriteFrameCache::destroyInstance();
}

} // namespace
