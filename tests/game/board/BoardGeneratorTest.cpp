// Board generation: the candidate score, the pick of the lowest candidate under a seed, refills and
// tables with nothing to generate.
#include "board/BoardGenerator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "board/BoardText.h"
#include "board/MatchFinder.h"
#include "data/GameUtils.h"
#include "support/LogCapture.h"

using namespace board;

namespace {

class BoardGenerator : public ::testing::Test {
protected:
    void TearDown() override { clearFixedRandomSeed(); }
};

TEST_F(BoardGenerator, ScoresMatchesNearPatternsAndTheBestSwapsOfTheNewIcons) {
    // (0, 0) and (0, 1) are new. They make no match (0). Near patterns: the gapped row from (0, 0) is
    // 5, the corners at (0, 2) to both sides 4 + 4. The best swap of a new icon: (0, 1) with (0, 2)
    // makes the T (0,2)-(2,2) x (0,2)-(0,4), kind 1 of five: 8. Total 13 + 8 * 1.0 = 21.
    int32_t types[kCells];
    int32_t locked[kCells];
    board_text::parse({"xxxxxxxx", "xxxxxxxx", "xxxxxxxx", "xxxxxxxx", "xx0xxxxx", "xx0xxxxx", "00x00xxx"},
                      types, locked);
    bool generated[kCells] = {};
    generated[0] = generated[1] = true;
    EXPECT_EQ(scoreBoardCandidate(types, locked, generated), 21);
    // Made matches count five times their plain score: a new run of three adds 10, and the swaps of
    // its cells that only rebuild it add nothing more.
    board_text::parse({"xxxxxxxx", "xxxxxxxx", "xxxxxxxx", "xxxxxxxx", "xxxxxxxx", "xxxxxxxx", "111xxxxx"},
                      types, locked);
    generated[2] = true;
    EXPECT_EQ(scoreBoardCandidate(types, locked, generated), 10);
}

TEST_F(BoardGenerator, TakesTheFirstLowestScoringCandidateOfTheSeededDraws) {
    for (uint32_t seed : {1u, 7u, 2016u}) {
        SCOPED_TRACE(seed);
        int32_t types[kCells];
        const int32_t locked[kCells] = {};
        std::fill(types, types + kCells, kToGenerate);
        setFixedRandomSeed(seed);
        generateBoard(types, locked, 100, 0, 0, false);

        // The same draws by hand: cell by cell, each of the 100 candidates its own colour.
        srand(seed);
        std::vector<std::vector<int32_t>> candidates(100, std::vector<int32_t>(kCells));
        for (int index = 0; index < kCells; ++index) {
            for (auto& candidate : candidates) {
                candidate[size_t(index)] = randomEleType();
            }
        }
        bool generated[kCells];
        std::fill(generated, generated + kCells, true);
        size_t best = 0;
        int bestScore = 0;
        for (size_t i = 0; i < candidates.size(); ++i) {
            const int score = scoreBoardCandidate(candidates[i].data(), locked, generated);
            if (i == 0 || score < bestScore) {
                best = i;
                bestScore = score;
            }
        }
        EXPECT_EQ(std::vector<int32_t>(types, types + kCells), candidates[best]);

        int32_t again[kCells];
        std::fill(again, again + kCells, kToGenerate);
        setFixedRandomSeed(seed);
        generateBoard(again, locked, 100, 0, 0, false);
        EXPECT_EQ(std::vector<int32_t>(again, again + kCells), std::vector<int32_t>(types, types + kCells));
    }
}

TEST_F(BoardGenerator, FillsOnlyTheCellsToGenerate) {
    int32_t types[kCells];
    int32_t locked[kCells];
    board_text::parse({"01230123", "12301230", "s.s.s.s.", "30123012", "01230123", "12301230", "23012301"},
                      types, locked);
    const std::vector<int32_t> before(types, types + kCells);
    setFixedRandomSeed(5);
    generateBoard(types, locked, 100, 0, 0, false);
    EXPECT_EQ(std::vector<int32_t>(types, types + kCells), before);

    // A refill of the top two rows and one hole: only those cells change, each to a colour.
    std::vector<int> refill;
    for (int index = 5 * kColumns; index < kCells; ++index) {
        refill.push_back(index);
    }
    refill.push_back(cellIndex(0, 3));
    for (int index : refill) {
        types[index] = kToGenerate;
    }
    generateBoard(types, locked, 100, 0, 0, false);
    for (int index = 0; index < kCells; ++index) {
        SCOPED_TRACE(index);
        if (std::find(refill.begin(), refill.end(), index) != refill.end()) {
            EXPECT_TRUE(isColour(types[index]));
        } else {
            EXPECT_EQ(types[index], before[size_t(index)]);
        }
    }
}

TEST_F(BoardGenerator, TheTutorialFightGetsSlatesAndBadArgumentsChangeNothing) {
    int32_t types[kCells];
    const int32_t locked[kCells] = {};
    std::fill(types, types + kCells, kToGenerate);
    types[0] = 2;
    generateBoard(types, locked, 100, 0, 0, true);
    EXPECT_EQ(types[0], 2);
    for (int index = 1; index < kCells; ++index) {
        EXPECT_EQ(types[index], kTutorialSlate);
    }

    tessel::test::LogCapture capture;
    std::fill(types, types + kCells, kToGenerate);
    generateBoard(types, locked, 0, 0, 0, false);
    EXPECT_TRUE(capture.sawLineContaining("board: generateBoard asked for 0 candidates"));
    EXPECT_EQ(types[10], kToGenerate);
    // A pick past the candidates takes the last, the highest scoring one.
    generateBoard(types, locked, 3, 5, 5, false);
    EXPECT_TRUE(capture.sawLineContaining("pick 5 is outside its 3 candidates"));
    for (int index = 0; index < kCells; ++index) {
        EXPECT_TRUE(isColour(types[index]));
    }
}

} // namespace
