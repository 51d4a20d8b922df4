// The game's actions, started and updated as the action manager does: the effect types and the
// uniform they drive, the progress bars with and without their marker, the counting text, their
// clones and reverses, and targets of the wrong kind.
#include <gtest/gtest.h>

#include <string>

#include "2d/Sprite.h"
#include "ShaderFixture.h"
#include "renderer/GLProgramState.h"
#include "ui/LoadingBar.h"
#include "ui/Text.h"
#include "ui/TextAtlas.h"
#include "widgets/EffectAction.h"
#include "widgets/QxProgramMgr.h"
#include "widgets/QxProgressFromTo.h"
#include "widgets/QxProgressTo.h"
#include "widgets/QxSlidBar.h"
#include "widgets/QxTextNumTo.h"

namespace tessel::test {
namespace {

using GameActions = ShaderFixture;

// Starts the action on the target and updates it at each fraction, returning what `read` gives after each.
template <class Read>
std::vector<std::string> run(Action* action, Node* target, std::vector<float> times, Read read) {
    // The first entry is read after the start and before any update, so the result is one longer
    // than `times`. It shows what starting alone did to the target.
    action->startWithTarget(target);
    std::vector<std::string> seen{read()};
    for (float t : times) {
        action->update(t);
        seen.push_back(read());
    }
    return seen;
}

// The shown value is start + (end - start) * t cut to an integer. From 10 to 13, 0.4 gives 11.2,
// shown as 11, and 0.8 gives 12.4, shown as 12.
TEST_F(GameActions, TheCountingTextTruncatesTowardZeroThroughItsFormat) {
    ui::Text* text = ui::Text::create();
    // The fourth argument picks the kind of target: 1 writes to a Text, 0 to a TextAtlas.
    auto* count = QxTextNumTo::create(10, 13, "%d", 1, 1.0f);
    EXPECT_EQ(run(count, text, {0.0f, 0.4f, 0.8f, 1.0f}, [&] { return text->getString(); }),
              (std::vector<std::string>{"10", "10", "11", "12", "13"}));
    // Halfway from 0 to -5 is -2.5 and reads "-2", where rounding down would read "-3". The
    // leading "0" replaces the "13" of the count before, so the start itself writes the text.
    auto* down = QxTextNumTo::create(0, -5, "%d", 1, 1.0f);
    EXPECT_EQ(run(down, text, {0.5f}, [&] { return text->getString(); }),
              (std::vector<std::string>{"0", "-2"}));

    // Twelve cells counted from '.' run through '/' to '9', which is why the format "/%d" below
    // can be drawn with this font.
    writeCharMap("fonts/digits.png", 10, 10, 12);
    ui::TextAtlas* atlas = ui::TextAtlas::create("0", "fonts/digits.png", 10, 10, ".");
    ASSERT_NE(atlas, nullptr);
    auto* lives = QxTextNumTo::create(1, 3, "/%d", 0, 1.0f);
    EXPECT_EQ(run(lives, atlas, {1.0f}, [&] { return atlas->getString(); }),
              (std::vector<std::string>{"/1", "/3"}));
}

TEST_F(GameActions, ACountingFormatOtherThanOneIntegerBecomesPercentD) {
    struct Row {
        const char* format;
        bool oneInt;
    };
    // The format must take exactly one plain int. "%i", flags, width and precision are allowed and
    // "%%" counts as literal text, while "%ld" wants a long, "%*d" takes two ints and "100%%"
    // takes none.
    const Row rows[] = {{"%d", true},     {"%03d", true},   {"x%i%%", true},  {"LV.%d", true}, {"%s", false},
                        {"%d/%d", false}, {"%ld", false},   {"%*d", false},   {"", false},     {"%", false},
                        {"%f", false},    {"100%%", false}, {"%-5.2d", true}, {"%n", false}};
    ui::Text* text = ui::Text::create();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.format);
        EXPECT_EQ(QxTextNumTo::isOneIntFormat(row.format), row.oneInt);
        // Start and end are both 7, so the text depends on the format alone. A refused format
        // falls back to "%d" and shows a bare "7".
        auto* count = QxTextNumTo::create(7, 7, row.format, 1, 1.0f);
        count->startWithTarget(text);
        if (!row.oneInt) {
            EXPECT_EQ(text->getString(), "7");
            EXPECT_TRUE(log.sawLineContaining("is not one integer"));
        }
    }
}

