// The four kinds of light: their types and values, directions turned into rotations and back into world
// directions, and the scene's light list following the lights in and out of the running tree.
#include "2d/BaseLight.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "2d/AmbientLight.h"
#include "2d/DirectionLight.h"
#include "2d/PointLight.h"
#include "2d/Scene.h"
#include "2d/SpotLight.h"
#include "NodeTestSupport.h"

namespace tessel {
namespace {

class LightTest : public test::NodeTest {};

::testing::AssertionResult vecNear(const Vec3& actual, const Vec3& expected, float tolerance) {
    // The tolerance applies to each component on its own, not to the distance between the vectors.
    // A NaN component makes its comparison false and so ends in the failure below.
    if (std::fabs(actual.x - expected.x) <= tolerance && std::fabs(actual.y - expected.y) <= tolerance &&
        std::fabs(actual.z - expected.z) <= tolerance) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "(" << actual.x << ", " << actual.y << ", " << actual.z << "), expected (" << expected.x << ", "
           << expected.y << ", " << expected.z << ")";
}

// Needs a vector that is not zero: a zero length would give 0 / 0, NaN in each component, which
// vecNear reports as a failure.
Vec3 normalised(const Vec3& v) {
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return {v.x / length, v.y / length, v.z / length};
}

TEST_F(LightTest, EachKindReportsItsTypeAndKeepsWhatItWasCreatedWith) {
    const ColorRGB orange(255, 128, 0);
    DirectionLight* direction = DirectionLight::create(Vec3(0, 0, -1), orange);
    PointLight* point = PointLight::create(Vec3(1, 2, 3), orange, 50);
    SpotLight* spot = SpotLight::create(Vec3(0, 0, -1), Vec3(4, 5, 6), orange, 0.25f, 0.5f, 80);
    AmbientLight* ambient = AmbientLight::create(orange);

    // The number column pins the integer behind each enum value, so reordering LightType fails
    // here even though the comparison by name would still pass.
    const struct {
        BaseLight* light;
        LightType type;
        int number;
    } rows[] = {{direction, LightType::DIRECTIONAL, 0},
                {point, LightType::POINT, 1},
                {spot, LightType::SPOT, 2},
                {ambient, LightType::AMBIENT, 3}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.number);
        ASSERT_NE(row.light, nullptr);
        EXPECT_EQ(row.light->getLightType(), row.type);
        EXPECT_EQ(int(row.light->getLightType()), row.number);
        EXPECT_EQ(row.light->getColor(), orange);
        // None of the create calls takes an intensity, a flag or an enabled state, so these three
        // are the defaults shared by the four kinds.
        EXPECT_EQ(row.light->getIntensity(), 1.0f);
        EXPECT_EQ(row.light->getLightFlag(), 1u);
        EXPECT_TRUE(row.light->isEnabled());
    }
    EXPECT_EQ(point->getPosition3D(), Vec3(1, 2, 3));
    EXPECT_EQ(point->getRange(), 50.0f);
    EXPECT_EQ(spot->getPosition3D(), Vec3(4, 5, 6));
    EXPECT_EQ(spot->getRange(), 80.0f);
    EXPECT_FLOAT_EQ(spot->getInnerAngle(), 0.25f);
    // The angles are in radians, as std::cos takes them, and each cosine must match its own angle.
    EXPECT_FLOAT_EQ(spot->getCosInnerAngle(), std::cos(0.25f));
    EXPECT_FLOAT_EQ(spot->getOuterAngle(), 0.5f);
    EXPECT_FLOAT_EQ(spot->getCosOuterAngle(), std::cos(0.5f));
    ambient->setIntensity(0.5f);
    EXPECT_EQ(ambient->getIntensity(), 0.5f);
}

TEST_F(LightTest, ADirectionBecomesPitchAndYawAndComesBackAsTheWorldDirection) {
    // Pitch turns about x and yaw about y, in degrees, starting from "ahead" at (0, 0, -1). For
    // (1, 1, -1) the pitch is asin(1 / sqrt(3)) = 35.264 and the yaw -45, as a negative yaw turns
    // to the right. Straight up and down have no heading: at a pitch of 90 or -90 any yaw gives
    // the same direction, and -180 is simply the value expected here.
    const struct {
        const char* name;
        Vec3 direction;
        float pitch, yaw;
    } rows[] = {
        {"straight ahead", Vec3(0, 0, -1), 0, 0},
        {"down", Vec3(0, -1, 0), -90, -180},
        {"up", Vec3(0, 1, 0), 90, -180},
        {"backwards", Vec3(0, 0, 1), 0, -180},
        {"left, not normalised", Vec3(-3, 0, 0), 0, 90},
        {"right and down", Vec3(1, -1, 0), -45, -90},
        {"ahead, right and up", Vec3(1, 1, -1), 35.26439f, -45},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        DirectionLight* light = DirectionLight::create(row.direction, ColorRGB::WHITE);
        ASSERT_NE(light, nullptr);
        const Vec3 rotation = light->getRotation3D();
        EXPECT_NEAR(rotation.x, row.pitch, 1e-3f);
        EXPECT_NEAR(rotation.y, row.yaw, 1e-3f);
        // Two angles are enough to aim a direction, so the roll stays exactly 0.
        EXPECT_EQ(rotation.z, 0.0f);
        // Both sides are normalised because only the heading is compared; a row such as (-3, 0, 0)
        // is not of unit length.
        EXPECT_TRUE(vecNear(normalised(light->getDirectionInWorld()), normalised(row.direction), 1e-5f));

        // The spot light takes its direction through its own create, so the same round trip is
        // checked for it too.
        SpotLight* spot = SpotLight::create(row.direction, Vec3(0, 0, 0), ColorRGB::WHITE, 0.1f, 0.2f, 10);
        ASSERT_NE(spot, nullptr);
        EXPECT_TRUE(vecNear(normalised(spot->getDirectionInWorld()), normalised(row.direction), 1e-5f));
    }
}

TEST_F(LightTest, TheWorldDirectionFollowsTheParentsRotation) {
    Scene* scene = Scene::create();
    DirectionLight* light = DirectionLight::create(Vec3(0, 0, -1), ColorRGB::WHITE);
    scene->addChild(light);
    EXPECT_TRUE(vecNear(light->getDirectionInWorld(), Vec3(0, 0, -1), 1e-6f));
    // Half a turn about y takes "ahead" to "behind".
    Node* holder = Node::create();
    scene->addChild(holder);
    light->removeFromParent();
    // A second light with the same direction takes the place of the first, so the rotation of the
    // holder is the only thing that can change the result.
    light = DirectionLight::create(Vec3(0, 0, -1), ColorRGB::WHITE);
    holder->addChild(light);
    holder->setRotation3D(Vec3(0, 180, 0));
    // The tolerance is wider than above, since a half turn worked out in floats can leave a tiny
    // sideways part.
    EXPECT_TRUE(vecNear(light->getDirectionInWorld(), Vec3(0, 0, 1), 1e-5f));
}

TEST_F(LightTest, ARunningSceneListsEachLightOnceFromItsEnterToItsExit) {
    Scene* scene = Scene::create();
    // The scene is set running by hand before anything is added, so each light enters at the
    // moment it is attached and is listed at once.
    scene->onEnter();
    PointLight* point = PointLight::create(Vec3(0, 0, 0), ColorRGB::WHITE, 10);
    AmbientLight* ambient = AmbientLight::create(ColorRGB::WHITE);
    // The test holds its own reference because point is taken out of the tree and put back; the
    // release at the end balances it.
    point->retain();
    Node* holder = Node::create();
    scene->addChild(holder);

    holder->addChild(point);
    scene->addChild(ambient);
    // The list is in order of entering. The point light hangs below holder, so lights deeper in
    // the tree are found as well as direct children.
    EXPECT_EQ(scene->getLights(), (std::vector<BaseLight*>{point, ambient}));

    holder->removeChild(point, false);
    EXPECT_EQ(scene->getLights(), std::vector<BaseLight*>{ambient});
    holder->addChild(point);
    EXPECT_EQ(scene->getLights(), (std::vector<BaseLight*>{ambient, point})) << "once, at the end";
    // Entered again without leaving (a second onEnter) still lists it once.
    point->onEnter();
    EXPECT_EQ(scene->getLights().size(), 2u);

    scene->onExit();
    // Leaving empties the list although both lights are still attached, and one exit is enough for
    // point despite its two enters.
    EXPECT_TRUE(scene->getLights().empty());
    point->release();
}

} // namespace
} // namespace tessel
