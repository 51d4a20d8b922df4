// The flows of the main menu that start without a touch: the ranking service's replies (the new server
// day, the weekly settlement), the tutorial's "guide_end", the tutorials offered on return to the menu,
// and the showcase of newly obtained weapons and skills.
#include <string>

#include "2d/ActionInterval.h"
#include "2d/Layer.h"
#include "2d/Sprite.h"
#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerCustom.h"
#include "base/EventListenerTouchOneByOne.h"
#include "base/Log.h"
#include "base/TextJoin.h"
#include "data/BagMgr.h"
#include "data/ParamMgr.h"
#include "data/ResMgr.h"
#include "data/SkillEquipMgr.h"
#include "data/UserData.h"
#include "editor-support/armature/Armature.h"
#include "mainmenu/MainLayer.h"
#include "mainmenu/MainMenuArmature.h"
#include "net/GameCalendar.h"
#include "net/NetDataMgr.h"
#include "network/HttpResponse.h"
#include "rewards/DayActivityMgr.h"
#include "ui/RichElement.h"
#include "ui/RichText.h"
#include "ui/Text.h"
#include "widgets/GameButton.h"
#include "widgets/QxMenuItemSprite.h"
#include "widgets/ScreenAnchors.h"

using namespace tessel;

namespace {

constexpr int kHttpOk = 200;
constexpr int kLastRewardedRank = 1000;
constexpr int kNationalDayLength = 7;
constexpr int kGuideLayerZ = 999;

/// Days from the service's day 0 (2016-06-12) to 2016-10-01, the national day.
int nationalDayOffset() {
    return getDaysBetween(2016, getDayOfYear(2016, 6, 12), 2016, getDayOfYear(2016, 10, 1));
}

} // namespace

void MainLayer::onRankReply(network::HttpClient* client, network::HttpResponse* response) {
    if (!response) {
        return;
    }
    if (response->getResponseCode() != kHttpOk) {
        showToastTip(5);
        return;
    }
    if (!response->isSucceeded()) {
        return;
    }
    NetDataMgr* net = NetDataMgr::getInstance();
    if (!net->parseRankReply(client, response)) {
        log("main menu: the ranking reply was not taken; nothing changes");
        return;
    }
    applyServerDay(net->getServerDay());
    UserData* data = UserData::getInstance();
    if (data->current().account.empty() && !net->getRankReply().account.empty()) {
        data->current().account = net->getRankReply().account;
    }
    data->saveAll(true);
    refreshEndless();
}

void MainLayer::applyServerDay(int32_t day) {
    UserData* data = UserData::getInstance();
    SaveRecord& save = data->current();
    // A last login (or settlement) after both this reply's day and today on this device was kept from a
    // reply dated ahead: it is set back to this day, and the day logic runs from here.
    const int32_t deviceDay = getDeviceServerDay();
    if (day >= 0 && save.lastLogin > day && save.lastLogin > deviceDay + 1) {
        log("main menu: the last login %d is after today %d; set back to the server day %d", save.lastLogin,
            deviceDay, day);
        save.lastLogin = day;
    }
    if (day >= 0 && save.lastSettle > day && save.lastSettle > deviceDay + 1) {
        log("main menu: the last settlement %d is after today %d; set back to the server day %d",
            save.lastSettle, deviceDay, day);
        save.lastSettle = day;
    }
    const int32_t last = save.lastLogin;
    tellNationalDay(day);
    // Only a day at or after the last one counts: an older reply replayed must not reset the dailies
    // again or move the last login back.
    if (day < 0 || day < last) {
        log("main menu: server day %d is before the last login %d; no day logic", day, last);
        return;
    }
    if (day != last) {
        save.endlessCount = 0;
        save.tiliBuyTimes = 3;
        data->setIntItem("key_pop_bossguide", 1);
        DayActivityMgr::getInstance()->resetDay();
        resetOnlineRewards();
        for (int i = 0; i < 3; ++i) {
            data->setIntItem(tessel::joinText("key_dungeon_times_", i), 0);
        }
        if (last != 0) {
            save.curGiftType = save.curGiftType == 0 ? 1 : 0;
            updateRedPoints();
        }
        openOrPendDailyReward(day);
        for (int32_t& taken : save.tiliRewardTimes) {
            taken = 0;
        }
        save.refashTimes = 0;
        save.dayGiftTimes = 0;
        resetNationalDay();
    }
    save.lastLogin = day;
    tellTimedActivities(day);
    updateRedPoints();
    if (!isSameWeek(day, last)) {
        save.weeklyScore = 0;
    }
    int32_t settleDay = save.lastSettle;
    if (settleDay == 0) {
        save.lastSettle = day;
        settleDay = day;
    }
    if (!isSameWeek(settleDay, day) && _settleState == 0) {
        _settleState = 1;
        NetDataMgr::getInstance()->requestSettle(
            [](network::HttpClient* client, network::HttpResponse* response) {
                if (MainLayer* menu = MainLayer::getInstance()) {
                    menu->onSettleReply(client, response);
                }
            });
    }
}

