// The world map on the real bundle, headless: its points, roads and markers, the zoom rule, the arrows,
// and the walk from a tap through the walk dialog to the party's arrival, and the fight dialog's stamina.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "2d/Menu.h"
#include "2d/Scene.h"
#include "2d/Sprite.h"
#include "2d/SpriteFrameCache.h"
#include "base/TextJoin.h"
#include "data/GameUtils.h"
#include "data/ParamMgr.h"
#include "data/UserData.h"
#include "ground/PlatformBridge.h"
#include "level/StoryMgr.h"
#include "scenes/GameMap.h"
#include "scenes/ScreenTestSupport.h"
#include "scenes/WordMap.h"
#include "ui/Button.h"
#include "ui/Text.h"
#include "widgets/TouchesScaleNode.h"

using tessel::Node;
using tessel::Vec2;

namespace {

// Runs the world map and a battle map together in one scene. A test prepares the save record,
// calls openMap(), acts by taps or by direct calls, steps frames so that the walk and the dialogs
// move on, and then reads the nodes. What must survive is read back after
// UserData::destroyInstance(), which drops the record in memory.
class WordMapTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        // The stage tables come first: findStage() reads them directly, and the tests take their
        // costs, styles and box chances from them.
        ASSERT_TRUE(ParamMgr::getInstance()->loadAll());
        for (const char* sheet :
             {"ui/comui.plist", "ui/comitems.plist", "ui/mainui.plist", "ui/newstoreui.plist"}) {
            tessel::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet);
        }
        // Message boxes land in _messages instead of on a screen. The callback holds this fixture,
        // so TearDown must take it off before the fixture goes.
        setMessageBoxPresenter([this](const std::string& text) { _messages.push_back(text); });
    }
    void TearDown() override {
        setMessageBoxPresenter(nullptr);
        ScreenTest::TearDown();
    }

    // Returns a map that belongs to the running scene. The checks inside are EXPECT because a
    // fatal gtest assertion cannot be used in a function that returns a value, so callers should
    // check the result where null matters.
    WordMap* openMap() {
        tessel::Scene* scene = tessel::Scene::create();
        WordMap* map = WordMap::create();
        EXPECT_NE(map, nullptr);
        scene->addChild(map);
        _battle = GameMap::create(map ? map->getMapIdOfPos(0) : 0);
        EXPECT_NE(_battle, nullptr);
        // The battle map is a sibling of the world map, one level above it. The fight dialog
        // starts its fights there, which is why the tests look at _battle for the outcome.
        scene->addChildWithZ(_battle, 1);
        show(scene);
        return map;
    }
    /// The first stage (not a shop) matching the condition, else -1.
    static int findStage(WordMap* map, const std::function<bool(const StageParam&)>& wanted) {
        // The search starts at 1, so position 0 is never returned and a result of -1 can only mean
        // that no stage matched.
        for (int pos = 1; pos < WordMap::kPositionCount; ++pos) {
            const StageParam* stage = ParamMgr::getInstance()->getStage(pos);
            if (stage && !map->isShopPos(pos) && wanted(*stage)) {
                return pos;
            }
        }
        return -1;
    }
    // A missing dialog, a missing child and a child that is no button all give null, which press()
    // then reports as a failure.
    static tessel::ui::Button* dialogButton(Node* dialog, const char* name) {
        return dialog ? dynamic_cast<tessel::ui::Button*>(dialog->getChildByName(name)) : nullptr;
    }
    // Taps the button's place on the screen, so the touch takes the same way as a player's, then
    // runs a frame. A null button ends only this helper; the test body carries on after it.
    void press(tessel::ui::Button* button) {
        ASSERT_NE(button, nullptr);
        const Vec2 at = worldPosition(button);
        tap(at.x, at.y);
        step();
    }
    // The stage dialog hangs beside the map under the same parent and is known by its "numcost"
    // child. The walk dialog is a different one, reached through getDialog(). Null means that no
    // stage dialog is open, which several tests expect.
    Node* openStageDialog(WordMap* map) {
        for (Node* child : map->getParent()->getChildren()) {
            if (child != map && child->getChildByName("numcost")) {
                return child;
            }
        }
        return nullptr;
    }

    // Not owned: the scene keeps it alive, and each openMap() points it at a new battle map.
    GameMap* _battle = nullptr;
    std::vector<std::string> _messages;
};

