// The game's home screen, alive for the rest of the run once the loading scene opens it. Two modes
// share one layer: the map mode (the world map under the top bar, the pause button, the side menus and
// the open-menu item) and the menu mode (a dark background, the tab bar and one of the character,
// weapon, skill and bag pages). Fights, stories and dialogs run inside it; other code reaches it through
// getInstance; the screens below it reach it as their GameMenu.
// The layer is the shell: its creation, the tab bar and its callback, the pause button, the touches
// and the pop-ups it owes. Each part of its screen is a host it owns, which builds that part of its node
// tree (MenuMaps, MenuPages, MenuTopBar, MenuSideMenus); MenuReplies takes the ranking service's
// replies. What the hosts make and ask below the menu goes through the menu's seams (protected below).
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "2d/Layer.h"
#include "ground/GameMenu.h"
#include "mainmenu/MenuMaps.h"
#include "mainmenu/MenuPages.h"
#include "mainmenu/MenuSideMenus.h"
#include "mainmenu/MenuTopBar.h"
#include "math/Vec2.h"
#include "net/MenuReplies.h"
#include "net/MenuReplyListener.h"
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

class MainLayer : public tessel::Layer, public GameMenu, private MenuReplyListener {
public:
    static constexpr int kTabs = 6;
    static constexpr int kCharacters = MenuPages::kCharacters;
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
    virtual int getWeeklySettleState() const { return _replies.settleState(); }
    virtual void setWeeklySettleState(int state) { _replies.setSettleState(state); }
    int getOnlineSeconds() const override { return _sideMenus.onlineSeconds(); }
    virtual void setOnlineSeconds(int seconds) { _sideMenus.setOnlineSeconds(seconds); }
    bool isOnlineTimeReady() const override { return _sideMenus.onlineTimeReady(); }
    virtual void setOnlineTimeReady(bool ready) { _sideMenus.setOnlineTimeReady(ready); }
    virtual void* getSparePointer() const { return _spare; }
    virtual void setSparePointer(void* pointer) { _spare = pointer; }
    virtual GameButton* getSeasonEventButton() const { return _sideMenus.seasonEventButton(); }
    virtual void setSeasonEventButton(GameButton* button) { _sideMenus.setSeasonEventButton(button); }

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

    // Replies of the ranking service (MenuReplies handles them) and of the tutorial.
    void onRankReply(tessel::network::HttpClient* client, tessel::network::HttpResponse* response) override;
    void onSettleReply(tessel::network::HttpClient* client, tessel::network::HttpResponse* response);
    void onGuideEnd(tessel::EventCustom* event);
    bool checkGuides();

