// The battle map on the real bundle, headless: its landscape layers and their scrolling and wrapping,
// map changes and background loads over the texture cache, and the timings of entering and leaving a
// fight.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "2d/Scene.h"
#include "2d/Sprite.h"
#include "2d/SpriteFrameCache.h"
#include "base/Director.h"
#include "base/TextJoin.h"
#include "ground/GameMenu.h"
#include "level/StoryMgr.h"
#include "renderer/TextureCache.h"
#include "scenes/GameMap.h"
#include "scenes/ScreenTestSupport.h"
#include "scenes/TestLevel.h"
#include "widgets/RTTNode.h"

using tessel::Node;

namespace {

class GameMapTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        _menu = std::make_unique<MapMenu>(*this);
    }
    void TearDown() override {
        _menu.reset();
        ScreenTest::TearDown();
    }
    /// The battle map with a test level whose fights the test counts.
    TestGameMap* openMap(int mapId) {
        tessel::Scene* scene = tessel::Scene::create();
        TestGameMap* map = TestGameMap::create(mapId);
        EXPECT_NE(map, nullptr);
        map->level()->onStartFight = [this] { ++_fightsStarted; };
        scene->addChild(map);
        show(scene);
        return map;
    }
    static Node* layerChild(GameMap* map, int layer, int index = 0) {
        return map->getMapLayers().at(size_t(layer))->getChildren().at(size_t(index));
    }
    static tessel::TextureCache* textures() { return tessel::Director::getInstance()->getTextureCache(); }

    int _fightsStarted = 0;
    bool _pauseButton = true;
    /// Where the menu writes its top bar's hiding (" no-top"), when the test asks.
    std::string* _panels = nullptr;

    // The main menu's side of the battle map: its pause button and its top bar.
    struct MapMenu : GameMenu {
        explicit MapMenu(GameMapTest& owner) : test(owner) {}
        tessel::Node* menuNode() override { return nullptr; }
        void setPauseButtonEnabled(bool on) override { test._pauseButton = on; }
        void showTopBar(bool shown) override {
            if (test._panels) {
                *test._panels += shown ? "" : " no-top";
            }
        }
        GameMapTest& test;
    };
    std::unique_ptr<MapMenu> _menu;
};

TEST_F(GameMapTest, EachLandscapeHasFiveLayersWithItsWrapsAndSpeeds) {
    struct Row {
        int id;
        std::array<float, 3> wrap; // layers 1, 2, 3
        float speed2;
    };
    const Row rows[] = {{0, {840, 1503, 1873}, 1.0f},
                        {1, {1195, 1135, 1436}, 1.0f},
                        {2, {1000, 1600, 1360}, 0.8f},
                        {3, {1050, 1050, 1020}, 0.8f},
                        {4, {1195, 1135, 1436}, 1.0f}};
    GameMap* map = openMap(0);
    for (const Row& row : rows) {
        map->initLayers(row.id);
        EXPECT_EQ(map->getWrapDistances(), row.wrap) << row.id;
        EXPECT_FLOAT_EQ(map->getLayerSpeeds()[2], row.speed2) << row.id;
        EXPECT_FLOAT_EQ(map->getLayerSpeeds()[4], 1.2f);
    }
    // An id past the table keeps the wrap distances it had.
    map->initLayers(7);
    EXPECT_EQ(map->getWrapDistances(), rows[4].wrap);
    ASSERT_EQ(map->getMapLayers().size(), 5u);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(map->getMapLayers().at(size_t(i))->getName(), tessel::joinText("layer_", i));
        EXPECT_EQ(map->getMapLayers().at(size_t(i))->getLocalZOrder(), i);
    }
}

TEST_F(GameMapTest, ATimedScrollStopsWithoutMovingOnItsLastFrame) {
    GameMap* map = openMap(0);
    map->pauseMap(); // the director's frames leave the layers alone; the test steps the scroll itself
    map->resumeMap();
    Node* ground = layerChild(map, 3);
    const float start = ground->getPositionX();
    map->startScroll(1.0f, -400.0f);
    for (int i = 0; i < 4; ++i) {
        map->update(0.25f);
    }
    // Three quarter steps of -100 (layer 3 moves at factor 1); the fourth reaches the end and stops.
    EXPECT_FLOAT_EQ(ground->getPositionX(), start - 300.0f);
    map->update(0.25f);
    EXPECT_FLOAT_EQ(ground->getPositionX(), start - 300.0f);

    map->setScrollWhileWalking(true);
    map->update(0.5f);
    EXPECT_FLOAT_EQ(ground->getPositionX(), start - 400.0f) << "-200 points a second while walking";
}

