// The crush and the refill on the board on screen: what a match destroys, counts and upgrades, the hits
// on the specials next to it, and the fall that fills the holes as planned.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "2d/Scene.h"
#include "board/BoardFall.h"
#include "board/BoardScreenFixture.h"
#include "board/CrushLayer.h"
#include "board/EleIcon.h"
#include "data/ParamMgr.h"
#include "data/ParamRecords.h"
#include "fight/FightLayer.h"
#include "fight/FlyIcon.h"
#include "fight/Player.h"
#include "platform/linux/LinuxFileUtils.h"

using namespace tessel;
using namespace board;

namespace {

using Lines = const char* const[kRows];

// Rows 1..6 match nothing; each case writes its own bottom row.
Lines& boardWithBottom(const char* bottom) {
    // The array is static so that the returned reference stays valid after the call. Each call
    // replaces the last entry alone, and all callers share the array, so a test that changes
    // another row must put it back before the next board is laid out.
    static const char* lines[kRows] = {"01230123", "23012301", "01230123",
                                       "23012301", "01230123", "23012301"};
    lines[kRows - 1] = bottom;
    return reinterpret_cast<Lines&>(lines);
}

// The run's file utilities, writing down every name they resolve (the audio resolves each sound).
class RecordingFiles final : public LinuxFileUtils {
public:
    // Both paths are read before the old instance is destroyed, because they live in it, and are
    // then given to the new one, so that files resolve as before. The new object becomes the
    // shared instance; a test only borrows the returned pointer.
    static RecordingFiles* install() {
        FileUtils* old = FileUtils::getInstance();
        const std::string writable = old->getWritablePath();
        const std::vector<std::string> paths = old->getSearchPaths();
        FileUtils::destroyInstance();
        auto* files = new RecordingFiles();
        files->init();
        s_sharedFileUtils = files;
        files->setWritablePath(writable);
        files->setSearchPaths(paths);
        return files;
    }
    // The name is written down before it is resolved, so a file that can't be found is recorded
    // too. A hit in askedFor therefore proves the request, not that the file exists.
    std::string fullPathForFilename(const std::string& name) override {
        asked.push_back(name);
        return LinuxFileUtils::fullPathForFilename(name);
    }
    bool askedFor(const std::string& name) const {
        return std::find(asked.begin(), asked.end(), name) != asked.end();
    }
    std::vector<std::string> asked;
};

class Crush : public BoardScreenTest {
protected:
    // The cell must hold an icon, since it is used without a null check. The icon is looked up
    // before its slot is cleared; clearing the slot first would lose the only way to reach it
    // here.
    void removeIcon(int row, int col) {
        crush->getEleIcon(row, col)->removeFromParent();
        crush->setEleIcon(row, col, nullptr);
    }
};

struct BigMatch {
    const char* name;
    const char* bottom;
    const char* row1; // null: the common row
    // The pivot is not among them, as it stays on the board: a run of four empties 3 cells.
    int crushed;      // cells emptied
    int pivotLevel;
    int pivotType;
};

// In the L case the zeros are columns 0 to 2 of the bottom row plus column 0 of rows 1 and 2. Row
// 2 already starts with 0, so only row 1 has to be replaced.
TEST_F(Crush, BigMatchesUpgradeTheirPivotAndCountItOnce) {
    const BigMatch cases[] = {
        {"straight four", "00001232", nullptr, 3, 1, 0},
        {"L of five", "00012323", "03012301", 4, 2, 0},
        {"straight five", "00000232", nullptr, 4, 0, kAnyColour},
    };
    for (const BigMatch& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(makeBoard(), nullptr);
        Lines& lines = boardWithBottom(c.bottom);
        // The common row is kept and put back right after layOut, since the lines are shared by
        // all boards of this file. Without that the row of the L would also be in the next case.
        const char* common = lines[kRows - 2];
        if (c.row1) {
            const_cast<const char**>(lines)[kRows - 2] = c.row1;
        }
        layOut(lines);
        const_cast<const char**>(lines)[kRows - 2] = common;
        ASSERT_TRUE(crush->checkCrush());
        ASSERT_EQ(crush->getMatchCount(), 1);
        // The record is copied and the pivot's pointer taken before the crush, so the checks below
        // compare the board afterwards with what was planned, not with records the crush may have
        // changed.
        const MatchRecord record = crush->getMatches()[0];
        EleIcon* pivot = crush->getEleIcon(record.pivotRow, record.pivotCol);
        EXPECT_TRUE(crush->doCrush());
        int empty = 0;
        for (int index = 0; index < kCells; ++index) {
            empty += crush->getGrid()[index] == nullptr;
        }
        EXPECT_EQ(empty, c.crushed);
        EXPECT_EQ(crush->getEleIcon(record.pivotRow, record.pivotCol), pivot) << "the pivot stays";
        EXPECT_EQ(pivot->getType(), c.pivotType);
        EXPECT_EQ(pivot->getLevel(), c.pivotLevel);
        // The upgraded pivot counts as crushed although it stays, so the count is the length of
        // the match: 3 + 1 = 4 for the run of four, 4 + 1 = 5 for the other two.
        EXPECT_EQ(crush->getCrushedCounts()[0], c.crushed + 1) << "the upgrade counts one crushed icon";
        stepSeconds(0.6f);
        crush->removeFromParent();
        // The removed board must not be reached through the fixture any longer; the next case
        // makes its own.
        crush = nullptr;
    }
}

TEST_F(Crush, ACrushSoundsOutForTheCharacterOfItsColourAfterFourTenthsOfASecond) {
    Player* party = Player::create();
    party->setTeamRole(3, 4, nullptr); // the fifth character stands in for the fourth
    scene->addChild(party);
    ASSERT_NE(makeBoard(), nullptr);
    layOut(boardWithBottom("33301230"));
    // Installed after the board is laid out, so that only names asked for from the check and the
    // crush on are recorded.
    RecordingFiles* files = RecordingFiles::install();
    ASSERT_TRUE(crush->checkCrush());
    ASSERT_EQ(crush->getMatches()[0].element, 3);
    EXPECT_TRUE(crush->doCrush());
    // The two waits lie on either side of the delay: 0.3 s is too early, 0.3 + 0.15 = 0.45 s is
    // past 0.4 s.
    stepSeconds(0.3f);
    EXPECT_FALSE(files->askedFor("sounds/xiaochu_mio.mp3")) << "not yet";
    stepSeconds(0.15f);
    EXPECT_TRUE(files->askedFor("sounds/xiaochu_mio.mp3"));
    EXPECT_FALSE(files->askedFor("sounds/xiaochu_ruk.mp3"));
}

TEST_F(Crush, AFrozenIconInARunTakesAHitAndStaysAndAFixedSpecialBetweenMatchesIsHitTwice) {
    ASSERT_NE(makeBoard(), nullptr);
    // A run through an icon frozen by ice of two hits; a boom between two runs of its own.
    layOut(boardWithBottom("0a0x1113"));
    EleIcon* frozen = crush->getEleIcon(0, 1);
    ASSERT_TRUE(frozen->setState(2));
    EleIcon* boom = crush->getEleIcon(0, 3);
    boom->changeType(5, 0);
    ASSERT_TRUE(crush->checkCrush());
    // Columns 0 to 2 form one match and columns 4 to 6 the other. The boom in column 3 belongs to
    // neither but touches both.
    ASSERT_EQ(crush->getMatchCount(), 2);
    EXPECT_TRUE(crush->doCrush());
    EXPECT_EQ(crush->getEleIcon(0, 1), frozen) << "the frozen icon stays";
    EXPECT_EQ(frozen->getHitCount(), 1);
    EXPECT_EQ(crush->getMatchOfCell()[cellIndex(0, 1)], -1) << "and no longer counts as matched";
    EXPECT_EQ(crush->getEleIcon(0, 0), nullptr);
    EXPECT_EQ(crush->getEleIcon(0, 2), nullptr);
    EXPECT_EQ(crush->getEleIcon(0, 3), boom);
    EXPECT_EQ(boom->getHitCount(), 2) << "once from each side";
    // The frozen icon stays and is not counted, so its run of three adds 2, while the free run of
    // colour 1 adds all 3.
    EXPECT_EQ(crush->getCrushedCounts()[0], 2);
    EXPECT_EQ(crush->getCrushedCounts()[1], 3);
}

// Only direct children of the field are counted, each icon in flight being one of them.
int flyingIcons(FightLayer* field) {
    int count = 0;
    for (const Node* child : field->getChildren()) {
        count += dynamic_cast<const FlyIcon*>(child) != nullptr;
    }
    return count;
}

TEST_F(Crush, AnAnyColourSwapCrushesTheTwoIconsAndOnlyTheColourFliesAndALockedRunSendsNothing) {
    FightLayer* field = FightLayer::create();
    scene->addChild(field);
    ASSERT_NE(makeBoard(), nullptr);
    layOut(boardWithBottom("*1230123"));
    // The bottom row has no run of three, so the match rests on the two swapped cells, which must
    // be set before checkCrush.
    crush->setFirstCell({0, 0});
    crush->setSecondCell({0, 1});
    ASSERT_TRUE(crush->checkCrush());
    ASSERT_EQ(crush->getMatches()[0].kind, 3);
    EXPECT_TRUE(crush->doCrush());
    EXPECT_EQ(crush->getEleIcon(0, 0), nullptr);
    EXPECT_EQ(crush->getEleIcon(0, 1), nullptr);
    EXPECT_EQ(flyingIcons(field), 1) << "the any-colour piece sends nothing";
    EXPECT_EQ(crush->getCrushedCounts()[1], 1);

    // A run holding a frozen icon: no flight, no upgrade.
    stepSeconds(0.6f);
    crush->removeFromParent();
    ASSERT_NE(makeBoard(), nullptr);
    layOut(boardWithBottom("1a000123"));
    // The field outlives the first board and may still hold its flight, so the second crush is
    // measured against this count instead of zero.
    const int before = flyingIcons(field);
    ASSERT_TRUE(crush->checkCrush());
    ASSERT_EQ(crush->getMatches()[0].kind, 4);
    EXPECT_TRUE(crush->doCrush());
    EXPECT_EQ(flyingIcons(field), before);
    EXPECT_NE(crush->getEleIcon(0, 1), nullptr);
}

TEST_F(Crush, ThreeHolesInAColumnFillInThreePassesWithThePlannedTypesFirstLowest) {
    ASSERT_NE(makeBoard(), nullptr);
    layOut(boardWithBottom("01230123"));
    EleIcon* above[4];
    for (int row = 3; row < kRows; ++row) {
        // Entry i is the icon that starts in row i + 3 and must end in row i.
        above[row - 3] = crush->getEleIcon(row, 2);
    }
    for (int row = 0; row < 3; ++row) {
        removeIcon(row, 2);
    }
    EXPECT_TRUE(crush->needsFall());
    ASSERT_TRUE(crush->planRefill());
    const std::vector<int32_t> queue = crush->getColumnQueue(2);
    // Three holes give three planned types and a closing -1. A column without holes has the
    // closing entry alone, hence size 1 for column 0.
    ASSERT_EQ(queue.size(), 4u);
    EXPECT_EQ(queue[3], -1) << "the last entry is never used";
    EXPECT_EQ(crush->getColumnQueue(0).size(), 1u);
    crush->doFall();
    // The grid holds the final layout as soon as doFall returns, while the icons are still moving
    // on screen. That is why the cells can be checked here and the positions only after the wait.
    EXPECT_FALSE(crush->isFallDone());
    for (int row = 0; row < 4; ++row) {
        EXPECT_EQ(crush->getEleIcon(row, 2), above[row]) << "the column moved down by three";
    }
    // Entry 0 lands in row 4, the lowest of the new cells, and entry 2 in row 6.
    for (int k = 0; k < 3; ++k) {
        ASSERT_NE(crush->getEleIcon(4 + k, 2), nullptr);
        EXPECT_EQ(crush->getEleIcon(4 + k, 2)->getType(), queue[size_t(k)]) << "entry " << k;
    }
    // Four passes of 0.14 s make 0.56 s, so the fall is still running at 0.5 s and over at 0.6 s.
    stepSeconds(0.5f);
    EXPECT_FALSE(crush->isFallDone()) << "three moving passes and the empty one: 0.56 s";
    stepSeconds(0.1f);
    EXPECT_TRUE(crush->isFallDone());
    for (int row = 0; row < kRows; ++row) {
        EXPECT_EQ(crush->getEleIcon(row, 2)->getPosition(), centre(row, 2)) << row;
    }
    EXPECT_FALSE(crush->needsFall());
    EXPECT_FALSE(crush->planRefill()) << "a full board plans nothing";
}

TEST_F(Crush, UnderAFixedElementTheHolesFillByDiagonalSlidesAndTheColumnTakesNoNewIcon) {
    ASSERT_NE(makeBoard(), nullptr);
    layOut(boardWithBottom("01230123"));
    crush->getEleIcon(6, 3)->changeType(5, 0);
    EleIcon* upperLeft = crush->getEleIcon(6, 2);
    removeIcon(5, 3);
    ASSERT_TRUE(crush->planRefill());
    // The hole in column 3 is filled from column 2, whose top cell becomes empty in turn. So
    // column 2 plans one new icon plus the closing entry, and column 3 the closing entry alone.
    EXPECT_EQ(crush->getColumnQueue(3).size(), 1u);
    EXPECT_EQ(crush->getColumnQueue(2).size(), 2u);
    crush->doFall();
    EXPECT_EQ(crush->getEleIcon(5, 3), upperLeft);
    EXPECT_EQ(crush->getEleIcon(6, 3)->getType(), 5);
    stepSeconds(0.5f);
    EXPECT_TRUE(crush->isFallDone());
    EXPECT_EQ(upperLeft->getPosition(), centre(5, 3));
}

TEST_F(Crush, CollectiblesOnTheBottomRowBreakAndTheCountsTakeOnlyLossesOfColours) {
    ASSERT_NE(makeBoard(), nullptr);
    layOut(boardWithBottom("01230123"));
    crush->getEleIcon(0, 4)->changeType(7, 0);
    crush->getEleIcon(1, 4)->changeType(12, 0);
    // No three colours line up on this board; the collectible in the bottom row is enough for the
    // check to succeed.
    ASSERT_TRUE(crush->checkCrush());
    EXPECT_TRUE(crush->removeCollected());
    EXPECT_EQ(crush->getEleIcon(0, 4), nullptr);
    EXPECT_NE(crush->getEleIcon(1, 4), nullptr) << "only the bottom row is collected";
    EXPECT_FALSE(crush->removeCollected());
    // Only the last of these three calls may change the count of colour 2: a gain of 3 is ignored,
    // type 4 is the any-colour piece and not a colour, and a loss of 2 adds 2.
    crush->addCrushedCount(2, 3);
    crush->addCrushedCount(4, -3);
    crush->addCrushedCount(2, -2);
    EXPECT_EQ(crush->getCrushedCounts()[2], 2);
}

} // namespace
