// The treasure boxes screen on the real bundle, headless: the slot states and the info dialog driven by
// touches, the unlock that ran out while the screen was closed, the stamina windows of server time, the
// ten-victories box, the box tutorial and the repair of a damaged save; saves read back after the store
// is reopened. The main menu's clock and countdowns are the test's own.
#include "store/BoxLayer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "2d/Scene.h"
#include "2d/Sprite.h"
#include "2d/SpriteFrameCache.h"
#include "base/TextJoin.h"
#include "data/GameUtils.h"
#include "data/ParamMgr.h"
#include "data/UserData.h"
#include "ground/GameMenu.h"
#include "guide/RecordingGuide.h"
#include "net/TimeCountDownNode.h"
#include "net/TimeMgr.h"
#include "rewards/BoxRules.h"
#include "rewards/PopRewardLayer.h"
#include "scenes/ScreenTestSupport.h"
#include "ui/LoadingBar.h"
#include "ui/Text.h"
#include "widgets/LayoutChild.h"

using namespace tessel;

namespace {

constexpr const char* kNetErr = "The server time is not known yet";
constexpr const char* kTimeErr = "This stamina box is not ready";
constexpr const char* kTopBoxInfo = "Win ten fights";
constexpr const char* kNoCrystals = "Not enough crystals";

// Runs the box screen against a save record the tests edit directly and a TestMenu that stands in
// for the main menu. Two clocks are separate here: TimeMgr, set through setOnlineClock, and the
// menu's seconds of the day, set through _serverClock and _secondsOfDay.
class BoxLayerTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        for (const char* sheet : {"ui/comui.plist", "ui/comitems.plist", "ui/boxlayerui.plist",
                                  "ui/newstoreui.plist", "ui/wupui.plist", "ui/rankui.plist"}) {
            SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet);
        }
        ASSERT_TRUE(ParamMgr::getInstance()->loadBoxConfig());
        // The time source answers with an error text, so a test has no online time until it calls
        // setOnlineClock(true).
        TimeMgr::setTimeSource([] { return std::string("error"); });
        _scene = Scene::create();
        show(_scene);
        _unlock = TimeCountDownNode::create(0, 3, 0);
        _cooldown = TimeCountDownNode::create(0, 1, 0);
        _scene->addChild(_unlock);
        _scene->addChild(_cooldown);
        _menu = std::make_unique<TestMenu>(*this);
        // Type -1 marks an empty slot. Emptying the four slots first means that the boxes in a
        // test are just those it adds with putBox.
        for (int slot = 0; slot < 4; ++slot) {
            record().boxLayerType[slot] = -1;
        }
    }
    // The menu holds a reference to this fixture and goes first. The time manager is dropped and
    // its source reset last, so that neither the clock nor the error source carries over to the
    // next test.
    void TearDown() override {
        _menu.reset();
        ScreenTest::TearDown();
        TimeMgr::destroyInstance();
        TimeMgr::setTimeSource(nullptr);
    }

    static SaveRecord& record() { return UserData::getInstance()->current(); }
    // Valid pins the clock to 1000000 seconds, a round start from which tests move time by hand;
    // otherwise the manager is destroyed, which leaves no time set.
    static void setOnlineClock(bool valid) {
        if (valid) {
            TimeMgr::getInstance()->setSeconds(1000000);
        } else {
            TimeMgr::destroyInstance();
        }
    }
    // Writes the record without going through the game's own rules, so a test can also build
    // states that play would not produce. State 0 is waiting, 1 unlocking and 2 ready; just state
    // 1 moves isUnlockBox, so the last unlocking box added wins.
    void putBox(int slot, int type, int level, int state) {
        record().boxLayerType[slot] = type;
        record().boxLayerTypeLv[slot] = level;
        record().boxLayerTypeStage[slot] = state;
        if (state == 1) {
            record().isUnlockBox = slot;
        }
    }
    BoxLayer* open() {
        BoxLayer* layer = BoxLayer::create();
        EXPECT_NE(layer, nullptr);
        _scene->addChild(layer);
        // Twenty frames at 60 a second are 0.33 s, just past the end of the slide, so that taps
        // land on nodes at rest.
        step(20); // the slide of 0.3 s
        return layer;
    }
    // Taps the centre of the node, shifted by an offset in the node's own coordinates, then runs a
    // frame so the result can be checked. A null node fails the test, but the assertion leaves
    // just this helper and the test body goes on.
    void tapNode(Node* node, Vec2 offset = Vec2(0, 0)) {
        ASSERT_NE(node, nullptr);
        const Vec2 p = node->convertToWorldSpace(
            Vec2(node->getContentSize().width / 2, node->getContentSize().height / 2) + offset);
        tap(p.x, p.y);
        step();
    }
    void tapSlot(BoxLayer* layer, int slot) { tapNode(findLayoutNode(layer->slotNode(slot), "Button_1")); }
    // Paths are looked up from the dialog's first child, the root of its layout. With no dialog
    // open the result is null, which tapNode reports as a failure.
    Node* info(BoxLayer* layer, const std::string& path) {
        return layer->infoLayer() ? findLayoutNode(layer->infoLayer()->getChildren().front(), path) : nullptr;
    }
    static std::string textOf(Node* node) {
        auto* text = dynamic_cast<ui::Text*>(node);
        // A missing node or one of another type gives a marker string, so the comparison fails
        // with a readable message instead of a crash.
        return text ? text->getString() : "(no text)";
    }
    static int popupCount(BoxLayer* layer) {
        int count = 0;
        for (Node* child : layer->getChildren()) {
            count += dynamic_cast<PopRewardLayer*>(child) ? 1 : 0;
        }
        return count;
    }
    // Collects the pop-ups first and removes them afterwards, because removing a child changes the
    // list being walked.
    static void closePopups(BoxLayer* layer) {
        std::vector<Node*> popups;
        for (Node* child : layer->getChildren()) {
            if (dynamic_cast<PopRewardLayer*>(child)) {
                popups.push_back(child);
            }
        }
        for (Node* popup : popups) {
            popup->removeFromParent();
        }
    }
    // Drops the loaded save; the next record() call creates UserData again, so what follows checks
    // stored values and not those left in memory.
    static void reopenStore() { UserData::destroyInstance(); }

    Scene* _scene = nullptr;
    TimeCountDownNode* _unlock = nullptr;
    TimeCountDownNode* _cooldown = nullptr;
    // These two back the menu's clock answers. Changing them between steps moves the time of day
    // without touching TimeMgr.
    bool _serverClock = false;
    int _secondsOfDay = 0;
    std::vector<int> _restarted;

    // The main menu's side of the box screen: its server clock, its countdowns and their restarts.
    struct TestMenu : GameMenu {
        explicit TestMenu(BoxLayerTest& owner) : test(owner) {}
        tessel::Node* menuNode() override { return test._scene; }
        bool isOnlineTimeReady() const override { return test._serverClock; }
        int getOnlineSeconds() const override { return test._secondsOfDay; }
        // Notes the requested seconds and does not start _unlock, so a test can check the request
        // itself; a test that needs a running countdown restarts _unlock by hand.
        void restartBoxCountdown(int seconds) override { test._restarted.push_back(seconds); }
        TimeCountDownNode* getBoxCountdown() const override { return test._unlock; }
        TimeCountDownNode* getDayTicker() const override { return test._cooldown; }
        BoxLayerTest& test;
    };
    std::unique_ptr<TestMenu> _menu;
};

