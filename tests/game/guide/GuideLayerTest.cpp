// The board tutorial over a fight's board: its steps ended by taps on the dialog strip and by the
// board's own swap, the spotlight's dimming, the forced colours and the two movable icons of a swap
// step, the monsters' turn, and the board handed back at the end with the tutorial marked done.
#include "guide/GuideLayer.h"

#include <gtest/gtest.h>

#include <set>

#include "2d/Label.h"
#include "2d/Layer.h"
#include "2d/Scene.h"
#include "2d/Sprite.h"
#include "base/TextJoin.h"
#include "board/BoardScreenFixture.h"
#include "board/CrushAnimState.h"
#include "board/CrushLayer.h"
#include "board/EleIcon.h"
#include "board/SwapAnimState.h"
#include "board/WaitTouchState.h"
#include "data/ResMgr.h"
#include "data/UserData.h"
#include "fight/FightLayer.h"
#include "fight/Player.h"
#include "fight/Role.h"
#include "fight/RoleDialog.h"
#include "fight/RoleHap.h"
#include "level/GameLayer.h"
#include "storage/QxLocalStorage.h"

using namespace tessel;
using namespace board;

namespace {

// No line, nor one with steps 6 and 7's forced cells; step 8's swap then makes one, and does not
// once cell (4, 5) is 2. The top row holds each colour at the column of its number.
const char* const kPlayable[kRows] = {"01230123", "22101231", "12212202", "23022030",
                                      "01101322", "23032303", "21331020"};
const Vec2 kStripPoint{320.0f, 100.0f};
const Vec2 kAbove{320.0f, 800.0f};

int brightness(uint32_t rgba) {
    return int(rgba >> 24) + int((rgba >> 16) & 0xFF) + int((rgba >> 8) & 0xFF);
}

class GuideOverBoard : public BoardScreenTest {
protected:
    void SetUp() override {
        BoardScreenTest::SetUp();
        UserData::getInstance()->setNeedGuide(true);
        level = GameLayer::create();
        level->setFightMode(0);
        scene->addChild(level);
        Player* party = Player::getInstance();
        if (!party) {
            party = Player::create();
            scene->addChild(party);
        }
        for (int slot = 0; slot < 4; ++slot) {
            // Each colour bound to a character of its own, so the four colours look apart.
            roles[slot] = RoleHap::create(slot);
            party->setTeamRole(slot, slot, roles[slot]);
        }
        ASSERT_NE(makeBoard(), nullptr);
        // The level screen holds its board below the overlay, as a fight lays them out.
        crush->retain();
        crush->removeFromParent();
        level->addChildWithZ(crush, 1);
        crush->release();
        layOut(kPlayable);
        crush->getStateMachine()->changeState(WaitTouchState::instance());
        level->setGuideFight(true);
        guide = GuideLayer::create();
        ASSERT_NE(guide, nullptr);
        level->addChildWithZ(guide, 4);
        guide->tryStartStep(0);
        step();
    }

    void tapAt(Vec2 point) {
        down(point);
        up(point);
        step();
    }
    /// Taps the strip until the current step is the one asked for (each of those must end on a tap).
    void tapTo(int stepIndex) {
        while (GuideLayer::getInstance() && guide->getCurrentStep() < stepIndex) {
            ASSERT_EQ(guide->getSteps()[guide->getCurrentStep()].endTrigger, 0) << guide->getCurrentStep();
            tapAt(kStripPoint);
        }
    }
    /// For the pixels: the level screen's own parts hidden over a white backdrop, so the camera reads
    /// the board and the overlay alone.
    void showOnlyBoardAndOverlay() {
        for (Node* child : level->getChildren()) {
            child->setVisible(child == crush || child == guide);
        }
        scene->addChildWithZ(LayerColor::createWithColorSize(ColorRGBA::WHITE, 640.0f, 960.0f), -10);
        step();
    }
    std::vector<BoardCell> movableCells() const {
        std::vector<BoardCell> cells;
        for (int row = 0; row < kRows; ++row) {
            for (int col = 0; col < kColumns; ++col) {
                if (crush->getEleIcon(row, col)->isMovable()) {
                    cells.push_back({row, col});
                }
            }
        }
        return cells;
    }
    Sprite* taggedSprite() const {
        for (Node* child : guide->getChildren()) {
            if (child->getTag() == GuideLayer::kStepTag) {
                if (auto* sprite = dynamic_cast<Sprite*>(child)) {
                    return sprite;
                }
            }
        }
        return nullptr;
    }

