// The main menu's handling of the ranking service's replies: an "updaterole" reply brings the server
// day, whose change resets the dailies, offers the daily reward and, in a new week, asks for last week's
// settlement; the "settle" reply brings the rank whose reward the menu shows (held while a fight runs).
// The menu owns one and hears it through its MenuReplyListener. Main thread only.
#pragma once

#include <cstdint>

namespace tessel::network {
class HttpClient;
class HttpResponse;
} // namespace tessel::network
class MenuReplyListener;

class MenuReplies {
public:
    explicit MenuReplies(MenuReplyListener& menu);
    ~MenuReplies();
    MenuReplies(const MenuReplies&) = delete;
    MenuReplies& operator=(const MenuReplies&) = delete;

    /// The replies of the menu alive now, or null (a late settlement reply then finds none).
    static MenuReplies* current() { return s_current; }

    void onRankReply(tessel::network::HttpClient* client, tessel::network::HttpResponse* response);
    void onSettleReply(tessel::network::HttpClient* client, tessel::network::HttpResponse* response);
    /// The reward held while a fight ran, shown now (the menu's pop-ups are offered again).
    void offerHeldSettlement();

    /// The weekly settlement: none asked (0), asked and not answered (1), its reward held (2).
    int settleState() const { return _settleState; }
    void setSettleState(int state) { _settleState = state; }

private:
    void applyServerDay(int32_t serverDay);
    void offerDailyReward(int32_t serverDay);

    static MenuReplies* s_current;

    MenuReplyListener& _menu;
    int _settleState = 0;
};
