/*
 * Runs system scripts through loadText and checks the NBParticleSystem3D that comes back. All
 * objects in one text are applied in order to the same system, so later values replace earlier
 * ones while techniques add up as children. A refused value or a nameless system leaves the
 * defaults in place.
 */
#include "nimbus/script/NBParticleSystem3DTranslator.h"

#include <gtest/gtest.h>

#include "NimbusScriptSupport.h"
#include "nimbus/script/NBTranslateManager.h"

namespace tessel::test {
namespace {

using NBParticleSystem3DTranslatorTest = NimbusScriptTest;

TEST_F(NBParticleSystem3DTranslatorTest, AppliesTheNameScaleVelocityScaleAndKeepLocal) {
    // Three different scale values, so that swapped axes would show.
    NBParticleSystem3D* system =
        loadText("system Fire\n{\n scale 2 3 4\n scale_velocity 0.5\n keep_local true\n"
                 " iteration_interval 3\n technique Flames\n {\n }\n}\n");
    ASSERT_NE(system, nullptr);

    EXPECT_EQ(system->getName(), "Fire");
    EXPECT_FLOAT_EQ(system->getScaleX(), 2);
    EXPECT_FLOAT_EQ(system->getScaleY(), 3);
    EXPECT_FLOAT_EQ(system->getScaleZ(), 4);
    EXPECT_FLOAT_EQ(system->getScaleVelocity(), 0.5f);
    EXPECT_TRUE(system->isKeepLocal());
    ASSERT_EQ(system->getChildren().size(), 1u);
    EXPECT_EQ(system->getChildren().at(0)->getName(), "Flames");
}

TEST_F(NBParticleSystem3DTranslatorTest, SkipsANamelessSystemWithEverythingInIt) {
    NBParticleSystem3D* system =
        loadText("system\n{\n scale 2 2 2\n keep_local true\n technique T\n {\n }\n}\n");
    // The system is returned even when its script object is skipped, so the checks below read a
    // default one: scale 1 instead of 2, and no child T.
    ASSERT_NE(system, nullptr);

    EXPECT_EQ(system->getName(), "");
    EXPECT_FLOAT_EQ(system->getScaleX(), 1);
    EXPECT_FALSE(system->isKeepLocal());
    EXPECT_TRUE(system->getChildren().empty());
}

TEST_F(NBParticleSystem3DTranslatorTest, AppliesTwoTopLevelObjectsInOrder) {
    NBParticleSystem3D* system = loadText("system First\n{\n scale 2 2 2\n technique A\n {\n }\n}\n"
                                          "system Second\n{\n scale_velocity 3\n technique B\n {\n }\n}\n");
    ASSERT_NE(system, nullptr);

    EXPECT_EQ(system->getName(), "Second");
    // Second sets no scale, so the 2 from First remains, while the name is replaced.
    EXPECT_FLOAT_EQ(system->getScaleX(), 2);
    EXPECT_FLOAT_EQ(system->getScaleVelocity(), 3);
    ASSERT_EQ(system->getChildren().size(), 2u);
    EXPECT_EQ(system->getChildren().at(0)->getName(), "A");
    EXPECT_EQ(system->getChildren().at(1)->getName(), "B");
}

TEST_F(NBParticleSystem3DTranslatorTest, KeepsTheDefaultsForValuesThatDoNotRead) {
    // Each line is refused as a whole: too few scale values, a nan, two values for scale_velocity,
    // and keep_local without a word. Applying scale 1 2 in part would leave 2 in Y.
    NBParticleSystem3D* system =
        loadText("system Bad\n{\n scale 1 2\n scale nan 1 1\n scale_velocity nan\n scale_velocity 1 2\n"
                 " keep_local\n}\n");
    ASSERT_NE(system, nullptr);

    EXPECT_EQ(system->getName(), "Bad");
    EXPECT_FLOAT_EQ(system->getScaleX(), 1);
    EXPECT_FLOAT_EQ(system->getScaleY(), 1);
    EXPECT_FLOAT_EQ(system->getScaleVelocity(), 1);
    EXPECT_FALSE(system->isKeepLocal());
}

TEST_F(NBParticleSystem3DTranslatorTest, IsTheOneParticleSystemTranslator) {
    // Needs no script or system; the answer comes from the translator itself.
    NBParticleSystem3DTranslator translator;
    EXPECT_TRUE(translator.isParticleSystemTranslator());
}

} // namespace
} // namespace tessel::test