    GameLayer* level = nullptr;
    GuideLayer* guide = nullptr;
    Role* roles[4] = {};
};

TEST(GuideScript, HoldsEveryDialogButTwelveOnceInOrderAndEndsOnATap) {
    const std::vector<guide::StepRecord> steps = guide::buildScript();
    ASSERT_EQ(steps.size(), size_t(GuideLayer::kStepCount));
    std::vector<int> dialogs;
    for (const guide::StepRecord& step : steps) {
        ASSERT_FALSE(step.actions.empty());
        for (const guide::ActionRecord* action : step.actions) {
            if (action->type <= guide::kMonsterBubble) {
                dialogs.push_back(action->a);
            }
        }
    }
    std::vector<int> expected;
    for (int n = 0; n <= 31; ++n) {
        if (n != 12) {
            expected.push_back(n);
        }
    }
    EXPECT_EQ(dialogs, expected);
    EXPECT_EQ(steps[11].startTrigger, guide::kMonsterTurn);
    EXPECT_EQ(steps[11].endTrigger, guide::kMonsterTurn);
    EXPECT_EQ(steps.back().endTrigger, guide::kTapOrNext);
}

TEST_F(GuideOverBoard, DialogStepsEndOnlyOnATapThatBeginsAndEndsOnTheStrip) {
    ASSERT_EQ(guide->getCurrentStep(), 0);
    EXPECT_TRUE(guide->isStepActive());
    tapAt(kAbove);
    down(kAbove);
    up(kStripPoint);
    step();
    down(kStripPoint);
    up(kAbove);
    step();
    EXPECT_EQ(guide->getCurrentStep(), 0) << "no tap both began and ended on the strip";
    tapAt(kStripPoint);
    EXPECT_EQ(guide->getCurrentStep(), 1);
    EXPECT_TRUE(guide->isStepActive()) << "a step started by the previous one's end shows at once";
    // Starting on another trigger, or again while shown, changes nothing.
    guide->tryStartStep(1);
    guide->tryEndStep(1);
    EXPECT_EQ(guide->getCurrentStep(), 1);
    EXPECT_TRUE(guide->isStepActive());
}

TEST_F(GuideOverBoard, TheSpotlightDimsAllButItsShape) {
    // Step 1's spotlight stands at (105, base + 50); base is 580 on this screen.
    const Vec2 spot{105.0f, 630.0f};
    showOnlyBoardAndOverlay();
    const int outsideBefore = brightness(pixelAt(kAbove));
    const int spotBefore = brightness(pixelAt(spot));
    tapAt(kStripPoint);
    ASSERT_EQ(guide->getCurrentStep(), 1);
    step();
    const int outside = brightness(pixelAt(kAbove));
    const int inside = brightness(pixelAt(spot));
    EXPECT_LT(outside, outsideBefore * 3 / 4) << "outside the spotlight is dimmed";
    EXPECT_GE(inside, spotBefore) << "inside it is not";
    EXPECT_GT(inside, outside);
}

TEST_F(GuideOverBoard, ForcedColoursShowAndASwapStepMovesOnlyItsTwoIconsUntilTheyMatch) {
    showOnlyBoardAndOverlay();
    tapTo(7);
    step();
    ASSERT_EQ(guide->getCurrentStep(), 7);
    EXPECT_TRUE(movableCells().empty()) << "a step makes every icon still";
    // Steps 6 and 7 forced row 4, columns 2..6, to 3, 2, 1, 0, 0 and cell (5, 4) to 0.
    const int forced[] = {3, 2, 1, 0, 0};
    for (int col = 2; col <= 6; ++col) {
        EXPECT_EQ(crush->getEleIcon(4, col)->getType(), forced[col - 2]) << col;
    }
    EXPECT_EQ(crush->getEleIcon(5, 4)->getType(), 0);
    // Each forced cell reads as an unforced icon of its colour on the untouched top row.
    std::set<uint32_t> colours;
    for (int col = 2; col <= 5; ++col) {
        const int type = forced[col - 2];
        const uint32_t reference = pixelAt(centre(6, type));
        SCOPED_TRACE(col);
        ASSERT_EQ(crush->getEleIcon(6, type)->getType(), type);
        EXPECT_TRUE(colourNear(pixelAt(centre(4, col)), reference, 8))
            << std::hex << pixelAt(centre(4, col)) << " vs " << reference;
        colours.insert(reference);
    }
    EXPECT_EQ(colours.size(), 4u) << "the four colours differ";

    tapAt(kStripPoint);
    ASSERT_EQ(guide->getCurrentStep(), 8);
    EXPECT_EQ(movableCells(), (std::vector<BoardCell>{{4, 4}, {5, 4}}));
    EXPECT_EQ(roles[0]->getDialogText(), "guide_dialog_8");
    Sprite* arrow = taggedSprite();
    ASSERT_NE(arrow, nullptr);
    EXPECT_EQ(arrow->getRotation(), 90.0f);
    EXPECT_EQ(arrow->getPosition(), centre(4, 4) + Vec2(0.0f, 38.0f));

    // Other icons do not move; the strip does not end a swap step.
    down(centre(6, 0));
    move(centre(6, 1));
    up(centre(6, 1));
    tapAt(kStripPoint);
    EXPECT_FALSE(crush->getFirstCell().isSet());
    EXPECT_EQ(crush->getEleIcon(6, 0)->getType(), 0);
    EXPECT_EQ(guide->getCurrentStep(), 8);

    // A swap that makes no line swings back and the step stays.
    crush->getEleIcon(4, 5)->changeType(2, 0);
    EleIcon* upper = crush->getEleIcon(4, 4);
    down(centre(4, 4));
    move(centre(5, 4));
    up(centre(5, 4));
    for (int frame = 0; frame < 60; ++frame) {
        step();
        if (guide->getCurrentStep() != 8) {
            ADD_FAILURE() << "the step ended at frame " << frame;
            break;
        }
    }
    EXPECT_EQ(crush->getEleIcon(4, 4), upper);
    EXPECT_TRUE(inState(WaitTouchState::instance()));
    EXPECT_EQ(guide->getCurrentStep(), 8);
    EXPECT_TRUE(guide->isStepActive());

    // The pointed swap that matches ends the step through the board.
    crush->getEleIcon(4, 5)->changeType(0, 0);
    down(centre(4, 4));
    move(centre(5, 4));
    ASSERT_TRUE(inState(SwapAnimState::instance()));
    step(13);
    up(centre(5, 4));
    EXPECT_TRUE(inState(CrushAnimState::instance()));
    EXPECT_EQ(guide->getCurrentStep(), 9);
    EXPECT_FALSE(guide->isStepActive()) << "step 9 waits for the next swap";
    EXPECT_FALSE(roles[0]->hasDialog());
    EXPECT_EQ(taggedSprite(), nullptr) << "the arrow is gone";
}

TEST_F(GuideOverBoard, TheLastStepHandsBackEveryIconAndMarksTheTutorialDoneForGood) {
    // The board states' triggers, each where it comes: the wait for a swap, the match, the monsters'
    // turn; the dialog steps end on strip taps.
    int shown = 0;
    while (GuideLayer* current = GuideLayer::getInstance()) {
        ASSERT_LT(shown, 100) << "the script does not advance";
        ++shown;
        const guide::StepRecord& record = current->getSteps()[current->getCurrentStep()];
        if (!current->isStepActive()) {
            if (record.startTrigger == guide::kMonsterTurn) {
                current->tryStartStep(guide::kSwap);
                EXPECT_FALSE(current->isStepActive()) << "step 11 waits for the monsters";
            }
            current->tryStartStep(record.startTrigger);
            ASSERT_TRUE(current->isStepActive()) << current->getCurrentStep();
        }
        if (current->getCurrentStep() == GuideLayer::kStepCount - 1) {
            // Slates stand where the fight put them; the end gives those cells colours.
            crush->getEleIcon(0, 0)->changeType(14, 0);
            crush->getEleIcon(6, 7)->changeType(14, 0);
        }
        if (record.endTrigger == guide::kTapOrNext) {
            const int before = current->getCurrentStep();
            tapAt(kStripPoint);
            if (GuideLayer::getInstance()) {
                EXPECT_EQ(current->getCurrentStep(), before + 1) << "a tap ends step " << before;
            }
        } else {
            current->tryEndStep(record.endTrigger);
            step();
        }
    }
    EXPECT_EQ(shown, GuideLayer::kStepCount);
    step();
    EXPECT_FALSE(level->isGuideFight());
    EXPECT_EQ(BoardGuide::getInstance(), nullptr);
    for (int row = 0; row < kRows; ++row) {
        for (int col = 0; col < kColumns; ++col) {
            const EleIcon* icon = crush->getEleIcon(row, col);
            EXPECT_NE(icon->getType(), 14) << row << ", " << col;
            EXPECT_TRUE(icon->isMovable()) << row << ", " << col;
        }
    }
    EXPECT_EQ(crush->getEleIcon(1, 0)->getType(), 2) << "the other icons stay";
    EXPECT_EQ(crush->getEleIcon(6, 0)->getType(), 0);
    UserData::destroyInstance();
    qxLocalStorageFree();
    EXPECT_EQ(UserData::getInstance()->getIntItem("key_guide", -1), 1);
}

// The lines a text takes when laid out as the label is, at the label's width: a system-font label
// with no height grows a line height a line.
int linesOf(const Label& label, const std::string& text) {
    const auto laidOut = [&](const std::string& what) {
        Label* probe = Label::createWithSystemFont(what, label.getSystemFontName(), label.getSystemFontSize(),
                                                   Size(label.getDimensions().width, 0.0f),
                                                   label.getHorizontalAlignment(), TextVAlignment::Top);
        return probe ? probe->getContentSize().height : 0.0f;
    };
    const float line = laidOut("Ag");
    return line > 0.0f ? int(laidOut(text) / line + 0.5f) : 0;
}

// The lessons are the strings table's: each its own text, a dialog's at most four lines in the
// dialog box's label (a fifth would run into the box's arrow, bottom right), a bubble's at most the
// two lines its bubble holds.
TEST_F(GuideOverBoard, EveryLessonFitsItsDialogBoxOrItsBubble) {
    const auto* box = dynamic_cast<const Label*>(guide->getChildByName("guide_dialog_0"));
    ASSERT_NE(box, nullptr) << "step 0's dialog label, named by its text's key";
    EXPECT_EQ(linesOf(*box, "One line.\nA second."), 2) << "the measure itself";
    std::set<std::string> texts;
    int lessons = 0;
    for (const guide::StepRecord& record : guide->getSteps()) {
        for (const guide::ActionRecord* action : record.actions) {
            if (action->type > guide::kMonsterBubble) {
                continue;
            }
            const std::string key = tessel::joinText("guide_dialog_", action->a);
            SCOPED_TRACE(key);
            const std::string text = ResMgr::getInstance()->text(key);
            ASSERT_FALSE(text.empty());
            texts.insert(text);
            ++lessons;
            if (action->type == guide::kDialogBox) {
                EXPECT_LE(linesOf(*box, text), 4) << text;
            } else {
                RoleDialog* bubble =
                    RoleDialog::create(key, action->type == guide::kRoleBubble ? action->b : -1, 0);
                ASSERT_NE(bubble, nullptr);
                ASSERT_NE(bubble->getLabel(), nullptr);
                EXPECT_EQ(bubble->getLabel()->getString(), text);
                EXPECT_LE(linesOf(*bubble->getLabel(), text), 2) << text;
            }
        }
    }
    EXPECT_EQ(lessons, 31);
    EXPECT_EQ(texts.size(), size_t(lessons)) << "no two lessons say the same";
}

} // namespace