// Slots 0, 1 and 2 hold a waiting, an unlocking and a ready box, and slot 3 stays empty and so has
// no node. The ready box and then the waiting one are opened by taps, while the box in slot 1 must
// come through untouched.
TEST_F(BoxLayerTest, SlotsFollowTheirStatesAndTouches) {
    setOnlineClock(true);
    putBox(0, 0, 1, 0);
    putBox(1, 1, 2, 1);
    putBox(2, 2, 3, 2);
    _unlock->restart(3000);
    BoxLayer* layer = open();
    ASSERT_NE(layer->slotNode(0), nullptr);
    EXPECT_EQ(layer->slotNode(3), nullptr);
    EXPECT_EQ(layer->slotNode(0)->getPosition(), Vec2(165, 395));
    EXPECT_TRUE(findLayoutNode(layer->slotNode(0), "Node_1")->isVisible());
    EXPECT_FALSE(findLayoutNode(layer->slotNode(0), "Node_2")->isVisible());
    EXPECT_TRUE(findLayoutNode(layer->slotNode(1), "Node_2")->isVisible());
    EXPECT_NE(layer->slotNode(2)->getChildByName(BoxLayer::kReadyMarkName), nullptr);
    // Sixty-one frames are just over a second, which gives the price and time labels of the
    // unlocking box a chance to refresh.
    step(61);
    // The expected price is worked out from the countdown's present value, because the cost
    // depends on the seconds left.
    EXPECT_EQ(textOf(findLayoutNode(layer->slotNode(1), "Node_2/cost")),
              std::to_string(BoxRules::getSpeedUpCost(1, _unlock->getRemaining())));
    EXPECT_EQ(textOf(findLayoutNode(layer->slotNode(1), "Node_2/time")).size(), 8u);

    // A ready box opens on a tap: the slot empties and the pop-up shows.
    tapSlot(layer, 2);
    EXPECT_EQ(layer->slotNode(2), nullptr);
    EXPECT_EQ(popupCount(layer), 1);
    closePopups(layer);

    // A waiting box while another unlocks: only "btn_open", at the type's full price.
    tapSlot(layer, 0);
    ASSERT_NE(layer->infoLayer(), nullptr);
    EXPECT_FALSE(info(layer, "btn_start")->isVisible());
    EXPECT_TRUE(info(layer, "btn_open")->isVisible());
    EXPECT_EQ(textOf(info(layer, "btn_open/cost")), "2");
    EXPECT_EQ(textOf(info(layer, "gold")), tessel::joinText("0.", BoxRules::getGoldAmount(0, 1, true)));
    // The first tap comes without enough crystals: it must log the refusal and leave the dialog
    // open, so that the same button works once crystals are added.
    tapNode(info(layer, "btn_open"));
    EXPECT_TRUE(_log.sawLineContaining(kNoCrystals));
    ASSERT_NE(layer->infoLayer(), nullptr);
    UserData::getInstance()->addCrystal(10);
    tapNode(info(layer, "btn_open"));
    EXPECT_EQ(layer->infoLayer(), nullptr);
    EXPECT_EQ(layer->slotNode(0), nullptr);

    reopenStore();
    EXPECT_EQ(record().boxLayerType[0], -1);
    EXPECT_EQ(record().boxLayerType[2], -1);
    EXPECT_EQ(record().boxLayerType[1], 1);
    EXPECT_EQ(record().isUnlockBox, 1);
    // Ten crystals were added and the price shown was 2, so 8 are left. The refused tap took
    // nothing.
    EXPECT_EQ(UserData::getInstance()->getCrystal(), 8);
    EXPECT_EQ(record().boxGuided, 1);
}

