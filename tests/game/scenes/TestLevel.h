// The maps' tests without a level screen of their own: a level that is a bare layer (none of the
// screen's parts are made) and writes down what the maps ask of it, and a battle map that holds one (or
// none). Main thread only.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "level/GameLayer.h"
#include "scenes/GameMap.h"

class TestLevel : public GameLayer {
public:
    static TestLevel* create() {
        auto* level = new TestLevel();
        level->tessel::Layer::init();
        level->autorelease();
        return level;
    }

    void startFight() override {
        ++fightsStarted;
        if (onStartFight) {
            onStartFight();
        }
    }
    void endFight() override { heard.push_back("endFight"); }
    void showStory(int part) override { heard.push_back("showStory " + std::to_string(part)); }
    void storyend() override { heard.push_back("storyend"); }
    void resumeAfterStory(int kind) override { resumed.push_back(kind); }
    void setBottomLayerVisible(bool visible) override { heard.push_back(visible ? "bottom" : "no-bottom"); }
    void showFightInfo(bool shown) override { *panels += shown ? "fight" : ""; }
    void showDungeonInfo(bool shown) override { *panels += shown ? "dungeon" : ""; }
    void restoreTeamStats() override {}
    void addTeamExp(int exp0, int exp1, int exp2, int exp3) override {
        handedOut.push_back({exp0, exp1, exp2, exp3});
        if (onTeamExp) {
            onTeamExp(handedOut.back());
        }
    }
    void hideExpAdd() override {}
    void updateItemButtons() override {
        if (onItemButtons) {
            onItemButtons();
        }
    }
    void removeExpPanels() override {}

    int fightsStarted = 0;
    std::function<void()> onStartFight;
    std::vector<int> resumed;
    /// The fight's and the dungeon's information as it was shown, "fight", "dungeon", written here or
    /// where the test points it.
    std::string ownPanels;
    std::string* panels = &ownPanels;
    std::vector<std::array<int, 4>> handedOut;
    std::function<void(const std::array<int, 4>&)> onTeamExp;
    std::function<void()> onItemButtons;
    std::vector<std::string> heard;
};

/// A battle map holding a test level, or none.
class TestGameMap : public GameMap {
public:
    static TestGameMap* create(int mapId, bool withLevel = true) {
        auto* map = new TestGameMap(withLevel);
        if (!map->init(mapId)) {
            delete map;
            return nullptr;
        }
        map->autorelease();
        return map;
    }
    TestLevel* level() const { return static_cast<TestLevel*>(getLevelScreen()); }

protected:
    explicit TestGameMap(bool withLevel) : _withLevel(withLevel) {}
    GameLayer* createLevelScreen() override { return _withLevel ? TestLevel::create() : nullptr; }

private:
    bool _withLevel;
};
