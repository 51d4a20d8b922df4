// The healer's board skills of the party on a real board: random upgrades and the beam.
#include <gtest/gtest.h>

#include <cstdlib>

#include "2d/Scene.h"
#include "board/BoardScreenFixture.h"
#include "board/CrushLayer.h"
#include "board/EleIcon.h"
#include "fight/Player.h"

namespace {

using tessel::Vec2;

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

using PartyOnTheBoard = BoardScreenTest;

TEST_F(PartyOnTheBoard, RandomUpgradesRaisePlainColourIconsAndGiveUpAfterThirtyTries) {
    ASSERT_NE(makeBoard(), nullptr);
    Player* party = Player::create();
    scene->addChild(party);
    const int plain = colourIconsOfLevel(crush, 0);
    ASSERT_GE(plain, 3);
    const size_t children = crush->getChildrenCount();
    EXPECT_TRUE(party->upgradeRandomIcons(3, true, crush->getCellPosition(0, 0)));
    EXPECT_EQ(crush->getChildrenCount(), children + 3) << "a beam to each raised icon";
    const tessel::Node* beam = crush->getChildren().back();
    EXPECT_EQ(beam->getAnchorPoint(), Vec2(1.0f, 0.5f));
    EXPECT_EQ(beam->getPosition(), crush->getCellPosition(0, 0));
    EXPECT_EQ(colourIconsOfLevel(crush, 0), plain - 3);
    EXPECT_EQ(colourIconsOfLevel(crush, 1), 3);

    // Nothing left to raise: thirty tries of a row and a column each, then false.
    for (int row = 0; row < board::kRows; ++row) {
        for (int col = 0; col < board::kColumns; ++col) {
            if (EleIcon* icon = crush->getEleIcon(row, col)) {
                icon->setLevel(1);
            }
        }
    }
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