// Covers both units of the opening time and then the start of an unlock, first without online time
// and then with it.
TEST_F(BoxLayerTest, StartingAnUnlockNeedsTheClockAndOpenTimesShowTheirUnits) {
    putBox(0, 0, 0, 0); // 1200 s: 20 minutes
    putBox(1, 1, 0, 0); // 7200 s: 2 hours
    BoxLayer* layer = open();
    tapSlot(layer, 1);
    // 7200 / 3600 gives "2" beside the hour picture. The other box's 1200 s are under an hour, so
    // 1200 / 60 gives "20" beside a different picture.
    EXPECT_EQ(textOf(info(layer, "btn_start/time")), "2");
    EXPECT_TRUE(shows(info(layer, "btn_start/Sprite_31"), "text_xs.png"));
    layer->closeInfo();
    tapSlot(layer, 0);
    EXPECT_EQ(textOf(info(layer, "btn_start/time")), "20");
    EXPECT_TRUE(shows(info(layer, "btn_start/Sprite_31"), "boxlayer_text_fz.png"));

    // Without online time the tap must change nothing: the box stays waiting and the menu is not
    // asked to restart its countdown.
    tapNode(info(layer, "btn_start"));
    EXPECT_TRUE(_log.sawLineContaining(kNetErr));
    EXPECT_EQ(record().boxLayerTypeStage[0], 0);
    EXPECT_TRUE(_restarted.empty());

    setOnlineClock(true);
    tapNode(info(layer, "btn_start"));
    // One restart with the box's full 1200 s. The earlier refused tap would show up here as a
    // second entry.
    EXPECT_EQ(_restarted, std::vector<int>{1200});
    // The dialog stays open and swaps its buttons, since a box that is already unlocking can no
    // longer be started, just opened early.
    EXPECT_TRUE(info(layer, "btn_open")->isVisible());
    EXPECT_FALSE(info(layer, "btn_start")->isVisible());
    reopenStore();
    EXPECT_EQ(record().boxLayerTypeStage[0], 1);
    EXPECT_EQ(record().isUnlockBox, 0);
}