TEST_F(WordMapTest, EveryPositionIsAPointJoinedByTheLayoutsRoads) {
    WordMap* map = openMap();
    ASSERT_NE(map, nullptr);
    for (int pos = 0; pos < WordMap::kPositionCount; ++pos) {
        Node* point = map->pointAt(pos);
        ASSERT_NE(point, nullptr);
        EXPECT_EQ(point->getName(), std::to_string(pos));
        EXPECT_EQ(point->getPosition(), map->positionOf(pos));
    }
    EXPECT_EQ(map->getGraph().getNodeCount(), 81);
    EXPECT_GE(map->getRoadsNode()->getChildren().size(), 81u);
    EXPECT_EQ(map->getLayout()->getChildByName("eages"), nullptr) << "the road list is read and removed";
    EXPECT_NE(map->roadBetween(map->pointAt(1), map->pointAt(0)), nullptr) << "both orders are tried";
    EXPECT_FLOAT_EQ(map->getPanNode()->getScale(), 0.8f);
    EXPECT_FLOAT_EQ(map->getPanNode()->getMaxScale(), 1.6f);
    // The smallest zoom is the one at which 2396 points shrink to exactly 960, about 0.4.
    EXPECT_FLOAT_EQ(map->getPanNode()->getMinScale(), 960.0f / 2396.0f);
    EXPECT_EQ(map->getPartyMarker()->getPosition(), map->positionOf(0));
}

// The landscape covers the map's whole frame, from above the menu bar to the top, wherever the party
// stands: no empty band shows beside it.
TEST_F(WordMapTest, TheLandscapeCoversTheFrameWhereverThePartyStands) {
    WordMap* map = openMap();
    ASSERT_NE(map, nullptr);
    // The first, a middle and the last of the 81 positions, so the view is moved to quite
    // different parts of the landscape.
    for (int pos : {0, 40, 80}) {
        SCOPED_TRACE(pos);
        UserData::getInstance()->current().playerPos = pos;
        map->focusCurrentPos();
        Node* layout = map->getLayout();
        const tessel::Size size = layout->getContentSize();
        const Vec2 bottomLeft = layout->convertToWorldSpace(Vec2::ZERO);
        const Vec2 topRight = layout->convertToWorldSpace(Vec2(size.width, size.height));
        // The map's box covers the frame exactly; the landscape sits (-9, 7) off that box, so up to that
        // much (scaled) may stay uncovered at the right and bottom edges, under the side and bottom bars.
        const float slack = 9.0f * map->getPanNode()->getScale();
        // The frame runs from x 0 to 640 and from y 120 to 960. At the opening scale of 0.8 the
        // slack is 9 * 0.8 = 7.2, so the left and top edges must be covered fully, while the
        // bottom may begin at 127.2 and the right may end at 632.8.
        EXPECT_LE(bottomLeft.x, 0.0f);
        EXPECT_LE(bottomLeft.y, 120.0f + slack);
        EXPECT_GE(topRight.x, 640.0f - slack);
        EXPECT_GE(topRight.y, 960.0f);
    }
}

TEST_F(WordMapTest, PointsAndRoadsHideBelowZoomPointSeven) {
    WordMap* map = openMap();
    map->getPanNode()->setScale(0.69f);
    // The scale is set directly on the pan node, and the visibility follows in the next frame's
    // update, hence a step before each look. 0.7 itself still shows the points.
    step();
    EXPECT_FALSE(map->getMenu()->isVisible());
    EXPECT_FALSE(map->getRoadsNode()->isVisible());
    map->getPanNode()->setScale(0.7f);
    step();
    EXPECT_TRUE(map->getMenu()->isVisible());
    EXPECT_TRUE(map->getRoadsNode()->isVisible());
}

