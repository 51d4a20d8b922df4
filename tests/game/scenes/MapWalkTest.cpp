// The world map's road graph and the party's walk over it, on plain nodes placed by hand.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "2d/Node.h"
#include "scenes/MapGraph.h"
#include "scenes/MapWalk.h"
#include "scenes/ScreenTestSupport.h"

using tessel::Node;
using tessel::Vec2;

namespace {

// Each test gets its own graph, walk and marker. The marker stands for the party: tests hand it to
// the walk, which moves it through the pointer given to step. The points are plain nodes under one
// root that joins no scene, so positions and roads are exactly those a test lists.
class MapWalkTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        _root = Node::create();
        // No scene owns the root, so the fixture holds its own reference until TearDown gives it
        // back.
        _root->retain();
    }
    void TearDown() override {
        // From here on _points holds bare pointers that must not be used, so nothing may walk or
        // search after this.
        _root->release();
        ScreenTest::TearDown();
    }

    /// Points "0", "1", ... at the given positions, added to the graph in that order.
    void addPoints(const std::vector<Vec2>& positions) {
        for (const Vec2& position : positions) {
            Node* point = Node::create();
            // The name is the point's index in _points, and numbering runs on over later calls:
            // three points added after four are named "4", "5" and "6".
            point->setName(std::to_string(_points.size()));
            point->setPositionVec(position);
            _root->addChild(point);
            _points.push_back(point);
            // Adding to the graph in the same order keeps graph indices equal to _points indices,
            // which calls such as setBlocked(1, true) rely on.
            _graph.addNode(point);
        }
    }
    void addRoads(const std::vector<std::pair<int, int>>& roads) {
        for (auto [a, b] : roads) {
            // A failed ASSERT returns from this helper alone; the calling test is marked failed
            // but runs on.
            ASSERT_TRUE(_graph.addEdge(_points[size_t(a)], _points[size_t(b)]));
        }
    }
    std::vector<std::string> route(int from, int to) {
        std::vector<Node*> out;
        _graph.findPath(_points[size_t(from)], _points[size_t(to)], out);
        std::vector<std::string> names;
        // The order of findPath is kept: destination first, start last.
        for (Node* node : out) {
            names.push_back(node->getName());
        }
        return names;
    }
    /// Steps the walk at 60 frames a second until it reports `until` or stops; the seconds it took.
    float walkUntil(MapWalk::Step until, int maxFrames = 6000) {
        // Frames count from 1, so a hop that ends in the first step took 1/60 s, not zero.
        for (int frame = 1; frame <= maxFrames; ++frame) {
            Vec2 marker = _marker;
            const MapWalk::Step step = _walk.step(1.0f / 60.0f, &marker);
            _marker = marker;
            // Finished and Still end the wait as well, so a caller waiting for Reached should look
            // at _lastStep to learn which one came.
            if (step == until || step == MapWalk::Step::Finished || step == MapWalk::Step::Still) {
                _lastStep = step;
                return float(frame) / 60.0f;
            }
        }
        // A negative time means the frames ran out, 100 s by default; _lastStep then keeps its
        // earlier value.
        return -1.0f;
    }

    Node* _root = nullptr;
    std::vector<Node*> _points;
    MapGraph _graph;
    MapWalk _walk;
    Vec2 _marker;
    MapWalk::Step _lastStep = MapWalk::Step::Still;
};

