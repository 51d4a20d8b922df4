// The main menu of the tests, with what it makes and asks below it stood in: each entry is what the test
// sets, the real one for the names the test lists in `real`, or else absent (null, 0, false, nothing),
// so that a test builds only the menu it looks at. Reset around each test. Main thread only.
#pragma once

#include <functional>
#include <set>
#include <string>

#include "2d/Scene.h"
#include "data/UserData.h"
#include "mainmenu/MainLayer.h"
#include "math/Vec2.h"
#include "rewards/RewardItem.h"

namespace tessel::ui {
// Declared ahead because this header passes the page view around by pointer and never looks inside
// it. A test that calls methods on what detailPageView returns has to include the full class
// itself.
class PageView;
}

// One table that StandInMenu consults on each call. Every function is paired with the override of
// the same name and signature, and a function that is set wins over a name in `real`. A
// default-constructed table has empty functions and an empty set, so assigning MenuStandIns{}
// makes every entry absent again. To add an entry, add the field here and an override below that
// looks up the same name.
struct MenuStandIns {
    std::function<tessel::Node*()> createWordMap;
    std::function<tessel::Node*(int)> createGameMap;
    // With neither a function nor the name in `real`, every position maps to 0, so a test that
    // tells maps apart has to set this.
    std::function<int(int)> mapIdOfPosition;
    std::function<void(bool)> setWordMapTouch;
    std::function<void(bool)> setMapsPaused;
    std::function<void()> updateItemButtons;
    std::function<bool()> isFightRunning;
    std::function<void()> resetTeam;
    std::function<void()> selectFurthestBossStage;
    std::function<void(int, const std::string&)> showRoleSpeech;
    std::function<void(int)> hideRoleSpeech;
    std::function<tessel::Node*()> createCharacterPage;
    std::function<void(tessel::Node*, int)> updatePlayerInfo;
    std::function<void(tessel::Node*, float)> showChangeToOtherLayer;
    std::function<void(tessel::Node*, float, int)> showChangeBackTo;
    std::function<void(tessel::Node*)> showListAtOnce;
    // A set function may return null, which the menu cannot tell from an absent entry.
    std::function<tessel::ui::PageView*(tessel::Node*)> detailPageView;
    std::function<tessel::Node*(int)> createEquipPage;
    std::function<tessel::Node*(int)> createSkillPage;
    std::function<void(tessel::Node*, const tessel::Vec2&)> equipTouchBegan;
    std::function<void(tessel::Node*, const tessel::Vec2&)> skillTouchSlot;
    std::function<void(tessel::Node*)> refreshEquipPage;
    std::function<tessel::Node*()> createBagPage;
    std::function<void(tessel::Node*, bool)> setBagTouchListening;
    std::function<tessel::Node*(int)> createStore;
    std::function<tessel::Node*()> createPauseLayer;
    std::function<tessel::Node*(const std::string&)> createScreen;
    std::function<tessel::Node*(const RewardList&, int)> createRankRewardPopup;
    std::function<tessel::Node*(int, bool, int)> createDailyReward;
    std::function<tessel::Node*()> guideOverlay;
    // This and guideStep answer -1 when absent, unlike the other counts and ids here, which answer
    // 0.
    std::function<int()> guideKind;
    std::function<int()> guideStep;
    std::function<void()> guideStepEnd;
    std::function<void(int, const tessel::Vec2&)> showGuideTip;
    std::function<tessel::Node*(int)> createGuide;
    std::function<void()> resetOnlineRewards;
    std::function<void(int)> tellNationalDay;
    std::function<void()> resetNationalDay;
    std::function<void(int)> tellTimedActivities;
    std::function<int()> onlineRewardReadyCount;
    std::function<void()> claimOnlineReward;
    std::function<int(int)> onlineStageMinutes;
    std::function<void()> refreshEndless;
    // Its absent answer is not a constant but is read from the current user data on each call.
    std::function<int()> storyUnlockedIndex;