TEST_F(WordMapTest, TheStoryMarkOpensTheMapUpToTheFurthestPosition) {
    WordMap* map = openMap();
    // Placing the mark also raises the save's maxPos to 10, and that one number decides which
    // points show and which the path search may enter.
    map->placeStoryMark(10);
    EXPECT_EQ(UserData::getInstance()->current().maxPos, 10);
    EXPECT_NE(map->getLayout()->getChildByName("targetsprite_10"), nullptr);
    for (int pos = 0; pos < WordMap::kPositionCount; ++pos) {
        EXPECT_EQ(map->pointAt(pos)->isVisible(), pos <= 10) << pos;
        EXPECT_EQ(map->getGraph().isBlocked(pos), pos > 10) << pos;
    }
    // A road shows only when both of its ends are open: 9 to 10 does, while 10 to 11 leads to a
    // hidden point.
    EXPECT_TRUE(map->roadBetween(map->pointAt(9), map->pointAt(10))->isVisible());
    EXPECT_FALSE(map->roadBetween(map->pointAt(10), map->pointAt(11))->isVisible());
    std::vector<Node*> route;
    map->getGraph().findPath(map->pointAt(0), map->pointAt(20), route);
    // Position 20 is blocked, so no chain of roads is found and the route holds just its two ends,
    // a straight line.
    EXPECT_EQ(route.size(), 2u) << "nothing beyond 10 is walked through";
    map->placeStoryMark(99); // logged, nothing placed
    map->clearStoryMark();
    EXPECT_EQ(map->getLayout()->getChildByName("targetsprite_10"), nullptr);
}

TEST_F(WordMapTest, ABossMarkIsAddedOnce) {
    WordMap* map = openMap();
    const int boss = findStage(map, [](const StageParam& s) { return s.style == 2; });
    ASSERT_GE(boss, 0);
    map->addBossMark(boss);
    map->addBossMark(boss);
    int marks = 0;
    for (Node* child : map->getLayout()->getChildren()) {
        // Each match adds one to the count. Looking the name up would find the first child and
        // miss a second mark of the same name.
        marks += child->getName() == tessel::joinText("boss_jingying_", boss);
    }
    EXPECT_EQ(marks, 1);
    // A stage whose style is not 2 gets no mark even when one is asked for.
    const int plain = findStage(map, [](const StageParam& s) { return s.style != 2; });
    map->addBossMark(plain);
    EXPECT_EQ(map->getLayout()->getChildByName(tessel::joinText("boss_jingying_", plain)), nullptr);
}

// Needs no fixture: arrowEdge() is static and works from its arguments alone.
TEST(WordMapArrows, TheEdgePointFollowsTheDirectionsSlope) {
    const float h = 330.0f;
    const float l = 1.5f;
    struct Case {
        Vec2 d, edge;
    };
    // A direction steeper than l = 1.5 is cut at the top or bottom, y = 330: (100, 300) has slope
    // 3, so x = 330 / 3 = 110. A flatter one is cut at the sides, x = 300: (100, 50) has slope
    // 0.5, so y = 150. A slope of exactly 1.5, as in (100, 150), belongs to neither and gives (0,
    // 0), as does no direction at all. A vertical direction must not divide by its zero x.
    const Case cases[] = {
        {{100, 300}, {h / 3, h}},  {{-100, -300}, {-h / 3, -h}}, {{100, 50}, {300, 150}},
        {{-100, 50}, {-300, 150}}, {{100, -300}, {h / 3, -h}},   {{-100, 300}, {-h / 3, h}},
        {{0, 200}, {0, h}},        {{0, -200}, {0, -h}},         {{0, 0}, {0, 0}},
        {{100, 150}, {0, 0}},
    };
    for (const Case& c : cases) {
        const Vec2 edge = WordMap::arrowEdge(c.d, h, l);
        EXPECT_NEAR(edge.x, c.edge.x, 1e-3) << c.d.x << "," << c.d.y;
        EXPECT_NEAR(edge.y, c.edge.y, 1e-3) << c.d.x << "," << c.d.y;
    }
}

TEST_F(WordMapTest, TheStoryArrowHidesWithoutAMarker) {
    WordMap* map = openMap();
    step();
    EXPECT_FALSE(map->getStoryArrow()->isVisible());
}

