// What the screens, the battle and the rewards ask of the main menu, which sits above all of them: its
// top bar, the node pop-ups go on, the pause button, the side menus and their countdowns and red
// points, the maps it holds, the purchase it opens and the ranking it sends. The main menu implements
// it and is the current one while it lives; without one, callers skip what they would have asked
// (each method's default is what a missing menu does). Main thread only.
#pragma once

#include <functional>
#include <string>

namespace tessel {
class Node;
namespace network {
class HttpClient;
class HttpResponse;
} // namespace network
} // namespace tessel
class TimeCountDownNode;

class GameMenu {
public:
    /// The main menu alive now, or null.
    static GameMenu* current() { return s_current; }

    GameMenu(const GameMenu&) = delete;
    GameMenu& operator=(const GameMenu&) = delete;

    /// The node screens and pop-ups opened over the menu are added to.
    virtual tessel::Node* menuNode() = 0;

    // The top bar, the party's values and the pages.
    /// The gold, crystal and stamina displays.
    virtual void updateTopInfo() {}
    virtual void showTopBar(bool) {}
    /// The party's total health and defence.
    virtual void updateTeamAttr() {}
    /// The weapon page of a character.
    virtual void updateEquipLayer(int) {}
    /// The node the menu mode's pages are laid in.
    virtual tessel::Node* getPageContainer() const { return nullptr; }
    /// The tab shown (0..4 the pages, 5 the map, -1 none yet).
    virtual int getCurTab() const { return -1; }
    /// The showcase of the next new weapon or skill.
    virtual void showNewGetItem() {}
    /// Told after the showcase took items out of the bag; the open shop page sets it while it lives.
    virtual void setBagChangedCallback(std::function<void()>) {}

    // The map mode: the pause button, the side menus, the maps under the menu.
    virtual void setPauseButtonEnabled(bool) {}
    virtual void setPauseButtonVisible(bool) {}
    virtual tessel::Node* getSideMenuLeft() const { return nullptr; }
    virtual void showSideMenus() {}
    virtual void hideSideMenus() {}
    /// The menus slide off while the party walks, and back.
    virtual void slideMenusAway(float) {}
    virtual void slideMenusBack(float) {}
    /// A story hides the menu bar, its decoration and the world map; leaving it brings them back.
    virtual void hideMenuForStory() {}
    virtual void leaveStory(bool) {}
    virtual void pauseMaps() {}
    virtual void resumeMaps() {}
    /// Whether a fight runs on the battle map the menu holds.
    virtual bool isFightRunning() { return false; }

    // The side menus' red points, countdowns and offers.
    /// The pop-ups the menu owes the player (checked when a screen over it closes).
    virtual void checkPopLayers() {}
    virtual void updateRedPoints() {}
    virtual void updateDayRedPoint() {}
    virtual void hideFirstGift() {}
    /// The online-time reward's button (its activity runs on the day), the national-day button.
    virtual void initActivityInfo(int) {}
    virtual void initGuoqingActivity(int) {}
    /// The server's time of the day is known; its seconds since midnight.
    virtual bool isOnlineTimeReady() const { return false; }
    virtual int getOnlineSeconds() const { return 0; }
    /// The box-unlock countdown (timer slot 3), restarted with the open time, and the box cooldown
    /// (timer slot 1).
    virtual void restartBoxCountdown(int) {}
    virtual TimeCountDownNode* getBoxCountdown() const { return nullptr; }
    virtual TimeCountDownNode* getDayTicker() const { return nullptr; }
    /// The purchase of a goods id over the menu; false when none opened.
    virtual bool showPurchase(const std::string&, bool) { return false; }
    /// The free-crystal button.
    virtual void setAdButtonVisible(bool) {}

    // The ranking service.
    virtual void requestRanking() {}
    virtual void onRankReply(tessel::network::HttpClient*, tessel::network::HttpResponse*) {}

protected:
    /// The newest menu made is the current one until it goes.
    GameMenu() { s_current = this; }
    virtual ~GameMenu() { stopBeingCurrent(); }
    /// Called first by a going menu's destructor, so that nothing it tears down reaches it.
    void stopBeingCurrent() {
        if (s_current == this) {
            s_current = nullptr;
        }
    }

private:
    static inline GameMenu* s_current = nullptr;
};