TEST_F(BoxLayerTest, AnUnlockThatRanOutWhileClosedTurnsReadyAtTheFirstUpdate) {
    setOnlineClock(true);
    putBox(0, 0, 0, 1);
    _unlock->restart(5);
    // Ten seconds pass while the screen is closed.
    TimeMgr::getInstance()->setSeconds(TimeMgr::getInstance()->getSeconds() + 10);
    // The online clock has moved on by 10 s against a countdown of 5, so syncing takes the
    // remaining time below zero, to about -5.
    _unlock->syncWithOnlineTime();
    ASSERT_LT(_unlock->getRemaining(), 0);
    BoxLayer* layer = open();
    // Opening the screen does not settle the finished unlock by itself: after the 20 frames of
    // open() the box still counts as unlocking.
    EXPECT_EQ(record().boxLayerTypeStage[0], 1);
    // Together with the 20 frames in open() this makes 65, just over a second, so the first update
    // has run and turned the box ready.
    step(45);
    EXPECT_NE(layer->slotNode(0)->getChildByName(BoxLayer::kReadyMarkName), nullptr);
    reopenStore();
    EXPECT_EQ(record().boxLayerTypeStage[0], 2);
    // No slot is unlocking any more, so another box may be started.
    EXPECT_EQ(record().isUnlockBox, -1);
}

// Walks the time of day across a window's end, then claims a window once and tries to claim it
// again. Times are seconds since midnight: 9 * 3600 = 32400 is the first second outside window 0.
TEST_F(BoxLayerTest, StaminaWindowsOfServerTime) {
    _serverClock = true;
    _secondsOfDay = 32399; // 08:59:59
    BoxLayer* layer = open();
    Node* panel = findLayoutNode(layer->root(), "Node_3");
    EXPECT_EQ(layer->staminaWindow(), 0);
    EXPECT_TRUE(findLayoutNode(panel, "touch_0")->isVisible());
    EXPECT_FALSE(findLayoutNode(panel, "countdown_0")->isVisible());

    _secondsOfDay = 32400; // 09:00:00
    // The window is worked out again by the screen's periodic update, so a new time of day needs
    // just over a second of frames before it shows.
    step(61);
    EXPECT_EQ(layer->staminaWindow(), -1);
    EXPECT_TRUE(findLayoutNode(panel, "countdown_0")->isVisible());
    // The picture follows the next window: number 1 once window 0 has passed, and number 0 again
    // further down, when the last window has been claimed and the next one is tomorrow's first.
    EXPECT_TRUE(shows(findLayoutNode(panel, "countdown_0/timepic"), "boxlayer_time_1.png"));
    tapNode(findLayoutNode(panel, "touchget_0"));
    EXPECT_TRUE(_log.sawLineContaining(kTimeErr));

    // 65000 s is 18:03:20, 200 s after 64800.
    _secondsOfDay = 65000; // after 18:00, window 2 already claimed
    record().tiliRewardTimes[2] = 1;
    step(61);
    EXPECT_TRUE(shows(findLayoutNode(panel, "countdown_0/timepic"), "boxlayer_time_0.png"));

    record().tiliRewardTimes[2] = 0;
    // No update runs between clearing the claim and this tap, so the tap itself must judge the
    // window from the present record.
    tapNode(findLayoutNode(panel, "touchget_0"));
    EXPECT_EQ(popupCount(layer), 1);
    closePopups(layer);
    // The claim is recorded at once, so a second tap in the same window is refused and shows no
    // pop-up.
    tapNode(findLayoutNode(panel, "touchget_0"));
    EXPECT_TRUE(_log.sawLineContaining(kTimeErr));
    EXPECT_EQ(popupCount(layer), 0);
    // With the clock gone the message must be the one about server time, although this window is
    // also already claimed.
    _serverClock = false;
    tapNode(findLayoutNode(panel, "touchget_0"));
    EXPECT_TRUE(_log.sawLineContaining(kNetErr));
    reopenStore();
    EXPECT_EQ(record().tiliRewardTimes[2], 1);
    EXPECT_EQ(record().tiliRewardTimes[0], 0);
}

