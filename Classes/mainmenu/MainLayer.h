// The game's home screen, alive for the rest of the run once the loading scene opens it. Two modes
// share one layer: the map mode (the world map under the top bar, the pause button, the side menus and
// the open-menu item) and the menu mode (a dark background, the tab bar and one of the character,
// weapon, skill and bag pages). Fights, stories and dialogs run inside it; other code reaches it through
// getInstance; the screens below it reach it as their GameMenu.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "2d/Layer.h"
#include "ground/GameMenu.h"
#include "math/Size.h"
#include "math/Vec2.h"
#include "rewards/RewardItem.h"

namespace tessel {
class EventCustom;
class EventListenerCustom;
class EventListenerTouchOneByOne;
class Menu;
class Scene;
class Sprite;
namespace network {
class HttpClient;
class HttpResponse;
} // namespace network
namespace ui {
class Button;
class PageView;
class ImageView;
class TextAtlas;
class Text;
} // namespace ui
} // namespace tessel
namespace qxui {
class QxMenuItemSprite;
class QxPageView;
} // namespace qxui
class GameButton;
namespace mosaic {
class Armature;
}
class TimeCountDownNode;

class MainLayer : public tessel::Layer, public GameMenu {
public:
    static constexpr int kTabs = 6;
    static constexpr int kCharacters = 5;
    static constexpr float kTabSlide = 0.4f;
    static constexpr float kMenuProtect = 0.5f;

    static tessel::Scene* createScene();
    static MainLayer* create();
    /// The one main screen, or null while none exists.
    static MainLayer* getInstance() { return s_instance; }

    ~MainLayer() override;
    bool init() override;
    void onEnter() override;

    bool onTouchBegan(tessel::Touch* touch, tessel::Event* event) override;
    void onTouchMoved(tessel::Touch* touch, tessel::Event* event) override;
    void onTouchEnded(tessel::Touch* touch, tessel::Event* event) override;
    void onTouchCancelled(tessel::Touch* touch, tessel::Event* event) override;

    // Properties other screens read and write.
    virtual int getWeeklySettleState() const { return _settleState; }
    virtual void setWeeklySettleState(int state) { _settleState = state; }
    int getOnlineSeconds() const override { return _serverSecondsOfDay; }
    virtual void setOnlineSeconds(int seconds) { _serverSecondsOfDay = seconds; }
    bool isOnlineTimeReady() const override { return _serverTimeKnown; }
    virtual void setOnlineTimeReady(bool ready) { _serverTimeKnown = ready; }
    virtual void* getSparePointer() const { return _spare; }
    virtual void setSparePointer(void* pointer) { _spare = pointer; }
    virtual GameButton* getSeasonEventButton() const { return _seasonEventButton; }
    virtual void setSeasonEventButton(GameButton* button) { _seasonEventButton = button; }

    /// The callback of the six tab items (the item's tag is its index).
    void menuCallback(tessel::Ref* sender);
    /// As a tap on tab item n (tests and the tutorial use it).
    void selectTab(int n);
    void startMenuProtect(float unused);
    void meunEffectMainOut(float duration);
    void menuEffectSecondOut();
    void resetPages();
    void resetPageMarks();
    void updateTopInfo() override;
    void updateTeamAttr() override;
    void refreshPlayerInfo(int character);
    void checkPopLayers() override;
    void hideMenuForStory() override;
    void leaveStory(bool skipBossHint) override;
    void popBossGuide();
    void slideMenusAway(float duration) override;
    void slideMenusBack(float duration) override;
    void hideSideMenus() override;
    void showSideMenus() override;
    void updateEquipLayer(int character) override;
    void pauseMaps() override;
    void resumeMaps() override;
    /// The store at z 9 on its crystal page (the seasonal events).
    void openStoreAtCrystals();
    /// The showcase of the next new weapon or skill; nothing when there is none.
    void showNewGetItem() override;
    /// Told after the showcase took items out of the bag (an open shop page drops their icons); the
    /// page sets it while it lives and empties it when it goes.
    std::function<void()> bagChangedCallback;
    void setBagChangedCallback(std::function<void()> callback) override {
        bagChangedCallback = std::move(callback);
    }
    tessel::Node* menuNode() override { return this; }

