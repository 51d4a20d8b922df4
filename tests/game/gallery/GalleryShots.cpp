#include "gallery/GalleryShots.h"

#include <array>
#include <string>
#include <vector>

#include "2d/Label.h"
#include "2d/Scene.h"
#include "PlayRunner.h"
#include "activities/DailyRewardLayer.h"
#include "activities/MagPieLayer.h"
#include "app/MessageBoxLayer.h"
#include "base/TextJoin.h"
#include "board/CrushLayer.h"
#include "board/SwapFinder.h"
#include "board/WaitTouchState.h"
#include "data/BagMgr.h"
#include "data/ParamMgr.h"
#include "fight/Player.h"
#include "gallery/GalleryDriver.h"
#include "gallery/GallerySaves.h"
#include "level/GameLayer.h"
#include "level/MonsterAttState.h"
#include "level/StoryMgr.h"
#include "mainmenu/MainLayer.h"
#include "pages/BagLayer.h"
#include "pages/EquipLayer.h"
#include "pages/PlayersLayer.h"
#include "rewards/PopRewardLayer.h"
#include "rewards/Rewards.h"
#include "scenes/AnncLayer.h"
#include "scenes/EndlessMainLayer.h"
#include "scenes/GameMap.h"
#include "scenes/LoadingScene.h"
#include "scenes/NewWorldInfo.h"
#include "scenes/StartScene.h"
#include "scenes/WordMap.h"
#include "shop/ItemsShop.h"
#include "shop/ShopLayer.h"
#include "store/BoxLayer.h"
#include "store/PurchaseLayer.h"
#include "ui/LoadingBar.h"
#include "widgets/GameButton.h"
#include "widgets/LayoutChild.h"
#include "widgets/QxPageView.h"

using tessel::Node;

