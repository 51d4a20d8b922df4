// The special elements and the states on the board on screen: how hits, matches, collection and monster
// rounds break them, what they fire, and the board effects they call.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "2d/Scene.h"
#include "2d/SpriteFrameCache.h"
#include "base/TextJoin.h"
#include "board/BoardScreenFixture.h"
#include "board/CrushLayer.h"
#include "board/EleIcon.h"
#include "data/GameUtils.h"
#include "data/ParamMgr.h"
#include "data/ParamRecords.h"
#include "fight/FightLayer.h"
#include "fight/FlyWeak.h"
#include "fight/Monster.h"
#include "level/GameLayer.h"

using namespace tessel;
using namespace board;

namespace {

constexpr int kTreasureMimic = 5; // the bundle's first locked monster

class SpecialElements : public BoardScreenTest {
protected:
    // The mode and the task are set before the board is made, so a test that wants other aims must
    // change task before calling this. layOut then replaces the dealt icons with the fixed kQuiet
    // board, from which some tests read back the expected colours.
    void enterDungeon() {
        level = GameLayer::create();
        level->setFightMode(3);
        scene->addChild(level);
        field = level->getFightLayer();
        field->setDungeonTask(&task);
        ASSERT_NE(makeBoard(), nullptr);
        layOut(kQuiet);
    }
    // Changes the icon already in the cell, so the pointer returned is the one in the grid. The
    // cell must not be empty: a test that has cleared it has to fill it again first.
    EleIcon* place(int type, int row, int col) {
        EleIcon* icon = crush->getEleIcon(row, col);
        icon->changeType(type, 0);
        return icon;
    }
    // Missiles of a kind on the field.
    int missiles(int kind) {
        int count = 0;
        for (Node* child : field->getChildren()) {
            const auto* weak = dynamic_cast<FlyWeak*>(child);
            // The cast gives null for children that are not missiles. In the tests below kind 0
            // comes from fire, 1 from a boom, 2 from thunder and 3 from a recover element.
            count += weak && weak->getType() == kind;
        }
        return count;
    }
    GameLayer* level = nullptr;
    FightLayer* field = nullptr;
    // Each aim pairs a mission number with its goal. Mission 7 counts broken ice of state 2, 6 ice
    // of state 1 and 8 broken thorns.
    InstanceTask task{7, 0, 20, 0, {}, {}, {{7, 10}, {6, 10}, {8, 10}}, "Break everything"};
};

TEST_F(SpecialElements, ABoomBreaksSilentlyAtItsThirdNeighbourHitAndAloneFiresAtRoundFour) {
    enterDungeon();
    EleIcon* hit = place(5, 3, 3);
    EXPECT_FALSE(hit->hitByNeighbour());
    EXPECT_FALSE(hit->hitByNeighbour());
    EXPECT_TRUE(hit->hitByNeighbour());
    EXPECT_EQ(missiles(1), 0) << "broken, not fired";
    EleIcon* alone = place(5, 1, 1);
    // Firing takes the icon off the layer, which can drop its last reference, so the test holds
    // one of its own to read the parent and the special afterwards.
    alone->retain();
    for (int round = 1; round <= 3; ++round) {
        EXPECT_FALSE(alone->tickRound()) << round;
    }
    EXPECT_TRUE(alone->tickRound());
    EXPECT_EQ(missiles(1), 4) << "one strike toward each slot";
    EXPECT_EQ(alone->getParent(), nullptr);
    EXPECT_EQ(alone->getSpecial(), nullptr);
    alone->release();
}

TEST_F(SpecialElements, AVolcanoShowsEachNeighbourHitAndBreaksAtTheThirdWithoutSpreadingFire) {
    enterDungeon();
    EleIcon* volcano = place(6, 3, 3);
    volcano->retain();
    EXPECT_EQ(movementOf(volcano), "daiji_1_0");
    EXPECT_FALSE(volcano->hitByNeighbour());
    EXPECT_EQ(movementOf(volcano), "daiji_1_1");
    EXPECT_FALSE(volcano->hitByNeighbour());
    EXPECT_EQ(movementOf(volcano), "daiji_1_2");
    EXPECT_TRUE(volcano->hitByNeighbour());
    EXPECT_EQ(volcano->getSpecial(), nullptr);
    EXPECT_EQ(volcano->getParent(), nullptr);
    // The grid holds plain pointers, so the cell is emptied before the test lets go of the
    // volcano; otherwise the loop below could read a freed icon.
    crush->setEleIcon(3, 3, nullptr); // as the crush empties its cell
    volcano->release();
    for (EleIcon* const* cell = crush->getGrid(); cell != crush->getGrid() + kCells; ++cell) {
        EXPECT_FALSE(*cell && (*cell)->getState()) << "broken, not fired: no fire around it";
    }
}

TEST_F(SpecialElements, AtTheirLastRoundAVolcanoSetsItsNeighboursOnFireAndAnIceElementFreezesThem) {
    struct Row {
        int type;
        int rounds;
        BoardCell cell;
        int state;
    };
    // The volcano fires on its fifth round and the ice element on its fourth, so the loop expects
    // 4 and 3 quiet rounds first. Their blocks, rows 1 to 3 with columns 1 to 3 and rows 3 to 5
    // with columns 4 to 6, share no cell and lie inside the board, so both can reach 8 neighbours.
    const Row rows[] = {{6, 5, {2, 2}, 0}, {11, 4, {4, 5}, 1}};
    enterDungeon();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.type);
        EleIcon* special = place(row.type, row.cell.row, row.cell.col);
        special->retain();
        auto neighboursWithTheState = [&] {
            int count = 0;
            for (int dRow = -1; dRow <= 1; ++dRow) {
                for (int dCol = -1; dCol <= 1; ++dCol) {
                    const EleIcon* icon = crush->getEleIcon(row.cell.row + dRow, row.cell.col + dCol);
                    count += icon && icon != special && icon->getState() && icon->getState()->id == row.state;
                }
            }
            return count;
        };
        for (int round = 1; round < row.rounds; ++round) {
            EXPECT_FALSE(special->tickRound()) << round;
        }
        EXPECT_EQ(neighboursWithTheState(), 0);
        EXPECT_TRUE(special->tickRound());
        EXPECT_EQ(neighboursWithTheState(), 8);
        EXPECT_EQ(special->getParent(), nullptr);
        crush->setEleIcon(row.cell.row, row.cell.col, nullptr); // as the round state empties its cell
        special->release();
    }
    // A burning icon sends its fire at the party every round.
    EleIcon* burning = crush->getEleIcon(1, 1);
    ASSERT_EQ(burning->getState()->id, 0);
    // The round returns false because the burning icon stays on the board; each of the two rounds
    // adds one missile.
    EXPECT_FALSE(burning->tickRound());
    EXPECT_FALSE(burning->tickRound());
    EXPECT_EQ(missiles(0), 2);
}

