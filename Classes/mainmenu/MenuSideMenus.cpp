/*
 * Builds the two button columns over the map and turns taps on them into screens opened through
 * the menu, in map mode and where the save's progress allows it. build() has to run first, since
 * the later additions hang their buttons on the right column it creates. Two timers drive the
 * rest: the day ticker runs updateBoxButton(), which advances the time of day and decides the box
 * alert, and a one-second schedule steps the online reward. The right column's buttons share one
 * vector from which updateRedPoints() places them, so code that adds, shows or hides one calls it
 * afterwards. The time of day is read on a worker or at once and comes back through the main
 * thread's queue.
 */
#include "mainmenu/MenuSideMenus.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "2d/Sprite.h"
#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerCustom.h"
#include "base/Log.h"
#include "base/Scheduler.h"
#include "base/Timer.h"
#include "data/AchieveMgr.h"
#include "data/ResMgr.h"
#include "data/SaveKeys.h"
#include "data/UserData.h"
#include "editor-support/armature/Armature.h"
#include "editor-support/armature/ArmatureAnimation.h"
#include "editor-support/armature/Bone.h"
#include "ground/PlatformBridge.h"
#include "mainmenu/MainLayer.h"
#include "mainmenu/MainMenuArmature.h"
#include "net/NetDataMgr.h"
#include "net/OnlineTime.h"
#include "net/TimeCountDownNode.h"
#include "rewards/DayActivityMgr.h"
#include "rewards/MagPieMgr.h"
#include "store/FreeCrystalsLayer.h"
#include "ui/Button.h"
#include "ui/Text.h"
#include "ui/TextAtlas.h"
#include "widgets/CountPlate.h"
#include "widgets/GameButton.h"
#include "widgets/GameLayoutLoader.h"
#include "widgets/LayoutChild.h"
#include "widgets/ScreenAnchors.h"

using namespace tessel;

namespace {

constexpr int kSecondsPerDay = 86400;
constexpr int kBoxCountdownSlot = 3;
constexpr int kDayTickerSlot = 1;
// The seasonal button shows while the current task is below this number: task 6 still shows it,
// task 7 hides it.
constexpr int kMagPieLastTask = 7;

// A stretch of the day in seconds since midnight; from is inside it and to is not.
struct MealWindow {
    int from, to;
};
// 7:00 to 9:00, 12:00 to 14:00 and 18:00 to 20:00. The index of a window is also its index in the
// save's tiliRewardTimes, so the order here must match the save.
constexpr MealWindow kMealWindows[] = {{25200, 32400}, {43200, 50400}, {64800, 72000}};

// Gives null, with a log line, when the button cannot be created; callers skip that entry and
// leave the rest of the column working.
GameButton* sideButton(const char* image, int kind = 1) {
    GameButton* button = GameButton::create(image, "", "", kind);
    if (!button) {
        log("main menu: no side button %s", image);
    }
    return button;
}

// Gives null when the sprite frame cannot be had, so callers test the result before they name or
// hide the point. It is visible as created; each caller decides its first state.
Sprite* redPoint(Node* parent, const Vec2& at, int z) {
    Sprite* point = Sprite::createWithSpriteFrameName("box_red_bg.png");
    if (point && parent) {
        point->setPositionVec(at);
        parent->addChildWithZ(point, z);
    }
    return point;
}

// Dots separate the fields because the countdown labels draw from an atlas whose first character
// is the dot. 3661 seconds give "01.01.01"; hours are not wrapped at a day, so 90000 gives
// "25.00.00".
std::string hhmmss(int seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%02d.%02d.%02d", seconds / 3600, seconds % 3600 / 60, seconds % 60);
    return text;
}

} // namespace

MenuSideMenus::~MenuSideMenus() {
    // The workers only block on the clock and post their answer: waited for here, their posts then
    // find no menu and are dropped.
    for (TimeWorker& worker : _timeWorkers) {
        // Destroying a std::thread that is still joinable ends the program, so a worker that has
        // finished but was not yet collected by fetchOnlineTime() needs its join here too.
        if (worker.thread.joinable()) {
            worker.thread.join();
        }
    }
    // The listener's closure holds this object, so it must be gone before the object is.
    if (_foregroundListener) {
        Director::getInstance()->getEventDispatcher()->removeEventListener(_foregroundListener);
    }
}