    // Side menus and the server's time of day.
    void updateRedPoints() override;
    /// The day-task red point: shown while one of the three daily reward tiers can be claimed.
    void updateDayRedPoint() override;
    /// The online-time reward's button, countdown and red point (the timed activity runs today).
    void initActivityInfo(int activityDay) override;
    void onOnlineRewardTick();
    /// The national-day button (its activity runs today).
    void initGuoqingActivity(int activityDay) override;
    void restartBoxCountdown(int seconds) override;
    void hideFirstGift() override;
    /// Opens the purchase of the goods id at z 9 with the menu as its opener (immediately when asked);
    /// nothing (false) while another purchase is open.
    bool showPurchase(const std::string& itemid, bool immediate) override;
    /// The free-crystal button (shown when a rewarded video is ready), then the right column again.
    void setAdButtonVisible(bool visible) override;
    /// Sends the player's ranking entry, answered by onRankReply.
    void requestRanking() override;
    void updateBoxButton();
    bool isMealTime() const;
    void fetchOnlineTime();
    void startOnlineTimeFetch() { fetchOnlineTime(); }
    /// A screen of the side menus by its class name, as the menu makes it (see createScreen); null for
    /// another name.
    static tessel::Node* makeScreen(const std::string& screen);
    /// The daily reward as the menu makes it (see createDailyReward).
    static tessel::Node* makeDailyReward(int kind, bool afterDay7, int serverDay);
    /// The store on a page, and the rank reward's pop-up, as the menu makes them.
    static tessel::Node* makeStore(int page);
    static tessel::Node* makeRankRewardPopup(const RewardList& rewards, int rank);
    /// Seconds of the day of an online-time string "%d-%d-%d-%d-%d" (year, day of the year, hour,
    /// minute, second); none for "error" or a text that is not five numbers with a time of day in range.
    static std::optional<int> parseOnlineSeconds(const std::string& text);

    // Replies of the ranking service and of the tutorial.
    void onRankReply(tessel::network::HttpClient* client, tessel::network::HttpResponse* response) override;
    void onSettleReply(tessel::network::HttpClient* client, tessel::network::HttpResponse* response);
    void onGuideEnd(tessel::EventCustom* event);
    bool checkGuides();

    // What tests and the other screens look at.
    int getCurTab() const override { return _curTab; }
    bool isMenuProtected() const { return _menuProtected; }
    qxui::QxMenuItemSprite* getTabItem(int n) const { return n >= 0 && n < kTabs ? _tabItems[n] : nullptr; }
    tessel::Sprite* getTabHighlight() const { return _tabHighlight; }
    tessel::Node* getTopInfoNode() const { return _topInfoNode; }
    /// The top bar with the gold, crystal and stamina displays.
    tessel::Node* getTopBar() const { return _topBar; }
    void showTopBar(bool shown) override;
    tessel::Node* getPageMarkNode() const { return _pageMarkNode; }
    tessel::Node* getPageContainer() const override { return _pageContainer; }
    qxui::QxPageView* getWeaponPageView() const { return _weaponView; }
    qxui::QxPageView* getSkillPageView() const { return _skillView; }
    tessel::ui::TextAtlas* getGoldLabel() const { return _goldLabel; }
    tessel::ui::TextAtlas* getCrystalLabel() const { return _crystalLabel; }
    tessel::ui::TextAtlas* getTiliLabel() const { return _tiliLabel; }
    tessel::Sprite* getTiliFullMark() const { return _tiliFullMark; }
    tessel::ui::Button* getPauseButton() const { return _pauseButton; }
    void setPauseButtonEnabled(bool enabled) override;
    void setPauseButtonVisible(bool visible) override;
    tessel::Node* getWordMap() const { return _wordMap; }
    tessel::Node* getGameMap() const { return _gameMap; }
    tessel::Node* getSideMenuLeft() const override { return _sideMenuLeft; }
    tessel::Node* getSideMenuRight() const { return _sideMenuRight; }
    const std::vector<GameButton*>& getRightMenuButtons() const { return _rightMenuButtons; }
    GameButton* getBoxButton() const { return _boxButton; }
    /// The "cangbaoge" armature drawn over the box button (it swells while the button is held).
    mosaic::Armature* getBoxArmature() const { return _boxArmature; }
    /// The free-crystal button (hidden until a video is ready).
    GameButton* getVideoAdButton() const { return _videoAdButton; }
    GameButton* getEndlessButton() const { return _endlessButton; }
    tessel::ui::TextAtlas* getOnlineCountdownLabel() const { return _onlineCountdownLabel; }
    GameButton* getOnlineRewardButton() const { return _onlineRewardButton; }
    tessel::ui::TextAtlas* getBoxCountdownLabel() const { return _boxCountdownLabel; }
    TimeCountDownNode* getBoxCountdown() const override { return _boxCountdown; }
    /// The 43 200 s countdown of timer slot 1 (the ten-victories box's cooldown).
    TimeCountDownNode* getDayTicker() const override { return _dayTicker; }
    bool isBoxAlert() const { return _boxAlert; }
    bool hasPendingDailyReward(int which) const {
        return which >= 0 && which < 3 && _pendingDailyReward[which];
    }
    tessel::ui::ImageView* getBackground() const { return _background; }