TEST_F(WordMapTest, ATapOffersTheWalkAndOkWalksThePartyThere) {
    // Both ends are cleared beforehand. An uncleared stage stops the party with its fight dialog,
    // and the position would not be saved on arrival.
    UserData::getInstance()->current().isPassBoss[0] = 1;
    UserData::getInstance()->current().isPassBoss[1] = 1;
    WordMap* map = openMap();
    Node* target = map->pointAt(1);
    const Vec2 at = worldPosition(target);
    // A point outside the 640 by 960 screen could not be tapped, and the later failures would be
    // hard to read.
    ASSERT_TRUE(at.x > 0 && at.x < 640 && at.y > 0 && at.y < 960) << at.x << "," << at.y;
    tap(at.x, at.y);
    step();
    Node* dialog = map->getDialog();
    ASSERT_NE(dialog, nullptr);
    // The route turns red as soon as the walk is offered, before it is accepted, and goes back to
    // white on arrival.
    EXPECT_EQ(map->roadBetween(map->pointAt(0), target)->getColor(), (tessel::ColorRGB{255, 0, 0}));
    // The map below takes no tap while the dialog is open.
    tap(at.x, at.y);
    step();
    EXPECT_EQ(map->getDialog(), dialog);

    press(dialogButton(dialog, "btn_ok"));
    EXPECT_EQ(map->getDialog(), nullptr);
    EXPECT_FALSE(map->getWalk().isIdle());
    const float length = map->positionOf(0).distance(map->positionOf(1));
    // The party walks 100 points a second at 60 frames a second, plus two spare frames for the
    // start. A road of 150 points takes 90 frames, so 92 here.
    const int frames = int(std::ceil(length / 100.0f * 60.0f)) + 2;
    step(frames / 2);
    const Vec2 halfway = map->getPartyMarker()->getPosition();
    // With 92 frames half is 46, and less the two spare ones that is 44 frames or 73.3 points. The
    // tolerance of 4 points is a little over two frames of walking, at 1.67 points each.
    EXPECT_NEAR(halfway.distance(map->positionOf(0)), 100.0f * float(frames / 2 - 2) / 60.0f, 4.0f);
    // The two halves together make at least one step more than frames, also when frames is odd and
    // the division drops one.
    step(frames / 2 + 2);
    EXPECT_TRUE(map->getWalk().isIdle());
    EXPECT_EQ(map->getCurPosId(), 1);
    EXPECT_EQ(map->getPartyMarker()->getPosition(), map->positionOf(1));
    EXPECT_EQ(map->roadBetween(map->pointAt(0), target)->getColor(), (tessel::ColorRGB{255, 255, 255}));
    // The destination was cleared: the position is saved.
    UserData::destroyInstance();
    // The old instance is gone, so this value comes from what was saved and not from memory.
    EXPECT_EQ(UserData::getInstance()->current().playerPos, 1);
}

TEST_F(WordMapTest, TheFightDialogNeedsTheStagesStamina) {
    WordMap* map = openMap();
    // A cost above zero leaves room to be one short of it, and leaving out bosses keeps the hard
    // replay out of this test.
    const int pos = findStage(map, [](const StageParam& s) { return s.needBiaoqi > 0 && s.style != 2; });
    ASSERT_GE(pos, 0);
    const int need = ParamMgr::getInstance()->getStage(pos)->needBiaoqi;
    UserData::getInstance()->current().tiliNum = need - 1;
    map->showEnterFightDiglog(pos, false);
    step();
    Node* dialog = openStageDialog(map);
    ASSERT_NE(dialog, nullptr);
    // The cost reads against what the player has: once it read "Stamina  /3", the first number missing.
    auto* cost = dynamic_cast<tessel::ui::Text*>(dialog->getChildByName("numcost"));
    ASSERT_NE(cost, nullptr);
    EXPECT_EQ(cost->getString(), tessel::joinText(need - 1, "/", need));
    // The refusal costs nothing: one message, no fight, the stamina as it was, and the dialog
    // still open for another try.
    press(dialogButton(dialog, "btn_ok"));
    ASSERT_EQ(_messages.size(), 1u);
    EXPECT_FALSE(_battle->isInFight());
    EXPECT_EQ(UserData::getInstance()->current().tiliNum, need - 1);
    EXPECT_EQ(openStageDialog(map), dialog) << "the dialog stays open";

    // The dialog is not reopened, so OK must compare with the stamina at the moment of the press.
    // Having exactly the cost is enough, and paying it leaves 0 in the save.
    UserData::getInstance()->current().tiliNum = need;
    press(dialogButton(dialog, "btn_ok"));
    EXPECT_TRUE(_battle->isInFight());
    EXPECT_EQ(_battle->getFightMode(), 0);
    EXPECT_EQ(openStageDialog(map), nullptr);
    UserData::destroyInstance();
    EXPECT_EQ(UserData::getInstance()->current().tiliNum, 0);
}

TEST_F(WordMapTest, AClearedBossStageOffersTheHardFight) {
    WordMap* map = openMap();
    const int boss = findStage(map, [](const StageParam& s) { return s.style == 2; });
    ASSERT_GE(boss, 0);
    UserData::getInstance()->current().tiliNum = 50;
    UserData::getInstance()->current().isPassBoss[boss] = 1;
    map->showEnterFightDiglog(boss, false);
    step();
    press(dialogButton(openStageDialog(map), "btn_ok"));
    EXPECT_TRUE(_battle->isInFight());
    EXPECT_EQ(_battle->getFightMode(), 2) << "a cleared boss is replayed in hard mode";
}