// Follows the ten-victories box through its states: 0 while counting wins, 2 when ready, 1 while
// cooling down, and back to 0.
TEST_F(BoxLayerTest, TenVictoriesCountOpenAndCoolDown) {
    record().winTimes = 9;
    BoxLayer* layer = open();
    Node* panel = findLayoutNode(layer->root(), "Node_3");
    EXPECT_EQ(textOf(findLayoutNode(panel, "Node_15/Text_1")), "9/10");
    // Nine wins of ten fill the bar to 9 / 10 = 90 percent.
    EXPECT_FLOAT_EQ(
        dynamic_cast<ui::LoadingBar*>(findLayoutNode(panel, "Node_15/LoadingBar_1"))->getPercent(), 90.0f);
    tapNode(findLayoutNode(panel, "touchget_1"));
    EXPECT_TRUE(_log.sawLineContaining(kTopBoxInfo));

    record().winTimes = 10;
    // Refreshes at once, so the tenth win shows without waiting for the periodic update.
    layer->refreshSlots();
    EXPECT_FALSE(findLayoutNode(panel, "Node_15")->isVisible());
    tapNode(findLayoutNode(panel, "touchget_1"));
    EXPECT_TRUE(_log.sawLineContaining(kNetErr));
    // The refused tap must not use up the box: it stays ready until online time is there to start
    // the cooldown from.
    EXPECT_EQ(record().boxLayerTypeStage[BoxLayer::kTenWinsState], 2);

    setOnlineClock(true);
    tapNode(findLayoutNode(panel, "touchget_1"));
    EXPECT_EQ(popupCount(layer), 1);
    EXPECT_EQ(_cooldown->getRemaining(), BoxLayer::kCooldownSeconds);
    EXPECT_TRUE(findLayoutNode(panel, "countdown_1")->isVisible());
    // Hours and minutes while an hour or more is left, then minutes and seconds.
    _cooldown->restart(7265);
    step(60);
    EXPECT_TRUE(shows(findLayoutNode(panel, "countdown_1/text_xs_31"), "text_xs.png"));
    EXPECT_TRUE(shows(findLayoutNode(panel, "countdown_1/text_fz_32"), "text_fz.png"));
    EXPECT_EQ(textOf(findLayoutNode(panel, "countdown_1/hour")), "02");
    EXPECT_EQ(textOf(findLayoutNode(panel, "countdown_1/min")), "01");
    // 125 s are 2 min and 5 s. The same two labels now carry minutes and seconds, so the node
    // named "hour" shows "02" minutes and just the unit pictures tell the two forms apart.
    _cooldown->restart(125);
    step(60);
    EXPECT_TRUE(shows(findLayoutNode(panel, "countdown_1/text_xs_31"), "text_fz.png"));
    EXPECT_TRUE(shows(findLayoutNode(panel, "countdown_1/text_fz_32"), "text_m.png"));
    EXPECT_EQ(textOf(findLayoutNode(panel, "countdown_1/hour")), "02");
    EXPECT_EQ(textOf(findLayoutNode(panel, "countdown_1/min")), "05");
    reopenStore();
    EXPECT_EQ(record().boxLayerTypeStage[BoxLayer::kTenWinsState], 1);
    // Opening the box spent the ten wins, so counting starts from nothing after the cooldown.
    EXPECT_EQ(record().winTimes, 0);

    // The cooldown runs out: the next update counts again.
    closePopups(layer);
    _cooldown->restart(5);
    // Ten seconds pass against a cooldown of 5, so the sync takes it below zero, and the next
    // update must treat that as finished and not wait for an exact zero.
    TimeMgr::getInstance()->setSeconds(TimeMgr::getInstance()->getSeconds() + 10);
    _cooldown->syncWithOnlineTime();
    step(61);
    EXPECT_EQ(record().boxLayerTypeStage[BoxLayer::kTenWinsState], 0);
    EXPECT_TRUE(findLayoutNode(panel, "Node_15")->isVisible());
    EXPECT_FALSE(findLayoutNode(panel, "countdown_1")->isVisible());
}