// State 2 takes two matches and state 1 takes one. crushByMatch returns false even for the hit
// that clears the ice, because the match is spent on the state and the icon stays in its cell. The
// mission is counted once, when the state goes.
TEST_F(SpecialElements, IceBreaksAfterItsHitsAndCountsItsMissionWhileTheIconStays) {
    enterDungeon();
    EleIcon* twice = crush->getEleIcon(2, 2);
    ASSERT_TRUE(twice->setState(2));
    EXPECT_FALSE(twice->canFall());
    EXPECT_FALSE(twice->crushByMatch());
    EXPECT_NE(twice->getState(), nullptr);
    EXPECT_FALSE(twice->crushByMatch());
    EXPECT_EQ(twice->getState(), nullptr);
    EXPECT_EQ(field->getMissionProgress(7), 1);
    EleIcon* once = crush->getEleIcon(4, 4);
    ASSERT_TRUE(once->setState(1));
    EXPECT_FALSE(once->setState(1)) << "an equal rank is refused";
    EXPECT_FALSE(once->crushByMatch());
    EXPECT_EQ(field->getMissionProgress(6), 1);
    EXPECT_TRUE(once->canFall());
}

TEST_F(SpecialElements, AStonePetrifiesAColourUntilItBreaksAndNewIconsOfThatColourToo) {
    enterDungeon();
    EleIcon* stone = place(8, 0, 0);
    const int colour = stone->getLinkedColour();
    ASSERT_GE(colour, 0);
    EXPECT_TRUE(crush->isColourPetrified(colour));
    for (EleIcon* const* cell = crush->getGrid(); cell != crush->getGrid() + kCells; ++cell) {
        if (*cell && (*cell)->getType() == colour) {
            EXPECT_TRUE((*cell)->isPetrified());
        }
    }
    // A new icon of that colour entering from the top.
    EleIcon* top = crush->getEleIcon(6, 5);
    top->removeFromParent();
    crush->setEleIcon(6, 5, nullptr);
    ASSERT_TRUE(crush->planRefill());
    crush->doFall();
    EleIcon* entered = crush->getEleIcon(6, 5);
    ASSERT_NE(entered, nullptr);
    // The colour of the new icon is not fixed, so both outcomes are covered: petrified if it has
    // the stone's colour, not petrified otherwise.
    EXPECT_EQ(entered->isPetrified(), entered->getType() == colour);
    EXPECT_FALSE(stone->hitByNeighbour()) << "a falling element is not hit by neighbours";
    EXPECT_TRUE(stone->collect());
    EXPECT_FALSE(crush->isColourPetrified(colour));
    for (EleIcon* const* cell = crush->getGrid(); cell != crush->getGrid() + kCells; ++cell) {
        // Only the stone's pointer is compared, so nothing is read from it after collect.
        if (*cell && *cell != stone) {
            EXPECT_FALSE((*cell)->isPetrified());
        }
    }
}