void MenuSideMenus::build() {
    const float top = ScreenAnchors::top().y;
    _sideMenuLeft = Node::create();
    _menu.addChildWithZ(_sideMenuLeft, 2);
    _sideMenuRight = Node::create();
    _sideMenuRight->setPositionX(530.0f);
    _sideMenuRight->setName("right_menu_node");
    _menu.addChildWithZ(_sideMenuRight, 2);

    // Either countdown may be null; the code that uses the box countdown tests for it, and without
    // it the box button simply shows no remaining time.
    _boxCountdown = TimeCountDownNode::create(20, kBoxCountdownSlot, 0);
    if (_boxCountdown) {
        _menu.addChild(_boxCountdown);
        _boxCountdown->start();
    }
    _dayTicker = TimeCountDownNode::create(43200, kDayTickerSlot, 0);
    if (_dayTicker) {
        _menu.addChild(_dayTicker);
        // This tick is what moves the time of day forward, besides refreshing the box button's
        // countdown and alert.
        _dayTicker->setTickCallback([this](int32_t) { updateBoxButton(); });
        _dayTicker->start();
    }
    initLeftMenu(top);
    initRightMenu();

    // Time spent in the background is not counted by the ticker, so the time of day is read anew
    // on each return.
    _foregroundListener = Director::getInstance()->getEventDispatcher()->addCustomEventListener(
        "event_come_to_foreground", [this](EventCustom*) { fetchOnlineTime(); });
    fetchOnlineTime();
}

void MenuSideMenus::initLeftMenu(float top) {
    struct Entry {
        const char* image;
        float y;
        const char* screen;
    };
    const Entry entries[] = {
        {"store_dayactivity.png", top - 120.0f, "DayActivityLayer"},
        {"main_wujing_btn.png", top - 220.0f, "EndlessMainLayer"},
        {"store_dungeon.png", top - 320.0f, "DungeonLayer"},
        {"main_bgl_btn.png", top - 420.0f, "BGLLayer"},
        {"mian_chenjiu_btn.png", top - 520.0f, "AchieveLayer"},
        {"main_juqing_btn.png", top - 620.0f, "StoryInfoLayer"},
    };
    // An entry whose button fails is skipped and its member pointer stays null, which is why the
    // methods using these pointers test them.
    for (const Entry& entry : entries) {
        GameButton* button = sideButton(entry.image);
        if (!button) {
            continue;
        }
        button->setPositionXY(50.0f, entry.y);
        _sideMenuLeft->addChild(button);
        // The listener outlives the local table, so it carries its own copy of the screen's name.
        const std::string screen = entry.screen;
        button->addTouchEventListener([this, screen](Ref*, ui::Widget::TouchEventType type) {
            // Only the release counts, and only in map mode, so a tap while another mode is shown
            // opens nothing.
            if (type != ui::Widget::TouchEventType::ENDED || !_menu.inMapMode()) {
                return;
            }
            const SaveRecord& save = UserData::getInstance()->current();
            // The endless screen has its own conditions and a guide mark to clear, so it leaves
            // the common path here.
            if (screen == "EndlessMainLayer") {
                onEndlessButton();
                return;
            }
            // The dungeon opens once the boss entry at index 5 is at least 1, and the BGLLayer
            // screen below once the entry at index 19 is not 0; until then a message box takes the
            // screen's place.
            if (screen == "DungeonLayer" && save.isPassBoss[5] < 1) {
                showMessageBox("dungeon_luck");
                return;
            }
            if (screen == "BGLLayer" && save.isPassBoss[19] == 0) {
                showMessageBox("bgl_luck");
                return;
            }
            _menu.openAtZ9(_menu.createScreen(screen));
        });
        const std::string image = entry.image;
        if (image == "store_dayactivity.png") {
            _dayTaskButton = button;
            // updateDayRedPoint() finds this point by its name on the button, so the name must
            // stay the same in both places.
            if (Sprite* point = redPoint(button, Vec2(60.0f, 60.0f), 2)) {
                point->setName("dayredpoint");
                point->setVisible(false);
            }
        } else if (image == "main_wujing_btn.png") {
            _endlessButton = button;
        } else if (image == "main_bgl_btn.png") {
            _furnaceButton = button;
        } else if (image == "mian_chenjiu_btn.png") {
            _achieveButton = button;
            _achieveRedPoint = redPoint(button, Vec2(62.0f, 62.0f), 3);
            if (_achieveRedPoint) {
                // The number is a child of the point, so hiding the point hides the count with it.
                _achieveRedNumber = ui::Text::create("", "fonts/Marker Felt.ttf", 24);
                const Size size = _achieveRedPoint->getContentSize();
                _achieveRedNumber->setPositionXY(size.width / 2.0f, size.height / 2.0f);
                _achieveRedPoint->addChild(_achieveRedNumber);
                _achieveRedPoint->setVisible(false);
            }
        } else if (image == "main_juqing_btn.png") {
            // This point hangs on the column and not on the button, so its place is the button's
            // position plus 30 each way, and a search by name has to start from the column.
            if (Sprite* point = redPoint(_sideMenuLeft, button->getPosition() + Vec2(30.0f, 30.0f), 1)) {
                point->setName("hongdianleft");
                point->setVisible(false);
            }
        }
    }
}