// Records the guide's tips and step ends in one list, so that their order can be checked while the
// three taps of the tutorial open the first box.
TEST_F(BoxLayerTest, TheBoxTutorialCostsAndCreditsNothing) {
    std::vector<std::string> guide;
    auto* overlay = new RecordingGuide();
    overlay->onTip = [&guide](int kind, const Vec2& p) {
        // The position is cut to whole numbers so that the entry can be compared as plain text.
        guide.push_back(tessel::joinText("tip ", kind, " ", int(p.x), ",", int(p.y)));
    };
    overlay->onStepEnd = [&guide] { guide.push_back("end"); };
    // With slot 0 empty there is nothing to point at.
    open()->removeFromParent();
    EXPECT_TRUE(guide.empty());
    putBox(0, 0, 0, 0);
    BoxLayer* layer = open();
    // The tip over slot 0 is placed where the box ends after the slide: (165, 395 + 35).
    ASSERT_FALSE(guide.empty());
    EXPECT_EQ(guide[0], "tip 1 165,430");
    // The test sets no online time and adds no crystals, yet these taps lead to an opened box,
    // while outside the tutorial the start needs the clock and the early opening a price.
    tapSlot(layer, 0);
    tapNode(info(layer, "btn_start"));
    tapNode(info(layer, "btn_open"));
    // Three tips, each followed by the end of its step: entries 0, 2 and 4 are tips, and 1, 3 and
    // 5 are ends.
    EXPECT_EQ(guide.size(), 6u);
    EXPECT_EQ(guide[1], "end");
    EXPECT_EQ(guide[3], "end");
    EXPECT_EQ(guide[5], "end");
    EXPECT_EQ(popupCount(layer), 1);
    reopenStore();
    EXPECT_EQ(UserData::getInstance()->getCrystal(), 0);
    EXPECT_EQ(record().boxLayerType[0], -1);
    EXPECT_EQ(record().isUnlockBox, -1);
    EXPECT_EQ(record().boxGuided, 1);
    // The overlay was made with new and not autoreleased, so the test gives up its own reference
    // here.
    overlay->release();
}

// Feeds values outside their ranges and two boxes unlocking at once, then checks that opening the
// screen brings the record back to a usable state and logs that it did.
TEST_F(BoxLayerTest, ADamagedSaveIsRepairedOnOpening) {
    putBox(0, 9, 7, 1);
    putBox(1, 1, -2, 1);
    // Overwrites the slot putBox noted, so the record names a slot without a box while slots 0 and
    // 1 both claim to be unlocking.
    record().isUnlockBox = 3; // an empty slot
    record().winTimes = -3;
    open();
    // The unknown type 9 falls back to 0, while levels are pulled to the nearest limit: 7 becomes
    // 4 and -2 becomes 0.
    EXPECT_EQ(record().boxLayerType[0], 0);
    EXPECT_EQ(record().boxLayerTypeLv[0], 4);
    EXPECT_EQ(record().boxLayerTypeLv[1], 0);
    EXPECT_EQ(record().boxLayerTypeStage[0], 1);
    // Just one box may unlock at a time: slot 0 keeps its state, slot 1 goes back to waiting, and
    // isUnlockBox is pointed at slot 0.
    EXPECT_EQ(record().boxLayerTypeStage[1], 0);
    EXPECT_EQ(record().isUnlockBox, 0);
    EXPECT_EQ(record().winTimes, 0);
    EXPECT_TRUE(_log.sawLineContaining("box screen:"));
}

} // namespace