// The image is 100 points wide, so a percent and the marker's x are the same number. From 30 to
// 80, half the way is 30 + 50 * 0.5 = 55.
TEST_F(GameActions, ProgressToStartsFromTheBarAndKindOneMovesTheMarker) {
    writeImage("bar.png", 100, 10);
    Node* marker = Node::create();
    qxui::QxSlidBar* bar = qxui::QxSlidBar::create("bar.png", marker, 0);
    // The percent has to be set before the start, because the action takes its starting value from
    // the bar at that moment.
    bar->setPercent(30);
    auto* to = QxProgressTo::create(1, 1.0f, 80);
    to->startWithTarget(bar);
    to->update(0.5f);
    EXPECT_FLOAT_EQ(bar->getPercent(), 55);
    EXPECT_FLOAT_EQ(marker->getPositionX(), 55);

    // A clone is the same move, started afresh on a plain bar as kind 1 needs a QxSlidBar: logged.
    ui::LoadingBar* plain = ui::LoadingBar::create("bar.png", ui::Widget::TextureResType::LOCAL, 10);
    auto* copy = to->clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_FLOAT_EQ(copy->getDuration(), 1.0f);
    // The clone keeps kind 1, so on a plain bar even the final update leaves the percent at 10.
    copy->startWithTarget(plain);
    copy->update(1.0f);
    EXPECT_FLOAT_EQ(plain->getPercent(), 10);
    EXPECT_TRUE(log.sawLineContaining("qxprogressto: kind 1 needs a QxSlidBar target"));
    auto* plainTo = QxProgressTo::create(0, 1.0f, 80);
    plainTo->startWithTarget(plain);
    // Kind 0 works on any loading bar: 10 + (80 - 10) * 0.5 = 45.
    plainTo->update(0.5f);
    EXPECT_FLOAT_EQ(plain->getPercent(), 45);
    // The starting percent comes from the target and not from the action, so there is no fixed
    // move to run back. Callers must expect null here.
    EXPECT_EQ(plainTo->reverse(), nullptr);
    // Another kind updates nothing.
    auto* other = QxProgressTo::create(2, 1.0f, 0);
    // The goal is 0, so a kind that did act would take the bar from 45 to 0 on this last update.
    other->startWithTarget(plain);
    other->update(1.0f);
    EXPECT_FLOAT_EQ(plain->getPercent(), 45);
}

TEST_F(GameActions, TheReverseOfAProgressFromToRunsBackOnAPlainBarLeavingTheMarker) {
    writeImage("bar.png", 100, 10);
    Node* marker = Node::create();
    qxui::QxSlidBar* bar = qxui::QxSlidBar::create("bar.png", marker, 0);
    auto* forth = QxProgressFromTo::create(1, 2.0f, 20, 70);
    forth->startWithTarget(bar);
    forth->update(0.0f);
    EXPECT_FLOAT_EQ(bar->getPercent(), 20);
    // The argument of update is the fraction of the whole move and not seconds, so 1.0 is the end
    // of this two second action.
    forth->update(1.0f);
    EXPECT_FLOAT_EQ(bar->getPercent(), 70);
    EXPECT_FLOAT_EQ(marker->getPositionX(), 70);

    // The reverse swaps the ends and keeps the duration, so it goes from 70 to 20 and half the way
    // is 45.
    auto* back = forth->reverse();
    ASSERT_NE(back, nullptr);
    EXPECT_FLOAT_EQ(back->getDuration(), 2.0f);
    back->startWithTarget(bar);
    back->update(0.0f);
    EXPECT_FLOAT_EQ(bar->getPercent(), 70);
    back->update(0.5f);
    EXPECT_FLOAT_EQ(bar->getPercent(), 45);
    back->update(1.0f);
    EXPECT_FLOAT_EQ(bar->getPercent(), 20);
    EXPECT_FLOAT_EQ(marker->getPositionX(), 70); // a plain bar's update: the marker stays

    // The clone, unlike the reverse, keeps the kind: the marker, left at 70, moves to 45 together
    // with the bar.
    auto* copy = forth->clone();
    copy->startWithTarget(bar);
    copy->update(0.5f);
    EXPECT_FLOAT_EQ(bar->getPercent(), 45);
    EXPECT_FLOAT_EQ(marker->getPositionX(), 45);
}