// The conditions run in order, story progress first and the ranking second, so the player gets one
// toast at a time. With storyIdx at 4 the tap ends at toast 7; at 5 it goes on to the ranking
// check.
void MenuSideMenus::onEndlessButton() {
    UserData* data = UserData::getInstance();
    if (data->current().storyIdx < 5) {
        showToastTip(7);
        return;
    }
    if (!NetDataMgr::getInstance()->isRankLoaded()) {
        // Toast 1 says the ranking service is needed (also when none is set: the game plays offline).
        showToastTip(1);
        return;
    }
    Node* endless = _menu.createScreen("EndlessMainLayer");
    // A screen that did not open leaves the menu as it was: the tap ring stays for the next try.
    if (!endless) {
        return;
    }
    _menu.openAtZ9(endless);
    // The first successful opening is recorded and saved at once, and the tap ring is taken off
    // the button; later openings skip the write.
    if (data->current().endlessGuided != 1) {
        data->current().endlessGuided = 1;
        data->saveAll(true);
        if (_endlessButton) {
            _endlessButton->removeChildByName("guangquan");
        }
    }
}

void MenuSideMenus::initRightMenu() {
    struct Entry {
        const char* image;
        int z;
        const char* screen;
        int kind;
    };
    const bool firstGiftOwned = UserData::getInstance()->getItemCount("item_good_firstgift", false) != 0;
    // The order of this table is the order of the column from top to bottom, since the buttons
    // enter the vector in it. The z values matter for the box: its button at 4 lies over its
    // armature at 3.
    const Entry entries[] = {
        {"box_shop_btn.png", 2, "StoreLayer2", 1},    {"main_box_btn.png", 4, "BoxLayer", 1},
        {"store_gifts.png", 2, "GiftLayer", 1},       {"store_icon_firstbuy.png", 3, "FirstGiftPurchase", 1},
        {"store_icon_qixi.png", 2, "MagPieLayer", 1}, {"storeassets/ios_ad.png", 2, "FreeCrystals", 0},
    };
    for (const Entry& entry : entries) {
        const std::string screen = entry.screen;
        // A gift already owned gets no button at all, so _firstGiftButton stays null and
        // hideFirstGift() finds nothing to hide.
        if (screen == "FirstGiftPurchase" && firstGiftOwned) {
            continue;
        }
        GameButton* button = sideButton(entry.image, entry.kind);
        if (!button) {
            continue;
        }
        button->setPositionX(50.0f);
        _sideMenuRight->addChildWithZ(button, entry.z);
        _rightMenuButtons.push_back(button);
        if (screen == "BoxLayer") {
            _boxButton = button;
            // The armature is the picture of the box; the button is made fully transparent but
            // stays visible, so it still takes touches and keeps its place in updateRedPoints().
            button->setOpacity(0);
            _boxCountdownLabel = ui::TextAtlas::create("110", "fonts/num_boxcountout.png", 12, 20, ".");
            if (_boxCountdownLabel) {
                _boxCountdownLabel->setPositionXY(35.0f, -5.0f);
                _boxCountdownLabel->setVisible(false);
                button->addChildWithZ(_boxCountdownLabel, 3);
            }
            _boxArmature = createMenuArmature("effect/btnani/cangbaoge.ExportJson", "cangbaoge", "daiji");
            if (_boxArmature) {
                _sideMenuRight->addChildWithZ(_boxArmature, 3);
                // The bubble is the display node of a bone in the armature, not a node made here.
                // Without that bone or its display the pointer stays null and the alert shows by
                // the animation alone.
                if (mosaic::Bone* bone = _boxArmature->getBone("Layer8")) {
                    _boxBubble = bone->getDisplayRenderNode();
                }
            }
            if (_boxBubble) {
                _boxBubbleText = ui::Text::create("", "fonts/Marker Felt.ttf", 24);
                const Size size = _boxBubble->getContentSize();
                _boxBubbleText->setPositionXY(size.width / 2.0f, size.height / 2.0f);
                _boxBubble->addChild(_boxBubbleText);
                _boxBubble->setVisible(false);
            }
            // The box needs the press as well as the release, to swell its armature, so it has its
            // own handler and skips the common listener below.
            button->addTouchEventListener(
                [this](Ref*, ui::Widget::TouchEventType type) { onBoxButton(static_cast<int>(type)); });
            continue;
        }
        if (screen == "FirstGiftPurchase") {
            button->setName("firstgift");
            _firstGiftButton = button;
            if (mosaic::Armature* pack = createMenuArmature("effect/libao.ExportJson", "libao", "libao_2")) {
                // The gift shakes on its round button, inside it, not over its neighbours.
                const Size size = button->getContentSize();
                pack->setPositionXY(size.width / 2.0f, size.height / 2.0f);
                pack->setScale(0.6f);
                button->addChild(pack);
            }
        } else if (screen == "MagPieLayer") {
            _seasonEventButton = button;
        } else if (screen == "FreeCrystals") {
            _videoAdButton = button;
            // Hidden until setAdButtonVisible(true); while hidden it takes no place in the column.
            button->setVisible(false);
            button->addTouchEventListener([this](Ref*, ui::Widget::TouchEventType type) {
                if (type == ui::Widget::TouchEventType::ENDED && _menu.inMapMode()) {
                    openFreeCrystals();
                }
            });
            continue;
        } else if (screen == "StoreLayer2") {
            _boxShopButton = button;
        }
        button->addTouchEventListener([this, screen](Ref*, ui::Widget::TouchEventType type) {
            if (type != ui::Widget::TouchEventType::ENDED || !_menu.inMapMode()) {
                return;
            }
            if (screen == "StoreLayer2") {
                _menu.openAtZ9(_menu.createStore(0));
            } else if (screen == "FirstGiftPurchase") {
                _menu.showPurchase("item_good_firstgift", false);
            } else {
                _menu.openAtZ9(_menu.createScreen(screen));
            }
        });
    }
    // The buttons have only an x so far; this call gives them their heights and brings the box
    // armature to its button.
    updateRedPoints();
}

