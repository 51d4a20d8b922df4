// Agents on the generated plane: walking to a point over fixed frames with the node following in its
// parent's space, the heading taken from the velocity, parameters reaching the crowd, and the agent
// leaving its mesh whichever of the two goes first.
#include "navmesh/NavMeshAgent.h"

#include <gtest/gtest.h>
#include <recastnavigation/DetourCrowd.h>

#include <cmath>
#include <vector>

#include "2d/Node.h"
#include "2d/NodeTestSupport.h"
#include "NavMeshTestSupport.h"
#include "base/Macros.h"
#include "math/Quaternion.h"
#include "navmesh/NavMesh.h"
#include "support/LogCapture.h"

namespace tessel::test {
namespace {

class NavMeshAgentTest : public NodeTest {
protected:
    void SetUp() override {
        NodeTest::SetUp();
        mesh = createPlaneMesh();
        ASSERT_NE(mesh, nullptr);
        // Kept past the ends of frame some tests make.
        mesh->retain();
    }
    void TearDown() override {
        TS_SAFE_RELEASE_NULL(mesh);
        NodeTest::TearDown();
    }

    /// A node holding a new agent, on the mesh.
    NavMeshAgent* addWalker(Node* node, const NavMeshAgentParam& param = NavMeshAgentParam()) {
        NavMeshAgent* agent = NavMeshAgent::create(param);
        EXPECT_TRUE(node->addComponent(agent));
        EXPECT_TRUE(mesh->addNavMeshAgent(agent));
        return agent;
    }

    dtCrowdAgent* crowdAgentOf(const NavMeshAgent* agent) {
        return mesh->getCrowd()->getEditableAgent(agent->getAgentID());
    }