TEST_F(SpecialElements, UnknownTypesAreLoggedAndMakeOrChangeNoIcon) {
    enterDungeon();
    for (int type : {-1, 16, 99}) {
        SCOPED_TRACE(type);
        EXPECT_EQ(EleIcon::create(type, 0), nullptr);
        EXPECT_TRUE(log.sawLineContaining(tessel::joinText("no element of type ", type)));
        EleIcon* icon = crush->getEleIcon(2, 2);
        // The state goes on first to show that a refused change leaves it alone as well as the
        // type. It has to come off at the end of the pass, because setState refuses an equal rank
        // and this assertion would fail in the next one.
        ASSERT_TRUE(icon->setState(1));
        icon->changeType(type, 0);
        EXPECT_EQ(icon->getType(), kQuiet[4][2] - '0') << "the icon stays as it was";
        EXPECT_NE(icon->getState(), nullptr);
        icon->removeState();
    }
}

TEST_F(SpecialElements, AllFourColoursPetrifiedLeaveNoneToPetrify) {
    enterDungeon();
    for (int colour = 0; colour < 4; ++colour) {
        crush->setColourPetrified(colour, true);
    }
    // With every colour petrified, -1 means none was chosen. Handing that -1 on to unpetrifyColour
    // has no check of its own; the call only has to return.
    EXPECT_EQ(crush->petrifyRandomColour(), -1);
    crush->unpetrifyColour(-1);
}

TEST_F(SpecialElements, SlatesBreakOnlyToStrongHitsAndThornsAtTheirFirstNeighbourHit) {
    enterDungeon();
    for (int type : {14, 15}) {
        EleIcon* slate = place(type, 3, 3);
        EXPECT_FALSE(slate->hitByNeighbour());
        EXPECT_FALSE(slate->crushByMatch());
        // The bound lies between 200 and 201: a hit must be above 200 to break a slate.
        EXPECT_FALSE(slate->hit(200, 0.0f));
        EXPECT_TRUE(slate->hit(201, 0.0f)) << type;
        // place needs an icon to change, so a new one goes both onto the layer and into the grid
        // before the second slate can be laid at (3, 3).
        crush->setEleIcon(3, 3, nullptr);
        EleIcon* fresh = EleIcon::create(0, 0);
        crush->addChild(fresh);
        crush->setEleIcon(3, 3, fresh);
    }
    EleIcon* thorn = place(10, 2, 2);
    EXPECT_TRUE(thorn->hitByNeighbour());
    EXPECT_EQ(field->getMissionProgress(8), 1);
}