// Receives the touch type as a plain int and casts it back, which keeps the widget's enum out of
// the header.
void MenuSideMenus::onBoxButton(int touchType) {
    using Type = ui::Widget::TouchEventType;
    const auto type = static_cast<Type>(touchType);
    // The armature swells while the finger is down; a move leaves it so.
    if (_boxArmature && type != Type::MOVED) {
        // Press gives 1.1; release and cancel both give 1.0, so a finger that slides off does not
        // leave the box enlarged.
        _boxArmature->setScale(type == Type::BEGAN ? 1.1f : 1.0f);
    }
    if (type != Type::ENDED) {
        return;
    }
    // The box screen opens only with a known time of day. From the start of a fetch until its
    // answer, and after a failed one, the tap ends in this message.
    if (!_serverTimeKnown) {
        showMessageBox("box_net_err");
        return;
    }
    if (!_menu.inMapMode()) {
        return;
    }
    _menu.endGuideStep();
    _menu.openAtZ9(_menu.createScreen("BoxLayer"));
}

// Lays out the right column again. Each visible button takes the next place, 100 lower than the
// last, starting at 140 under the top. A hidden button gets a position but does not advance k, so
// the next one takes the same place: with the second of three hidden, the first sits at top - 140
// and the third at top - 240.
void MenuSideMenus::updateRedPoints() {
    if (_seasonEventButton) {
        _seasonEventButton->setVisible(MagPieMgr::getInstance()->getCurTask() < kMagPieLastTask);
    }
    const float top = ScreenAnchors::top().y;
    int k = 0;
    for (GameButton* button : _rightMenuButtons) {
        button->setPositionXY(50.0f, top - 140.0f - 100.0f * static_cast<float>(k));
        // The armature is the button's sibling, not its child, so it does not follow by itself and
        // is moved here, 20 lower than the button.
        if (button == _boxButton && _boxArmature) {
            _boxArmature->setPositionVec(button->getPosition() - Vec2(0.0f, 20.0f));
        }
        if (button->isVisible()) {
            ++k;
        }
    }
}