TEST_F(WordMapTest, BoxIconsRowUpFromMinus105) {
    WordMap* map = openMap();
    const int pos = findStage(map, [](const StageParam& s) {
        int kinds = 0;
        // Only the first seven kinds are counted, as those are the ones with an icon. Two of them
        // are needed to measure the distance between neighbours.
        for (size_t k = 0; k < 7; ++k) {
            kinds += s.boxChances[k] != 0.0f;
        }
        return kinds >= 2;
    });
    ASSERT_GE(pos, 0);
    map->showEnterFightDiglog(pos, false);
    step();
    Node* dialog = openStageDialog(map);
    ASSERT_NE(dialog, nullptr);
    std::vector<float> xs;
    for (Node* child : dialog->getChildren()) {
        // rfind with start position 0 can match only at the beginning, so this asks whether the
        // name starts with the prefix.
        if (child->getName().rfind("boxicon_", 0) == 0) {
            xs.push_back(child->getPositionX());
            EXPECT_FLOAT_EQ(child->getScale(), 0.4f);
            EXPECT_FLOAT_EQ(child->getPositionY(), 95.0f);
        }
    }
    ASSERT_GE(xs.size(), 2u);
    EXPECT_FLOAT_EQ(xs[0], -105.0f);
    // The second icon stands 90 to the right of the first, in the dialog's own coordinates.
    EXPECT_FLOAT_EQ(xs[1], -15.0f);
}

} // namespace

namespace {

TEST_F(WordMapTest, ThePartyMarkerAndTheRedRouteAreDrawn) {
    WordMap* map = openMap();
    tessel::Sprite* marker = map->getPartyMarker();
    const tessel::Size size = marker->getContentSize();
    // A point inside the marker's picture, a little below its middle, turned into screen
    // coordinates so that its pixel can be read.
    const Vec2 centre = marker->convertToWorldSpace(Vec2(size.width / 2, size.height * 0.45f));
    step();
    const uint32_t shown = pixelAt(centre.x, centre.y);
    marker->setVisible(false);
    step();
    // Reading the same pixel with and without the marker shows that it really is drawn there,
    // whatever colours the landscape has behind it.
    EXPECT_NE(pixelAt(centre.x, centre.y), shown) << "the party marker stands on position 0";
    marker->setVisible(true);

    Node* road = map->roadBetween(map->pointAt(0), map->pointAt(1));
    ASSERT_NE(road, nullptr);
    map->showRoute(map->pointAt(0), map->pointAt(1));
    step();
    const Vec2 middle = worldPosition(road);
    const uint32_t pixel = pixelAt(middle.x, middle.y);
    // Red is the top byte of the pixel and green the next. A pure red of 0xff0000ff passes with
    // 255 and 0, while an unmarked white road would fail on green.
    EXPECT_GT((pixel >> 24) & 0xff, 180u) << std::hex << pixel;
    EXPECT_LT((pixel >> 16) & 0xff, 90u) << std::hex << pixel;
}

TEST_F(WordMapTest, CancellingAnEncounterPutsThePartyBackOnTheLastClearedPoint) {
    SaveRecord& save = UserData::getInstance()->current();
    save.isPassBoss[0] = 1;
    save.isPassBoss[1] = 1;
    save.maxPos = 10;
    WordMap* map = openMap();
    // Stage 2 is not cleared: walking from 0 to 3 stops there with its fight dialog.
    map->startWalk(map->pointAt(0), map->pointAt(3));
    // Waits for the dialog instead of a counted number of frames, as the length of the way depends
    // on the map. The limit is 1200 frames, twenty seconds of walking.
    ASSERT_TRUE(stepUntil([&] { return openStageDialog(map) != nullptr; }, 60 * 20));
    EXPECT_EQ(map->getCurPosId(), 2);
    EXPECT_FALSE(map->getWalk().isMoving());
    // The child is looked up under exactly this spelling, here and in the other dialogs.
    press(dialogButton(openStageDialog(map), "btn_cancle"));
    // The party goes back to 1, the last cleared point it passed, and not to 0 where the walk
    // began. That position is also the one saved.
    EXPECT_EQ(map->getCurPosId(), 1);
    EXPECT_EQ(map->getPartyMarker()->getPosition(), map->positionOf(1));
    EXPECT_TRUE(map->getWalk().isIdle());
    UserData::destroyInstance();
    EXPECT_EQ(UserData::getInstance()->current().playerPos, 1);
}

} // namespace