TEST_F(MapWalkTest, RoutesTakeTheFewestRoadsAndTiesGoByRoadOrder) {
    addPoints({{0, 0}, {100, 0}, {200, 0}, {300, 0}});
    addRoads({{0, 1}, {1, 2}, {2, 3}});
    EXPECT_EQ(route(0, 3), (std::vector<std::string>{"3", "2", "1", "0"}));
    // Roads work both ways: 1-2 and 2-3 were added in the other direction.
    EXPECT_EQ(route(3, 1), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(route(1, 2), (std::vector<std::string>{"2", "1"}));

    // Two routes of two roads from 0 to 6: through 5 (its road added first) and through 4.
    addPoints({{0, 100}, {100, 100}, {200, 100}});
    // 4-6 is added before 5-6, yet the route goes through 5: what settles the tie is the order of
    // the roads leaving the start.
    addRoads({{0, 5}, {0, 4}, {4, 6}, {5, 6}});
    EXPECT_EQ(route(0, 6), (std::vector<std::string>{"6", "5", "0"}));
    // The search leaves no scratch state behind: the same question gives the same answer.
    EXPECT_EQ(route(0, 6), (std::vector<std::string>{"6", "5", "0"}));
}

TEST_F(MapWalkTest, BlockedPointsAreNeverOnARouteAndUnreachableGoesStraight) {
    // 0-1-3 is short; 0-2-4-3 is the long way round.
    addPoints({{0, 0}, {100, 0}, {100, 100}, {200, 0}, {200, 100}, {500, 500}});
    addRoads({{0, 1}, {1, 3}, {0, 2}, {2, 4}, {4, 3}});
    EXPECT_EQ(route(0, 3), (std::vector<std::string>{"3", "1", "0"}));
    _graph.setBlocked(1, true);
    EXPECT_EQ(route(0, 3), (std::vector<std::string>{"3", "4", "2", "0"}));
    _graph.setBlocked(4, true);
    // With 1 and 4 blocked no road leads to 3, and the result is just the destination and the
    // start, a single straight hop. Point 5, which has no roads at all, gets the same answer.
    EXPECT_EQ(route(0, 3), (std::vector<std::string>{"3", "0"}));
    EXPECT_EQ(route(0, 5), (std::vector<std::string>{"5", "0"}));
}

TEST_F(MapWalkTest, BadRoadsAndUnknownPointsAreRefused) {
    addPoints({{0, 0}, {100, 0}});
    EXPECT_FALSE(_graph.addEdge("0", "7"));
    EXPECT_FALSE(_graph.addEdge("3", "x"));
    // The refused road to "7" must not leave half an edge behind on the known point 0.
    EXPECT_TRUE(_graph.neighboursOf(0).empty());
    Node* stranger = Node::create();
    stranger->setName("stranger");
    // The list starts with an entry so that the empty result proves findPath clears it. An unknown
    // point gives no route at all, unlike an unreachable one, which gives two points.
    std::vector<Node*> out{stranger};
    _graph.findPath(_points[0], stranger, out);
    EXPECT_TRUE(out.empty());
    _graph.findPath(nullptr, _points[0], out);
    EXPECT_TRUE(out.empty());
}

TEST_F(MapWalkTest, AWalkGlidesAtAHundredPointsASecondAndHopsOntoItsStartAtOnce) {
    addPoints({{0, 0}, {300, 0}, {300, 400}, {0, 400}});
    addRoads({{0, 1}, {1, 2}, {2, 3}});
    _marker = _points[0]->getPosition();
    _walk.placeAt(_points[0]);
    _walk.start(_graph, _points[0], _points[3], _marker);
    // The start counts as a hop too: 0, 1, 2, 3.
    EXPECT_EQ(_walk.getRemaining(), 4);
    EXPECT_EQ(_walk.getNext(), _points[0]);

    // The first hop is onto the start point itself: it ends in the first frame with no length.
    EXPECT_NEAR(walkUntil(MapWalk::Step::Reached), 1.0f / 60.0f, 1e-6);
    EXPECT_EQ(_lastStep, MapWalk::Step::Reached);
    EXPECT_TRUE(_walk.lastSegmentWasEmpty());
    EXPECT_EQ(_walk.getCurrent(), _points[0]);

    // 300 points to 1: three seconds, half-way after 1.5 s.
    for (int frame = 0; frame < 90; ++frame) {
        _walk.step(1.0f / 60.0f, &_marker);
    }
    EXPECT_NEAR(_marker.x, 150.0f, 0.5f);
    // The tolerance of 0.02 s is a little over one frame, enough for rounding in the summed steps
    // to end a hop one frame early or late.
    EXPECT_NEAR(walkUntil(MapWalk::Step::Reached), 1.5f, 0.02f);
    EXPECT_FALSE(_walk.lastSegmentWasEmpty());
    EXPECT_EQ(_walk.getCurrent(), _points[1]);
    EXPECT_EQ(_marker, _points[1]->getPosition());

    EXPECT_NEAR(walkUntil(MapWalk::Step::Reached), 4.0f, 0.02f);
    // The last hop reports Finished in place of Reached, and walkUntil stops on that too.
    EXPECT_NEAR(walkUntil(MapWalk::Step::Reached), 3.0f, 0.02f);
    EXPECT_EQ(_lastStep, MapWalk::Step::Finished);
    EXPECT_TRUE(_walk.isIdle());
    EXPECT_FALSE(_walk.isMoving());
    EXPECT_EQ(_walk.getCurrent(), _points[3]);
    EXPECT_EQ(_marker, _points[3]->getPosition());
    EXPECT_EQ(_walk.step(1.0f / 60.0f, &_marker), MapWalk::Step::Still);
}

TEST_F(MapWalkTest, ASuspendedWalkDoesNotMove) {
    addPoints({{0, 0}, {100, 0}});
    addRoads({{0, 1}});
    _marker = _points[0]->getPosition();
    _walk.start(_graph, _points[0], _points[1], _marker);
    walkUntil(MapWalk::Step::Reached);
    _walk.step(0.5f, &_marker);
    _walk.setMoving(false);
    const Vec2 held = _marker;
    // This second would be more than enough to finish the hop. Suspended time is not counted, so
    // after resuming the walk still needs its other half second.
    EXPECT_EQ(_walk.step(1.0f, &_marker), MapWalk::Step::Still);
    EXPECT_EQ(_marker, held);
    _walk.setMoving(true);
    EXPECT_EQ(_walk.step(0.5f, &_marker), MapWalk::Step::Finished);
}

TEST_F(MapWalkTest, TappingAnotherPointOnTheWayGoesOnOrTurnsBack) {
    // A chain 0-1-2-3-4 with the party between 1 and 2.
    addPoints({{0, 0}, {100, 0}, {200, 0}, {300, 0}, {400, 0}});
    addRoads({{0, 1}, {1, 2}, {2, 3}, {3, 4}});
    _marker = _points[1]->getPosition();
    _walk.placeAt(_points[1]);
    _walk.start(_graph, _points[1], _points[3], _marker);
    walkUntil(MapWalk::Step::Reached); // onto 1
    _walk.step(0.5f, &_marker);        // half-way to 2
    ASSERT_EQ(_walk.getNext(), _points[2]);

    // The route from 2 to 4 is not longer than from 1: go on to 2 and continue.
    _walk.start(_graph, _walk.getCurrent(), _points[4], _marker);
    EXPECT_EQ(_walk.getNext(), _points[2]);
    EXPECT_EQ(_walk.getRemaining(), 3);
    // The marker stands at x = 150, so 50 points remain to 2, which is 0.5 s at 100 points a
    // second.
    EXPECT_NEAR(_walk.getSegmentDuration(), 0.5f, 1e-4);

    // To 0 the route from 1 is shorter: the party turns back to 1 first.
    _walk.start(_graph, _walk.getCurrent(), _points[0], _marker);
    EXPECT_EQ(_walk.getNext(), _points[1]);
    // The path is stored destination first, so its front is where the walk ends, while getNext is
    // the hop under way.
    EXPECT_EQ(_walk.getPath().front(), _points[0]);
    EXPECT_NEAR(walkUntil(MapWalk::Step::Reached), 0.5f, 0.02f);
    EXPECT_EQ(_walk.getCurrent(), _points[1]);
    EXPECT_NEAR(walkUntil(MapWalk::Step::Finished), 1.0f, 0.02f);
    EXPECT_EQ(_walk.getCurrent(), _points[0]);
    EXPECT_EQ(_lastStep, MapWalk::Step::Finished);
}

TEST_F(MapWalkTest, TappingTheNextPointOrThePointJustLeftKeepsOneHop) {
    addPoints({{0, 0}, {100, 0}, {200, 0}});
    addRoads({{0, 1}, {1, 2}});
    _marker = _points[0]->getPosition();
    _walk.placeAt(_points[0]);
    _walk.start(_graph, _points[0], _points[2], _marker);
    walkUntil(MapWalk::Step::Reached);
    // A quarter second puts the marker at x = 25: 75 points short of 1 and 25 past 0, hence the
    // durations 0.75 and 0.25 below.
    _walk.step(0.25f, &_marker);

    _walk.start(_graph, _walk.getCurrent(), _points[1], _marker);
    EXPECT_EQ(_walk.getRemaining(), 1);
    EXPECT_EQ(_walk.getPath().front(), _points[1]);
    EXPECT_NEAR(_walk.getSegmentDuration(), 0.75f, 1e-4);

    _walk.start(_graph, _walk.getCurrent(), _points[0], _marker);
    EXPECT_EQ(_walk.getRemaining(), 1);
    // On this way back getNext does not tell where the marker is heading: it still names 1 while
    // the walk ends on 0.
    EXPECT_EQ(_walk.getNext(), _points[1]) << "next keeps its value";
    EXPECT_NEAR(_walk.getSegmentDuration(), 0.25f, 1e-4);
    EXPECT_NEAR(walkUntil(MapWalk::Step::Finished), 0.25f, 0.02f);
    EXPECT_EQ(_walk.getCurrent(), _points[0]);
}

TEST(MapWalkRules, EncountersStopAtUnclearedStagesAndSometimesAtClearedOnes) {
    struct Case {
        bool story, shop, cleared;
        float r;
        bool expected;
    };
    // The roll counts at cleared stages, where it must be below 0.3: 0.29 meets an encounter, 0.3
    // does not. An uncleared stage stops the party even at 0.99, and a story or a shop prevents it
    // even at 0.
    const Case cases[] = {
        {false, false, false, 0.99f, true}, {false, false, true, 0.29f, true},
        {false, false, true, 0.3f, false},  {true, false, false, 0.0f, false},
        {false, true, false, 0.0f, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MapWalk::rollsEncounter(c.story, c.shop, c.cleared, c.r), c.expected)
            << c.story << c.shop << c.cleared << " r " << c.r;
    }
}

TEST_F(MapWalkTest, ARetreatGoesBackToThePointBeforeTheFirstUnsafeOne) {
    addPoints({{0, 0}, {100, 0}, {200, 0}, {300, 0}});
    // The path of a walk from 0 to 3, destination first.
    const std::vector<Node*> path{_points[3], _points[2], _points[1], _points[0]};
    // Builds a test of safety from the point's number, so it depends on the names addPoints gives.
    auto safeBelow = [](int limit) {
        return [limit](Node* point) { return std::stoi(point->getName()) < limit; };
    };
    // The index counts from the destination, so the walk runs from index 3 down to 0. Points 0 and
    // 1 are safe here, 2 is not, and point 1 sits at index 2.
    EXPECT_EQ(MapWalk::retreatIndex(path, safeBelow(2)), 2) << "2 is the first unsafe point: back to 1";
    EXPECT_EQ(MapWalk::retreatIndex(path, safeBelow(0)), 3) << "the start itself is unsafe: stay there";
    EXPECT_EQ(MapWalk::retreatIndex(path, safeBelow(9)), 0) << "all safe: the destination";
    // An empty path has no point to go back to, so callers must check for -1 before indexing.
    EXPECT_EQ(MapWalk::retreatIndex({}, safeBelow(9)), -1);
}

} // namespace