    // What tests and the other screens look at.
    int getCurTab() const override { return _curTab; }
    bool isMenuProtected() const { return _menuProtected; }
    qxui::QxMenuItemSprite* getTabItem(int n) const { return n >= 0 && n < kTabs ? _tabItems[n] : nullptr; }
    tessel::Sprite* getTabHighlight() const { return _tabHighlight; }
    tessel::Node* getTopInfoNode() const { return _pages.topInfoNode(); }
    /// The top bar with the gold, crystal and stamina displays.
    tessel::Node* getTopBar() const { return _topBar.bar(); }
    void showTopBar(bool shown) override;
    tessel::Node* getPageMarkNode() const { return _pages.pageMarkNode(); }
    tessel::Node* getPageContainer() const override { return _pages.pageContainer(); }
    qxui::QxPageView* getWeaponPageView() const { return _pages.weaponView(); }
    qxui::QxPageView* getSkillPageView() const { return _pages.skillView(); }
    tessel::ui::TextAtlas* getGoldLabel() const { return _topBar.goldLabel(); }
    tessel::ui::TextAtlas* getCrystalLabel() const { return _topBar.crystalLabel(); }
    tessel::ui::TextAtlas* getTiliLabel() const { return _topBar.tiliLabel(); }
    tessel::Sprite* getTiliFullMark() const { return _topBar.tiliFullMark(); }
    tessel::ui::Button* getPauseButton() const { return _pauseButton; }
    void setPauseButtonEnabled(bool enabled) override;
    void setPauseButtonVisible(bool visible) override;
    tessel::Node* getWordMap() const { return _maps.wordMap(); }
    tessel::Node* getGameMap() const { return _maps.gameMap(); }
    tessel::Node* getSideMenuLeft() const override { return _sideMenus.left(); }
    tessel::Node* getSideMenuRight() const { return _sideMenus.right(); }
    const std::vector<GameButton*>& getRightMenuButtons() const { return _sideMenus.rightMenuButtons(); }
    GameButton* getBoxButton() const { return _sideMenus.boxButton(); }
    /// The "cangbaoge" armature drawn over the box button (it swells while the button is held).
    mosaic::Armature* getBoxArmature() const { return _sideMenus.boxArmature(); }
    /// The free-crystal button (hidden until a video is ready).
    GameButton* getVideoAdButton() const { return _sideMenus.videoAdButton(); }
    GameButton* getEndlessButton() const { return _sideMenus.endlessButton(); }
    tessel::ui::TextAtlas* getOnlineCountdownLabel() const { return _sideMenus.onlineCountdownLabel(); }
    GameButton* getOnlineRewardButton() const { return _sideMenus.onlineRewardButton(); }
    tessel::ui::TextAtlas* getBoxCountdownLabel() const { return _sideMenus.boxCountdownLabel(); }
    TimeCountDownNode* getBoxCountdown() const override { return _sideMenus.boxCountdown(); }
    /// The 43 200 s countdown of timer slot 1 (the ten-victories box's cooldown).
    TimeCountDownNode* getDayTicker() const override { return _sideMenus.dayTicker(); }
    bool hasPendingDailyReward(int which) const {
        return which >= 0 && which < 3 && _pendingDailyReward[which];
    }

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
    void resetOnlineRewards() override;
    /// The national-day registry: the server day, and its new-day reset.
    void tellNationalDay(int serverDay) override;
    void resetNationalDay() override;
    /// The timed-activity registry: the server day.
    void tellTimedActivities(int serverDay) override;
    /// The online-time reward of the timed activities: stages ready to claim, the claim of the first
    /// ready one, and a stage's minutes (0..5).
    virtual int onlineRewardReadyCount();
    virtual void claimOnlineReward();
    virtual int onlineStageMinutes(int stage);
    /// The endless-mode screen's refresh after a ranking reply (when it exists).
    void refreshEndless() override;
    /// The story information screen's unlocked chapter index (the story red point compares it).
    virtual int storyUnlockedIndex();

private:
    friend class MenuMaps;
    friend class MenuPages;
    friend class MenuSideMenus;

    // The builders of the node tree, in the order init calls them (each host builds its own part).
    void initMap();
    void initSkillAndEpuipLayer();
    void initMenu();
    void initTouchForwarding();
    void initTimeCounrdown();
    void onTopBarButton(tessel::Ref* sender, int touchType);
    bool inMapMode() const { return _curTab == 5 || _curTab == -1; }
    void openAtZ9(tessel::Node* screen);
    void endGuideStep();
    void showGuideTipAt(tessel::Node* node, const tessel::Vec2& local, float delay);
    void showRankReward(int rank) override;
    void offerDailyReward(int kind, bool afterDay7, int serverDay) override;
    void after(float delay, std::function<void()> call);

    static MainLayer* s_instance;

    void* _spare = nullptr;
    tessel::EventListenerCustom* _guideListener = nullptr;
    int _curTab = -1;
    tessel::Menu* _openMenuBar = nullptr;
    tessel::Menu* _tabBar = nullptr;
    std::array<qxui::QxMenuItemSprite*, kTabs> _tabItems{};
    tessel::ui::Button* _pauseButton = nullptr;
    tessel::Node* _touchNode = nullptr;
    tessel::EventListenerTouchOneByOne* _touchListener = nullptr;
    bool _menuProtected = false;
    MenuTopBar _topBar{[this](tessel::Ref* sender, int touchType) { onTopBarButton(sender, touchType); }};
    tessel::Sprite* _menuBarBg = nullptr;
    tessel::Sprite* _tabHighlight = nullptr;
    std::array<bool, 3> _pendingDailyReward{};

    MenuMaps _maps{*this};
    MenuPages _pages{*this};
    MenuSideMenus _sideMenus{*this};
    MenuReplies _replies{*this};
};