namespace {

using Kind = GallerySave::Kind;

// The frames a screen takes to slide or fade in: the menu's tab slide (0.4 s) and its guard against
// quick taps (0.5 s), and the dialogs' pop-in, with room to spare.
constexpr int kSettleFrames = 60;
// The main menu's z-order of the screens it opens.
constexpr int kScreenZOrder = 9;
// The frames from a swap's release to its crush, the party striking.
constexpr int kCrushFrames = 25;
// The most frames a fight is played on for one state (a swap is about 15, a monsters' turn 150).
constexpr int kFightFrames = 6000;
// The frames a fight may show nothing to swap before a tap (the ending's lines wait for one).
constexpr int kTapAfterFrames = 90;
// The taps a result may take to close (each shows the next of its parts).
constexpr int kResultTaps = 10;
// The weapon the showcase shows as just got.
constexpr size_t kShowcaseWeapon = 2;
// Damage past any party's health.
constexpr float kDeadlyDamage = 1.0e9f;

// --- Helpers the shots share ----------------------------------------------------------------------------

MainLayer* menuOf(GalleryDriver& d, const std::string& screen) {
    MainLayer* menu = MainLayer::getInstance();
    if (menu == nullptr) {
        d.fail(screen, "MainLayer", "no main menu");
    }
    return menu;
}

WordMap* mapOf(GalleryDriver& d, const std::string& screen) {
    WordMap* map = WordMap::getInstance();
    if (map == nullptr) {
        d.fail(screen, "WordMap", "no world map");
    }
    return map;
}

// A press on the button, then the frames the screen takes to come up; the node it opened.
Node* pressAndSettle(GalleryDriver& d, const std::string& screen, Node* button, const std::string& what) {
    if (button == nullptr) {
        d.fail(screen, what, "no such button");
        return nullptr;
    }
    d.press(button);
    d.step(kSettleFrames);
    return d.opened();
}

// A screen made by its own entry point, put on the main menu as its buttons put screens there.
Node* onMenu(GalleryDriver& d, const std::string& screen, Node* made, int z = kScreenZOrder) {
    MainLayer* menu = menuOf(d, screen);
    if (made == nullptr) {
        d.fail(screen, "(create)", "the screen's entry point made nothing");
        return nullptr;
    }
    if (menu == nullptr) {
        return nullptr;
    }
    menu->addChildWithZ(made, z);
    d.step(kSettleFrames);
    return made;
}

// The buttons of a side column, top to bottom, the shown ones only.
std::vector<Node*> columnButtons(Node* column) {
    std::vector<Node*> buttons;
    if (column == nullptr) {
        return buttons;
    }
    for (Node* child : column->getChildren()) {
        if (dynamic_cast<GameButton*>(child) && child->isVisible()) {
            buttons.push_back(child);
        }
    }
    std::stable_sort(buttons.begin(), buttons.end(),
                     [](Node* a, Node* b) { return a->getPositionY() > b->getPositionY(); });
    return buttons;
}

Node* wholeView(GalleryDriver&, Node* root) {
    return root;
}

void keepOpen(GalleryDriver&, Node*) {}

// --- The start, the loading scene and the sign-in gift -----------------------------------------------------

std::vector<GalleryShot> launchShots() {
    std::vector<GalleryShot> shots;
    shots.push_back({"start",
                     [](GalleryDriver& d) -> Node* {
                         if (!d.launch()) {
                             d.fail("start", "AppDelegate", "the launch failed");
                             return nullptr;
                         }
                         d.step(kSettleFrames);
                         return d.runningScene();
                     },
                     {},
                     keepOpen});
    shots.push_back({"help",
                     [](GalleryDriver& d) -> Node* {
                         auto* start = d.runningChild<StartScene>();
                         Node* button = start ? start->getChildByName(StartScene::kHelpButtonName) : nullptr;
                         if (button == nullptr) {
                             d.fail("help", StartScene::kHelpButtonName, "no help button on the start scene");
                             return nullptr;
                         }
                         d.press(button);
                         d.step(kSettleFrames);
                         return start->getChildByName(StartScene::kHelpPageName);
                     },
                     wholeView,
                     [](GalleryDriver& d, Node* root) {
                         root->removeFromParentAndCleanup(true);
                         d.step(2);
                     }});
    shots.push_back({"loading",
                     [](GalleryDriver& d) -> Node* {
                         d.tap(400, 500);
                         if (d.waitFor<LoadingScene>(300) == nullptr) {
                             d.fail("loading", "LoadingScene", "a tap on the start scene did not open it");
                             return nullptr;
                         }
                         d.step(20);
                         return d.runningScene();
                     },
                     {},
                     [](GalleryDriver& d, Node*) {
                         d.stepUntil([] { return MainLayer::getInstance() != nullptr; }, 6000);
                         d.step(kSettleFrames);
                     }});
    // A first launch of the day offers the sign-in gift over the menu (the event week's form on the
    // national day); today's day box takes it.
    shots.push_back(
        {"daily-reward",
         [](GalleryDriver& d) -> Node* {
             d.stepUntil([&] { return d.find<DailyRewardLayer>(MainLayer::getInstance()) != nullptr; }, 300);
             d.step(kSettleFrames);
             return d.find<DailyRewardLayer>(MainLayer::getInstance());
         },
         {},
         keepOpen});
    shots.push_back({"reward-popup-sign-in",
                     [](GalleryDriver& d) -> Node* {
                         auto* daily = d.find<DailyRewardLayer>(MainLayer::getInstance());
                         Node* today = nullptr;
                         for (int day = 0; daily && day < DailyRewardLayer::kDays && !today; ++day) {
                             auto* box = findLayoutChild<tessel::ui::Widget>(
                                 daily->layout(), tessel::joinText("main_bg/bt_item_", day));
                             today = box && box->isEnabled() ? box : nullptr;
                         }
                         if (today == nullptr) {
                             d.fail("reward-popup-sign-in", "main_bg/bt_item_*", "no day box to take today");
                             return nullptr;
                         }
                         d.press(today);
                         d.step(kSettleFrames);
                         return d.find<PopRewardLayer>(MainLayer::getInstance());
                     },
                     {},
                     [](GalleryDriver& d, Node*) {
                         d.stepUntil(
                             [&] {
                                 d.tap(320, 480);
                                 return d.find<PopRewardLayer>(MainLayer::getInstance()) == nullptr;
                             },
                             120);
                         d.step(kSettleFrames);
                     }});
    return shots;
}

// --- The main menu: the map, the tabs, the side columns, the top bar -------------------------------------

// A tab of the tab bar: 0 opens the menu on the characters, 2 weapons, 3 skills, 4 bag, 5 the map.
GalleryShot tab(const std::string& screen, int index, std::function<Node*(MainLayer*)> page) {
    return {screen,
            [screen, index](GalleryDriver& d) -> Node* {
                MainLayer* menu = menuOf(d, screen);
                if (menu == nullptr) {
                    return nullptr;
                }
                menu->selectTab(index);
                d.step(kSettleFrames);
                return menu;
            },
            [page](GalleryDriver&, Node* root) -> Node* {
                auto* menu = dynamic_cast<MainLayer*>(root);
                return menu && page ? page(menu) : nullptr;
            },
            keepOpen};
}

// A screen that a button of a side column opens (left: 0 daily tasks .. 5 story; right: 0 box shop,
// 1 treasure boxes, 2 gift packs, then what shows below them).
GalleryShot sideButton(const std::string& screen, bool left, int index, bool fullView) {
    GalleryShot shot{screen, [screen, left, index](GalleryDriver& d) -> Node* {
                         MainLayer* menu = menuOf(d, screen);
                         if (menu == nullptr) {
                             return nullptr;
                         }
                         const std::vector<Node*> buttons =
                             columnButtons(left ? menu->getSideMenuLeft() : menu->getSideMenuRight());
                         Node* button = size_t(index) < buttons.size() ? buttons[size_t(index)] : nullptr;
                         return pressAndSettle(
                             d, screen, button,
                             tessel::joinText(left ? "left" : "right", " column button ", index));
                     }};
    if (fullView) {
        shot.fullView = wholeView;
    }
    return shot;
}

// A screen that a button of the right column opens, the button as the menu names it.
GalleryShot rightButton(const std::string& screen, std::function<Node*(MainLayer*)> button) {
    return {screen, [screen, button](GalleryDriver& d) -> Node* {
                MainLayer* menu = menuOf(d, screen);
                Node* shown = menu ? button(menu) : nullptr;
                return pressAndSettle(d, screen, shown && shown->isVisible() ? shown : nullptr,
                                      "right column button");
            }};
}

// The store on a page, from the top bar's plus button of that amount ("gold", "cry", "tili").
GalleryShot topBarStore(const std::string& screen, const std::string& button) {
    return {screen,
            [screen, button](GalleryDriver& d) -> Node* {
                MainLayer* menu = menuOf(d, screen);
                Node* plus = menu ? PlayRunner::findPath(menu->getTopBar(), button) : nullptr;
                return pressAndSettle(d, screen, plus, tessel::joinText("top bar button ", button));
            },
            wholeView};
}

// The endless mode from the left column: its ranking table filled by the local ranking service, the
// nickname editor from the player's own row, and the rules.
std::vector<GalleryShot> endlessShots() {
    std::vector<GalleryShot> shots;
    shots.push_back(
        {"endless",
         [](GalleryDriver& d) -> Node* {
             MainLayer* menu = menuOf(d, "endless");
             Node* screen =
                 pressAndSettle(d, "endless", menu ? menu->getEndlessButton() : nullptr, "endless button");
             auto* endless = dynamic_cast<EndlessMainLayer*>(screen);
             if (endless == nullptr) {
                 return screen;
             }
             // The table fills once the service answers; the "connecting" line goes.
             d.stepUntil(
                 [endless] {
                     return endless->connectingLabel() == nullptr || !endless->connectingLabel()->isVisible();
                 },
                 600);
             d.step(10);
             return endless;
         },
         wholeView, keepOpen});
    for (const auto& [screen, button] :
         {std::pair<std::string, std::string>{"nickname-editor", "bt_self"},
          std::pair<std::string, std::string>{"endless-rules", "bt_gonggao"}}) {
        shots.push_back({screen,
                         [screen = screen, button = button](GalleryDriver& d) -> Node* {
                             EndlessMainLayer* endless = EndlessMainLayer::getInstance();
                             Node* control = endless ? PlayRunner::findPath(endless, button) : nullptr;
                             if (control == nullptr) {
                                 d.fail(screen, button, "no such button on the endless screen");
                                 return nullptr;
                             }
                             d.press(control);
                             d.step(kSettleFrames);
                             Node* newest = nullptr;
                             for (Node* child : endless->getChildren()) {
                                 if (newest == nullptr ||
                                     child->getLocalZOrder() >= newest->getLocalZOrder()) {
                                     newest = child;
                                 }
                             }
                             return newest;
                         },
                         {},
                         [last = screen == "endless-rules"](GalleryDriver& d, Node* opened) {
                             opened->removeFromParentAndCleanup(true);
                             // After the last, the endless screen goes too.
                             EndlessMainLayer* endless = EndlessMainLayer::getInstance();
                             if (last && endless != nullptr) {
                                 endless->removeFromParentAndCleanup(true);
                             }
                             d.step(2);
                         }});
    }
    return shots;
}

std::vector<GalleryShot> menuShots(const GallerySave& save) {
    const bool fresh = save.is(Kind::Fresh);
    std::vector<GalleryShot> shots;
    const auto add = [&shots](std::vector<GalleryShot> more) {
        for (GalleryShot& shot : more) {
            shots.push_back(std::move(shot));
        }
    };
    shots.push_back(
        {"main-menu", [](GalleryDriver& d) -> Node* { return menuOf(d, "main-menu"); }, {}, keepOpen});
    shots.push_back({"pause-on-map", [](GalleryDriver& d) -> Node* {
                         MainLayer* menu = menuOf(d, "pause-on-map");
                         return pressAndSettle(d, "pause-on-map", menu ? menu->getPauseButton() : nullptr,
                                               "pause button");
                     }});
    shots.push_back(
        tab("tab-heroes", 0, [](MainLayer* menu) { return GalleryDriver::find<PlayersLayer>(menu); }));
    // The weapon and skill tabs lay the character's details over the top of the view and the page view of
    // its weapons or skills under them: together, in the menu's page container, they cover the view.
    shots.push_back(tab("tab-weapons", 2, [](MainLayer* menu) { return menu->getPageContainer(); }));
    // The first character's first weapon selected, and its upgrade dialog.
    shots.push_back({"weapon-upgrade", [](GalleryDriver& d) -> Node* {
                         MainLayer* menu = menuOf(d, "weapon-upgrade");
                         EquipLayer* page =
                             menu ? GalleryDriver::find<EquipLayer>(menu->getWeaponPageView()) : nullptr;
                         if (page == nullptr) {
                             d.fail("weapon-upgrade", "EquipLayer", "no weapon page");
                             return nullptr;
                         }
                         page->touchBegan(page->convertToWorldSpace(page->getSlotPosition(0)));
                         d.step(2);
                         page->showUpdataWeapon();
                         d.step(kSettleFrames);
                         return page->getDialog();
                     }});
    shots.push_back(tab("tab-skills", 3, [](MainLayer* menu) { return menu->getPageContainer(); }));
    shots.push_back(tab("tab-bag", 4, [](MainLayer* menu) { return GalleryDriver::find<BagLayer>(menu); }));
    shots.push_back({"back-on-map",
                     [](GalleryDriver& d) -> Node* {
                         MainLayer* menu = menuOf(d, "back-on-map");
                         if (menu != nullptr) {
                             menu->selectTab(5);
                             d.step(kSettleFrames);
                         }
                         return menu;
                     },
                     {},
                     keepOpen});
    // The left column. Before story 5, stage 6 and stage 20 the endless mode, the dungeons and the
    // furnace answer with a message: the message boxes of the fresh game.
    GalleryShot dailyTasks = sideButton("daily-tasks", true, 0, true);
    if (save.is(Kind::Rich)) {
        dailyTasks.open = [open = dailyTasks.open](GalleryDriver& d) {
            fillRichDayCounters();
            return open(d);
        };
    }
    shots.push_back(std::move(dailyTasks));
    if (fresh) {
        shots.push_back(sideButton("endless-locked", true, 1, false));
    }
    shots.push_back(sideButton(fresh ? "message-dungeons-locked" : "dungeons", true, 2, !fresh));
    shots.push_back(sideButton(fresh ? "message-furnace-locked" : "furnace", true, 3, !fresh));
    shots.push_back(sideButton("achievements", true, 4, true));
    shots.push_back(sideButton("story", true, 5, true));
    // The right column: the box shop, the treasure boxes and the gift packs, then the first-gift pack
    // (until it is bought), the free crystals and the day's event: the magpie week on the fresh game's
    // day, the online reward (none ready: its message) on the mid game's, the national day last on the
    // rich game's.
    shots.push_back(sideButton("store-boxes", false, 0, true));
    shots.push_back(sideButton("treasure-boxes", false, 1, true));
    shots.push_back(sideButton("gift-packs", false, 2, true));
    shots.push_back(rightButton(
        "first-gift", [](MainLayer* menu) { return menu->getSideMenuRight()->getChildByName("firstgift"); }));
    shots.push_back(rightButton("free-crystals", [](MainLayer* menu) { return menu->getVideoAdButton(); }));
    switch (save.kind) {
    case Kind::Fresh:
        shots.push_back(
            rightButton("event-magpie", [](MainLayer* menu) { return menu->getSeasonEventButton(); }));
        break;
    case Kind::MidGame:
        shots.push_back(rightButton("message-online-reward",
                                    [](MainLayer* menu) { return menu->getOnlineRewardButton(); }));
        break;
    case Kind::Rich:
        shots.push_back(rightButton("event-national-day", [](MainLayer* menu) -> Node* {
            const std::vector<Node*> buttons = columnButtons(menu->getSideMenuRight());
            return buttons.empty() ? nullptr : buttons.back();
        }));
        break;
    }
    shots.push_back(topBarStore("store-gold", "gold"));
    shots.push_back(topBarStore("store-crystals", "cry"));
    shots.push_back(topBarStore("store-hot", "tili"));
    if (!fresh) {
        add(endlessShots());
    }
    return shots;
}

// --- Screens no button of the menu reaches in these games: their own entry points -------------------------

std::vector<GalleryShot> directShots(const GallerySave& save) {
    std::vector<GalleryShot> shots;
    shots.push_back(
        {"announcement", [](GalleryDriver& d) { return onMenu(d, "announcement", AnncLayer::create()); }});
    shots.push_back(
        {"new-world", [](GalleryDriver& d) { return onMenu(d, "new-world", NewWorldInfo::create()); }});
    // The magpie week's tasks all done, as the rich game has them (its button is gone by then).
    if (save.is(Kind::Rich)) {
        shots.push_back({"event-magpie",
                         [](GalleryDriver& d) { return onMenu(d, "event-magpie", MagPieLayer::create()); }});
    }
    shots.push_back({"daily-reward-weekly", [](GalleryDriver& d) {
                         return onMenu(d, "daily-reward-weekly", DailyRewardLayer::create(true));
                     }});
    if (save.is(Kind::Rich)) {
        shots.push_back({"daily-reward-first-week", [](GalleryDriver& d) {
                             return onMenu(d, "daily-reward-first-week", DailyRewardLayer::create(false));
                         }});
    }
    // Reward pop-ups of one, three and more rewards (a tap shows the next three), a box opening and the
    // new-character face.
    struct Popup {
        const char* screen;
        std::vector<std::array<int32_t, 2>> rewards;
    };
    const Popup popups[] = {
        {"reward-popup-one", {{-100, 50}}},
        {"reward-popup-three", {{-100, 9999999}, {-101, 500}, {1001, 3}}},
        {"reward-popup-many", {{-100, 1200}, {-101, 30}, {-102, 5}, {1001, 2}, {1002, 1}, {1512, 40}}},
    };
    for (const Popup& popup : popups) {
        const std::string screen = popup.screen;
        RewardList rewards;
        for (const auto& reward : popup.rewards) {
            pushRewardItem(rewards, reward[0], reward[1]);
        }
        shots.push_back({screen, [screen, rewards](GalleryDriver& d) {
                             return onMenu(d, screen, PopRewardLayer::createGranted(rewards),
                                           PopRewardLayer::kMenuZOrder);
                         }});
    }
    shots.push_back({"reward-popup-box-opening", [](GalleryDriver& d) {
                         Node* popup =
                             onMenu(d, "reward-popup-box-opening", PopRewardLayer::createOpenBox(2, 2, 0),
                                    PopRewardLayer::kMenuZOrder);
                         d.step(120);
                         return popup;
                     }});
    shots.push_back({"new-character", [](GalleryDriver& d) {
                         return onMenu(d, "new-character", PopRewardLayer::createWithRole(4),
                                       PopRewardLayer::kMenuZOrder);
                     }});
    if (save.is(Kind::MidGame)) {
        shots.push_back({"new-item-showcase", [](GalleryDriver& d) -> Node* {
                             MainLayer* menu = menuOf(d, "new-item-showcase");
                             if (menu == nullptr) {
                                 return nullptr;
                             }
                             // A weapon the mid game does not own, found in the bag (as a shop's or a
                             // box's weapon lands there).
                             const std::vector<EquipParam>& equips = ParamMgr::getInstance()->equips();
                             if (equips.size() > kShowcaseWeapon) {
                                 BagMgr::getInstance()->addItem(equips[kShowcaseWeapon].id);
                             }
                             menu->showNewGetItem();
                             d.step(kSettleFrames);
                             return d.opened();
                         }});
    }
    return shots;
}

// --- The treasure boxes in their states -------------------------------------------------------------------

std::vector<GalleryShot> boxShots(const GallerySave& save) {
    std::vector<GalleryShot> shots;
    if (save.is(Kind::Fresh)) {
        return shots;
    }
    // A box's slot tapped: its information and the unlock, then the unlock started (counting down).
    shots.push_back({"box-info",
                     [](GalleryDriver& d) -> Node* {
                         MainLayer* menu = menuOf(d, "box-info");
                         const std::vector<Node*> buttons =
                             columnButtons(menu ? menu->getSideMenuRight() : nullptr);
                         Node* boxes = pressAndSettle(
                             d, "box-info", buttons.size() > 1 ? buttons[1] : nullptr, "treasure box button");
                         auto* layer = dynamic_cast<BoxLayer*>(boxes);
                         if (layer == nullptr) {
                             d.fail("box-info", "BoxLayer", "the treasure boxes did not open");
                             return nullptr;
                         }
                         layer->showBoxInfo(0);
                         d.step(kSettleFrames);
                         return layer;
                     },
                     wholeView, keepOpen});
    shots.push_back({"box-counting-down",
                     [](GalleryDriver& d) -> Node* {
                         auto* layer = GalleryDriver::find<BoxLayer>(MainLayer::getInstance());
                         if (layer == nullptr) {
                             d.fail("box-counting-down", "BoxLayer", "no treasure boxes open");
                             return nullptr;
                         }
                         layer->startUnlock();
                         d.step(kSettleFrames);
                         return layer;
                     },
                     wholeView,
                     [](GalleryDriver& d, Node* root) {
                         root->removeFromParentAndCleanup(true);
                         d.step(2);
                     }});
    return shots;
}

// --- The world map's dialogs and the shop frame -----------------------------------------------------------

// The first shop place's frame, then its three goods pages from the frame's buttons (skills, weapons,
// items), each over the whole view.
std::vector<GalleryShot> shopShots() {
    std::vector<GalleryShot> shots;
    shots.push_back({"shop-frame",
                     [](GalleryDriver& d) -> Node* {
                         WordMap* map = mapOf(d, "shop-frame");
                         for (int pos = 0; map && pos < WordMap::kPositionCount; ++pos) {
                             if (map->isShopPos(pos) && map->openShopAt(map->pointAt(pos))) {
                                 d.step(kSettleFrames);
                                 return d.opened();
                             }
                         }
                         d.fail("shop-frame", "WordMap", "no shop on the map opened");
                         return nullptr;
                     },
                     {},
                     keepOpen});
    const std::pair<const char*, const char*> pages[] = {
        {"shop-skills", "Button_4"}, {"shop-weapons", "Button_1"}, {"shop-items", "Button_3"}};
    for (const auto& [name, buttonName] : pages) {
        const std::string screen = name;
        const std::string button = buttonName;
        const bool last = screen == "shop-items";
        shots.push_back({screen,
                         [screen, button, last](GalleryDriver& d) -> Node* {
                             auto* frame = d.find<ShopLayer>(MainLayer::getInstance());
                             Node* control = frame ? PlayRunner::findPath(frame, button) : nullptr;
                             if (control == nullptr) {
                                 d.fail(screen, button, "no such button on the shop frame");
                                 // The frame goes with the last page, opened or not.
                                 if (last && frame != nullptr) {
                                     frame->removeFromParentAndCleanup(true);
                                 }
                                 return nullptr;
                             }
                             d.press(control);
                             d.step(kSettleFrames);
                             return d.find<ItemsShop>(frame);
                         },
                         wholeView,
                         [last](GalleryDriver& d, Node* page) {
                             Node* frame = page->getParent();
                             page->removeFromParentAndCleanup(true);
                             if (last && frame != nullptr) {
                                 frame->removeFromParentAndCleanup(true);
                             }
                             d.step(2);
                         }});
    }
    return shots;
}

std::vector<GalleryShot> mapShots(const GallerySave& save) {
    std::vector<GalleryShot> shots;
    const auto add = [&shots](std::vector<GalleryShot> more) {
        for (GalleryShot& shot : more) {
            shots.push_back(std::move(shot));
        }
    };
    shots.push_back({"walk-dialog", [](GalleryDriver& d) -> Node* {
                         WordMap* map = mapOf(d, "walk-dialog");
                         if (map == nullptr) {
                             return nullptr;
                         }
                         map->showDialog(map->pointAt(map->getCurPosId() == 1 ? 2 : 1));
                         d.step(kSettleFrames);
                         return map->getDialog();
                     }});
    shots.push_back({"story-dialog", [](GalleryDriver& d) -> Node* {
                         WordMap* map = mapOf(d, "story-dialog");
                         if (map == nullptr) {
                             return nullptr;
                         }
                         // As walking onto the next story's place opens it.
                         map->showEnterStoryDiglog(0, StoryMgr::getInstance()->getCurrent().posId);
                         d.step(kSettleFrames);
                         return d.opened();
                     }});
    if (!save.is(Kind::Fresh)) {
        add(shopShots());
    }
    return shots;
}

// --- The level screen
// ---------------------------------------------------------------------------------------

GameLayer* levelOf(GalleryDriver& d, const std::string& screen) {
    MainLayer* menu = menuOf(d, screen);
    auto* battle = menu ? dynamic_cast<GameMap*>(menu->getGameMap()) : nullptr;
    auto* level = battle ? dynamic_cast<GameLayer*>(battle->getLevelScreen()) : nullptr;
    if (level == nullptr) {
        d.fail(screen, "GameLayer", "no level screen");
    }
    return level;
}

bool boardWaits(GameLayer* level) {
    CrushLayer* board = level ? level->getBoard() : nullptr;
    return board && board->isVisible() &&
           board->getStateMachine()->getCurrentState() == WaitTouchState::instance();
}

// The stage dialog of the party's place, and its "Fight" into the level screen.
GalleryShot stageDialog(std::function<void(GalleryDriver&)> onFight = {}) {
    return {"stage-dialog",
            [](GalleryDriver& d) -> Node* {
                WordMap* map = mapOf(d, "stage-dialog");
                if (map == nullptr) {
                    return nullptr;
                }
                d.press(map->pointAt(map->getCurPosId()));
                d.step(kSettleFrames);
                Node* dialog = d.opened();
                if (dialog == nullptr || dialog->getChildByName("btn_ok") == nullptr) {
                    d.fail("stage-dialog", "btn_ok", "a tap on the party's place opened no stage dialog");
                    return nullptr;
                }
                return dialog;
            },
            {},
            [onFight](GalleryDriver& d, Node* dialog) {
                d.press(dialog->getChildByName("btn_ok"));
                if (onFight) {
                    onFight(d);
                }
            }};
}

// A level shot: the whole view once the game has reached the state.
GalleryShot levelShot(const std::string& screen, std::function<bool(GalleryDriver&, GameLayer*)> reach) {
    return {screen,
            [screen, reach](GalleryDriver& d) -> Node* {
                GameLayer* level = levelOf(d, screen);
                if (level == nullptr || !reach(d, level)) {
                    if (level != nullptr) {
                        d.fail(screen, "GameLayer", "the level never reached the state");
                    }
                    return nullptr;
                }
                return MainLayer::getInstance();
            },
            // The battle map, the level screen on it, lies over the world map.
            [](GalleryDriver&, Node*) -> Node* { return GameMap::getInstance(); }, keepOpen};
}

// --- The fresh game's stage 0, as the first path plays it -----------------------------------------------

// A step of the first path's script: the screenshot of that file.
std::function<bool(const PlayStep&)> screenshotStep(const std::string& file) {
    return
        [file](const PlayStep& step) { return step.kind == PlayStep::Kind::Screenshot && step.text == file; };
}

std::function<bool(const PlayStep&)> stepOfKind(PlayStep::Kind kind, const std::string& text = "") {
    return [kind, text](const PlayStep& step) {
        return step.kind == kind && (text.empty() || step.text == text);
    };
}

// A level shot taken where the first path's script reaches the step, `frames` later.
GalleryShot pathShot(const std::string& screen, std::function<bool(const PlayStep&)> last, int frames = 0) {
    return levelShot(screen, [screen, last, frames](GalleryDriver& d, GameLayer*) {
        if (!d.playFirstPath(screen, last)) {
            return false;
        }
        d.step(std::max(1, frames));
        return true;
    });
}

// Story 0's opening, then the board tutorial: its spotlight, the swap it waits for, the crush and the
// slime's turn, until it hands the board back.
std::vector<GalleryShot> tutorialShots() {
    std::vector<GalleryShot> shots;
    shots.push_back(stageDialog([](GalleryDriver& d) {
        // The script's own way to the dialog was the shots' before; it goes on from the dialog's "Fight".
        d.skipFirstPath(screenshotStep("03-stage-dialog.png"));
        d.skipFirstPath(stepOfKind(PlayStep::Kind::Tap));
    }));
    shots.push_back(pathShot("level-story", screenshotStep("04-level.png")));
    shots.push_back(pathShot("level-tutorial-spotlight", screenshotStep("06-spotlight.png")));
    shots.push_back(pathShot("level-tutorial-lesson", screenshotStep("07-lesson-cells.png")));
    shots.push_back(
        pathShot("level-waiting-for-swap", stepOfKind(PlayStep::Kind::ExpectNode, "guide_arrow_8"), 30));
    shots.push_back(pathShot("level-crush", stepOfKind(PlayStep::Kind::Drag), kCrushFrames));
    shots.push_back(pathShot("level-monster-turn", screenshotStep("08-slime-turn.png")));
    shots.push_back(pathShot("level-tutorial-end", screenshotStep("09-board-handed-back.png")));
    return shots;
}

// --- A later game's stage, fought by valid swaps
// ------------------------------------------------------------

// One swap the board offers, dragged as a finger drags it; false when it offers none.
bool swapOnce(GalleryDriver& d, CrushLayer* board) {
    BoardCell a{}, b{};
    if (board == nullptr || !findMatchingSwap(*board, &a, &b)) {
        return false;
    }
    const tessel::Vec2 from = d.worldPosition(board->getEleIcon(a.row, a.col));
    const tessel::Vec2 to = d.worldPosition(board->getEleIcon(b.row, b.col));
    d.drag(from.x, from.y, to.x, to.y, 0.2f);
    return true;
}

// Plays the fight on, a swap whenever the board waits and a tap whenever a story line waits, until
// `reached` holds; false when it does not within the frames.
bool fightUntil(GalleryDriver& d, const std::function<bool()>& reached, int frames = kFightFrames) {
    int played = 0;
    int idle = 0;
    while (played < frames) {
        if (reached()) {
            return true;
        }
        GameLayer* level = GameLayer::getInstance();
        if (boardWaits(level)) {
            swapOnce(d, level->getBoard());
            played += 15;
            idle = 0;
            continue;
        }
        // An offer over the fight (a revive) waits for an answer the fight cannot give.
        if (d.find<PurchaseLayer>(MainLayer::getInstance()) != nullptr) {
            return false;
        }
        // A story line, or the fight's ending told by taps, goes on at a tap.
        if ((level != nullptr && level->getStoryListener() != nullptr) || idle >= kTapAfterFrames) {
            d.tap(320, 400);
            idle = 0;
        }
        d.step(5);
        played += 5;
        idle += 5;
    }
    return reached();
}

bool monstersAct(GameLayer* level) {
    return level != nullptr && level->getRoundDriver().getCurrentState() == MonsterAttState::instance();
}

bool resultShows() {
    GameMap* battle = GameMap::getInstance();
    return battle != nullptr && battle->isResultShowing();
}

// The board waiting, a crush with the party attacking, the monsters' turn with its bubble, an item
// used from the row under the board.
std::vector<GalleryShot> fightShots() {
    std::vector<GalleryShot> shots;
    shots.push_back(stageDialog());
    shots.push_back(levelShot("level-waiting-for-swap", [](GalleryDriver& d, GameLayer* level) {
        return fightUntil(d, [level] { return boardWaits(level); });
    }));
    shots.push_back(levelShot("level-crush", [](GalleryDriver& d, GameLayer* level) {
        if (!swapOnce(d, level->getBoard())) {
            d.fail("level-crush", "CrushLayer", "the board offers no move");
            return false;
        }
        d.step(kCrushFrames);
        return true;
    }));
    shots.push_back(levelShot("level-monster-turn", [](GalleryDriver& d, GameLayer* level) {
        if (!fightUntil(d, [level] { return monstersAct(level); })) {
            return false;
        }
        d.step(20);
        return true;
    }));
    shots.push_back(levelShot("level-items", [](GalleryDriver& d, GameLayer* level) {
        if (!fightUntil(d, [level] { return boardWaits(level); })) {
            return false;
        }
        tessel::ui::Widget* item = level->getItemButton(0);
        if (item == nullptr || !item->isVisible()) {
            d.fail("level-items", "item slot 0", "no item under the board");
            return false;
        }
        d.press(item);
        d.step(20);
        return true;
    }));
    return shots;
}

GalleryShot levelPause() {
    return {"level-pause",
            [](GalleryDriver& d) -> Node* {
                MainLayer* menu = menuOf(d, "level-pause");
                if (!fightUntil(d, [] { return boardWaits(GameLayer::getInstance()); })) {
                    d.fail("level-pause", "GameLayer", "the board never waited for a swap");
                    return nullptr;
                }
                return pressAndSettle(d, "level-pause", menu ? menu->getPauseButton() : nullptr,
                                      "pause button");
            },
            {},
            [](GalleryDriver& d, Node* pause) {
                Node* resume = PlayRunner::findPath(pause, "btn_3");
                if (resume != nullptr) {
                    d.press(resume);
                    d.step(10);
                }
                if (pause->getParent() != nullptr) {
                    pause->removeFromParentAndCleanup(true);
                }
            }};
}

// The fight's result on the battle map, shown once the fight has ended as a player ends it; a tap
// closes it, back to the world map.
GalleryShot fightResult(const std::string& screen, std::function<bool(GalleryDriver&)> end) {
    return {screen,
            [screen, end](GalleryDriver& d) -> Node* {
                if (!end(d) || !d.stepUntil(resultShows, 1200)) {
                    d.fail(screen, "GameMap", "the fight's result did not show");
                    return nullptr;
                }
                d.step(150);
                return MainLayer::getInstance();
            },
            {},
            [](GalleryDriver& d, Node*) {
                for (int tap = 0; tap < kResultTaps && resultShows(); ++tap) {
                    d.tap(320, 480);
                    d.step(30);
                }
                d.step(kSettleFrames);
            }};
}

// Back on the map after the first fight, the first box won: the box tutorial points at the treasure
// boxes, and on their screen at the box.
std::vector<GalleryShot> boxTutorialShots() {
    std::vector<GalleryShot> shots;
    shots.push_back({"box-tutorial",
                     [](GalleryDriver& d) -> Node* {
                         MainLayer* menu = menuOf(d, "box-tutorial");
                         if (menu == nullptr) {
                             return nullptr;
                         }
                         giveRewardItem(kFirstBoxItem, 1, 0, false);
                         if (!menu->checkGuides()) {
                             d.fail("box-tutorial", "MainLayer", "no box tutorial began");
                             return nullptr;
                         }
                         d.step(kSettleFrames);
                         return menu;
                     },
                     {},
                     keepOpen});
    shots.push_back({"box-tutorial-boxes",
                     [](GalleryDriver& d) -> Node* {
                         MainLayer* menu = menuOf(d, "box-tutorial-boxes");
                         return pressAndSettle(d, "box-tutorial-boxes", menu ? menu->getBoxButton() : nullptr,
                                               "treasure box button");
                     },
                     wholeView});
    return shots;
}

MessageBoxLayer* messageBox(GalleryDriver& d) {
    return d.find<MessageBoxLayer>(d.runningScene());
}

// The fight won by swaps to its end.
GalleryShot fightWon() {
    return fightResult("fight-won", [](GalleryDriver& d) { return fightUntil(d, resultShows); });
}

// The rich game's fight to its end: the box it wins finds the four slots full, and a message says so
// before the result shows.
GalleryShot slotsFullMessage() {
    return {"message-box-slots-full",
            [](GalleryDriver& d) -> Node* {
                if (!fightUntil(d, [&d] { return messageBox(d) != nullptr || resultShows(); }) ||
                    messageBox(d) == nullptr) {
                    d.fail("message-box-slots-full", "MessageBoxLayer", "the fight ended with no message");
                    return nullptr;
                }
                d.step(kSettleFrames);
                return messageBox(d);
            },
            {},
            [](GalleryDriver& d, Node* box) {
                if (auto* message = dynamic_cast<MessageBoxLayer*>(box); message && message->getParent()) {
                    message->close();
                }
                d.step(10);
            }};
}

// The party struck down: the revive offer, declined; the lost fight's result.
std::vector<GalleryShot> lostShots() {
    std::vector<GalleryShot> shots;
    shots.push_back({"revive-offer",
                     [](GalleryDriver& d) -> Node* {
                         if (!fightUntil(d, [] { return boardWaits(GameLayer::getInstance()); })) {
                             d.fail("revive-offer", "GameLayer", "the board never waited for a swap");
                             return nullptr;
                         }
                         Player* party = Player::getInstance();
                         if (party == nullptr) {
                             d.fail("revive-offer", "Player", "no party");
                             return nullptr;
                         }
                         party->hurtDirect(kDeadlyDamage);
                         auto* offer = d.waitFor<PurchaseLayer>(600);
                         d.step(kSettleFrames);
                         return offer;
                     },
                     {},
                     [](GalleryDriver& d, Node* offer) {
                         Node* decline = PlayRunner::findPath(offer, "btn_cancle");
                         if (decline != nullptr) {
                             d.press(decline);
                         }
                         d.step(10);
                     }});
    shots.push_back(
        fightResult("fight-lost", [](GalleryDriver& d) { return d.stepUntil(resultShows, 1200); }));
    return shots;
}

// The rich game's boss stage: the boss bar once the boss has come, then the fight won.
std::vector<GalleryShot> bossShots() {
    std::vector<GalleryShot> shots;
    shots.push_back(levelShot("level-boss", [](GalleryDriver& d, GameLayer* level) {
        return fightUntil(d, [level] {
            return level->getBossBar() != nullptr && PlayRunner::showsOnScreen(level->getBossBar()) &&
                   boardWaits(level);
        });
    }));
    return shots;
}

} // namespace

std::vector<GalleryShot> galleryShots(const GallerySave& save) {
    std::vector<GalleryShot> shots;
    const auto add = [&shots](std::vector<GalleryShot> more) {
        for (GalleryShot& shot : more) {
            shots.push_back(std::move(shot));
        }
    };
    add(launchShots());
    add(menuShots(save));
    add(directShots(save));
    add(boxShots(save));
    add(mapShots(save));
    switch (save.kind) {
    case Kind::Fresh:
        // The first fight has no pause button.
        add(tutorialShots());
        shots.push_back(fightWon());
        add(boxTutorialShots());
        break;
    case Kind::MidGame:
        add(fightShots());
        shots.push_back(levelPause());
        add(lostShots());
        break;
    case Kind::Rich:
        add(fightShots());
        shots.push_back(levelPause());
        add(bossShots());
        shots.push_back(slotsFullMessage());
        shots.push_back(fightWon());
        break;
    }
    return shots;
}