TEST_F(GameMapTest, PiecesLeavingOnTheLeftWrapByTheirLayer) {
    GameMap* map = openMap(0);
    map->setScrollWhileWalking(true);
    Node* hill = layerChild(map, 1);
    Node* cloud = layerChild(map, 0);
    hill->setPositionX(-hill->getContentSize().width + 1.0f);
    cloud->setPositionX(-cloud->getContentSize().width + 1.0f);
    map->update(0.1f); // layer 1 moves 12 points at factor 0.6, layer 0 4 points at 0.2
    EXPECT_NEAR(hill->getPositionX(), -hill->getContentSize().width + 1.0f - 12.0f + 840.0f, 1e-3);
    EXPECT_FLOAT_EQ(cloud->getPositionX(), 640.0f);
}

TEST_F(GameMapTest, AMapChangeSwapsAfterAQuarterSecondAndReleasesTheOldSheet) {
    GameMap* map = openMap(0);
    Node* before = map->getMapLayout();
    map->changeToMap(0);
    EXPECT_FALSE(map->isChangingMap()) << "the same map changes nothing";
    ASSERT_NE(tessel::SpriteFrameCache::getInstance()->getSpriteFrameByName("map0_l3_0.png"), nullptr);

    map->changeToMap(2);
    EXPECT_TRUE(map->isChangingMap());
    step(10);
    EXPECT_EQ(map->getMapLayout(), before);
    step(8);
    EXPECT_FALSE(map->isChangingMap());
    EXPECT_NE(map->getMapLayout(), before);
    EXPECT_EQ(map->getMapId(), 2);
    EXPECT_EQ(map->getWrapDistances()[0], 1000.0f);
    EXPECT_EQ(tessel::SpriteFrameCache::getInstance()->getSpriteFrameByName("map0_l3_0.png"), nullptr);
    EXPECT_EQ(textures()->getTextureForKey("mapsnew/map_0.pvr.ccz"), nullptr);
}

TEST_F(GameMapTest, ChangesAskedDuringASwapWaitForItAndTheLastRuns) {
    GameMap* map = openMap(0);
    map->changeToMap(2);
    step(5);
    map->changeToMap(4);
    map->changeToMap(1); // the last request wins
    EXPECT_EQ(map->getMapId(), 2) << "the swap under way goes on";
    step(13); // the first swap ends and the kept request starts its own
    EXPECT_EQ(map->getMapId(), 1);
    EXPECT_TRUE(map->isChangingMap());
    ASSERT_TRUE(stepUntil([&] { return !map->isChangingMap(); }, 60));
    EXPECT_EQ(map->getMapId(), 1);
    EXPECT_EQ(map->getWrapDistances()[0], 1195.0f);
    EXPECT_EQ(textures()->getTextureForKey("mapsnew/map_2.pvr.ccz"), nullptr) << "map 2's sheet is released";
}

TEST_F(GameMapTest, TexturesLoadOneAtATimeAndAChangeAskedMeanwhileWaits) {
    GameMap* map = openMap(0);
    map->preloadMapTexture(0);
    EXPECT_TRUE(map->getPreloadQueue().empty());
    map->preloadMapTexture(3);
    map->preloadMapTexture(4);
    EXPECT_EQ(map->getTexturesLoading(), 2);
    ASSERT_EQ(map->getPreloadQueue().size(), 2u);
    EXPECT_EQ(map->getPreloadQueue().front(), "mapsnew/map_3.pvr.ccz");
    map->changeToMap(1);
    map->changeToMap(3); // the last request wins
    EXPECT_FALSE(map->isChangingMap()) << "no change starts while a texture loads";
    ASSERT_TRUE(stepUntil([&] { return map->getTexturesLoading() == 0; }));
    EXPECT_NE(textures()->getTextureForKey("mapsnew/map_3.pvr.ccz"), nullptr);
    EXPECT_NE(textures()->getTextureForKey("mapsnew/map_4.pvr.ccz"), nullptr);
    ASSERT_TRUE(stepUntil([&] { return map->getMapId() == 3 && !map->isChangingMap(); }, 60));
}

TEST_F(GameMapTest, EnteringAFightRaisesThePictureAndStartsItAfterASecond) {
    GameMap* map = openMap(0);
    const float pictureY = map->getMapView()->getSprite()->getPositionY();
    map->enterFight();
    EXPECT_TRUE(map->isInFight());
    EXPECT_FALSE(_pauseButton);
    EXPECT_NE(map->getMapView()->getSprite()->getActionByTag(GameMap::kSweepTag), nullptr);
    step(32);
    EXPECT_NEAR(map->getMapView()->getSprite()->getPositionY(), pictureY + map->getMapShift(), 0.1);
    step(24);
    EXPECT_EQ(_fightsStarted, 0) << "the fight starts after 1 s";
    step(8);
    EXPECT_EQ(_fightsStarted, 1);
    step(64);
    EXPECT_TRUE(_pauseButton) << "the pause button comes back after 2 s";

    map->changeToWordMap(0);
    EXPECT_FALSE(map->isInFight());
    EXPECT_EQ(map->getFightMode(), 0);
    step(135); // 1.6 + 0.5 s and a few frames
    EXPECT_NEAR(map->getMapView()->getSprite()->getPositionY(), pictureY, 0.1);
    EXPECT_TRUE(_pauseButton);
}