namespace {

TEST_F(WordMapTest, TheBattleMapHasAStoryWhereThePartyStandsOnTheStorysPosition) {
    // Story 0 plays at position 0, with an opening and no boss part.
    StoryMgr::getInstance()->loadStory(0);
    // The rest relies on this: the party of a fresh save stands at 0, so the story's position has
    // to be 0 as well.
    ASSERT_EQ(StoryMgr::getInstance()->getCurrent().posId, 0);
    openMap();
    EXPECT_TRUE(_battle->hasStory(0));
    EXPECT_FALSE(_battle->hasStory(1)) << "an empty part";
    _battle->setFightMode(2);
    EXPECT_FALSE(_battle->hasStory(0)) << "not in a hard replay";
    // Back to the normal mode first, so that the next refusal can come only from the story's
    // position, 4, where the party does not stand.
    _battle->setFightMode(0);
    StoryMgr::getInstance()->loadStory(2); // at position 4
    EXPECT_FALSE(_battle->hasStory(0));
}

} // namespace

namespace {

TEST_F(WordMapTest, CancellingTheWalkDialogWhileWalkingResumesTheSameWalk) {
    SaveRecord& save = UserData::getInstance()->current();
    // With these stages cleared, no fight dialog for an uncleared stage can cut into the walk.
    for (int pos = 0; pos <= 10; ++pos) {
        save.isPassBoss[pos] = 1;
    }
    WordMap* map = openMap();
    map->showRoute(map->pointAt(0), map->pointAt(1));
    map->startWalk(map->pointAt(0), map->pointAt(1));
    // Half a second, about 50 points at the walking speed. That must be less than the road's
    // length, which the next check confirms.
    step(30);
    ASSERT_FALSE(map->getWalk().isIdle());
    const Vec2 before = map->getPartyMarker()->getPosition();
    // Stands in for a tap on point 5 during the walk: the new route is coloured from the point the
    // walk is at, then the dialog asks about it.
    map->showRoute(map->getWalk().getCurrent(), map->pointAt(5));
    map->showDialog(map->pointAt(5));
    step(10);
    EXPECT_EQ(map->getPartyMarker()->getPosition(), before) << "the walk waits for the answer";
    press(dialogButton(map->getDialog(), "btn_cancle"));
    EXPECT_EQ(map->getDialog(), nullptr);
    EXPECT_TRUE(map->getWalk().isMoving());
    // Cancelling must undo the preview as well: the road of the running walk is red again and its
    // target is still point 1.
    EXPECT_EQ(map->roadBetween(map->pointAt(0), map->pointAt(1))->getColor(), (tessel::ColorRGB{255, 0, 0}));
    EXPECT_EQ(map->getWalk().getTarget(), map->pointAt(1));
    step(5);
    EXPECT_NE(map->getPartyMarker()->getPosition(), before);
}

} // namespace

namespace {

TEST_F(WordMapTest, AClearedStageOnTheWayStopsTheWalkOnADrawBelowPointThree) {
    SaveRecord& save = UserData::getInstance()->current();
    for (int pos = 0; pos <= 10; ++pos) {
        save.isPassBoss[pos] = 1;
    }
    // The two draws lie on either side of the limit: 0.3 itself lets the party walk on, and only a
    // smaller draw stops it.
    for (float draw : {0.3f, 0.29f}) {
        WordMap* map = openMap();
        // Scripted after the map is open and right before the walk, so that nothing drawn while
        // opening can use the value up.
        scriptRandomUnits({draw});
        map->startWalk(map->pointAt(0), map->pointAt(2));
        // Past point 1 (the only point on the way) and well before 2.
        const float toOne = map->positionOf(0).distance(map->positionOf(1)) / 100.0f;
        // The time to point 1 in seconds, turned into frames, and ten more to be surely past it. A
        // distance of 150 gives 90 + 10 = 100 frames.
        step(int(toOne * 60.0f) + 10);
        if (draw < 0.3f) {
            EXPECT_NE(openStageDialog(map), nullptr);
            EXPECT_FALSE(map->getWalk().isMoving());
            EXPECT_EQ(map->getCurPosId(), 1);
        } else {
            EXPECT_EQ(openStageDialog(map), nullptr);
            EXPECT_TRUE(map->getWalk().isMoving());
        }
    }
}

} // namespace