TEST_F(SpecialElements, ThunderAndRecoverFireEveryRoundAndLeaveWhenCollected) {
    enterDungeon();
    EleIcon* thunder = place(7, 3, 3);
    EleIcon* recover = place(12, 3, 5);
    EXPECT_TRUE(thunder->canFall());
    EXPECT_FALSE(thunder->tickRound());
    EXPECT_FALSE(thunder->tickRound());
    EXPECT_FALSE(recover->tickRound());
    // Thunder fires four missiles a round, so its two rounds make 8, while the recover element's
    // single round makes one.
    EXPECT_EQ(missiles(2), 8);
    EXPECT_EQ(missiles(3), 1);
    EXPECT_TRUE(thunder->collect());
    EXPECT_EQ(missiles(2), 8) << "collection does not fire";
}

TEST_F(SpecialElements, AThornEyeFillsItsNeighboursInItsFirstRoundThenGrowsOneAtATime) {
    enterDungeon();
    EleIcon* eye = place(9, 3, 3);
    crush->getEleIcon(2, 3)->setState(1); // a frozen neighbour is not free
    EXPECT_FALSE(eye->tickRound());
    int thorns = 0;
    for (EleIcon* const* cell = crush->getGrid(); cell != crush->getGrid() + kCells; ++cell) {
        thorns += *cell && (*cell)->getType() == 10;
    }
    // Only the cells sharing a side with the eye are filled in the first round, at (4, 3), (3, 4)
    // and (3, 2); the diagonal ones are left for later growth.
    EXPECT_EQ(thorns, 3) << "up, right and left; the frozen icon below stays";
    EXPECT_EQ(crush->getEleIcon(4, 3)->getType(), 10);
    EXPECT_EQ(crush->getEleIcon(2, 3)->getType(), kQuiet[4][3] - '0');
    EXPECT_FALSE(eye->tickRound());
    int after = 0;
    for (EleIcon* const* cell = crush->getGrid(); cell != crush->getGrid() + kCells; ++cell) {
        after += *cell && (*cell)->getType() == 10;
    }
    EXPECT_EQ(after, 4) << "one more, next to the eye or its thorns";
}

// Empty cells are skipped, which the next test needs because it leaves a hole in the grid. The eye
// is type 9 and is not counted.
int thornsOn(const CrushLayer* crush) {
    int count = 0;
    for (EleIcon* const* cell = crush->getGrid(); cell != crush->getGrid() + kCells; ++cell) {
        count += *cell && (*cell)->getType() == 10;
    }
    return count;
}

TEST_F(SpecialElements, ThornsTakeAtMostTheFourFreeNeighboursAndAnEnclosedEyeSpawnsNone) {
    enterDungeon();
    place(9, 3, 3);
    crush->spawnThorns(4, 10, 8, {3, 3});
    EXPECT_EQ(thornsOn(crush), 4);
    for (BoardCell cell : {BoardCell{4, 3}, BoardCell{2, 3}, BoardCell{3, 4}, BoardCell{3, 2}}) {
        EXPECT_EQ(crush->getEleIcon(cell.row, cell.col)->getType(), 10) << cell.row << "," << cell.col;
    }
    // Either difference alone is enough to stop the spawn: a first argument of 3 instead of 4
    // here, a count of 0 in the next call.
    crush->spawnThorns(3, 10, 8, {5, 5});
    crush->spawnThorns(4, 10, 0, {5, 5});
    EXPECT_EQ(thornsOn(crush), 4) << "only a thorn eye's counts of 1 or more spawn";

    // An eye walled in by a special, a hole and frozen icons.
    EleIcon* eye = place(9, 1, 6);
    place(5, 2, 6);
    crush->getEleIcon(0, 6)->removeFromParent();
    crush->setEleIcon(0, 6, nullptr);
    ASSERT_TRUE(crush->getEleIcon(1, 5)->setState(1));
    ASSERT_TRUE(crush->getEleIcon(1, 7)->setState(2));
    // A large count and a single one must both find nothing. The total stays at the 4 thorns of
    // the first eye, which do not touch this one and so offer it no cell to grow into.
    for (int count : {8, 1}) {
        crush->spawnThorns(4, 10, count, eye->getCell());
        EXPECT_EQ(thornsOn(crush), 4) << count;
    }
}

