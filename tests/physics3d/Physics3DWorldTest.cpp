// The world on its own: registration, fixed stepping, the contact report of each step, colliders and
// their overlapping pairs, and the shapes and bodies that are refused.
#include "physics3d/Physics3DWorld.h"

#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <vector>

#include "Physics3DTestSupport.h"
#include "physics3d/Physics3DCollider.h"
#include "physics3d/Physics3DObject.h"
#include "physics3d/Physics3DRigidBody.h"
#include "physics3d/Physics3DShape.h"
#include "support/LogCapture.h"
#include "support/VecNear.h"

namespace tessel::test {
namespace {

using Physics3DWorldTest = Physics3DTest;

// The pose is a column-major matrix, so its translation sits in elements 12 to 14.
Vec3 originOf(const Physics3DObject* object) {
    const Mat4 m = object->getWorldTransform();
    return {m.m[12], m.m[13], m.m[14]};
}

TEST_F(Physics3DWorldTest, RetainsItsObjectsUntilTheyAreRemoved) {
    Physics3DWorld* world = Physics3DWorld::create();
    ASSERT_NE(world, nullptr);
    Physics3DRigidBody* ground = makeGround();
    Physics3DRigidBody* ball = makeBody(Physics3DShape::createSphere(0.5f), 1.0f, Vec3(0, 3, 0));
    // Taken before the body joins the world, so the checks below count just the world's own
    // reference: one more while registered, back to this value afterwards.
    const unsigned int countBefore = ball->getReferenceCount();

    world->addPhysics3DObject(ground);
    world->addPhysics3DObject(ball);
    world->addPhysics3DObject(ball); // a second add changes nothing
    world->addPhysics3DObject(nullptr);
    EXPECT_EQ(world->getPhysicsObjects(), (std::vector<Physics3DObject*>{ground, ball}));
    EXPECT_EQ(ball->getReferenceCount(), countBefore + 1);
    EXPECT_EQ(ball->getPhysicsWorld(), world);
    // The engine's list is checked beside the world's own: a repeated add that slipped through to
    // the engine would show up here as 3.
    EXPECT_EQ(world->getEngineWorld()->getNumCollisionObjects(), 2);

    // An object of another world stays there.
    Physics3DWorld* other = Physics3DWorld::create();
    LogCapture log;
    other->addPhysics3DObject(ball);
    EXPECT_TRUE(log.sawLineContaining("physics3d: an object already in another world was not added"));
    EXPECT_TRUE(other->getPhysicsObjects().empty());
    EXPECT_EQ(ball->getPhysicsWorld(), world);

    world->removePhysics3DObject(ball);
    // The repeat must not release the ball a second time; the reference count checked below would
    // then be one too low.
    world->removePhysics3DObject(ball); // no longer here: nothing
    EXPECT_EQ(world->getPhysicsObjects(), (std::vector<Physics3DObject*>{ground}));
    EXPECT_EQ(ball->getReferenceCount(), countBefore);
    EXPECT_EQ(ball->getPhysicsWorld(), nullptr);
    EXPECT_EQ(world->getEngineWorld()->getNumCollisionObjects(), 1);

    world->removeAllPhysics3DObjects();
    EXPECT_TRUE(world->getPhysicsObjects().empty());
    EXPECT_EQ(ground->getPhysicsWorld(), nullptr);
    EXPECT_EQ(world->getEngineWorld()->getNumCollisionObjects(), 0);
}

TEST_F(Physics3DWorldTest, StepsOneFixedSubStepPerFrameAndAtMostThreePerCall) {
    // Free fall from rest under g = -10: after n sub-steps of h the semi-implicit integrator gives
    // y = -g h^2 n (n + 1) / 2.
    struct Row {
        const char* name;
        float dt;
        int subSteps;
    };
    const Row rows[] = {
        {"one frame of exactly one sub-step", kFrameSeconds, 1},
        {"two sub-steps", 2 * kFrameSeconds, 2},
        {"a long frame is cut at three sub-steps", 1.0f, 3},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Physics3DWorldDes des;
        // Set explicitly, so the expected values do not depend on the world's default gravity.
        des.gravity = Vec3(0, -10, 0);
        Physics3DWorld* world = Physics3DWorld::create(des);
        Physics3DRigidBody* ball = makeBody(Physics3DShape::createSphere(0.5f), 1.0f, Vec3(0, 0, 0));
        world->addPhysics3DObject(ball);
        world->stepSimulate(row.dt);
        const float h = Physics3DWorld::kFixedTimeStep;
        const float n = float(row.subSteps);
        // Each sub-step updates the velocity first and then moves by it, so step k moves the ball
        // by -10 h^2 k. With h = 1/60, three sub-steps give y = -(10 / 3600) * 6, about -0.0167,
        // and a velocity of -0.5. Uncut, the row of 1 second would take 60 sub-steps.
        EXPECT_NEAR(originOf(ball).y, -10.0f * h * h * n * (n + 1) / 2, 1e-4f);
        EXPECT_NEAR(ball->getRigidBody()->getLinearVelocity().y(), -10.0f * h * n, 1e-4f);
    }
}

// A 1 x 1 x 1 box dropped flat onto the ground rests on one manifold of four points.
struct Drop {
    // Plain pointers that retain nothing: the bodies are held by the world they were added to.
    Physics3DWorld* world;
    Physics3DRigidBody* ground;
    Physics3DRigidBody* box;
};

Drop dropBox(Physics3DRigidBody* ground) {
    Physics3DWorld* world = Physics3DWorld::create();
    // The box starts with its underside at y = 1.5, one unit above the ground's top face, so each
    // run begins with frames without contact.
    Physics3DRigidBody* box = makeBody(Physics3DShape::createBox(Vec3(1, 1, 1)), 1.0f, Vec3(0, 2, 0));
    world->addPhysics3DObject(ground);
    world->addPhysics3DObject(box);
    return {world, ground, box};
}

TEST_F(Physics3DWorldTest, ACallbackGetsEachManifoldOncePerStepWithItsPointsInOrder) {
    // The callback on the falling box, then on the ground: only the object with a callback is called,
    // and the report names both sides whichever order the engine keeps them in.
    for (const bool onGround : {false, true}) {
        SCOPED_TRACE(onGround ? "callback on the ground" : "callback on the box");
        Drop drop = dropBox(makeGround());
        std::vector<Physics3DCollisionInfo> reports;
        Physics3DRigidBody* listener = onGround ? drop.ground : drop.box;
        Physics3DRigidBody* silent = onGround ? drop.box : drop.ground;
        // push_back copies each report, so it can be compared after the step. The callback refers
        // to a vector of this iteration, so the world must not be stepped once the iteration is
        // over.
        listener->setCollisionCallback(
            [&reports](const Physics3DCollisionInfo& info) { reports.push_back(info); });

        int framesWithContact = 0;
        for (int frame = 0; frame < 120; ++frame) {
            // Emptied each frame, so a manifold reported twice in one step makes the two sizes
            // differ.
            reports.clear();
            drop.world->stepSimulate(kFrameSeconds);
            // What the engine holds now, read straight from its dispatcher.
            btDispatcher* dispatcher = drop.world->getEngineWorld()->getDispatcher();
            std::vector<const btPersistentManifold*> touching;
            for (int i = 0; i < dispatcher->getNumManifolds(); ++i) {
                // The engine keeps a manifold while two bounding boxes overlap, even with no
                // contact point in it; such a manifold must cause no report.
                if (dispatcher->getManifoldByIndexInternal(i)->getNumContacts() > 0) {
                    touching.push_back(dispatcher->getManifoldByIndexInternal(i));
                }
            }
            // Has to stop the test on a mismatch, since the loop indexes both lists with r. The
            // comparison also relies on reports arriving in the dispatcher's order.
            ASSERT_EQ(reports.size(), touching.size()) << "frame " << frame;
            for (size_t r = 0; r < reports.size(); ++r) {
                const Physics3DCollisionInfo& info = reports[r];
                const btPersistentManifold* manifold = touching[r];
                // A and B follow the engine's body 0 and body 1, so the local and world points
                // below can be compared side by side without swapping.
                EXPECT_EQ(info.objA, drop.world->getPhysicsObject(manifold->getBody0()));
                EXPECT_EQ(info.objB, drop.world->getPhysicsObject(manifold->getBody1()));
                EXPECT_TRUE((info.objA == listener && info.objB == silent) ||
                            (info.objA == silent && info.objB == listener));
                ASSERT_EQ(info.collisionPointList.size(), size_t(manifold->getNumContacts()));
                for (size_t p = 0; p < info.collisionPointList.size(); ++p) {
                    const btManifoldPoint& point = manifold->getContactPoint(int(p));
                    const Physics3DCollisionInfo::CollisionPoint& got = info.collisionPointList[p];
                    expectNear(
                        got.localPositionOnA,
                        Vec3(point.m_localPointA.x(), point.m_localPointA.y(), point.m_localPointA.z()),
                        1e-6f);
                    expectNear(got.worldPositionOnA,
                               Vec3(point.getPositionWorldOnA().x(), point.getPositionWorldOnA().y(),
                                    point.getPositionWorldOnA().z()),
                               1e-6f);
                    expectNear(
                        got.localPositionOnB,
                        Vec3(point.m_localPointB.x(), point.m_localPointB.y(), point.m_localPointB.z()),
                        1e-6f);
                    expectNear(got.worldPositionOnB,
                               Vec3(point.getPositionWorldOnB().x(), point.getPositionWorldOnB().y(),
                                    point.getPositionWorldOnB().z()),
                               1e-6f);
                    // The contact lies on the ground's top face; the normal is vertical.
                    const Vec3& onGroundFace =
                        info.objB == drop.ground ? got.worldPositionOnB : got.worldPositionOnA;
                    EXPECT_NEAR(onGroundFace.y, 0.5f, 0.05f);
                    // The sign depends on which side is B: the normal points from B towards A, up
                    // when the ground is B and down when the box is.
                    EXPECT_NEAR(std::fabs(got.worldNormalOnB.y), 1.0f, 1e-3f);
                }
            }
            framesWithContact += reports.empty() ? 0 : 1;
        }
        // It falls for about 25 frames, then rests: at rest the box stands on four corners.
        EXPECT_GT(framesWithContact, 60);
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_EQ(reports[0].collisionPointList.size(), 4u);
    }
}

TEST_F(Physics3DWorldTest, WalksNoManifoldWhenNoObjectWantsContacts) {
    Drop drop = dropBox(makeGround());
    EXPECT_FALSE(drop.world->needCollisionChecking());
    int calls = 0;
    // Set on a body that is already in the world: the answer has to follow a change of callback as
    // well as an add or remove.
    drop.box->setCollisionCallback([&calls](const Physics3DCollisionInfo&) { ++calls; });
    EXPECT_TRUE(drop.world->needCollisionChecking());
    step(drop.world, 60);
    EXPECT_GT(calls, 0);

    // Cleared again: the box rests on the ground, but nobody is told.
    drop.box->setCollisionCallback(nullptr);
    EXPECT_FALSE(drop.world->needCollisionChecking());
    calls = 0;
    step(drop.world, 10);
    EXPECT_EQ(calls, 0);

    // The answer follows the object list too.
    drop.box->setCollisionCallback([&calls](const Physics3DCollisionInfo&) { ++calls; });
    // The box leaves with its callback still set, so a flag that only callbacks changed would stay
    // true.
    drop.world->removePhysics3DObject(drop.box);
    EXPECT_FALSE(drop.world->needCollisionChecking());
}

TEST_F(Physics3DWorldTest, AnEngineObjectOfNoRegisteredObjectIsANullSide) {
    Physics3DWorld* world = Physics3DWorld::create();
    // A ground put straight into the engine world, past the glue.
    Physics3DShape* groundShape = Physics3DShape::createBox(Vec3(20, 1, 20));
    // Mass 0 makes it static, and with a null motion state the body keeps its default pose at the
    // origin.
    btRigidBody foreign(0.0f, nullptr, groundShape->getBtShape());
    world->getEngineWorld()->addRigidBody(&foreign);
    Physics3DRigidBody* box = makeBody(Physics3DShape::createBox(Vec3(1, 1, 1)), 1.0f, Vec3(0, 2, 0));
    world->addPhysics3DObject(box);
    std::vector<Physics3DCollisionInfo> reports;
    box->setCollisionCallback([&reports](const Physics3DCollisionInfo& info) { reports.push_back(info); });

    step(world, 60);
    ASSERT_FALSE(reports.empty());
    for (const Physics3DCollisionInfo& info : reports) {
        EXPECT_TRUE((info.objA == box && info.objB == nullptr) || (info.objA == nullptr && info.objB == box));
    }
    EXPECT_EQ(world->getPhysicsObject(&foreign), nullptr);
    // The engine world holds a plain pointer to this stack object, so it must be taken out before
    // the function returns and destroys it.
    world->getEngineWorld()->removeRigidBody(&foreign);
}

TEST_F(Physics3DWorldTest, CallbacksMayRemoveObjectsWhileTheReportIsDelivered) {
    // Two boxes resting on the ground: two manifolds. The first callback empties the world, which holds
    // the only references; the second report still arrives, with both of its objects alive.
    Physics3DWorld* world = Physics3DWorld::create();
    // Keeps the world alive across endFrame, which drops the references that creation left behind;
    // the bodies get no such extra reference.
    world->retain();
    Physics3DRigidBody* ground = makeGround();
    // Three units either side of the middle keeps the boxes apart, so they touch the ground but
    // never each other.
    Physics3DRigidBody* left = makeBody(Physics3DShape::createBox(Vec3(1, 1, 1)), 1.0f, Vec3(-3, 1.5f, 0));
    Physics3DRigidBody* right = makeBody(Physics3DShape::createBox(Vec3(1, 1, 1)), 1.0f, Vec3(3, 1.5f, 0));
    world->addPhysics3DObject(ground);
    world->addPhysics3DObject(left);
    world->addPhysics3DObject(right);
    endFrame();
    // The boxes settle before the callbacks are set, so that the first reported step has both at
    // rest with four points each.
    step(world, 60);

    std::vector<Physics3DObject*> called;
    // Makes one callback per box. self is used for comparing and recording only and is never
    // dereferenced.
    const auto removeEverything = [&called, world](Physics3DObject* self) {
        return [&called, world, self](const Physics3DCollisionInfo& info) {
            called.push_back(self);
            EXPECT_TRUE(info.objA == self || info.objB == self);
            // The second report must still have its four points, though the first callback has
            // already taken each body out of the engine, so its contents have to be gathered
            // before any callback runs.
            EXPECT_EQ(info.collisionPointList.size(), 4u);
            world->removeAllPhysics3DObjects();
        };
    };
    left->setCollisionCallback(removeEverything(left));
    right->setCollisionCallback(removeEverything(right));
    world->stepSimulate(kFrameSeconds);
    EXPECT_EQ(called.size(), 2u);
    EXPECT_TRUE(world->getPhysicsObjects().empty());
    world->stepSimulate(kFrameSeconds); // nothing left to report
    EXPECT_EQ(called.size(), 2u);
    world->release();
}

TEST_F(Physics3DWorldTest, CollidersKeepTheirOverlappingObjectsAndTriggersLetBodiesThrough) {
    struct Row {
        const char* name;
        bool isTrigger;
        bool ballPassesThrough;
    };
    const Row rows[] = {{"trigger", true, true}, {"solid collider", false, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Physics3DWorld* world = Physics3DWorld::create();
        Physics3DColliderDes des;
        des.shape = Physics3DShape::createBox(Vec3(4, 1, 4));
        des.isTrigger = row.isTrigger;
        Physics3DCollider* collider = Physics3DCollider::create(des);
        ASSERT_NE(collider, nullptr);
        EXPECT_EQ(collider->getObjType(), Physics3DObject::PhysicsObjType::Collider);
        EXPECT_EQ(collider->isTrigger(), row.isTrigger);
        Physics3DRigidBody* ball = makeBody(Physics3DShape::createSphere(0.5f), 1.0f, Vec3(0, 2, 0));
        world->addPhysics3DObject(collider);
        world->addPhysics3DObject(ball);

        int overlappingFrames = 0;
        for (int frame = 0; frame < 90; ++frame) {
            world->stepSimulate(kFrameSeconds);
            // The ghost lists objects whose bounding boxes overlap its own, so a frame can count
            // before the shapes touch.
            overlappingFrames += collider->getGhostObject()->getNumOverlappingObjects() > 0 ? 1 : 0;
        }
        // The ghost-pair callback went in with the first collider, so the ghost saw the ball.
        EXPECT_GT(overlappingFrames, 0);
        if (row.ballPassesThrough) {
            // Nothing lies below, so in 90 frames the ball falls about 11 units, from 2 to about
            // -9.
            EXPECT_LT(originOf(ball).y, -1.0f);
        } else {
            // Resting height: the collider's top face at 0.5 plus the radius of 0.5.
            EXPECT_NEAR(originOf(ball).y, 1.0f, 0.05f);
        }
    }
}

TEST_F(Physics3DWorldTest, RefusesShapesAndBodiesThatCannotBeSimulated) {
    // Set up before the table, because the shapes are created, and refused, while the table is
    // being initialised.
    LogCapture log;
    // NaN needs its own row: a test such as edge <= 0 is false for it.
    const struct {
        const char* name;
        Physics3DShape* shape;
    } shapes[] = {
        {"box with a zero edge", Physics3DShape::createBox(Vec3(1, 0, 1))},
        {"box with a negative edge", Physics3DShape::createBox(Vec3(1, 1, -2))},
        {"box with a NaN edge", Physics3DShape::createBox(Vec3(NAN, 1, 1))},
        {"sphere of radius 0", Physics3DShape::createSphere(0.0f)},
        {"sphere of infinite radius", Physics3DShape::createSphere(INFINITY)},
    };
    for (const auto& row : shapes) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.shape, nullptr);
    }
    // One line for each refusal; a shape that failed silently or logged twice would break the
    // count.
    EXPECT_EQ(log.takeLines().size(), std::size(shapes));

    Physics3DRigidBodyDes noShape;
    EXPECT_EQ(Physics3DRigidBody::create(noShape), nullptr);
    EXPECT_TRUE(log.sawLineContaining("physics3d: a rigid body needs a shape"));
    Physics3DRigidBodyDes negativeMass;
    negativeMass.shape = Physics3DShape::createSphere(1.0f);
    // The shape is valid here, so the mass is the one reason left to refuse.
    negativeMass.mass = -1.0f;
    EXPECT_EQ(Physics3DRigidBody::create(negativeMass), nullptr);
    EXPECT_TRUE(log.sawLineContaining("physics3d: rigid body mass -1 refused"));
    EXPECT_EQ(Physics3DCollider::create(Physics3DColliderDes()), nullptr);
    EXPECT_TRUE(log.sawLineContaining("physics3d: a collider needs a shape"));
}

} // namespace
} // namespace tessel::test
