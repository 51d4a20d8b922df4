// The component between a node and its physics object: a body falling onto the ground moves its node in
// the node's parent space and keeps the node's scale, the sync flags choose the directions, a zero scale
// skips the sync, and the component leaves its world when it goes.
#include "physics3d/Physics3DComponent.h"

#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>

#include <cmath>

#include "2d/Node.h"
#include "Physics3DTestSupport.h"
#include "math/Quaternion.h"
#include "physics3d/Physics3DCollider.h"
#include "support/VecNear.h"

namespace tessel::test {
namespace {

using Physics3DComponentTest = Physics3DTest;
using SyncFlag = Physics3DComponent::PhysicsSyncFlag;

constexpr float kPi = 3.14159265f;

Vec3 originOf(const Mat4& m) {
    return {m.m[12], m.m[13], m.m[14]};
}

float columnLength(const Mat4& m, int column) {
    const float* axis = m.m + 4 * column;
    return std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
}

bool isFinite(const Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// A ball of radius 0.5 tied to a node scaled by 2, under a parent at (3, 0, 0) turned a quarter about y,
// over the ground; the ball starts where the node is.
struct BallScene {
    Physics3DWorld* world = nullptr;
    Node* parent = nullptr;
    Node* node = nullptr;
    Physics3DRigidBody* ball = nullptr;
    Physics3DComponent* component = nullptr;
};

BallScene makeBallScene(SyncFlag flag, const Vec3& nodeStart = Vec3(0, 3, 0)) {
    BallScene scene;
    scene.world = Physics3DWorld::create();
    scene.world->addPhysics3DObject(makeGround());
    scene.parent = Node::create();
    scene.parent->setPosition3D(Vec3(3, 0, 0));
    scene.parent->setRotationQuat(Quaternion(Vec3(0, 1, 0), kPi / 2));
    scene.node = Node::create();
    scene.node->setScale(2.0f);
    scene.node->setPosition3D(nodeStart);
    scene.parent->addChild(scene.node);
    // The ball starts at the node's place in the world, whichever way the poses are copied.
    scene.ball =
        makeBody(Physics3DShape::createSphere(0.5f), 1.0f, originOf(scene.node->getNodeToWorldTransform()));
    scene.component = Physics3DComponent::create(scene.ball);
    scene.component->setSyncFlag(flag);
    scene.node->addComponent(scene.component);
    scene.component->addToPhysicsWorld(scene.world);
    return scene;
}

TEST_F(Physics3DComponentTest, ABallFallingOntoTheGroundMovesItsNodeInItsParentsSpaceAndKeepsItsScale) {
    BallScene scene = makeBallScene(SyncFlag::NodeAndPhysics);
    EXPECT_EQ(scene.node->getComponent(Physics3DComponent::getPhysics3DComponentName()), scene.component);
    EXPECT_EQ(scene.ball->getPhysicsWorld(), scene.world);

    float lastY = scene.node->getPosition3D().y;
    for (int frame = 0; frame < 180; ++frame) {
        scene.world->stepSimulate(kFrameSeconds);
        const Vec3 local = scene.node->getPosition3D();
        EXPECT_LE(local.y, lastY + 0.02f) << "frame " << frame; // it falls, then rests (no bounce)
        lastY = local.y;
        // The node stands where the body is, in world space.
        expectNear(originOf(scene.node->getNodeToWorldTransform()), originOf(scene.ball->getWorldTransform()),
                   1e-4f);
        // The body is moved, never scaled by the node's scale of 2.
        const Mat4 body = scene.ball->getWorldTransform();
        for (int column = 0; column < 3; ++column) {
            EXPECT_NEAR(columnLength(body, column), 1.0f, 1e-4f);
        }
    }
    // At rest on the ground's top face (y = 0.5), straight below where it started: in the parent's
    // space x and z stay 0.
    expectNear(scene.node->getPosition3D(), Vec3(0, 1.0f, 0), 0.05f);
    expectNear(originOf(scene.ball->getWorldTransform()), Vec3(3, 1.0f, 0), 0.05f);
    EXPECT_FLOAT_EQ(scene.node->getScaleX(), 2.0f);
    EXPECT_FLOAT_EQ(scene.node->getScaleY(), 2.0f);
    EXPECT_FLOAT_EQ(scene.node->getScaleZ(), 2.0f);
    // The body did not turn: in the parent's space the node keeps no rotation.
    const Quaternion rotation = scene.node->getRotationQuat();
    EXPECT_NEAR(std::fabs(rotation.w), 1.0f, 1e-3f);
}

TEST_F(Physics3DComponentTest, TheSyncFlagChoosesWhichWayPosesAreCopied) {
    struct Row {
        const char* name;
        SyncFlag flag;
        bool nodeMoves;
        bool bodyFollowsTheNode;
    };
    const Row rows[] = {
        {"none", SyncFlag::None, false, false},
        {"node to physics", SyncFlag::NodeToPhysics, false, true},
        {"physics to node", SyncFlag::PhysicsToNode, true, false},
        {"both", SyncFlag::NodeAndPhysics, true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        BallScene scene = makeBallScene(row.flag);
        // The node is put somewhere else before the step: only a node-to-physics sync takes it along.
        scene.node->setPosition3D(Vec3(0, 4, 1));
        scene.world->stepSimulate(kFrameSeconds);
        const Vec3 bodyAt = originOf(scene.ball->getWorldTransform());
        // One step of free fall moves by g h^2 = 9.8 / 3600.
        const float fall = 9.8f * kFrameSeconds * kFrameSeconds;
        // The parent turns local z = 1 into world x = 3 + 1 (a quarter turn about y maps +z to +x).
        const Vec3 expectedBody = row.bodyFollowsTheNode ? Vec3(4, 4 - fall, 0) : Vec3(3, 3 - fall, 0);
        expectNear(bodyAt, expectedBody, 1e-4f);
        const Vec3 expectedNode = row.nodeMoves ? Vec3(0, expectedBody.y, expectedBody.x - 3) : Vec3(0, 4, 1);
        expectNear(scene.node->getPosition3D(), expectedNode, 1e-4f);
    }
}

TEST_F(Physics3DComponentTest, AZeroScaleSkipsTheSyncInsteadOfDividingByIt) {
    struct Row {
        const char* name;
        bool scaleTheParent; // else the node itself
        SyncFlag flag;
    };
    const Row rows[] = {
        {"node scaled by 0, node to physics", false, SyncFlag::NodeToPhysics},
        {"node scaled by 0, both ways", false, SyncFlag::NodeAndPhysics},
        {"parent scaled by 0, physics to node", true, SyncFlag::PhysicsToNode},
        {"parent scaled by 0, both ways", true, SyncFlag::NodeAndPhysics},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        BallScene scene = makeBallScene(row.flag);
        (row.scaleTheParent ? scene.parent : scene.node)->setScale(0.0f);
        const Vec3 nodeBefore = scene.node->getPosition3D();
        step(scene.world, 30);
        // The body keeps falling on its own from where it started, with a finite pose.
        const Vec3 bodyAt = originOf(scene.ball->getWorldTransform());
        EXPECT_TRUE(isFinite(bodyAt));
        EXPECT_NEAR(bodyAt.x, 3.0f, 1e-4f);
        EXPECT_LT(bodyAt.y, 3.0f);
        const Vec3 nodeAt = scene.node->getPosition3D();
        EXPECT_TRUE(isFinite(nodeAt));
        if (row.scaleTheParent) {
            // No place in a flattened parent stands for the body: the node stays.
            expectNear(nodeAt, nodeBefore, 0.0f);
        } else {
            // The node still follows the body when asked; its own zero scale is kept.
            if (row.flag == SyncFlag::NodeAndPhysics) {
                EXPECT_NEAR(nodeAt.y, bodyAt.y, 1e-4f);
            }
            EXPECT_EQ(scene.node->getScaleX(), 0.0f);
        }
    }
}

TEST_F(Physics3DComponentTest, AnOffsetInPhysicsPlacesTheBodyAwayFromTheNodeAndBack) {
    Physics3DWorld* world = Physics3DWorld::create();
    Physics3DColliderDes des;
    des.shape = Physics3DShape::createSphere(1.0f);
    Physics3DCollider* collider = Physics3DCollider::create(des);
    Node* node = Node::create();
    node->setPosition3D(Vec3(1, 2, 3));
    Physics3DComponent* component = Physics3DComponent::create(collider, Vec3(0, 0, 5));
    node->addComponent(component);
    component->addToPhysicsWorld(world);

    world->stepSimulate(kFrameSeconds);
    expectNear(originOf(collider->getWorldTransform()), Vec3(1, 2, 8), 1e-5f);
    // The way back takes the offset off again: the node stays put.
    expectNear(node->getPosition3D(), Vec3(1, 2, 3), 1e-5f);

    // A collider follows its node each step.
    node->setPosition3D(Vec3(-4, 0, 0));
    world->stepSimulate(kFrameSeconds);
    expectNear(originOf(collider->getWorldTransform()), Vec3(-4, 0, 5), 1e-5f);
}

TEST_F(Physics3DComponentTest, LeavesItsWorldWhenDestroyedAndOutlivesAWorldThatGoesFirst) {
    Physics3DWorld* world = Physics3DWorld::create();
    world->retain();
    Node* node = Node::create();
    node->retain();
    Physics3DRigidBody* ball = makeBody(Physics3DShape::createSphere(0.5f), 1.0f, Vec3(0, 3, 0));
    Physics3DComponent* component = Physics3DComponent::create(ball);
    node->addComponent(component);
    component->addToPhysicsWorld(world);
    EXPECT_EQ(world->getPhysicsComponents(), (std::vector<Physics3DComponent*>{component}));
    EXPECT_EQ(world->getPhysicsObjects(), (std::vector<Physics3DObject*>{ball}));
    endFrame();

    // The node (and with it the component) goes: the world is left with neither.
    node->release();
    EXPECT_TRUE(world->getPhysicsComponents().empty());
    EXPECT_TRUE(world->getPhysicsObjects().empty());
    world->stepSimulate(kFrameSeconds);

    // The world goes first: the component is left in none, and syncing it by hand is harmless.
    Node* other = Node::create();
    Physics3DComponent* survivor =
        Physics3DComponent::create(makeBody(Physics3DShape::createSphere(0.5f), 1.0f, Vec3(0, 0, 0)));
    other->addComponent(survivor);
    survivor->addToPhysicsWorld(world);
    world->release();
    EXPECT_EQ(survivor->getPhysicsWorld(), nullptr);
    EXPECT_EQ(survivor->getPhysics3DObject()->getPhysicsWorld(), nullptr);
    survivor->preSimulate();
    survivor->postSimulate();
}

TEST_F(Physics3DComponentTest, AComponentWithoutAnOwnerOrAnObjectIsSkipped) {
    Physics3DWorld* world = Physics3DWorld::create();
    Physics3DRigidBody* ball = makeBody(Physics3DShape::createSphere(0.5f), 1.0f, Vec3(0, 3, 0));
    Physics3DComponent* ownerless = Physics3DComponent::create(ball);
    ownerless->addToPhysicsWorld(world);
    Physics3DComponent* empty = Physics3DComponent::create(nullptr);
    Node* node = Node::create();
    node->addComponent(empty);
    empty->addToPhysicsWorld(world);
    step(world, 2);
    // The ball falls on its own; nothing was copied into it or out of it.
    EXPECT_LT(originOf(ball->getWorldTransform()).y, 3.0f);
    EXPECT_EQ(node->getPosition3D(), Vec3(0, 0, 0));

    // Given an object later, the component brings it into its world.
    Physics3DRigidBody* late = makeBody(Physics3DShape::createSphere(0.5f), 1.0f, Vec3(0, 0, 0));
    empty->setPhysics3DObject(late);
    EXPECT_EQ(late->getPhysicsWorld(), world);
    empty->setPhysics3DObject(nullptr);
    EXPECT_EQ(late->getPhysicsWorld(), nullptr);
}

} // namespace
} // namespace tessel::test
