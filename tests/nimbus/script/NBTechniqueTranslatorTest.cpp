/*
 * Loads small particle scripts from text and checks what the resulting technique objects hold. A
 * table drives the property checks: each row puts its properties inside technique T, the fixture
 * loads the script, and the technique is compared with the default settings after the row's own
 * change. The default blend function is read from a newly created system instead of being written
 * down. Two further tests cover which technique sections become children, and that a technique
 * whose quota was refused still emits when stepped.
 */
#include "nimbus/script/NBTechniqueTranslator.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "NimbusScriptSupport.h"
#include "base/TextJoin.h"

namespace tessel::test {
namespace {

using NBTechniqueTranslatorTest = NimbusScriptTest;

// What a fresh technique holds; each row changes only what its properties set.
struct Settings {
    bool enabled = true;
    Vec3 position;
    bool keepLocal = false;
    unsigned int quota = 500;
    unsigned int emitterQuota = 50;
    unsigned int techniqueQuota = 10;
    std::string material;
    GLenum blendSrc = 0;
    GLenum blendDst = 0;
    float width = 50, height = 50, depth = 50;
    float maxVelocity = 9999;
    // Kept apart from the value because the getter returns 9999 even when no limit was given; this
    // flag tells the two cases apart.
    bool maxVelocitySet = false;
};

// Compares every field on each call, so a keyword that also disturbs an unrelated setting fails
// its row. The checks are EXPECT, so one mismatch does not hide the others.
void expectSettings(NBParticleSystem3D* technique, const Settings& expected) {
    EXPECT_EQ(technique->isEnabled(), expected.enabled);
    EXPECT_EQ(technique->getPosition3D(), expected.position);
    EXPECT_EQ(technique->isKeepLocal(), expected.keepLocal);
    EXPECT_EQ(technique->getParticleQuota(), expected.quota);
    EXPECT_EQ(technique->getEmittedEmitterQuota(), expected.emitterQuota);
    EXPECT_EQ(technique->getEmittedTechniqueQuota(), expected.techniqueQuota);
    EXPECT_EQ(technique->getMaterialName(), expected.material);
    EXPECT_EQ(technique->getBlendFunc().src, expected.blendSrc);
    EXPECT_EQ(technique->getBlendFunc().dst, expected.blendDst);
    EXPECT_FLOAT_EQ(technique->getDefaultWidth(), expected.width);
    EXPECT_FLOAT_EQ(technique->getDefaultHeight(), expected.height);
    EXPECT_FLOAT_EQ(technique->getDefaultDepth(), expected.depth);
    EXPECT_FLOAT_EQ(technique->getMaxVelocity(), expected.maxVelocity);
    EXPECT_EQ(technique->isMaxVelocitySet(), expected.maxVelocitySet);
}

TEST_F(NBTechniqueTranslatorTest, AppliesEachKeywordOfATechnique) {
    struct Row {
        const char* name;
        // Pasted as is between the braces of technique T; a row with several properties carries
        // its own line breaks, since a property ends at the line break.
        const char* properties;
        // Edits the default expectation. An empty body says the text must leave all settings as
        // they were, as with position 1 2, which has one value too few.
        std::function<void(Settings&)> change;
    };
    const Row rows[] = {
        {"enabled", "enabled false", [](Settings& s) { s.enabled = false; }},
        {"position", "position 1 2 3", [](Settings& s) { s.position = Vec3(1, 2, 3); }},
        {"position with two values", "position 1 2", [](Settings&) {}},
        {"keep_local", "keep_local true", [](Settings& s) { s.keepLocal = true; }},
        {"visual_particle_quota", "visual_particle_quota 200", [](Settings& s) { s.quota = 200; }},
        {"visual_particle_quota -1", "visual_particle_quota -1", [](Settings&) {}},
        {"emitted_emitter_quota", "emitted_emitter_quota 7", [](Settings& s) { s.emitterQuota = 7; }},
        {"emitted_technique_quota", "emitted_technique_quota 3", [](Settings& s) { s.techniqueQuota = 3; }},
        {"material Missing", "material Missing", [](Settings& s) { s.material = "Missing"; }},
        {"material FireMat", "material FireMat",
         [](Settings& s) {
             // A material that is found brings its blend function along, while the Missing row
             // expects only the name to change.
             s.material = "FireMat";
             s.blendSrc = GL_ONE;
             s.blendDst = GL_ONE;
         }},
        {"default sizes", "default_particle_width 2\n default_particle_height 3\n default_particle_depth 4",
         [](Settings& s) {
             s.width = 2;
             s.height = 3;
             s.depth = 4;
         }},
        {"max_velocity", "max_velocity 5",
         [](Settings& s) {
             s.maxVelocity = 5;
             s.maxVelocitySet = true;
         }},
        {"words with no effect",
         "emitted_affector_quota 5\n emitted_system_quota 5\n lod_index 1\n use_alias x\n"
         " spatial_hashing_cell_dimension 2\n spatial_hashing_cell_overlap 2\n spatial_hashtable_size 9\n"
         " spatial_hashing_update_interval 1",
         [](Settings&) {}},
        {"bad values", "enabled\n visual_particle_quota lots\n max_velocity nan\n default_particle_width 1 2",
         [](Settings&) {}},
    };
    NBParticleSystem3D* fresh = NBParticleSystem3D::create();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        NBParticleSystem3D* system =
            loadText(tessel::joinText("system S\n{\n technique T\n {\n ", row.properties, "\n }\n}\n"));
        ASSERT_NE(system, nullptr);
        NBParticleSystem3D* technique = techniqueOf(system, "T");
        ASSERT_NE(technique, nullptr);
        Settings expected;
        // Settings starts both blend fields at 0, so they are filled before the row's change runs;
        // in the other order FireMat's GL_ONE pair would be overwritten.
        expected.blendSrc = fresh->getBlendFunc().src;
        expected.blendDst = fresh->getBlendFunc().dst;
        row.change(expected);
        expectSettings(technique, expected);
    }
}

TEST_F(NBTechniqueTranslatorTest, MakesOneChildTechniquePerSectionInScriptOrder) {
    NBParticleSystem3D* system =
        loadText("system S\n{\n technique A\n {\n  technique Nested\n  {\n  }\n }\n technique\n {\n }\n}\n");
    ASSERT_NE(system, nullptr);

    // The size is asserted before at(0) and at(1) are used. A and the unnamed technique make two;
    // Nested adds nothing to the count.
    ASSERT_EQ(system->getChildren().size(), 2u);
    auto* first = dynamic_cast<NBParticleSystem3D*>(system->getChildren().at(0));
    auto* second = dynamic_cast<NBParticleSystem3D*>(system->getChildren().at(1));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->getName(), "A");
    // A technique inside a technique has no translator.
    EXPECT_TRUE(first->getChildren().empty());
    EXPECT_EQ(second->getName(), "");
}

TEST_F(NBTechniqueTranslatorTest, RefusesANegativeQuotaAndRunsWithTheDefault) {
    NBParticleSystem3D* system = loadText("system S\n{\n technique T\n {\n  visual_particle_quota -1\n"
                                          "  emitter Point\n  {\n   emission_rate 20\n  }\n }\n}\n");
    ASSERT_NE(system, nullptr);
    system->startParticleSystem();

    step(0.1f, 10);

    NBParticleSystem3D* technique = techniqueOf(system, "T");
    ASSERT_NE(technique, nullptr);
    // Reading 500 shows that -1 was not stored, for instance wrapped round to a huge unsigned
    // number; the live count then shows that the technique emits with that quota.
    EXPECT_EQ(technique->getParticleQuota(), 500u);
    EXPECT_GT(technique->getAliveParticleCount(), 0u);
}

} // namespace
} // namespace tessel::test
