// The two columns of buttons over the world map (the left one opens the activity screens, the right one
// the shops, the box, the gifts, the seasonal event, the free crystals and the day's activities), their
// red points, the box button's countdown and alert, the online-time reward's countdown, the meal-time
// stamina windows and the reading of the server's time of day. The menu owns it; it builds its nodes
// into the menu's tree and keeps pointers to them (the tree owns the nodes).
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace tessel {
class EventListenerCustom;
class Node;
class Sprite;
namespace ui {
class Text;
class TextAtlas;
} // namespace ui
} // namespace tessel
namespace mosaic {
class Armature;
}
class GameButton;
class MainLayer;
class TimeCountDownNode;

class MenuSideMenus {
public:
    explicit MenuSideMenus(MainLayer& menu) : _menu(menu) {}
    /// Removes the foreground listener and joins every time-of-day worker (their posts then find no
    /// menu and are dropped).
    ~MenuSideMenus();
    MenuSideMenus(const MenuSideMenus&) = delete;
    MenuSideMenus& operator=(const MenuSideMenus&) = delete;

    /// The columns at z 2 with the box and day countdowns, then the first reading of the time of day
    /// (and one after each return to the foreground).
    void build();

    void updateRedPoints();
    void updateDayRedPoint();
    /// The achievements' red point with the count of claimable ones.
    void updateAchieveRedPoint();
    void initActivityInfo(int activityDay);
    void onOnlineRewardTick();
    void initGuoqingActivity(int activityDay);
    void restartBoxCountdown(int seconds);
    void hideFirstGift();
    void setAdButtonVisible(bool visible);
    void updateBoxButton();
    bool isMealTime() const;
    void fetchOnlineTime();
    static std::optional<int> parseOnlineSeconds(const std::string& text);

    int onlineSeconds() const { return _serverSecondsOfDay; }
    void setOnlineSeconds(int seconds) { _serverSecondsOfDay = seconds; }
    bool onlineTimeReady() const { return _serverTimeKnown; }
    void setOnlineTimeReady(bool ready) { _serverTimeKnown = ready; }
    GameButton* seasonEventButton() const { return _seasonEventButton; }
    void setSeasonEventButton(GameButton* button) { _seasonEventButton = button; }
    tessel::Node* left() const { return _sideMenuLeft; }
    tessel::Node* right() const { return _sideMenuRight; }
    const std::vector<GameButton*>& rightMenuButtons() const { return _rightMenuButtons; }
    GameButton* boxButton() const { return _boxButton; }
    mosaic::Armature* boxArmature() const { return _boxArmature; }
    GameButton* videoAdButton() const { return _videoAdButton; }
    GameButton* endlessButton() const { return _endlessButton; }
    tessel::ui::TextAtlas* onlineCountdownLabel() const { return _onlineCountdownLabel; }
    GameButton* onlineRewardButton() const { return _onlineRewardButton; }
    tessel::ui::TextAtlas* boxCountdownLabel() const { return _boxCountdownLabel; }
    TimeCountDownNode* boxCountdown() const { return _boxCountdown; }
    TimeCountDownNode* dayTicker() const { return _dayTicker; }

private:
    void initLeftMenu(float top);
    void initRightMenu();
    void onBoxButton(int touchType);
    void onEndlessButton();
    void openFreeCrystals();
    void refreshOnlineRedPoint();

    MainLayer& _menu;
    int _serverSecondsOfDay = 0;
    bool _serverTimeKnown = false;
    GameButton* _seasonEventButton = nullptr;
    tessel::EventListenerCustom* _foregroundListener = nullptr;
    tessel::Node* _sideMenuLeft = nullptr;
    tessel::Node* _sideMenuRight = nullptr;
    std::vector<GameButton*> _rightMenuButtons;
    GameButton* _dayTaskButton = nullptr;
    GameButton* _endlessButton = nullptr;
    GameButton* _achieveButton = nullptr;
    GameButton* _furnaceButton = nullptr;
    GameButton* _boxButton = nullptr;
    GameButton* _boxShopButton = nullptr;
    GameButton* _firstGiftButton = nullptr;
    GameButton* _videoAdButton = nullptr;
    GameButton* _onlineRewardButton = nullptr;
    GameButton* _nationalDayButton = nullptr;
    tessel::ui::TextAtlas* _onlineCountdownLabel = nullptr;
    tessel::Node* _onlineCountdownPlate = nullptr; ///< the label on its plate, or the label alone
    tessel::Sprite* _achieveRedPoint = nullptr;
    tessel::ui::Text* _achieveRedNumber = nullptr;
    tessel::ui::TextAtlas* _boxCountdownLabel = nullptr;
    mosaic::Armature* _boxArmature = nullptr;
    tessel::Node* _boxBubble = nullptr;
    tessel::ui::Text* _boxBubbleText = nullptr;
    TimeCountDownNode* _boxCountdown = nullptr;
    TimeCountDownNode* _dayTicker = nullptr;
    /// The box button's alert (a box to open, a meal window open): its armature shakes and the bubble shows.
    bool _boxAlert = false;

    // The time-of-day fetches: each has its number; only the latest one's answer is taken, and every
    // worker is joined when the menu goes.
    struct TimeWorker {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };
    uint64_t _fetchNumber = 0;
    std::vector<TimeWorker> _timeWorkers;
};