    NavMesh* mesh = nullptr;
};

Vec3 rotated(const Quaternion& q, const Vec3& v) {
    // v + 2w (u x v) + 2 u x (u x v), u the vector part.
    const Vec3 u(q.x, q.y, q.z);
    Vec3 t;
    Vec3::cross(u, v, &t);
    t = t * 2.0f;
    Vec3 ut;
    Vec3::cross(u, t, &ut);
    return v + t * q.w + ut;
}

TEST_F(NavMeshAgentTest, WalksToAPointOverFixedFramesWithItsNodeFollowingInTheParentsSpace) {
    // The parent moves and scales its child: the node's own position is in the parent's space.
    Node* parent = Node::create();
    parent->setPosition3D(Vec3(1, 0, 1));
    parent->setScale(2.0f);
    Node* node = Node::create();
    parent->addChild(node);
    node->setPosition3D(Vec3(-2, 0, -2)); // world (-3, 0, -3)
    NavMeshAgent* agent = addWalker(node);
    ASSERT_EQ(agent->getSyncFlag(), NavMeshAgent::kNodeAndNavigation);

    std::vector<float> times;
    agent->move(Vec3(3, 0, 3), [&](NavMeshAgent*, float seconds) { times.push_back(seconds); });
    float lastDistance = 1e9f;
    bool approached = true;
    for (int frame = 0; frame < 600; ++frame) {
        mesh->update(1.0f / 60.0f);
        Vec3 world;
        parent->getNodeToWorldTransform().transformPoint(node->getPosition3D(), &world);
        const float distance = std::hypot(world.x - 3.0f, world.z - 3.0f);
        approached = approached && distance <= lastDistance + 1e-4f;
        lastDistance = distance;
    }
    EXPECT_TRUE(approached) << "each frame as near the goal as the one before, or nearer";
    const Vec3 local = node->getPosition3D();
    EXPECT_NEAR(local.x, 1.0f, 0.1f) << "world x 3 is local x 1 under the parent";
    EXPECT_NEAR(local.z, 1.0f, 0.1f);
    EXPECT_NEAR(local.y, 0.0f, 0.15f);
    EXPECT_EQ(agent->getState(), NavMeshAgent::kStateWalking);
    ASSERT_EQ(times.size(), 600u);
    EXPECT_NEAR(times[2] - times[1], 1.0f / 60.0f, 1e-6f) << "seconds since the move request";
    EXPECT_NEAR(times.back(), 599.0f / 60.0f, 1e-3f);
}

TEST_F(NavMeshAgentTest, TheSyncFlagSaysWhichWayPositionsGo) {
    const struct {
        const char* name;
        uint8_t flag;
        float crowdX;          // where the crowd has the agent after the update
        bool nodeFollowsCrowd; // whether the node was put there too
    } rows[] = {
        {"no sync", 0, 0.0f, false},
        {"node to navigation", NavMeshAgent::kNodeToNavigation, 2.0f, false},
        {"navigation to node", NavMeshAgent::kNavigationToNode, 0.0f, true},
        {"both ways", NavMeshAgent::kNodeAndNavigation, 2.0f, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Node* node = Node::create();
        NavMeshAgent* agent = addWalker(node);
        agent->setSyncFlag(row.flag);
        // The node is moved by hand; nobody asked the agent to walk.
        node->setPosition3D(Vec3(2, 0, -1));
        mesh->update(1.0f / 60.0f);
        const dtCrowdAgent* crowdAgent = crowdAgentOf(agent);
        EXPECT_NEAR(crowdAgent->npos[0], row.crowdX, 0.05f);
        EXPECT_FLOAT_EQ(node->getPosition3D().x, row.nodeFollowsCrowd ? crowdAgent->npos[0] : 2.0f);
        mesh->removeNavMeshAgent(agent);
    }
}

TEST_F(NavMeshAgentTest, TurnsTowardsAVelocityAboveThreeTenthsOnAnAxis) {
    // A reference axis whose dot product with its own direction rounds to just above 1 in floats.
    const Vec3 skewed(-0x1.0e3ebp+0f, 0, -0x1.a171fep+0f);
    const struct {
        const char* name;
        Vec3 referenceAxis;
        Vec3 velocity;
        bool turned;
        Vec3 forwardAfter; // the reference axis, normalised, turned by the node's rotation
    } rows[] = {
        {"slow on every axis", {0, 0, 1}, {0.2f, 0, 0.2f}, false, {0, 0, 1}},
        {"along +x", {0, 0, 1}, {0.5f, 0, 0}, true, {1, 0, 0}},
        {"along the axis itself", {0, 0, 1}, {0, 0, 0.8f}, true, {0, 0, 1}},
        {"straight back", {0, 0, 1}, {0, 0, -0.8f}, true, {0, 0, -1}},
        {"along a skewed axis", skewed, skewed * 0.5f, true, skewed.getNormalized()},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Node* node = Node::create();
        NavMeshAgent* agent = addWalker(node);
        agent->setAutoOrientation(true);
        agent->setOrientationRefAxis(row.referenceAxis);
        node->setRotationQuat(Quaternion(Vec3::UNIT_X, 0.25f)); // a mark that shows when it is left alone
        dtCrowdAgent* crowdAgent = crowdAgentOf(agent);
        crowdAgent->vel[0] = row.velocity.x;
        crowdAgent->vel[1] = row.velocity.y;
        crowdAgent->vel[2] = row.velocity.z;
        agent->syncToNode();
        const Quaternion q = node->getRotationQuat();
        ASSERT_TRUE(std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w));
        if (!row.turned) {
            EXPECT_NEAR(q.x, std::sin(0.125f), 1e-6f) << "the rotation is left as it was";
            continue;
        }
        const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
        EXPECT_NEAR(length, 1.0f, 1e-5f) << "a rotation, not a zero quaternion";
        const Vec3 forward = rotated(q, row.referenceAxis.getNormalized());
        EXPECT_NEAR(forward.x, row.forwardAfter.x, 1e-4f);
        EXPECT_NEAR(forward.y, row.forwardAfter.y, 1e-4f);
        EXPECT_NEAR(forward.z, row.forwardAfter.z, 1e-4f);
        mesh->removeNavMeshAgent(agent);
    }
}

TEST_F(NavMeshAgentTest, ChangedParametersReachTheCrowdAgentOnTheNextSync) {
    Node* node = Node::create();
    NavMeshAgent* agent = addWalker(node);
    const dtCrowdAgent* crowdAgent = crowdAgentOf(agent);
    EXPECT_FLOAT_EQ(crowdAgent->params.radius, 0.5f);
    agent->setRadius(0.8f);
    agent->setHeight(1.5f);
    agent->setMaxSpeed(1.25f);
    EXPECT_FLOAT_EQ(crowdAgent->params.radius, 0.5f) << "not before the sync";
    mesh->update(1.0f / 60.0f);
    EXPECT_FLOAT_EQ(crowdAgent->params.radius, 0.8f);
    EXPECT_FLOAT_EQ(crowdAgent->params.height, 1.5f);
    EXPECT_FLOAT_EQ(crowdAgent->params.maxSpeed, 1.25f);
    EXPECT_EQ(crowdAgent->state, DT_CROWDAGENT_STATE_WALKING) << "the agent's state went with them";
}

TEST_F(NavMeshAgentTest, ADestinationOffTheMeshIsLoggedAndLeavesTheAgentStanding) {
    Node* node = Node::create();
    NavMeshAgent* agent = addWalker(node);
    LogCapture capture;
    agent->move(Vec3(40, 0, 40));
    stepFrames(mesh, 30);
    EXPECT_TRUE(capture.sawLineContaining("no polygon near the destination (40, 0, 40)"));
    EXPECT_NEAR(node->getPosition3D().x, 0.0f, 0.01f);
    EXPECT_NEAR(node->getPosition3D().z, 0.0f, 0.01f);
}

TEST_F(NavMeshAgentTest, LeavesTheMeshWhenItsComponentIsRemovedOrItsNodeIsFreed) {
    for (bool freeTheNode : {false, true}) {
        SCOPED_TRACE(freeTheNode ? "node freed" : "component removed");
        Node* node = Node::create();
        node->retain();
        NavMeshAgent* agent = addWalker(node);
        const int id = agent->getAgentID();
        if (freeTheNode) {
            endFrame();
            node->release(); // the node, its component container and the agent go
        } else {
            ASSERT_TRUE(node->removeComponent(agent));
            node->release();
        }
        for (NavMeshAgent* member : mesh->getAgents()) {
            EXPECT_EQ(member, nullptr) << "no pointer to the agent is left";
        }
        EXPECT_FALSE(mesh->getCrowd()->getAgent(id)->active);
        stepFrames(mesh, 2);
        EXPECT_TRUE(mesh->getAgents().empty());
    }
}

TEST_F(NavMeshAgentTest, OutlivesItsMeshWithoutAPointerIntoIt) {
    Node* node = Node::create();
    NavMeshAgent* agent = NavMeshAgent::create();
    node->retain();
    agent->retain();
    node->addComponent(agent);
    NavMesh* shortLived = createPlaneMesh();
    ASSERT_NE(shortLived, nullptr);
    shortLived->retain();
    ASSERT_TRUE(shortLived->addNavMeshAgent(agent));
    shortLived->release();
    endFrame(); // the mesh goes
    EXPECT_EQ(agent->getNavMesh(), nullptr);
    EXPECT_EQ(agent->getAgentID(), -1);
    // Its halves of the update do nothing now; removing the component touches no mesh.
    agent->move(Vec3(1, 0, 1));
    agent->preUpdate(0.1f);
    agent->postUpdate(0.1f);
    EXPECT_EQ(agent->getCurrentVelocity().lengthSquared(), 0.0f);
    EXPECT_TRUE(node->removeComponent(agent));
    // It can join another mesh.
    EXPECT_TRUE(mesh->addNavMeshAgent(agent));
    agent->release(); // and leaves it as it goes
    EXPECT_EQ(mesh->getAgents(), std::vector<NavMeshAgent*>{nullptr});
    node->release();
}

} // namespace
} // namespace tessel::test