TEST_F(GameActions, EachEffectTypeInstallsItsStateAndDrivesTime) {
    struct Row {
        int type;
        const char* effect; // null: the default state
        std::vector<float> times;
        std::vector<float> seen; // "time" at start and after each update
    };
    // Types 0, 1 and 3 pass the fraction on as "time", while type 2 passes 1 - t, so 0.25 gives
    // 0.75. Types 2 and 3 share one program and differ only in this direction.
    const Row rows[] = {{0, kShaderGradualDisshow, {0.25f, 1.0f}, {0, 0.25f, 1.0f}},
                        {1, kShaderGradualShow, {0.5f, 1.0f}, {0, 0.5f, 1.0f}},
                        {2, kShaderGradualAlpha, {0.0f, 0.25f, 1.0f}, {0, 1.0f, 0.75f, 0.0f}},
                        {3, kShaderGradualAlpha, {0.25f, 1.0f}, {0, 0.25f, 1.0f}}};
    addFrame("pic.png", 8, 8);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.type);
        // Each row takes a new sprite, so `before` is a state that no earlier effect has touched.
        Sprite* sprite = Sprite::createWithSpriteFrameName("pic.png");
        GLProgramState* before = sprite->getGLProgramState();
        auto* effect = EffectAction::create(row.type, false, 1.0f);
        effect->startWithTarget(sprite);
        GLProgramState* state = sprite->getGLProgramState();
        ASSERT_NE(state, before);
        EXPECT_EQ(state->getGLProgram(), QxProgramMgr::getInstance()->getProgram(row.effect));
        std::vector<float> seen{uniformFloat(state, "time")};
        for (float t : row.times) {
            effect->update(t);
            seen.push_back(uniformFloat(state, "time"));
        }
        // The fractions and their complements are exact in binary, so whole vectors of floats can
        // be compared without a tolerance.
        EXPECT_EQ(seen, row.seen);
    }
    // Type 4 gives the normal look back; keep-shader drives what is installed without replacing it.
    Sprite* sprite = Sprite::createWithSpriteFrameName("pic.png");
    GLProgramState* sweep = QxProgramMgr::getInstance()->getProgramState(kShaderGradualShow);
    sprite->setGLProgramState(sweep);
    // With the second argument true the action writes "time" into the state the sprite already
    // has. That state must therefore come from a program with this uniform, installed before the
    // start.
    auto* kept = EffectAction::create(1, true, 1.0f);
    kept->startWithTarget(sprite);
    kept->update(0.6f);
    EXPECT_EQ(sprite->getGLProgramState(), sweep);
    EXPECT_FLOAT_EQ(uniformFloat(sweep, "time"), 0.6f);
    auto* restore = EffectAction::create(4, false, 1.0f);
    restore->startWithTarget(sprite);
    restore->update(1.0f);
    EXPECT_EQ(sprite->getGLProgramState(), QxProgramMgr::getInstance()->getDefaultProgramState());
    // An effect action can be neither copied nor run back. Code that clones or reverses the
    // actions it is given gets null from it.
    EXPECT_EQ(EffectAction::create(1, false, 1.0f)->clone(), nullptr);
    EXPECT_EQ(EffectAction::create(1, false, 1.0f)->reverse(), nullptr);
}

TEST_F(GameActions, ATargetOfTheWrongKindIsLoggedAndLeftAlone) {
    Node* node = Node::create();
    struct Row {
        Action* action;
        const char* line;
    };
    // One plain node serves as the wrong target for every row, since it is neither a sprite, a bar
    // nor a text. The rows cover both kinds of text, each with its own message.
    const Row rows[] = {
        {EffectAction::create(1, false, 1.0f), "effectaction: the target of effect 1 is not a sprite"},
        {QxProgressTo::create(0, 1.0f, 50), "qxprogressto: kind 0 needs a loading bar target"},
        {QxProgressFromTo::create(1, 1.0f, 0, 50), "qxprogressfromto: kind 1 needs a QxSlidBar"},
        {QxTextNumTo::create(0, 5, "%d", 1, 1.0f), "qxtextnumto: the target is not a Text"},
        {QxTextNumTo::create(0, 5, "%d", 0, 1.0f), "qxtextnumto: the target is not a TextAtlas"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.line);
        // The row goes through start, middle and end, because a refused target must be survived by
        // the later updates as well as by the start.
        row.action->startWithTarget(node);
        row.action->update(0.5f);
        row.action->update(1.0f);
        EXPECT_TRUE(log.sawLineContaining(row.line));
    }
    // The effect row must not have installed its state on the node before it found that the target
    // was no sprite.
    EXPECT_EQ(node->getGLProgramState(), nullptr);
}

} // namespace
} // namespace tessel::test