    /// The entries the menu reaches for real when no stand-in is set.
    std::set<std::string> real;
    // Matches the whole name, case included, against the literal written in the override. The
    // compiler does not check these strings: a misspelt name in `real` matches nothing and the
    // entry quietly stays absent, and a renamed method needs its literal and the name sets changed
    // by hand. The name must not be null, since a std::string is built from it for the lookup.
    bool isReal(const char* name) const { return real.count(name) > 0; }
};

/// The entries the game's pages answer (the character, weapon and skill pages, the rank reward's pop-up
/// and the party's speeches), as the menu reaches them.
inline const std::set<std::string> kPagesReal = {
    "createCharacterPage", "updatePlayerInfo", "showChangeToOtherLayer", "showChangeBackTo",
    "showListAtOnce",      "detailPageView",   "createEquipPage",        "equipTouchBegan",
    "createSkillPage",     "skillTouchSlot",   "refreshEquipPage",       "createRankRewardPopup",
    "showRoleSpeech",      "hideRoleSpeech"};
/// The entries of the menu tutorial's overlay.
inline const std::set<std::string> kGuideReal = {"guideOverlay", "guideKind",    "guideStep",
                                                 "guideStepEnd", "showGuideTip", "createGuide"};

/// The stand-ins in force.
inline MenuStandIns& menuStandIns() {
    // Built on the first call and, the function being inline, shared by all the test sources that
    // include this header. It lives until the program ends, so functions left in it that capture a
    // test's locals by reference would dangle after that test; clearing the table before those
    // locals go prevents this. The reference returned is the table itself, and writing through it
    // changes what existing menus answer too.
    static MenuStandIns standIns;
    return standIns;
}

