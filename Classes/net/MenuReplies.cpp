/*
 * Takes the ranking service's replies and turns them into changes of the save data and calls on
 * the menu. A ranking reply sets the server day, and the day logic compares it with the saved last
 * login and last settlement. When the settlement dates from another week, a second request goes
 * out, and its reply leads to the rank reward. _settleState links these steps: it blocks a second
 * request while one is open and keeps a reward back until the fight is over.
 */
#include "net/MenuReplies.h"

#include <string>

#include "base/Log.h"
#include "base/TextJoin.h"
#include "data/ResMgr.h"
#include "data/UserData.h"
#include "net/GameCalendar.h"
#include "net/MenuReplyListener.h"
#include "net/NetDataMgr.h"
#include "network/HttpResponse.h"
#include "rewards/DayActivityMgr.h"

using namespace tessel;

MenuReplies* MenuReplies::s_current = nullptr;

namespace {

constexpr int kHttpOk = 200;
constexpr int kLastRewardedRank = 1000;
constexpr int kNationalDayLength = 7;

/// Days from the service's day 0 (2016-06-12) to 2016-10-01, the national day.
int nationalDayOffset() {
    // This is day 275 minus day 164 of 2016, which is 111, so the national-day week covers server
    // days 111 to 117.
    return getDaysBetween(2016, getDayOfYear(2016, 6, 12), 2016, getDayOfYear(2016, 10, 1));
}

} // namespace

MenuReplies::MenuReplies(MenuReplyListener& menu) : _menu(menu) {
    s_current = this;
}

MenuReplies::~MenuReplies() {
    // A newer menu may already have registered itself before this one is destroyed, and its
    // pointer must then stay.
    if (s_current == this) {
        s_current = nullptr;
    }
}

void MenuReplies::onRankReply(network::HttpClient* client, network::HttpResponse* response) {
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
    // The service's account name is taken over only when the save has none, so an existing one is
    // never replaced here.
    if (data->current().account.empty() && !net->getRankReply().account.empty()) {
        data->current().account = net->getRankReply().account;
    }
    // Saving comes after the day logic so that the resets and the new last login are written with
    // the account.
    data->saveAll(true);
    _menu.refreshEndless();
}

void MenuReplies::applyServerDay(int32_t day) {
    UserData* data = UserData::getInstance();
    SaveRecord& save = data->current();
    // A last login (or settlement) after both this reply's day and today on this device was kept from a
    // reply dated ahead: it is set back to this day, and the day logic runs from here.
    const int32_t deviceDay = getDeviceServerDay();
    // A last login one day ahead of the device is tolerated. With day and device day both 100, a
    // last login of 102 is set back to 100, while 101 stays and the reply then counts as an older
    // one.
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
    // The value is kept before lastLogin is overwritten below, since the week check at the end
    // still needs the previous day.
    const int32_t last = save.lastLogin;
    _menu.tellNationalDay(day);
    // Only a day at or after the last one counts: an older reply replayed must not reset the dailies
    // again or move the last login back.
    if (day < 0 || day < last) {
        log("main menu: server day %d is before the last login %d; no day logic", day, last);
        return;
    }
    // A repeated reply on the same day skips the resets, so counters used up during the day are
    // not given back.
    if (day != last) {
        save.endlessCount = 0;
        save.tiliBuyTimes = 3;
        data->setIntItem("key_pop_bossguide", 1);
        DayActivityMgr::getInstance()->resetDay();
        _menu.resetOnlineRewards();
        for (int i = 0; i < 3; ++i) {
            data->setIntItem(tessel::joinText("key_dungeon_times_", i), 0);
        }
        // A last login of 0 is taken as no earlier login, and the gift type then stays as it is
        // instead of switching between 0 and 1.
        if (last != 0) {
            save.curGiftType = save.curGiftType == 0 ? 1 : 0;
            _menu.updateRedPoints();
        }
        offerDailyReward(day);
        for (int32_t& taken : save.tiliRewardTimes) {
            taken = 0;
        }
        save.refashTimes = 0;
        save.dayGiftTimes = 0;
        _menu.resetNationalDay();
    }
    save.lastLogin = day;
    _menu.tellTimedActivities(day);
    _menu.updateRedPoints();
    // Weeks are blocks of seven server days, so going from day 6 to day 7 clears the score and
    // going from 7 to 13 does not.
    if (!isSameWeek(day, last)) {
        save.weeklyScore = 0;
    }
    int32_t settleDay = save.lastSettle;
    // A save without a settlement day starts at today, so no settlement is asked for until a later
    // week.
    if (settleDay == 0) {
        save.lastSettle = day;
        settleDay = day;
    }
    // lastSettle stays unchanged while the request is open, so after a failed reply has set the
    // state back to 0 the next ranking reply asks again.
    if (!isSameWeek(settleDay, day) && _settleState == 0) {
        _settleState = 1;
        NetDataMgr::getInstance()->requestSettle(
            [](network::HttpClient* client, network::HttpResponse* response) {
                // The menu may be gone or replaced when the reply arrives, so the callback looks
                // up the current object instead of capturing this one.
                if (MenuReplies* replies = MenuReplies::current()) {
                    replies->onSettleReply(client, response);
                }
            });
    }
}

void MenuReplies::offerDailyReward(int32_t day) {
    const int sinceNationalDay = day - nationalDayOffset();
    if (sinceNationalDay >= 0 && sinceNationalDay < kNationalDayLength) {
        _menu.offerDailyReward(2, false, day);
        return;
    }
    _menu.offerDailyReward(0, UserData::getInstance()->current().dailyReward[6], day);
}

void MenuReplies::onSettleReply(network::HttpClient* client, network::HttpResponse* response) {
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
    // A rank outside 1 to 1000 earns no pop-up, but the week still counts as settled and is not
    // asked for again.
    if (rank < 1 || rank > kLastRewardedRank) {
        _settleState = 0;
        save.lastSettle = net->getServerDay();
        return;
    }
    // State 2 holds the reward back. lastSettle is left alone until offerHeldSettlement shows it.
    if (_menu.isFightRunning()) {
        _settleState = 2;
        return;
    }
    _settleState = 0;
    _menu.showRankReward(rank);
    save.lastSettle = net->getServerDay();
}

void MenuReplies::offerHeldSettlement() {
    NetDataMgr* net = NetDataMgr::getInstance();
    // Clearing the state afterwards makes a held reward appear once, however often the menu calls
    // this.
    if (net->isRankLoaded() && _settleState == 2) {
        _menu.showRankReward(net->getSettleOwnRank());
        UserData::getInstance()->current().lastSettle = net->getServerDay();
        _settleState = 0;
    }
}