namespace {

// Box kinds past the seven with an icon (the fixed boxes) are left out of the dialog's row, logged.
TEST_F(WordMapTest, BoxKindsWithoutAnIconAreLeftOutOfTheDialog) {
    WordMap* map = openMap();
    const int pos = findStage(map, [](const StageParam&) { return true; });
    ASSERT_GE(pos, 0);
    // The loaded table itself is changed, so this has to happen before the dialog is opened and
    // reads it.
    auto* stage = const_cast<StageParam*>(ParamMgr::getInstance()->getStage(pos));
    stage->boxChances.fill(0.0f);
    stage->boxChances[1] = 10.0f;
    stage->boxChances[7] = 20.0f;
    stage->boxChances[25] = 5.0f;
    stage->boxChances[3] = 10.0f;
    map->showEnterFightDiglog(pos, false);
    step();
    Node* dialog = openStageDialog(map);
    ASSERT_NE(dialog, nullptr);
    std::vector<std::string> icons;
    for (Node* child : dialog->getChildren()) {
        if (child->getName().rfind("boxicon_", 0) == 0) {
            icons.push_back(child->getName() + "@" + std::to_string(int(child->getPositionX())));
        }
    }
    // The icons close up: kind 3 takes the second place at -15, although kind 2 has no chance here
    // and the kinds 7 and 25 were dropped.
    EXPECT_EQ(icons, (std::vector<std::string>{"boxicon_1@-105", "boxicon_3@-15"}));
    EXPECT_TRUE(loggedAll({"drops box kind 7, which has no icon", "drops box kind 25, which has no icon"}));
}

// Damaged map files: too few positions (one not [x, y]), a landscape without its road list and stage
// records without a map id of 0..4. Each is logged; the map still opens with every point, and walks
// go straight where no road leads.
TEST_F(WordMapTest, DamagedMapFilesAreLoggedAndTheMapStillOpens) {
    useBundleReplacing(
        {{"json/mappos.json", R"({"pos":[[100,200],[300,400],"x"]})"},
         {"newworldmap/wordmapnode.lyt", bundleFile("maps/mapdialognode.lyt")},
         {"json/stage.json", R"([{"sceneid":[3]},{"sceneid":[7]},{"id":2},{"sceneid":"1"}])"}});
    ASSERT_FALSE(bundleFile("maps/mapdialognode.lyt").empty());
    WordMap* map = openMap();
    ASSERT_NE(map, nullptr);
    EXPECT_TRUE(loggedAll({"holds 3 positions of 81", "position 2 of 'json/mappos.json' is not [x, y]",
                           "no road list \"eages\"", "stage 1 has no \"sceneid\" of 0..4",
                           "stage 2 has no \"sceneid\" of 0..4", "stage 3 has no \"sceneid\" of 0..4"}));
    EXPECT_EQ(map->positionOf(1), Vec2(300, 400));
    // The entry that is no pair leaves its point at (0, 0), and the point still exists and counts
    // as a node of the graph.
    EXPECT_EQ(map->positionOf(2), Vec2(0, 0));
    EXPECT_EQ(map->getGraph().getNodeCount(), 81);
    EXPECT_TRUE(map->getRoadsNode()->getChildren().empty());
    const std::vector<int> ids{map->getMapIdOfPos(0), map->getMapIdOfPos(1), map->getMapIdOfPos(2),
                               map->getMapIdOfPos(3), map->getMapIdOfPos(4)};
    // Only the first record holds a usable id. 7 is out of range, the third has no "sceneid", the
    // fourth holds a string instead of a list, and position 4 has no record at all; these fall
    // back to map 0.
    EXPECT_EQ(ids, (std::vector<int>{3, 0, 0, 0, 0}));
    map->placeStoryMark(5);
    std::vector<Node*> route;
    map->getGraph().findPath(map->pointAt(0), map->pointAt(1), route);
    // The route is listed from the target back to the start. Without roads it is just those two
    // points.
    EXPECT_EQ(route, (std::vector<Node*>{map->pointAt(1), map->pointAt(0)}));
    // Half a second of frames, so that the per-frame work also runs on a map without roads.
    step(30);
}

} // namespace
