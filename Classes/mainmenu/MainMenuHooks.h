// What the main menu needs of the screens built beside it (world map, battle map, the character,
// weapon, skill and bag pages, the store, the pause screen, the tutorials, the reward pop-up, the daily
// reward): each screen's code fills its entry when it exists. An empty entry does nothing and answers
// null or false, so the menu works with whatever is there. Main thread.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "math/Vec2.h"
#include "rewards/RewardItem.h"

namespace tessel {
class Node;
class Touch;
class Event;
namespace ui {
class PageView;
}
} // namespace tessel

struct MainMenuHooks {
    // The maps under the menu.
    std::function<tessel::Node*()> createWordMap;
    std::function<tessel::Node*(int mapId)> createGameMap;
    /// The map id the world map keeps for a position 0..80.
    std::function<int(int position)> mapIdOfPosition;
    std::function<void(bool enabled)> setWordMapTouch;
    /// Pauses (true) or resumes the world map and the battle map's scrolling (the pause screen).
    std::function<void(bool paused)> setMapsPaused;
    /// The level screen's quick-use item buttons follow the bag's equipped slots.
    std::function<void()> updateItemButtons;
    /// Whether a fight runs on the battle map.
    std::function<bool()> isFightRunning;

    // The pages of the menu mode.
    std::function<tessel::Node*()> createCharacterPage;
    std::function<void(tessel::Node* page, int character)> updatePlayerInfo;
    std::function<void(tessel::Node* page, float duration)> showChangeToOtherLayer;
    std::function<void(tessel::Node* page, float duration, int character)> showChangeBackTo;
    std::function<void(tessel::Node* page)> showListAtOnce;
    /// The character page's own page view of details (touches are forwarded to it while visible).
    std::function<tessel::ui::PageView*(tessel::Node* page)> detailPageView;
    std::function<tessel::Node*(int character)> createEquipPage;
    std::function<tessel::Node*(int character)> createSkillPage;
    std::function<void(tessel::Node* page, const tessel::Vec2& location)> equipTouchBegan;
    std::function<void(tessel::Node* page, const tessel::Vec2& location)> skillTouchSlot;
    /// Refreshes slots 0..9 and the action button of a weapon page.
    std::function<void(tessel::Node* page)> refreshEquipPage;
    std::function<tessel::Node*()> createBagPage;
    std::function<void(tessel::Node* page, bool listening)> setBagTouchListening;

    // Screens the menu opens (autoreleased; the menu adds them).
    /// The store on a page (0 its default page).
    std::function<tessel::Node*(int page)> createStore;
    std::function<tessel::Node*()> createPauseLayer;
    /// A screen of the side menus by its class name ("DayActivityLayer", "EndlessMainLayer",
    /// "DungeonLayer", "BGLLayer", "AchieveLayer", "StoryInfoLayer", "BoxLayer", "GiftLayer",
    /// "MagPieLayer", "FirstGiftPurchase").
    std::function<tessel::Node*(const std::string& screen)> createScreen;
    /// The reward pop-up of a rank reward (mode 1) with its last-rank line; it grants the list.
    std::function<tessel::Node*(const RewardList& rewards, int rank)> createRankRewardPopup;
    /// The daily reward: kind 0 normal (afterDay7 says which), 2 the national-day form of a day.
    std::function<tessel::Node*(int kind, bool afterDay7, int serverDay)> createDailyReward;

    // The menu tutorial overlay (GameGuideLayer).
    std::function<tessel::Node*()> guideOverlay;
    std::function<int()> guideKind;
    std::function<int()> guideStep;
    std::function<void()> guideStepEnd;
    std::function<void(int mode, const tessel::Vec2& world)> showGuideTip;
    std::function<tessel::Node*(int kind)> createGuide;

    // Day logic of the activities.
    std::function<void()> resetOnlineRewards;
    /// The national-day registry: the server day, and its new-day reset.
    std::function<void(int serverDay)> tellNationalDay;
    std::function<void()> resetNationalDay;
    /// The timed-activity registry: the server day.
    std::function<void(int serverDay)> tellTimedActivities;
    /// The online-time reward of the timed activities ("teacherReward"): stages ready to claim, the
    /// claim of the first ready one, and a stage's minutes (0..5).
    std::function<int()> onlineRewardReadyCount;
    std::function<void()> claimOnlineReward;
    std::function<int(int stage)> onlineStageMinutes;
    /// The endless-mode screen's refresh after a ranking reply (when it exists).
    std::function<void()> refreshEndless;
    /// The boss hint: the world map selects its furthest boss stage below the furthest position, as a
    /// tap on it does; a party character shows a speech of the strings table, and hides it.
    std::function<void()> selectFurthestBossStage;
    std::function<void(int character, const std::string& key)> showRoleSpeech;
    std::function<void(int character)> hideRoleSpeech;
    /// The story information screen's unlocked chapter index (the story red point compares it).
    std::function<int()> storyUnlockedIndex;
    /// The party's team is rebuilt from the roster (leaving the menu).
    std::function<void()> resetTeam;

    static MainMenuHooks& get();
};