void MenuSideMenus::setAdButtonVisible(bool visible) {
    if (_videoAdButton) {
        _videoAdButton->setVisible(visible);
        updateRedPoints();
    }
}

// Expects one call a second: each call moves the known time of day on by one second, so an extra
// call would put the clock ahead. The alert rises when a countdown has run out, a slot calls for
// attention or a meal window is open with its reward untaken.
void MenuSideMenus::updateBoxButton() {
    const SaveRecord& save = UserData::getInstance()->current();
    bool quiet = true;
    // With isUnlockBox at -1 no box is being unlocked, so the countdown's value means nothing and
    // its label is hidden.
    if (!_boxCountdown || save.isUnlockBox == -1) {
        if (_boxCountdownLabel) {
            _boxCountdownLabel->setVisible(false);
        }
    } else {
        const int remaining = _boxCountdown->getRemaining();
        if (remaining < 1) {
            if (_boxCountdownLabel) {
                _boxCountdownLabel->setVisible(false);
            }
            quiet = false;
        } else if (_boxCountdownLabel) {
            _boxCountdownLabel->setString(hhmmss(remaining));
            _boxCountdownLabel->setVisible(true);
        }
    }
    for (int slot = 0; slot < 4; ++slot) {
        const int stage = save.boxLayerTypeStage[slot];
        // A slot in stage 2 alerts in any case. A slot in stage 0 alerts only if it holds a box
        // (its type is not -1) and no other box is being unlocked, since only then could its
        // unlocking begin.
        if (stage == 2 || (stage == 0 && save.boxLayerType[slot] != -1 && save.isUnlockBox == -1)) {
            quiet = false;
            break;
        }
    }
    bool alert = !quiet;
    if (_serverTimeKnown) {
        // Past midnight the day starts again, so the morning's meal window is found the next day.
        _serverSecondsOfDay = (_serverSecondsOfDay + 1) % kSecondsPerDay;
        alert = isMealTime() || !quiet;
    }
    // The animation is switched only when the alert changes; starting it on each tick would keep
    // throwing it back to its first frame.
    if (alert != _boxAlert && _boxArmature) {
        _boxArmature->getAnimation()->play(alert ? "huangdong" : "daiji", -1, 1);
    }
    if (_boxBubble) {
        _boxBubble->setVisible(alert);
    }
    _boxAlert = alert;
}