    /// The pending daily reward dialogs: the normal one, the one after day 7, the national-day form.
    enum PendingDaily { kPendingNormal = 0, kPendingAfterDay7 = 1, kPendingNationalDay = 2 };

protected:
    MainLayer();

    // What the menu makes and asks of the screens, pages, maps and managers below it, reached here
    // directly (a test's menu stands them in). The made ones are autoreleased; null when they cannot be
    // made.
    // The maps under the menu.
    virtual tessel::Node* createWordMap();
    virtual tessel::Node* createGameMap(int mapId);
    /// The map id the world map keeps for a position 0..80.
    virtual int mapIdOfPosition(int position);
    virtual void setWordMapTouch(bool enabled);
    /// Pauses (true) or resumes the world map and the battle map's scrolling (the pause screen).
    virtual void setMapsPaused(bool paused);
    /// The level screen's quick-use item buttons follow the bag's equipped slots.
    virtual void updateItemButtons();
    /// Whether a fight runs on the battle map.
    bool isFightRunning() override;
    /// The party's team is rebuilt from the roster (leaving the menu).
    virtual void resetTeam();
    /// The boss hint: the world map selects its furthest boss stage below the furthest position, as a
    /// tap on it does; a party character shows a speech of the strings table, and hides it.
    virtual void selectFurthestBossStage();
    virtual void showRoleSpeech(int character, const std::string& key);
    virtual void hideRoleSpeech(int character);
    // The pages of the menu mode.
    virtual tessel::Node* createCharacterPage();
    virtual void updatePlayerInfo(tessel::Node* page, int character);
    virtual void showChangeToOtherLayer(tessel::Node* page, float duration);
    virtual void showChangeBackTo(tessel::Node* page, float duration, int character);
    virtual void showListAtOnce(tessel::Node* page);
    /// The character page's own page view of details (touches are forwarded to it while visible).
    virtual tessel::ui::PageView* detailPageView(tessel::Node* page);
    virtual tessel::Node* createEquipPage(int character);
    virtual tessel::Node* createSkillPage(int character);
    virtual void equipTouchBegan(tessel::Node* page, const tessel::Vec2& location);
    virtual void skillTouchSlot(tessel::Node* page, const tessel::Vec2& location);
    /// Refreshes slots 0..9 and the action button of a weapon page.
    virtual void refreshEquipPage(tessel::Node* page);
    virtual tessel::Node* createBagPage();
    virtual void setBagTouchListening(tessel::Node* page, bool listening);
    // The screens the menu opens.
    /// The store on a page (0 its default page).
    virtual tessel::Node* createStore(int page);
    virtual tessel::Node* createPauseLayer();
    /// A screen of the side menus by its class name ("DayActivityLayer", "EndlessMainLayer",
    /// "DungeonLayer", "BGLLayer", "AchieveLayer", "StoryInfoLayer", "BoxLayer", "GiftLayer",
    /// "MagPieLayer", "GuoqingLayer", "AnncLayer"); null for another name.
    virtual tessel::Node* createScreen(const std::string& screen);
    /// The reward pop-up of a rank reward (mode 1) with its last-rank line; it grants the list.
    virtual tessel::Node* createRankRewardPopup(const RewardList& rewards, int rank);
    /// The daily reward: kind 0 normal (afterDay7 says which), 2 the national-day form of a day.
    virtual tessel::Node* createDailyReward(int kind, bool afterDay7, int serverDay);
    // The menu tutorial's overlay (GameGuideLayer).
    virtual tessel::Node* guideOverlay();
    virtual int guideKind();
    virtual int guideStep();
    virtual void guideStepEnd();
    virtual void showGuideTip(int mode, const tessel::Vec2& world);
    virtual tessel::Node* createGuide(int kind);
    // The day logic of the activities.
    virtual void resetOnlineRewards();
    /// The national-day registry: the server day, and its new-day reset.
    virtual void tellNationalDay(int serverDay);
    virtual void resetNationalDay();
    /// The timed-activity registry: the server day.
    virtual void tellTimedActivities(int serverDay);
    /// The online-time reward of the timed activities: stages ready to claim, the claim of the first
    /// ready one, and a stage's minutes (0..5).
    virtual int onlineRewardReadyCount();
    virtual void claimOnlineReward();
    virtual int onlineStageMinutes(int stage);
    /// The endless-mode screen's refresh after a ranking reply (when it exists).
    virtual void refreshEndless();
    /// The story information screen's unlocked chapter index (the story red point compares it).
    virtual int storyUnlockedIndex();

private:
    void initMap();
    void initTopBar(float top);
    void initSkillAndEpuipLayer();
    void initMenu();
    void initTouchForwarding();
    void initTimeCounrdown();
    void initLeftMenu(float top);
    void initRightMenu();
    void onTopBarButton(tessel::Ref* sender, int touchType);
    void onPageTurned(qxui::QxPageView* view);
    void tabCharacters(int previous);
    void tabWeapons(int previous);
    void tabSkills(int previous);
    void slideInSidePage(int previous, qxui::QxPageView* view, qxui::QxPageView* other, int neighbourTab,
                         const tessel::Vec2& ownSide, const tessel::Vec2& otherSide, bool freshFromBelow);
    void tabBag(int previous);
    bool tabMap(int previous);
    bool inMapMode() const { return _curTab == 5 || _curTab == -1; }
    void openAtZ9(tessel::Node* screen);
    void setBagListening(bool listening);
    void endGuideStep();
    void showGuideTipAt(tessel::Node* node, const tessel::Vec2& local, float delay);
    tessel::Node* currentPageOf(qxui::QxPageView* view, bool weapons) const;
    void forwardTouch(int phase, tessel::Touch* touch, tessel::Event* event);
    void showRankReward(int rank);
    void applyServerDay(int32_t serverDay);
    void openOrPendDailyReward(int32_t serverDay);
    void onBoxButton(int touchType);
    void onEndlessButton();
    void openFreeCrystals();
    void refreshOnlineRedPoint();
    void after(float delay, std::function<void()> call);