TEST_F(SpecialElements, ADungeonKeyCountsItsMissionAndLaysTheNextWhileBelowTheGoal) {
    // The aim has to be in place before enterDungeon hands the task to the fight. With a goal of
    // 2, the first key collected is followed by another, since 1 is below 2, and the second by
    // none.
    task.aims = {{4, 2}};
    enterDungeon();
    EleIcon* key = place(13, 0, 6);
    auto keysOnTop = [this] {
        int keys = 0;
        for (int col = 0; col < kColumns; ++col) {
            // There is no null check here, so the top row must be full whenever this is called.
            keys += crush->getEleIcon(kRows - 1, col)->getType() == 13;
        }
        return keys;
    };
    ASSERT_EQ(keysOnTop(), 0) << "the quiet board replaced the fight's first key";
    EXPECT_TRUE(key->collect());
    EXPECT_EQ(field->getMissionProgress(4), 1);
    EXPECT_EQ(keysOnTop(), 1) << "a new key of 50 rounds";
    EleIcon* second = crush->getEleIcon(0, 1);
    second->changeType(13, 0);
    EXPECT_TRUE(second->collect());
    EXPECT_EQ(field->getMissionProgress(4), 2);
    EXPECT_EQ(keysOnTop(), 1) << "the goal is reached: no more keys";
}

TEST_F(SpecialElements, AKeyOnTheBottomRowOpensTheLockedMonsterOutsideDungeonsOrSaysThereIsNone) {
    enterDungeon();
    // The board stays as it was built for the dungeon; only the mode changes, and with it a
    // collected key looks for a locked monster.
    level->setFightMode(0);
    place(13, 0, 6);
    ASSERT_TRUE(crush->checkCrush());
    EXPECT_TRUE(crush->removeCollected());
    EXPECT_EQ(crush->getEleIcon(0, 6), nullptr);
    EXPECT_TRUE(log.sawLineContaining("opened no monster"));

    ASSERT_TRUE(ParamMgr::getInstance()->loadMonsters());
    Monster* chest = Monster::create(kTreasureMimic, 0);
    ASSERT_NE(chest, nullptr);
    // Stops the test here if the bundle's monster is not a box, so that a change in the data does
    // not look like a key that failed to open it.
    ASSERT_EQ(chest->getRecord()->typeId, Monster::kTypeBox);
    field->addChildWithZ(chest, -1);
    field->getMonsters().pushBack(chest);
    // This key uses another cell because (0, 6) is empty by now and place needs an icon to change.
    place(13, 0, 2);
    ASSERT_TRUE(crush->checkCrush());
    EXPECT_TRUE(crush->removeCollected());
    EXPECT_TRUE(chest->isDead()) << "the chest it unlocked goes";
}

TEST_F(SpecialElements, IceShowsItsWholePictureThenTheCrackedOneAndFireLoopsItsFrames) {
    enterDungeon();
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile("items/weak_items.plist");
    const Vec2 corner = centre(3, 3) + Vec2(-30.0f, -30.0f);
    const Vec2 middle = centre(3, 3);
    // The bare cell's two colours are sampled before any ice is set, and later readings are
    // compared with them. A step precedes each reading so that the picture shows the last change.
    step();
    const uint32_t plainCorner = pixelAt(corner);
    const uint32_t plainMiddle = pixelAt(middle);
    EleIcon* icon = crush->getEleIcon(3, 3);
    ASSERT_TRUE(icon->setState(2));
    step();
    const uint32_t wholeCorner = pixelAt(corner);
    EXPECT_FALSE(colourNear(wholeCorner, plainCorner, 8)) << "the whole ice covers the cell's corner";
    EXPECT_FALSE(icon->crushByMatch());
    step();
    EXPECT_TRUE(colourNear(pixelAt(corner), plainCorner, 8)) << "the cracked crystal leaves the corner";
    EXPECT_FALSE(colourNear(pixelAt(middle), plainMiddle, 8)) << "and covers the middle";
    EXPECT_FALSE(icon->crushByMatch());
    stepSeconds(1.0f); // the clean effect over the cell ends
    EXPECT_TRUE(colourNear(pixelAt(middle), plainMiddle, 8)) << "broken";

    // Fire: five frames at 0.1 s, round again after half a second.
    EleIcon* burning = crush->getEleIcon(5, 5);
    ASSERT_TRUE(burning->setState(0));
    // The flame narrows and widens: its right edge crosses this point.
    const Vec2 flame = centre(5, 5) + Vec2(24.0f, 0.0f);
    std::vector<uint32_t> frames;
    // Six samples 0.1 s apart cover a loop of 0.5 s, so frames[5] falls one full round after
    // frames[0] and must match it. A still picture would pass that too, so the second check wants
    // at least one sample to differ.
    for (int k = 0; k < 6; ++k) {
        step();
        frames.push_back(pixelAt(flame));
        stepSeconds(0.1f);
    }
    EXPECT_TRUE(colourNear(frames[5], frames[0], 8)) << "the loop comes round";
    EXPECT_FALSE(std::all_of(frames.begin(), frames.end(), [&](uint32_t c) {
        return colourNear(c, frames[0], 8);
    })) << "the frames change";
}

