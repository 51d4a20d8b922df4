// The game's widgets through the view's touch path on the headless surface: the button and the menu
// item that click, the menu item that cannot be triggered twice within its delay, the bar with its
// marker, the page view whose paging is off, the round badges with their pictures and pulses, and the
// plates that counts stand on.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "2d/Label.h"
#include "2d/Menu.h"
#include "2d/Scene.h"
#include "2d/Sprite.h"
#include "2d/SpriteFrameCache.h"
#include "WidgetSceneTest.h"
#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerTouchOneByOne.h"
#include "widgets/CountPlate.h"
#include "widgets/GameButton.h"
#include "widgets/GameSettings.h"
#include "widgets/QxMenuItemSprite.h"
#include "widgets/QxPageView.h"
#include "widgets/QxSlidBar.h"
#include "widgets/RoundTag.h"

namespace tessel::test {
namespace {

using ui::Widget;

using GameWidgets = WidgetSceneTest;

// The click sound depends on a touch listener being set. With only a click listener, a full tap
// makes no sound and calls nothing.
TEST_F(GameWidgets, AButtonWithoutATouchCallbackIsSilentAndNeverFiresItsClickCallback) {
    writeImage("btn.png", 20, 20);
    GameButton* button = GameButton::create("btn.png", "", "", 0);
    ASSERT_NE(button, nullptr);
    button->setPositionXY(32, 32);
    scene()->addChild(button);
    int clicks = 0;
    button->addClickEventListener([&](Ref*) { ++clicks; });
    view.down(32, 32);
    view.up(32, 32);
    EXPECT_FALSE(heardClick());
    EXPECT_EQ(clicks, 0);

    // Without any image it is still a button, and says so.
    EXPECT_NE(GameButton::create("", "", "", 1), nullptr);
    EXPECT_TRUE(log.sawLineContaining("gamebutton: made without images"));
}

// Puts one item, 16 x 16 points, into a menu in the middle of the scene and counts its callbacks.
// The sprite is kept as well, because the press effect shows on it and not on the item.
class MenuItemTaps : public WidgetSceneTest {
protected:
    void SetUp() override {
        WidgetSceneTest::SetUp();
        addFrame("item.png", 16, 16);
        sprite = Sprite::createWithSpriteFrameName("item.png");
        item = qxui::QxMenuItemSprite::create(sprite, [this](Ref*) { ++calls; });
        // A fatal failure in SetUp makes gtest skip the test body, so the tests can use `item`
        // without checking it.
        ASSERT_NE(item, nullptr);
        // The list of items must end with nullptr, which is how the variadic call knows where to
        // stop.
        scene()->addChild(Menu::createWithItems(item, nullptr)); // the item at the surface's centre
    }
    // Press and release without a frame between them, so the time between two taps is exactly what
    // the test passes to `frames`.
    void tap() {
        view.down(32, 32);
        view.up(32, 32);
    }
    Sprite* sprite = nullptr;
    qxui::QxMenuItemSprite* item = nullptr;
    int calls = 0;
};

TEST_F(MenuItemTaps, ASecondTapWithinTheDelayNeitherCallsNorClicksAndOneAfterItDoes) {
    tap();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(heardClick());
    frames(0.03f);
    tap();
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(heardClick());
    frames(0.05f);
    tap();
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(heardClick());
}

// A menu that removes itself from its own item's callback (a story's choice does) leaves nothing behind:
// neither the item nor its sprite outlives the removal (the fixture counts live objects).
TEST_F(GameWidgets, AnItemWhoseCallbackRemovesItsMenuIsFreedWithItsSprite) {
    writeImage("choice.png", 16, 16);
    Sprite* sprite = Sprite::create("choice.png");
    ASSERT_NE(sprite, nullptr);
    int calls = 0;
    Menu* menu = nullptr;
    // `menu` is captured by reference because the menu can only be made after its item. It is set
    // well before the tap runs this callback.
    auto* item = qxui::QxMenuItemSprite::create(sprite, [&](Ref*) {
        ++calls;
        // This drops the menu while its own item is still running the callback, so the item has to
        // stay valid until the call returns.
        menu->removeFromParent();
    });
    ASSERT_NE(item, nullptr);
    menu = Menu::createWithItems(item, nullptr);
    scene()->addChild(menu);
    view.down(32, 32);
    view.up(32, 32);
    EXPECT_EQ(calls, 1);
    // Lets more time pass than the item's delay and its scaling need, so that anything still
    // pending comes due before the live objects are counted.
    frames(0.2f);
}

TEST_F(MenuItemTaps, TheSpriteSwellsAboutItsCentreWhilePressedAndShrinksBackOnRelease) {
    // The item puts the anchor at the middle and the sprite at (8, 8), half of its 16 points, so
    // that scaling leaves the centre where it is.
    EXPECT_EQ(sprite->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_EQ(sprite->getPosition(), Vec2(8, 8));
    view.down(32, 32);
    // 0.1 s is enough for the scaling to finish, which is why the exact end values can be expected
    // here and after the move.
    frames(0.1f);
    EXPECT_FLOAT_EQ(sprite->getScale(), 1.05f);
    view.move(2, 2); // off the item: unselected
    frames(0.1f);
    EXPECT_FLOAT_EQ(sprite->getScale(), 1.0f);
    view.up(2, 2);
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(heardClick());
}

TEST_F(GameWidgets, TheBarClampsWhileItsMarkerFollowsThePercentUnclamped) {
    writeImage("bar.png", 100, 10);
    Node* marker = Node::create();
    qxui::QxSlidBar* bar = qxui::QxSlidBar::create("bar.png", marker, 0);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(marker->getParent(), bar);
    EXPECT_EQ(marker->getLocalZOrder(), 1);
    // The marker starts at 0 percent, at half the bar's height: 10 / 2 = 5. As a child with
    // z-order 1 it is drawn above the bar.
    EXPECT_EQ(marker->getPosition(), Vec2(0, 5));
    struct Row {
        float percent;
        float barPercent;
        float markerX;
    };
    // On a bar 100 points wide a percent is one point. 120 fills the bar to 100 but puts the
    // marker at 120, beyond its end. The NAN row follows -10, so the marker at 0 shows that the
    // value is replaced by zero and not just ignored.
    const Row rows[] = {{50, 50, 50}, {120, 100, 120}, {-10, 0, -10}, {NAN, 0, 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.percent);
        bar->setPercent(row.percent);
        EXPECT_FLOAT_EQ(bar->getPercent(), row.barPercent);
        EXPECT_FLOAT_EQ(marker->getPositionX(), row.markerX);
    }
    EXPECT_TRUE(log.sawLineContaining("qxslidbar: percent is not a number"));
    // The marker is optional, and a bar without one is still made.
    EXPECT_NE(qxui::QxSlidBar::create("bar.png", nullptr, 0), nullptr);
}

TEST_F(GameWidgets, APageViewWithPagingOffClaimsNoTouch) {
    qxui::QxPageView* pages = qxui::QxPageView::create();
    ASSERT_NE(pages, nullptr);
    EXPECT_TRUE(pages->isPagingEnabled());
    pages->setContentSize(Size(64, 64));
    scene()->addChild(pages);
    int behind = 0;
    // Stands for whatever lies behind the page view: it counts the touches that get past it.
    auto* listener = EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [&](Touch*, Event*) {
        ++behind;
        return true;
    };
    EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
    // Listeners bound to nodes run at priority 0, and positive fixed priorities come after them.
    // This one is therefore reached only if the page view did not claim the touch.
    dispatcher->addEventListenerWithFixedPriority(listener, 1);
    for (bool paging : {true, false}) {
        SCOPED_TRACE(paging);
        pages->setPagingEnabled(paging);
        // The count starts again for each setting, so 0 means the touch was claimed and 1 that it
        // came through.
        behind = 0;
        view.down(32, 32);
        view.up(32, 32);
        EXPECT_EQ(behind, paging ? 0 : 1);
    }
    // A listener with a fixed priority belongs to no node and would stay after the scene is gone,
    // still holding a reference to the local `behind`.
    dispatcher->removeEventListener(listener);
}

// Provides the pictures and both number fonts the tags use. A test that wants a picture to be
// missing takes it out again itself.
class RoundTags : public WidgetSceneTest {
protected:
    void SetUp() override {
        WidgetSceneTest::SetUp();
        for (const char* name :
             {"ele_round_bg.png", "tag_round_0.png", "tag_round_1.png", "tag_round_2.png", "tag_fire_0.png",
              "tag_thunder.png", "tag_ice.png", "tag_small_0.png", "tag_confuse.png", "tag_stay.png",
              "tag_hp.png", "tag_def_add.png", "tag_relive.png", "tag_def.png", "tag_att_buff.png"}) {
            addFrame(name, 8, 8);
        }
        // The maps from '.' to '9'.
        writeCharMap("fonts/num_ele_round.png", 20, 20, 12);
        writeCharMap("fonts/num_monster_round.png", 18, 20, 12);
    }
    // Compares with the cached frame itself, so a different frame with the same look would not
    // pass.
    static bool shows(RoundTag* tag, const char* frame) {
        return tag->getBadge()->getSpriteFrame() ==
               SpriteFrameCache::getInstance()->getSpriteFrameByName(frame);
    }
};

TEST_F(RoundTags, EachTypeAndSubKindShowsItsPictureItsCountAndAnswersWhetherItIsZero) {
    struct Row {
        int type, subType, rounds;
        const char* frame;
        const char* text;
        // What setRound returns: true once the count stands at zero.
        bool zero;
        Vec2 numberAt;
    };
    // Type 1 picks its picture by the count: 3 and 5 show tag_round_2, 2 shows tag_round_1, 1 and
    // 0 show tag_round_0. Types 2 and 4 pick it by sub-kind and move the number off the centre, by
    // (15, -15) and (10, -10).
    const Row rows[] = {
        {0, -1, 3, "ele_round_bg.png", "3", false, {0, 0}},
        {0, -1, 0, "ele_round_bg.png", "0", true, {0, 0}},
        {1, -1, 5, "tag_round_2.png", "5", false, {0, 0}},
        {1, -1, 3, "tag_round_2.png", "3", false, {0, 0}},
        {1, -1, 2, "tag_round_1.png", "2", false, {0, 0}},
        {1, -1, 1, "tag_round_0.png", "1", false, {0, 0}},
        {1, -1, 0, "tag_round_0.png", "0", true, {0, 0}},
        {2, 0, 2, "tag_fire_0.png", "2", false, {15, -15}},
        {2, 1, 2, "tag_thunder.png", "2", false, {15, -15}},
        {2, 2, 2, "tag_ice.png", "2", false, {15, -15}},
        {2, 4, 2, "tag_small_0.png", "2", false, {15, -15}},
        {2, 5, 2, "tag_confuse.png", "2", false, {15, -15}},
        {2, 6, 1, "tag_stay.png", "1", false, {15, -15}},
        {4, 0, 4, "tag_hp.png", "4", false, {10, -10}},
        {4, 1, 4, "tag_def_add.png", "4", false, {10, -10}},
        {4, 2, 4, "tag_relive.png", "4", false, {10, -10}},
        {4, 3, 4, "tag_def.png", "4", false, {10, -10}},
        {4, 4, 0, "tag_att_buff.png", "0", true, {10, -10}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.type << "/" << row.subType << " x " << row.rounds);
        // Made with 9 rounds, which no row uses, so the text and picture checked below must come
        // from setRound and not from the creation.
        RoundTag* tag = RoundTag::createWithSubType(row.type, 9, row.subType);
        ASSERT_NE(tag, nullptr);
        scene()->addChild(tag); // the pulses run on it
        ASSERT_NE(tag->getNumber(), nullptr);
        EXPECT_EQ(tag->getType(), row.type);
        EXPECT_EQ(tag->getSubType(), row.subType);
        EXPECT_EQ(tag->setRound(row.rounds), row.zero);
        EXPECT_EQ(tag->getRound(), row.rounds);
        EXPECT_TRUE(shows(tag, row.frame));
        EXPECT_EQ(tag->getNumber()->getString(), row.text);
        EXPECT_EQ(tag->getNumber()->getPosition(), row.numberAt);
    }
    // The rounds come first and the sub-kind second. The tag is one of type 4, so sub-kind 1 gives
    // the same picture as the {4, 1} row.
    RoundTag* player = RoundTag::createPlayerTag(2, 1);
    ASSERT_NE(player, nullptr);
    scene()->addChild(player);
    EXPECT_EQ(player->getType(), 4);
    EXPECT_TRUE(shows(player, "tag_def_add.png"));
    EXPECT_TRUE(log.takeLines().empty());
}

TEST_F(RoundTags, ACountPulsesTheBadgeOfABuffAndTheNumberOfTheOthers) {
    RoundTag* buff = RoundTag::createPlayerTag(3, 0);
    RoundTag* element = RoundTag::create(0, 3);
    RoundTag* countdown = RoundTag::create(1, 3);
    for (RoundTag* tag : {buff, element, countdown}) {
        ASSERT_NE(tag, nullptr);
        scene()->addChild(tag);
    }
    // Making a tag already sets a count and starts its pulse. That one has to finish, or its scale
    // would mix with the pulses measured below.
    frames(0.5f); // the pulses of the first count
    buff->setRound(2);
    element->setRound(2);
    countdown->setRound(2);
    frame(0.0f); // the actions' first step shows their start
    frames(0.15f);
    // 0.15 s into the pulse is its peak: 1.6 for a buff's badge, 1.8 for an element's number. The
    // other part of each tag stays at 1.0.
    EXPECT_NEAR(buff->getBadge()->getScale(), 1.6f, 1e-4f);
    EXPECT_FLOAT_EQ(buff->getNumber()->getScale(), 1.0f);
    EXPECT_NEAR(element->getNumber()->getScale(), 1.8f, 1e-4f);
    EXPECT_FLOAT_EQ(element->getBadge()->getScale(), 1.0f);
    // The countdown's number keeps its size at this moment. Its change from 3 to 2 shows in the
    // badge picture instead.
    EXPECT_FLOAT_EQ(countdown->getNumber()->getScale(), 1.0f);
    // At 0.35 s in all the pulses are over and must have returned to exactly 1.0, or repeated
    // counts would make the tag grow.
    frames(0.2f);
    EXPECT_FLOAT_EQ(buff->getBadge()->getScale(), 1.0f);
    EXPECT_FLOAT_EQ(element->getNumber()->getScale(), 1.0f);
}

TEST_F(RoundTags, AMissingPictureOrUnknownKindIsLoggedAndLeavesAnEmptyBadge) {
    // The first row needs a sub-kind whose picture has a known name but no frame. The other rows
    // fail earlier, as no picture name exists for them.
    SpriteFrameCache::getInstance()->removeSpriteFrameByName("tag_ice.png");
    struct Row {
        int type, subType;
        const char* line;
    };
    const Row rows[] = {{2, 2, "no sprite frame named 'tag_ice.png'"},
                        {2, 3, "type 2 with sub-kind 3 has no badge picture"},
                        {4, 9, "type 4 with sub-kind 9 has no badge picture"},
                        {7, -1, "type 7 with sub-kind -1 has no badge picture"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.line);
        RoundTag* tag = RoundTag::createWithSubType(row.type, 1, row.subType);
        ASSERT_NE(tag, nullptr);
        scene()->addChild(tag);
        // The tag and its badge exist even without a picture, so callers can go on counting:
        // setRound still answers true at zero.
        ASSERT_NE(tag->getBadge(), nullptr);
        EXPECT_TRUE(log.sawLineContaining(row.line));
        EXPECT_TRUE(tag->setRound(0));
    }
}

using CountPlates = WidgetSceneTest;

// A count stands at the middle of its plate, which reaches past it by its margins (past the room asked
// for, when that is larger); without the plate's picture the count stands alone, and says why.
TEST_F(CountPlates, APlateHoldsItsCountAtItsMiddleAndAMissingPictureLeavesTheCountAlone) {
    addFrame(CountPlate::kFrame, 48, 24);
    writeCharMap("fonts/num_count.png", 18, 28, 12);
    struct Row {
        const char* text;
        Size room;
        Size plate;
    };
    const float m = 2.0f * CountPlate::kMargin;
    // Each side is the larger of count and room, plus the margins. ".1200" is 5 * 18 = 90 wide.
    // ".5" is only 36, so the room of 96 decides. The height is 28 + 6 = 34, and for the empty
    // text, with no height of its own, 20 + 6 = 26.
    const Row rows[] = {{".1200", {}, {90.0f + m, 34.0f}},
                        {".5", {96.0f, 20.0f}, {96.0f + m, 34.0f}},
                        {"", {96.0f, 20.0f}, {96.0f + m, 26.0f}}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        Label* count = Label::createWithCharMap("fonts/num_count.png", 18, 28, '.');
        ASSERT_NE(count, nullptr);
        count->setString(row.text);
        Node* plate = CountPlate::create(count, row.room);
        ASSERT_NE(plate, nullptr);
        // Without its picture, create hands back the count itself, so being different from the
        // count proves that a real plate was made.
        ASSERT_NE(plate, count);
        EXPECT_EQ(count->getParent(), plate);
        EXPECT_FLOAT_EQ(plate->getContentSize().width, row.plate.width);
        EXPECT_FLOAT_EQ(plate->getContentSize().height, row.plate.height);
        EXPECT_EQ(count->getPosition(), Vec2(row.plate.width / 2.0f, row.plate.height / 2.0f));
        EXPECT_EQ(count->getAnchorPoint(), Vec2(0.5f, 0.5f));
    }
    EXPECT_EQ(CountPlate::create(nullptr), nullptr);

    SpriteFrameCache::getInstance()->removeSpriteFrameByName(CountPlate::kFrame);
    Label* alone = Label::createWithCharMap("fonts/num_count.png", 18, 28, '.');
    ASSERT_NE(alone, nullptr);
    // The count comes back as it is and without a parent, so the caller can add the result to its
    // own node in both cases.
    EXPECT_EQ(CountPlate::create(alone), alone);
    EXPECT_EQ(alone->getParent(), nullptr);
    EXPECT_TRUE(log.sawLineContaining("count plate: no sprite frame 'com9_bar_bg.png'"));
}

} // namespace
} // namespace tessel::test