void MainLayer::openOrPendDailyReward(int32_t day) {
    const int sinceNationalDay = day - nationalDayOffset();
    // Also while the tutorial's overlay shows: a dialog under it could never be taken.
    const bool later = isFightRunning() || guideOverlay();
    if (sinceNationalDay >= 0 && sinceNationalDay < kNationalDayLength) {
        if (later) {
            _pendingDailyReward[kPendingNationalDay] = true;
        } else {
            openAtZ9(createDailyReward(2, false, day));
        }
        return;
    }
    const bool afterDay7 = UserData::getInstance()->current().dailyReward[6];
    if (later) {
        _pendingDailyReward[afterDay7 ? kPendingAfterDay7 : kPendingNormal] = true;
    } else {
        openAtZ9(createDailyReward(0, afterDay7, day));
    }
}

void MainLayer::onSettleReply(network::HttpClient* client, network::HttpResponse* response) {
    if (!response) {
        return;
    }
    // A failed reply lets the next ranking reply ask again.
    if (response->getResponseCode() != kHttpOk) {
        _settleState = 0;
        showToastTip(5);
        return;
    }
    NetDataMgr* net = NetDataMgr::getInstance();
    if (!response->isSucceeded() || !net->parseSettleReply(client, response)) {
        _settleState = 0;
        return;
    }
    const int rank = net->getSettleOwnRank();
    SaveRecord& save = UserData::getInstance()->current();
    if (rank < 1 || rank > kLastRewardedRank) {
        _settleState = 0;
        save.lastSettle = net->getServerDay();
        return;
    }
    if (isFightRunning()) {
        _settleState = 2;
        return;
    }
    _settleState = 0;
    showRankReward(rank);
    save.lastSettle = net->getServerDay();
}

void MainLayer::onGuideEnd(EventCustom*) {
    if (!guideOverlay() || guideKind() != 1) {
        return;
    }
    const int step = guideStep();
    const int tab = step == 11 ? 5 : step == 9 ? 4 : step == 7 ? 3 : -1;
    if (tab > 0 && _tabItems[tab]) {
        showGuideTip(1, _tabItems[tab]->convertToWorldSpace(Vec2(48.0f, 38.0f)));
    }
}

bool MainLayer::checkGuides() {
    UserData* data = UserData::getInstance();
    SaveRecord& save = data->current();
    if (save.maxPos < 1) {
        return false;
    }
    if (save.boxGuided != 1) {
        // Its second lesson points at the box of the first slot: until one is there the lesson waits.
        if (guideOverlay() || save.boxLayerType[0] == -1) {
            return false;
        }
        Node* guide = createGuide(0);
        if (!guide) {
            return false;
        }
        addChildWithZ(guide, kGuideLayerZ);
        if (_boxButton) {
            showGuideTip(1, _boxButton->convertToWorldSpace(Vec2(30.0f, 36.0f)));
        }
        return true;
    }
    if (save.weaponGuided != 1) {
        if (save.achCount[5] != 0) {
            save.weaponGuided = 1;
            return false;
        }
        if (guideOverlay()) {
            return false;
        }
        Node* guide = createGuide(1);
        if (!guide) {
            return false;
        }
        if (!_guideListener) {
            _guideListener = Director::getInstance()->getEventDispatcher()->addCustomEventListener(
                "guide_end", [this](EventCustom* event) { onGuideEnd(event); });
        }
        addChildWithZ(guide, kGuideLayerZ);
        if (_tabItems[0]) {
            showGuideTip(1, _tabItems[0]->convertToWorldSpace(Vec2(140.0f, 20.0f)));
        }
        return true;
    }
    if (save.endlessGuided != 1 && save.storyIdx >= 5 && _endlessButton &&
        !_endlessButton->getChildByName("guangquan")) {
        if (Node* ring = createMenuArmature("effect/guangquan_dianji/guangquan_dianji.ExportJson",
                                            "guangquan_dianji", "dianji")) {
            ring->setName("guangquan");
            ring->setPositionXY(30.0f, 36.0f);
            _endlessButton->addChildWithZ(ring, 1);
        }
    }
    return false;
}