class StandInMenu : public MainLayer {
public:
    // Entries that init asks for must be in the table before this call. Init runs after
    // construction is complete, so virtual calls made from it reach the overrides below; calls
    // made from a MainLayer constructor or destructor would go to MainLayer's own versions,
    // whatever the table says.
    static StandInMenu* create() {
        auto* menu = new StandInMenu();
        if (!menu->init()) {
            // Autorelease has not been called yet, so the failed menu still belongs to this
            // function and is deleted directly.
            delete menu;
            return nullptr;
        }
        // From here the caller holds no ownership: a test that keeps the menu beyond the pool's
        // next clearing must add it to a parent or retain it.
        menu->autorelease();
        return menu;
    }
    /// A scene of the menu alone, as MainLayer::createScene makes.
    static tessel::Scene* createScene() {
        tessel::Scene* scene = tessel::Scene::create();
        // Without a scene the menu is not built at all, so the null check that follows covers both
        // failures, and no init side effects happen for a menu that would have nowhere to go.
        StandInMenu* menu = scene ? create() : nullptr;
        if (!menu) {
            return nullptr;
        }
        scene->addChild(menu);
        return scene;
    }

protected:
    // The pattern for entries that return something: a set function answers first, then MainLayer
    // if the name is listed, then the absent value. With `real` holding "createWordMap" and no
    // function set, the real map is built; set a function as well and the real one is not called.
    tessel::Node* createWordMap() override {
        if (const auto& standIn = menuStandIns().createWordMap) {
            return standIn();
        }
        // The qualified call skips virtual dispatch; a plain createWordMap() would come straight
        // back here and recurse without end. Virtual calls made inside MainLayer's version still
        // arrive at these overrides, so listing one name does not make the entries it relies on
        // real.
        return menuStandIns().isReal("createWordMap") ? MainLayer::createWordMap() : nullptr;
    }
    tessel::Node* createGameMap(int mapId) override {
        if (const auto& standIn = menuStandIns().createGameMap) {
            return standIn(mapId);
        }
        return menuStandIns().isReal("createGameMap") ? MainLayer::createGameMap(mapId) : nullptr;
    }
    int mapIdOfPosition(int position) override {
        if (const auto& standIn = menuStandIns().mapIdOfPosition) {
            return standIn(position);
        }
        return menuStandIns().isReal("mapIdOfPosition") ? MainLayer::mapIdOfPosition(position) : 0;
    }
    // The pattern for entries that return nothing: the same order of choice, but an absent entry
    // simply does nothing, so the menu's request leaves no trace. To check that the request was
    // made, set a function that records it.
    void setWordMapTouch(bool enabled) override {
        if (const auto& standIn = menuStandIns().setWordMapTouch) {
            standIn(enabled);
        } else if (menuStandIns().isReal("setWordMapTouch")) {
            MainLayer::setWordMapTouch(enabled);
        }
    }
    void setMapsPaused(bool paused) override {
        if (const auto& standIn = menuStandIns().setMapsPaused) {
            standIn(paused);
        } else if (menuStandIns().isReal("setMapsPaused")) {
            MainLayer::setMapsPaused(paused);
        }
    }
    void updateItemButtons() override {
        if (const auto& standIn = menuStandIns().updateItemButtons) {
            standIn();
        } else if (menuStandIns().isReal("updateItemButtons")) {
            MainLayer::updateItemButtons();
        }
    }
    bool isFightRunning() override {
        if (const auto& standIn = menuStandIns().isFightRunning) {
            return standIn();
        }
        // Absent means no fight is running, so a test of the menu's behaviour during a fight has
        // to set a function that returns true.
        return menuStandIns().isReal("isFightRunning") ? MainLayer::isFightRunning() : false;
    }
    void resetTeam() override {
        if (const auto& standIn = menuStandIns().resetTeam) {
            standIn();
        } else if (menuStandIns().isReal("resetTeam")) {
            MainLayer::resetTeam();
        }
    }
    void selectFurthestBossStage() override {
        if (const auto& standIn = menuStandIns().selectFurthestBossStage) {
            standIn();
        } else if (menuStandIns().isReal("selectFurthestBossStage")) {
            MainLayer::selectFurthestBossStage();
        }
    }
    void showRoleSpeech(int character, const std::string& key) override {
        if (const auto& standIn = menuStandIns().showRoleSpeech) {
            standIn(character, key);
        } else if (menuStandIns().isReal("showRoleSpeech")) {
            MainLayer::showRoleSpeech(character, key);
        }
    }
    void hideRoleSpeech(int character) override {
        if (const auto& standIn = menuStandIns().hideRoleSpeech) {
            standIn(character);
        } else if (menuStandIns().isReal("hideRoleSpeech")) {
            MainLayer::hideRoleSpeech(character);
        }
    }
    tessel::Node* createCharacterPage() override {
        if (const auto& standIn = menuStandIns().createCharacterPage) {
            return standIn();
        }
        return menuStandIns().isReal("createCharacterPage") ? MainLayer::createCharacterPage() : nullptr;
    }
    void updatePlayerInfo(tessel::Node* page, int character) override {
        if (const auto& standIn = menuStandIns().updatePlayerInfo) {
            standIn(page, character);
        } else if (menuStandIns().isReal("updatePlayerInfo")) {
            MainLayer::updatePlayerInfo(page, character);
        }
    }
    void showChangeToOtherLayer(tessel::Node* page, float duration) override {
        if (const auto& standIn = menuStandIns().showChangeToOtherLayer) {
            standIn(page, duration);
        } else if (menuStandIns().isReal("showChangeToOtherLayer")) {
            MainLayer::showChangeToOtherLayer(page, duration);
        }
    }
    void showChangeBackTo(tessel::Node* page, float duration, int character) override {
        if (const auto& standIn = menuStandIns().showChangeBackTo) {
            standIn(page, duration, character);
        } else if (menuStandIns().isReal("showChangeBackTo")) {
            MainLayer::showChangeBackTo(page, duration, character);
        }
    }
    void showListAtOnce(tessel::Node* page) override {
        if (const auto& standIn = menuStandIns().showListAtOnce) {
            standIn(page);
        } else if (menuStandIns().isReal("showListAtOnce")) {
            MainLayer::showListAtOnce(page);
        }
    }
    tessel::ui::PageView* detailPageView(tessel::Node* page) override {
        if (const auto& standIn = menuStandIns().detailPageView) {
            return standIn(page);
        }
        // The page view may be null here even when the page itself exists, because the two entries
        // are chosen separately.
        return menuStandIns().isReal("detailPageView") ? MainLayer::detailPageView(page) : nullptr;
    }
    tessel::Node* createEquipPage(int character) override {
        if (const auto& standIn = menuStandIns().createEquipPage) {
            return standIn(character);
        }
        return menuStandIns().isReal("createEquipPage") ? MainLayer::createEquipPage(character) : nullptr;
    }
    tessel::Node* createSkillPage(int character) override {
        if (const auto& standIn = menuStandIns().createSkillPage) {
            return standIn(character);
        }
        return menuStandIns().isReal("createSkillPage") ? MainLayer::createSkillPage(character) : nullptr;
    }
    void equipTouchBegan(tessel::Node* page, const tessel::Vec2& location) override {
        if (const auto& standIn = menuStandIns().equipTouchBegan) {
            standIn(page, location);
        } else if (menuStandIns().isReal("equipTouchBegan")) {
            MainLayer::equipTouchBegan(page, location);
        }
    }
    void skillTouchSlot(tessel::Node* page, const tessel::Vec2& location) override {
        if (const auto& standIn = menuStandIns().skillTouchSlot) {
            standIn(page, location);
        } else if (menuStandIns().isReal("skillTouchSlot")) {
            MainLayer::skillTouchSlot(page, location);
        }
    }
    void refreshEquipPage(tessel::Node* page) override {
        if (const auto& standIn = menuStandIns().refreshEquipPage) {
            standIn(page);
        } else if (menuStandIns().isReal("refreshEquipPage")) {
            MainLayer::refreshEquipPage(page);
        }
    }
    // The bag is not part of kPagesReal, so a test that copies that set into `real` still gets no
    // bag page until it adds "createBagPage", and "setBagTouchListening" for the touch switch.
    tessel::Node* createBagPage() override {
        if (const auto& standIn = menuStandIns().createBagPage) {
            return standIn();
        }
        return menuStandIns().isReal("createBagPage") ? MainLayer::createBagPage() : nullptr;
    }
    void setBagTouchListening(tessel::Node* page, bool listening) override {
        if (const auto& standIn = menuStandIns().setBagTouchListening) {
            standIn(page, listening);
        } else if (menuStandIns().isReal("setBagTouchListening")) {
            MainLayer::setBagTouchListening(page, listening);
        }
    }
    tessel::Node* createStore(int page) override {
        if (const auto& standIn = menuStandIns().createStore) {
            return standIn(page);
        }
        return menuStandIns().isReal("createStore") ? MainLayer::createStore(page) : nullptr;
    }
    tessel::Node* createPauseLayer() override {
        if (const auto& standIn = menuStandIns().createPauseLayer) {
            return standIn();
        }
        return menuStandIns().isReal("createPauseLayer") ? MainLayer::createPauseLayer() : nullptr;
    }
    tessel::Node* createScreen(const std::string& screen) override {
        if (const auto& standIn = menuStandIns().createScreen) {
            return standIn(screen);
        }
        return menuStandIns().isReal("createScreen") ? MainLayer::createScreen(screen) : nullptr;
    }
    tessel::Node* createRankRewardPopup(const RewardList& rewards, int rank) override {
        if (const auto& standIn = menuStandIns().createRankRewardPopup) {
            return standIn(rewards, rank);
        }
        return menuStandIns().isReal("createRankRewardPopup")
                   ? MainLayer::createRankRewardPopup(rewards, rank)
                   : nullptr;
    }
    tessel::Node* createDailyReward(int kind, bool afterDay7, int serverDay) override {
        if (const auto& standIn = menuStandIns().createDailyReward) {
            return standIn(kind, afterDay7, serverDay);
        }
        return menuStandIns().isReal("createDailyReward")
                   ? MainLayer::createDailyReward(kind, afterDay7, serverDay)
                   : nullptr;
    }
    tessel::Node* guideOverlay() override {
        if (const auto& standIn = menuStandIns().guideOverlay) {
            return standIn();
        }
        return menuStandIns().isReal("guideOverlay") ? MainLayer::guideOverlay() : nullptr;
    }
    int guideKind() override {
        if (const auto& standIn = menuStandIns().guideKind) {
            return standIn();
        }
        return menuStandIns().isReal("guideKind") ? MainLayer::guideKind() : -1;
    }
    // Chosen independently of guideKind and guideOverlay. A test that sets guideKind to return 2
    // and nothing else presents kind 2 with step -1 and a null overlay, so a guide in progress
    // needs all three, or the names in kGuideReal.
    int guideStep() override {
        if (const auto& standIn = menuStandIns().guideStep) {
            return standIn();
        }
        return menuStandIns().isReal("guideStep") ? MainLayer::guideStep() : -1;
    }
    void guideStepEnd() override {
        if (const auto& standIn = menuStandIns().guideStepEnd) {
            standIn();
        } else if (menuStandIns().isReal("guideStepEnd")) {
            MainLayer::guideStepEnd();
        }
    }
    void showGuideTip(int mode, const tessel::Vec2& world) override {
        if (const auto& standIn = menuStandIns().showGuideTip) {
            standIn(mode, world);
        } else if (menuStandIns().isReal("showGuideTip")) {
            MainLayer::showGuideTip(mode, world);
        }
    }
    tessel::Node* createGuide(int kind) override {
        if (const auto& standIn = menuStandIns().createGuide) {
            return standIn(kind);
        }
        return menuStandIns().isReal("createGuide") ? MainLayer::createGuide(kind) : nullptr;
    }
    void resetOnlineRewards() override {
        if (const auto& standIn = menuStandIns().resetOnlineRewards) {
            standIn();
        } else if (menuStandIns().isReal("resetOnlineRewards")) {
            MainLayer::resetOnlineRewards();
        }
    }
    void tellNationalDay(int serverDay) override {
        if (const auto& standIn = menuStandIns().tellNationalDay) {
            standIn(serverDay);
        } else if (menuStandIns().isReal("tellNationalDay")) {
            MainLayer::tellNationalDay(serverDay);
        }
    }
    void resetNationalDay() override {
        if (const auto& standIn = menuStandIns().resetNationalDay) {
            standIn();
        } else if (menuStandIns().isReal("resetNationalDay")) {
            MainLayer::resetNationalDay();
        }
    }
    void tellTimedActivities(int serverDay) override {
        if (const auto& standIn = menuStandIns().tellTimedActivities) {
            standIn(serverDay);
        } else if (menuStandIns().isReal("tellTimedActivities")) {
            MainLayer::tellTimedActivities(serverDay);
        }
    }
    int onlineRewardReadyCount() override {
        if (const auto& standIn = menuStandIns().onlineRewardReadyCount) {
            return standIn();
        }
        return menuStandIns().isReal("onlineRewardReadyCount") ? MainLayer::onlineRewardReadyCount() : 0;
    }
    void claimOnlineReward() override {
        if (const auto& standIn = menuStandIns().claimOnlineReward) {
            standIn();
        } else if (menuStandIns().isReal("claimOnlineReward")) {
            MainLayer::claimOnlineReward();
        }
    }
    int onlineStageMinutes(int stage) override {
        if (const auto& standIn = menuStandIns().onlineStageMinutes) {
            return standIn(stage);
        }
        // Each stage lasts 0 minutes when absent, so a test that looks at waiting times has to
        // supply its own lengths per stage.
        return menuStandIns().isReal("onlineStageMinutes") ? MainLayer::onlineStageMinutes(stage) : 0;
    }
    void refreshEndless() override {
        if (const auto& standIn = menuStandIns().refreshEndless) {
            standIn();
        } else if (menuStandIns().isReal("refreshEndless")) {
            MainLayer::refreshEndless();
        }
    }
    // Falls back to the index held in the save, not to 0. With showStoryTextIdx at 3 the answer is
    // 3, so the unlocked index equals the one already shown and no story counts as new; a function
    // returning 4 would put it one ahead. The fallback reads the save at each call, so it follows
    // changes to that field, and the user data must be available by then.
    int storyUnlockedIndex() override {
        if (const auto& standIn = menuStandIns().storyUnlockedIndex) {
            return standIn();
        }
        // Absent, the story's red point stays as the save shows it read.
        return menuStandIns().isReal("storyUnlockedIndex")
                   ? MainLayer::storyUnlockedIndex()
                   : UserData::getInstance()->current().showStoryTextIdx;
    }
};