// The windows do not overlap, so the first one that holds the time decides. At 32399 the first
// window is still open, at 32400 it is closed; inside a window the answer is true only while its
// entry in tiliRewardTimes is 0.
bool MenuSideMenus::isMealTime() const {
    if (!_serverTimeKnown) {
        return false;
    }
    const SaveRecord& save = UserData::getInstance()->current();
    for (int window = 0; window < 3; ++window) {
        if (_serverSecondsOfDay >= kMealWindows[window].from &&
            _serverSecondsOfDay < kMealWindows[window].to) {
            return save.tiliRewardTimes[window] == 0;
        }
    }
    return false;
}

// Reads year, day, hour, minute and second parted by hyphens and gives the seconds since midnight,
// or nothing when the text does not fit. "2024-45-12-30-05" gives 12 * 3600 + 30 * 60 + 5 = 45005.
// Year and day only have to be present; their values are not used.
std::optional<int> MenuSideMenus::parseOnlineSeconds(const std::string& text) {
    if (text == "error") {
        return std::nullopt;
    }
    int year = 0, day = 0, hour = 0, minute = 0, second = 0;
    char tail = 0;
    // The trailing %c catches anything after the fifth number: the count is then 6 instead of 5
    // and the text is refused.
    if (std::sscanf(text.c_str(), "%d-%d-%d-%d-%d%c", &year, &day, &hour, &minute, &second, &tail) != 5) {
        log("main menu: the online time '%s' is not five numbers", text.substr(0, 40).c_str());
        return std::nullopt;
    }
    // Second 60 is let through for a leap second. 23:59:60 gives 86400, which the modulo in
    // updateBoxButton() brings back into the day at the next tick.
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 60) {
        log("main menu: the online time '%s' has no time of day in range", text.substr(0, 40).c_str());
        return std::nullopt;
    }
    return hour * 3600 + minute * 60 + second;
}

// Starts a new reading and makes the old one void at once: the time counts as unknown until the
// answer arrives. A failed reading leaves it so until another fetch succeeds.
void MenuSideMenus::fetchOnlineTime() {
    _serverTimeKnown = false;
    const uint64_t number = ++_fetchNumber;
    // Finished workers are joined here, so the list holds only those still running.
    std::erase_if(_timeWorkers, [](TimeWorker& worker) {
        // The flag is set as the worker's last step, so the join below waits only for the thread
        // to end, never for the clock page.
        if (!worker.done->load()) {
            return false;
        }
        worker.thread.join();
        return true;
    });
    Scheduler* scheduler = Director::getInstance()->getScheduler();
    // The answer reaches the menu through the main thread's queue, from a worker or from here.
    const auto handOver = [scheduler, number](const std::optional<int>& seconds) {
        if (!seconds) {
            // The function announced below is either posted or dropped, so a run waiting for it
            // does not wait forever after a failed reading.
            scheduler->dropExpectedFunction();
            return;
        }
        const int value = *seconds;
        scheduler->performExpectedFunctionInEngineThread([number, value] {
            MainLayer* menu = MainLayer::getInstance();
            // A later fetch supersedes this one; a menu gone meanwhile takes nothing.
            if (menu && menu->_sideMenus._fetchNumber == number) {
                // The seconds go in before the flag, so the time is never marked as known with an
                // old value.
                menu->setOnlineSeconds(value);
                menu->setOnlineTimeReady(true);
            }
        });
    };
    // Announced, so that a run on a fixed frame step can wait for the reading.
    scheduler->expectFunction();
    // Only a clock page can keep the reader waiting; the device clock answers at once and needs no
    // worker (whose start, and whose join when the menu goes, would cost more than the reading).
    if (!onlineTimeAsksAPage()) {
        handOver(parseOnlineSeconds(getOnlineTimeString()));
        return;
    }
    // Worker and list share ownership of the flag, so it stays valid however the list moves its
    // entries.
    auto done = std::make_shared<std::atomic<bool>>(false);
    std::thread thread([handOver, done] {
        handOver(parseOnlineSeconds(getOnlineTimeString()));
        done->store(true);
    });
    _timeWorkers.push_back({std::move(thread), std::move(done)});
}