// At rest the level screen's top edge stands over the main menu's tab bar: the fight's bars and items
// show from the fight's start to its end only (a result once showed them again on the map).
TEST_F(GameMapTest, TheFightsBarsShowFromTheFightsStartToItsEndOnly) {
    TestGameMap* map = openMap(0);
    TestLevel* level = map->level();
    EXPECT_EQ(level->heard, (std::vector<std::string>{"no-bottom"})) << "hidden on the map";
    level->heard.clear();
    map->enterFight();
    EXPECT_EQ(level->heard, (std::vector<std::string>{"bottom"})) << "shown as the level screen rises";
    step(64);
    level->heard.clear();
    map->changeToWordMap(0);
    EXPECT_EQ(level->heard, (std::vector<std::string>{"no-bottom"})) << "hidden again, back on the map";
}

TEST_F(GameMapTest, RaisingTwiceMovesOnceAndAStoryFlagOtherThanZeroDoesNothing) {
    GameMap* map = openMap(0);
    const float y = map->getMapView()->getSprite()->getPositionY();
    map->raiseMap(false, 0.5f);
    map->raiseMap(false, 0.5f);
    step(40);
    EXPECT_NEAR(map->getMapView()->getSprite()->getPositionY(), y - 40.0f, 0.01);
    map->startFightAfterStory(1);
    EXPECT_FALSE(map->isInFight());
    map->startFightAfterStory(0);
    EXPECT_TRUE(map->isInFight());
    EXPECT_EQ(_fightsStarted, 1) << "after a story the fight starts at once";
}

TEST_F(GameMapTest, StoryPartsPlayHereInNormalFightsAndTheirEndResumesTheFight) {
    TestGameMap* map = openMap(0);
    // Past the last story there is none; story 0 plays at position 0 with an opening and no boss part.
    StoryMgr::getInstance()->loadStory(StoryMgr::kLastStory + 1);
    EXPECT_FALSE(map->hasStory(0)) << "the story manager has no current story";
    StoryMgr::getInstance()->loadStory(0);
    ASSERT_EQ(StoryMgr::getInstance()->getCurrent().posId, 0);
    EXPECT_FALSE(map->hasStory(0)) << "no world map: the party stands nowhere";
    const std::vector<int>& resumed = map->level()->resumed;

    map->runStoryPart(0);
    EXPECT_TRUE(map->getSkipNode()->isVisible());
    _pauseButton = false;
    map->storyEnd(5);
    EXPECT_TRUE(resumed.empty()) << "kind 5 skips the resume";
    EXPECT_TRUE(_pauseButton);
    EXPECT_FALSE(map->getSkipNode()->isVisible());
    map->storyEnd(2);
    EXPECT_EQ(resumed, std::vector<int>{2});
}

// The four ways in (normal, endless, hard, dungeon): each starts its fight a second after the map
// rises, shows the fight's panel then (a dungeon its own panel instead, without the top bar), and the way
// back keeps the pause button off for 1.6 + 0.5 s.
TEST_F(GameMapTest, EveryEntryModeStartsItsFightAfterASecondWithItsPanel) {
    struct Row {
        int mode;
        const char* before; // what was shown before 1 s, and by then
        const char* after;
    };
    for (const Row& row : {Row{0, "", "fight"}, Row{1, "", "fight"}, Row{2, "", "fight"},
                           Row{3, " no-top", " no-topdungeon"}}) {
        SCOPED_TRACE(row.mode);
        std::string panels;
        _panels = &panels;
        _fightsStarted = 0;
        TestGameMap* map = openMap(0);
        map->level()->panels = &panels;
        switch (row.mode) {
        case 1:
            map->enterEndlessFight();
            break;
        case 2:
            map->enterHard();
            break;
        case 3:
            map->enterDungeon(2);
            break;
        default:
            map->enterFight();
            break;
        }
        EXPECT_EQ(map->getFightMode(), row.mode);
        EXPECT_FALSE(_pauseButton);
        step(57); // 0.95 s
        EXPECT_EQ(_fightsStarted, 0);
        EXPECT_EQ(panels, row.before);
        step(6);
        EXPECT_EQ(_fightsStarted, 1);
        EXPECT_EQ(panels, row.after);
        step(60);
        EXPECT_TRUE(_pauseButton);

        map->changeToWordMap(0);
        EXPECT_EQ(map->getFightMode(), 0);
        EXPECT_FALSE(_pauseButton);
        step(123); // 2.05 s
        EXPECT_FALSE(_pauseButton);
        step(6);
        EXPECT_TRUE(_pauseButton);
        map->level()->panels = &map->level()->ownPanels;
        _panels = nullptr;
    }
}

} // namespace
