// The party's board skills on a real board: random upgrades, the strike on special elements, and the
// beam.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "2d/Scene.h"
#include "board/BoardScreenFixture.h"
#include "board/CrushLayer.h"
#include "board/EleIcon.h"
#include "fight/Player.h"

namespace {

using tessel::Vec2;

// Types 0 to 3 are the colour icons. Empty cells give a null icon and are skipped, and the
// condition adds 1 or 0.
int colourIconsOfLevel(const CrushLayer* crush, int level) {
    int count = 0;
    for (int row = 0; row < board::kRows; ++row) {
        for (int col = 0; col < board::kColumns; ++col) {
            const EleIcon* icon = crush->getEleIcon(row, col);
            count += icon && icon->getType() >= 0 && icon->getType() <= 3 && icon->getLevel() == level;
        }
    }
    return count;
}

class PartyOnTheBoard : public BoardScreenTest {
protected:
    // Returns null when no board could be made, so callers assert on the result. The quiet layout
    // is set before the test places its own elements.
    Player* boardWithParty() {
        if (!makeBoard()) {
            return nullptr;
        }
        layOut(kQuiet);
        Player* party = Player::create();
        scene->addChild(party);
        return party;
    }
    // Turns the icon already in the cell into another type at level 0; the cell must not be empty.
    EleIcon* place(int type, int row, int col) {
        EleIcon* icon = crush->getEleIcon(row, col);
        icon->changeType(type, 0);
        return icon;
    }
};

TEST_F(PartyOnTheBoard, TheStrikeBreaksSpecialsUpToItsStrengthInListOrderUntilItsCount) {
    struct Case {
        int strength, count;
        bool fromEnd;
        std::vector<bool> broken; // thorn (1, 1), thunder (2, 2), thorn (3, 3), thorn (4, 4)
    };
    // A count of -1 sets no limit. An element too strong to break is passed over without using up
    // the count: in the third case the strike takes (1, 1), skips the thunder and goes on to (3,
    // 3).
    const Case cases[] = {
        {0, -1, true, {true, false, true, true}},  // the whole list; thunder needs strength 2
        {0, 2, true, {false, false, true, true}},  // the newest two
        {0, 2, false, {true, false, true, false}}, // the oldest two it can break; thunder skipped
        {2, 1, false, {true, false, false, false}}, {2, -1, true, {true, true, true, true}},
    };
    const BoardCell cells[] = {{1, 1}, {2, 2}, {3, 3}, {4, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "strength " << c.strength << ", count " << c.count
                                        << (c.fromEnd ? ", from the end" : ", from the start"));
        Player* party = boardWithParty();
        ASSERT_NE(party, nullptr);
        // The order of these calls is the order of the board's list, which the cases with fromEnd
        // depend on: (4, 4) is the newest and (1, 1) the oldest.
        place(10, 1, 1);
        place(7, 2, 2);
        place(10, 3, 3);
        place(10, 4, 4);
        // Taken as a baseline, so the check below counts what was removed, whatever the list held.
        const size_t listed = crush->getEffectIcons().size();
        EXPECT_TRUE(party->breakSpecials(c.strength, c.count, c.fromEnd, false, Vec2{}));
        size_t left = listed;
        for (size_t i = 0; i < 4; ++i) {
            // No beams were asked for, so the cells are already empty when the call returns and no
            // frame has to be stepped.
            EXPECT_EQ(crush->getEleIcon(cells[i].row, cells[i].col) == nullptr, bool(c.broken[i])) << i;
            left -= c.broken[i] ? 1 : 0;
        }
        EXPECT_EQ(crush->getEffectIcons().size(), left) << "broken elements leave the board's list";
        // A new board is made for the next case, since a broken element cannot be struck again.
        scene->removeAllChildren();
        step();
    }
}

TEST_F(PartyOnTheBoard, TheStrikeWithBeamsHitsAfterTheBeamAndNothingToBreakIsFalse) {
    Player* party = boardWithParty();
    ASSERT_NE(party, nullptr);
    EXPECT_FALSE(party->breakSpecials(2, -1, true, true, Vec2{})) << "no special on the board";
    EleIcon* thorn = place(10, 3, 3);
    // Keeps the icon readable after the board drops it, so its missing parent can be checked half
    // a second later.
    thorn->retain();
    const size_t children = crush->getChildrenCount();
    EXPECT_TRUE(party->breakSpecials(0, -1, false, true, crush->getCellPosition(0, 0)));
    EXPECT_EQ(crush->getEleIcon(3, 3), nullptr) << "its cell is free at once";
    EXPECT_EQ(crush->getChildrenCount(), children + 1) << "one beam";
    EXPECT_EQ(thorn->getParent(), crush) << "the icon waits for its beam";
    stepSeconds(0.5f);
    EXPECT_EQ(thorn->getParent(), nullptr);
    thorn->release();
    EXPECT_FALSE(party->breakSpecials(0, -1, false, false, Vec2{})) << "nothing left to break";
}

TEST_F(PartyOnTheBoard, RandomUpgradesRaisePlainColourIconsAndGiveUpAfterThirtyTries) {
    ASSERT_NE(makeBoard(), nullptr);
    Player* party = Player::create();
    scene->addChild(party);
    const int plain = colourIconsOfLevel(crush, 0);
    // Three icons are to be raised, so fewer plain ones would make the counts below meaningless.
    ASSERT_GE(plain, 3);
    const size_t children = crush->getChildrenCount();
    EXPECT_TRUE(party->upgradeRandomIcons(3, true, crush->getCellPosition(0, 0)));
    EXPECT_EQ(crush->getChildrenCount(), children + 3) << "a beam to each raised icon";
    const tessel::Node* beam = crush->getChildren().back();
    // The beam is anchored at the middle of its right edge and placed at the start point, so it
    // can be turned and stretched from there.
    EXPECT_EQ(beam->getAnchorPoint(), Vec2(1.0f, 0.5f));
    EXPECT_EQ(beam->getPosition(), crush->getCellPosition(0, 0));
    EXPECT_EQ(colourIconsOfLevel(crush, 0), plain - 3);
    EXPECT_EQ(colourIconsOfLevel(crush, 1), 3);

    // Nothing left to raise: thirty tries of a row and a column each, then false.
    for (int row = 0; row < board::kRows; ++row) {
        for (int col = 0; col < board::kColumns; ++col) {
            if (EleIcon* icon = crush->getEleIcon(row, col)) {
                // With the whole board at level 1 no try can find a plain icon, which forces the
                // failing path.
                icon->setLevel(1);
            }
        }
    }
    // Counts the random draws without a hook: after the same seed, the next number agrees with the
    // 61st of the sequence if the call drew 30 * 2 = 60. Nothing else may draw in between.
    std::srand(77);
    EXPECT_FALSE(party->upgradeRandomIcons(5, false, Vec2{}));
    const int next = std::rand();
    std::srand(77);
    for (int draw = 0; draw < 60; ++draw) {
        std::rand();
    }
    EXPECT_EQ(std::rand(), next) << "exactly 30 tries";
    stepSeconds(1.0f);
    EXPECT_EQ(crush->getChildrenCount(), children) << "the beams fade and leave";
}

} // namespace