void MenuSideMenus::openFreeCrystals() {
    // The crystals come with the video client's finish notice, not here.
    FreeCrystalsLayer* offer = FreeCrystalsLayer::create([this] {
        showVideoAd();
        setAdButtonVisible(false);
    });
    if (offer) {
        _menu.addChildWithZ(offer, 9);
    }
}

// The number is written even at 0, but the point shows only from 1 on.
void MenuSideMenus::updateAchieveRedPoint() {
    if (_achieveRedPoint) {
        const int claimable = AchieveMgr::getInstance()->getClaimableCount();
        if (_achieveRedNumber) {
            _achieveRedNumber->setString(std::to_string(claimable));
        }
        _achieveRedPoint->setVisible(claimable >= 1);
    }
}

// One tier of the three in reward state 1 is enough to show the point.
void MenuSideMenus::updateDayRedPoint() {
    if (!_dayTaskButton) {
        return;
    }
    Node* point = _dayTaskButton->getChildByName("dayredpoint");
    if (!point) {
        return;
    }
    bool claimable = false;
    for (int tier = 0; tier < 3; ++tier) {
        claimable = claimable || DayActivityMgr::getInstance()->getRewardState(tier) == 1;
    }
    point->setVisible(claimable);
}

void MenuSideMenus::restartBoxCountdown(int seconds) {
    if (_boxCountdown) {
        _boxCountdown->restart(seconds);
    }
}

// The gift is hidden, not removed, because _rightMenuButtons and _firstGiftButton still point to
// it. The new layout then closes the gap it leaves.
void MenuSideMenus::hideFirstGift() {
    if (_sideMenuRight) {
        if (Node* gift = _sideMenuRight->getChildByName("firstgift")) {
            gift->setVisible(false);
        }
    }
    updateRedPoints();
}

// Finds the point and its number by the names initActivityInfo() gave them, and does nothing
// before that method has built the button.
void MenuSideMenus::refreshOnlineRedPoint() {
    if (!_onlineRewardButton) {
        return;
    }
    auto* point = dynamic_cast<Sprite*>(_onlineRewardButton->getChildByName("redpoint"));
    if (!point) {
        return;
    }
    const int ready = _menu.onlineRewardReadyCount();
    if (auto* number = dynamic_cast<ui::Text*>(point->getChildByName("textnum"))) {
        number->setString(std::to_string(ready));
    }
    point->setVisible(ready >= 1);
}

// Runs once; a later call returns at the first test, so the button and its timer are not made
// twice. build() must have run, since the right column is used without a test.
void MenuSideMenus::initActivityInfo(int) {
    if (_onlineRewardButton) {
        return;
    }
    const float top = ScreenAnchors::top().y;
    _onlineRewardButton = sideButton("store_icon_jrjl.png");
    if (!_onlineRewardButton) {
        return;
    }
    _onlineRewardButton->setPositionXY(50.0f, top - 140.0f);
    _sideMenuRight->addChild(_onlineRewardButton);
    // Added at the end of the vector, so the button comes below those of initRightMenu(); the
    // position set above holds only until updateRedPoints() runs.
    _rightMenuButtons.push_back(_onlineRewardButton);
    _onlineCountdownLabel = ui::TextAtlas::create("", "fonts/num_boxcountout.png", 12, 20, ".");
    // On a plate of its own under the button, sized for "00.00.00" (the label starts empty): over the
    // map's colours the pale numbers did not read.
    _onlineCountdownPlate = CountPlate::create(_onlineCountdownLabel, Size(8 * 12.0f, 20.0f));
    if (_onlineCountdownPlate) {
        _onlineCountdownPlate->setPositionXY(48.0f, -10.0f);
        _onlineRewardButton->addChildWithZ(_onlineCountdownPlate, 3);
    }
    if (Sprite* point = redPoint(_onlineRewardButton, Vec2(60.0f, 50.0f), 1)) {
        point->setName("redpoint");
        ui::Text* number = ui::Text::create("", "fonts/Marker Felt.ttf", 24);
        number->setName("textnum");
        number->setPositionXY(15.0f, 15.0f);
        point->addChildWithZ(number, 2);
    }
    refreshOnlineRedPoint();
    // A countdown of -1 marks rewards that have not been started, so they are reset before the
    // timer begins to step them.
    if (UserData::getInstance()->current().onlineCountdownTime == -1) {
        _menu.resetOnlineRewards();
    }
    _onlineRewardButton->addTouchEventListener([this](Ref*, ui::Widget::TouchEventType type) {
        if (type != ui::Widget::TouchEventType::ENDED || !_menu.inMapMode()) {
            return;
        }
        if (_menu.onlineRewardReadyCount() < 1) {
            showMessageBox("online_reward_end");
        }
        _menu.claimOnlineReward();
        refreshOnlineRedPoint();
    });
    updateRedPoints();
    // The key given here is the one onOnlineRewardTick() uses to stop the timer, so the two must
    // agree.
    _menu.scheduleCallback([this](float) { onOnlineRewardTick(); }, 1.0f, Timer::kRepeatForever, 0.0f,
                           "offlineClickAction");
}