int frozenCount(const CrushLayer* crush) {
    int count = 0;
    for (EleIcon* const* cell = crush->getGrid(); cell != crush->getGrid() + kCells; ++cell) {
        count += *cell && (*cell)->getState() && (*cell)->getState()->id == 1;
    }
    return count;
}

TEST_F(SpecialElements, SpreadsAtTheEdgeCoverOnlyCellsOnTheBoardAndPatternThreeLiesOnTheAntiDiagonal) {
    enterDungeon();
    // Of the eight cells around (0, 0) only three are on the board, and the centre itself is not
    // covered.
    crush->spreadState(1, 0, 0, {0, 0});
    EXPECT_EQ(frozenCount(crush), 3);
    for (BoardCell cell : {BoardCell{1, 0}, BoardCell{1, 1}, BoardCell{0, 1}}) {
        EXPECT_NE(crush->getEleIcon(cell.row, cell.col)->getState(), nullptr) << cell.row << "," << cell.col;
    }
    // Centre (3, 4), orientation 1.
    scriptRandomInts({3, 4, 1});
    // The three cells run through the centre with row + column = 7, and none was frozen before, so
    // the count goes from 3 to 6.
    crush->coverRandomCells(1, 3);
    EXPECT_EQ(frozenCount(crush), 6);
    for (BoardCell cell : {BoardCell{2, 5}, BoardCell{3, 4}, BoardCell{4, 3}}) {
        EXPECT_NE(crush->getEleIcon(cell.row, cell.col)->getState(), nullptr) << cell.row << "," << cell.col;
    }
    scriptRandomInts({0, 3});
    crush->coverRandomCells(2, 5);
    // The cell (4, 3) already had state 1 from the anti-diagonal, so this also shows a higher rank
    // replacing a lower one, where an equal rank would be refused.
    for (int row = 0; row < 5; ++row) {
        EXPECT_EQ(crush->getEleIcon(row, 3)->getState()->id, 2) << row;
    }
    crush->coverRandomCells(1, 6);
    crush->coverRandomCells(5, 1);
}

TEST_F(SpecialElements, PlantedKeysGoToTheTopRowAndATopRowWithoutFreeColoursGetsNoKey) {
    enterDungeon();
    scriptRandomInts({2, 3});
    // The scripted draws name the cell (2, 3), yet the key goes to row 6 of that column and (2, 3)
    // keeps its colour.
    crush->replaceRandomCells(8, 1);
    EXPECT_EQ(crush->getEleIcon(kRows - 1, 3)->getType(), 13);
    EXPECT_EQ(crush->getEleIcon(2, 3)->getType(), kQuiet[4][3] - '0');
    // The rest of the top row is frozen and column 3 holds the key, so spawnKey finds no free
    // colour there and the count stays at 1.
    for (int col = 0; col < kColumns; ++col) {
        if (col != 3) {
            crush->getEleIcon(kRows - 1, col)->setState(1);
        }
    }
    crush->spawnKey(50);
    int keys = 0;
    for (int col = 0; col < kColumns; ++col) {
        keys += crush->getEleIcon(kRows - 1, col)->getType() == 13;
    }
    EXPECT_EQ(keys, 1) << "only the planted one";
}

} // namespace