namespace {

struct ShowcaseTexts {
    std::string title, character, middle, item, icon;
};

bool showcaseTexts(int itemId, ShowcaseTexts& out) {
    ItemInfo info;
    if (!ParamMgr::getInstance()->getItemInfo(itemId, info)) {
        log("main menu: new item %d has no item record; not shown", itemId);
        return false;
    }
    ResMgr* strings = ResMgr::getInstance();
    int character = 0;
    if (BagMgr::getItemClass(itemId) == 1) {
        character = SkillEquipMgr::getInstance()->getSkillRole(itemId);
        out.middle = strings->text("getnewskill");
        out.title = strings->text("getnewskilltitle");
    } else {
        character = (itemId - 500) / 10;
        out.middle = strings->text("getneww");
        out.title = strings->text("getnewwtitle");
    }
    out.character = strings->text(tessel::joinText("player_", character));
    out.item = info.name;
    out.icon = info.icon;
    return true;
}

/// The next new item that has a record, or none; outTook says whether any item left the bag (one
/// without a record is made owned and skipped all the same).
bool takeShowcaseItem(ShowcaseTexts& out, bool* outTook) {
    BagMgr* bag = BagMgr::getInstance();
    *outTook = false;
    for (int id = bag->takeNewItem(); id >= 0; id = bag->takeNewItem()) {
        *outTook = true;
        if (showcaseTexts(id, out)) {
            return true;
        }
    }
    return false;
}

constexpr const char* kShowcaseFont = "fonts/Marker Felt.ttf";

// The line's three runs: the character's name and the item's name in brown around the message in black.
void appendLine(ui::RichText* line, const ShowcaseTexts& texts) {
    const ColorRGB brown(145, 80, 39);
    line->pushBackElement(ui::RichElementText::create(0, brown, 255, texts.character, kShowcaseFont, 24));
    // A space before the message and before the item (a run's trailing space is not drawn): the three
    // runs once read "Haphas found a new weapon:Steel Sword".
    line->pushBackElement(ui::RichElementText::create(
        0, ColorRGB::BLACK, 255, tessel::joinText(" ", texts.middle), kShowcaseFont, 24));
    line->pushBackElement(
        ui::RichElementText::create(0, brown, 255, tessel::joinText(" ", texts.item), kShowcaseFont, 24));
}

void fillShowcase(Node* layer, const ShowcaseTexts& texts) {
    if (auto* icon = dynamic_cast<Sprite*>(layer->getChildByName("icon"))) {
        icon->setSpriteFrame(texts.icon);
    }
    if (auto* title = dynamic_cast<ui::Text*>(layer->getChildByName("title"))) {
        title->setString(texts.title);
    }
    if (auto* line = dynamic_cast<ui::RichText*>(layer->getChildByName("line"))) {
        // The old runs go around the new ones, so that exactly the three new ones remain.
        line->removeElement(2);
        line->removeElement(1);
        appendLine(line, texts);
        line->removeElement(0);
    }
}

} // namespace

void MainLayer::showNewGetItem() {
    ShowcaseTexts texts;
    bool took = false;
    const bool found = takeShowcaseItem(texts, &took);
    if (took && bagChangedCallback) {
        bagChangedCallback();
    }
    if (!found) {
        return;
    }
    const float top = ScreenAnchors::top().y;
    LayerColor* dark = LayerColor::createWithColorSize(ColorRGBA(0, 0, 0, 188), 640.0f, top);
    if (!dark) {
        return;
    }
    dark->setName("new_item_showcase");
    if (Sprite* back = Sprite::createWithSpriteFrameName("mainui_wenpontext_bg.png")) {
        back->setPositionXY(320.0f, top / 2.0f);
        back->setScale(0.7f);
        dark->addChild(back);
    }
    if (Sprite* light = Sprite::createWithSpriteFrameName("effect_com_light.png")) {
        light->setPositionXY(320.0f, top / 2.0f + 180.0f);
        light->runAction(RepeatForever::create(RotateBy::create(5.0f, -360.0f)));
        dark->addChild(light);
    }
    if (Sprite* icon = Sprite::createWithSpriteFrameName(texts.icon)) {
        icon->setName("icon");
        icon->setPositionXY(320.0f, top / 2.0f + 180.0f);
        dark->addChild(icon);
    } else {
        log("main menu: no frame %s for the new item's icon", texts.icon.c_str());
    }
    ui::Text* title = ui::Text::create(texts.title, kShowcaseFont, 30);
    title->setName("title");
    title->setTextColor(ColorRGBA(129, 77, 0, 255));
    title->setPositionXY(320.0f, top / 2.0f + 45.0f);
    dark->addChild(title);
    ui::RichText* line = ui::RichText::create();
    line->setName("line");
    line->setPositionXY(320.0f, top / 2.0f - 15.0f);
    appendLine(line, texts);
    dark->addChild(line);

    auto* listener = EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this, dark](Touch*, Event*) {
        ShowcaseTexts next;
        bool tookNext = false;
        const bool foundNext = takeShowcaseItem(next, &tookNext);
        if (tookNext && bagChangedCallback) {
            bagChangedCallback();
        }
        if (foundNext) {
            fillShowcase(dark, next);
        } else {
            dark->removeFromParent();
        }
        return true;
    };
    dark->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, dark);
    addChildWithZ(dark, 10);
}