// One step a second. A positive countdown only goes down by one. At 0 the first stage still at 0
// becomes 1, ready to claim, and the countdown is loaded for the stage after it: if stage 2
// becomes ready and stage 3 takes 10 minutes, the next 600 ticks count down and the one after them
// marks stage 3.
void MenuSideMenus::onOnlineRewardTick() {
    SaveRecord& save = UserData::getInstance()->current();
    const int32_t seconds = save.onlineCountdownTime;
    if (seconds > 0) {
        save.onlineCountdownTime = seconds - 1;
        // The label shows the value before the decrement: 00.00.01 in the last second.
        if (_onlineCountdownLabel) {
            _onlineCountdownLabel->setString(hhmmss(seconds));
        }
        return;
    }
    constexpr int kStages = 6;
    int stage = -1;
    for (int i = 0; i < kStages; ++i) {
        if (save.onlineTimeRewardStage[i] == 0) {
            stage = i;
            break;
        }
    }
    // Reached when the save already has all six stages past 0, as when the menu opens after the
    // last one became ready: nothing is left to count, so the label goes and the timer stops.
    if (stage < 0) {
        if (_onlineCountdownPlate) {
            _onlineCountdownLabel->setVisible(false);
            _onlineCountdownPlate->setVisible(false);
        }
        _menu.unscheduleKey("offlineClickAction");
        updateRedPoints();
        return;
    }
    save.onlineTimeRewardStage[stage] = 1;
    refreshOnlineRedPoint();
    // The last stage has no successor to load a time for, so it falls through to the code that
    // ends the countdown.
    if (stage < kStages - 1) {
        const int minutes = _menu.onlineStageMinutes(stage + 1);
        save.onlineCountdownTime = minutes * 60;
        return;
    }
    if (_onlineCountdownPlate) {
        _onlineCountdownLabel->setVisible(false);
        _onlineCountdownPlate->setVisible(false);
    }
    _menu.unscheduleKey("offlineClickAction");
    updateRedPoints();
}

// Like initActivityInfo(), runs once and needs the right column. No position is set here, because
// updateRedPoints() places the button at the end of the column.
void MenuSideMenus::initGuoqingActivity(int) {
    if (_nationalDayButton) {
        return;
    }
    _nationalDayButton = sideButton("store_icon_jrjl.png");
    if (!_nationalDayButton) {
        return;
    }
    _sideMenuRight->addChild(_nationalDayButton);
    _rightMenuButtons.push_back(_nationalDayButton);
    _nationalDayButton->addTouchEventListener([this](Ref*, ui::Widget::TouchEventType type) {
        if (type == ui::Widget::TouchEventType::ENDED && _menu.inMapMode()) {
            _menu.openAtZ9(_menu.createScreen("GuoqingLayer"));
        }
    });
    updateRedPoints();
}