    static MainLayer* s_instance;

    int _settleState = 0;
    int _serverSecondsOfDay = 0;
    bool _serverTimeKnown = false;
    void* _spare = nullptr;
    GameButton* _seasonEventButton = nullptr;
    tessel::EventListenerCustom* _foregroundListener = nullptr;
    tessel::EventListenerCustom* _guideListener = nullptr;
    int _curTab = -1;
    tessel::ui::ImageView* _background = nullptr;
    tessel::Sprite* _logo = nullptr;
    tessel::Menu* _openMenuBar = nullptr;
    tessel::Menu* _tabBar = nullptr;
    std::array<qxui::QxMenuItemSprite*, kTabs> _tabItems{};
    tessel::ui::Button* _pauseButton = nullptr;
    tessel::Node* _characterPage = nullptr;
    tessel::Layer* _pageContainer = nullptr;
    qxui::QxPageView* _weaponView = nullptr;
    qxui::QxPageView* _skillView = nullptr;
    qxui::QxPageView* _currentView = nullptr;
    tessel::Vec2 _pageShown, _pageRight, _pageLeft;
    tessel::Size _pageSize;
    tessel::Node* _touchNode = nullptr;
    tessel::EventListenerTouchOneByOne* _touchListener = nullptr;
    tessel::Node* _gameMap = nullptr;
    tessel::Node* _wordMap = nullptr;
    tessel::Node* _bagPage = nullptr;
    bool _menuProtected = false;
    tessel::Node* _topBar = nullptr;
    tessel::Node* _topBarGroup = nullptr;
    tessel::ui::TextAtlas* _goldLabel = nullptr;
    tessel::ui::TextAtlas* _crystalLabel = nullptr;
    tessel::ui::TextAtlas* _tiliLabel = nullptr;
    tessel::Node* _topInfoNode = nullptr;
    tessel::Node* _pageMarkNode = nullptr;
    tessel::ui::TextAtlas* _hpTotalLabel = nullptr;
    tessel::ui::TextAtlas* _defenceTotalLabel = nullptr;
    std::array<tessel::Node*, kCharacters> _skillPages{};
    std::array<tessel::Node*, kCharacters> _weaponPages{};
    tessel::Sprite* _menuBarBg = nullptr;
    tessel::Sprite* _tabHighlight = nullptr;
    bool _sideMenusShown = true;
    tessel::Sprite* _tiliFullMark = nullptr;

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
    std::array<bool, 3> _pendingDailyReward{};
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
