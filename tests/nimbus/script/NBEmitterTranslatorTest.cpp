/*
 * Checks how emitter sections of a script turn into emitter objects and how those behave once they
 * run. The simpler tests wrap section text in a system "S" with a technique "T", load it and
 * compare classes, names and fields with a table. Colour and texture cell are read from emitted
 * particles instead. A clone test covers the fields of eight emitter types, and a last test loads
 * whole script files, some of them malformed or emitting themselves, steps them and checks pools,
 * counts and logs.
 */
#include "nimbus/script/NBEmitterTranslator.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <typeinfo>

#include "NimbusScriptSupport.h"
#include "base/TextJoin.h"
#include "nimbus/core/NBDynamicAttributeRandom.h"
#include "nimbus/emitters/NBCircleEmitter.h"
#include "nimbus/emitters/NBLineEmitter.h"
#include "nimbus/emitters/NBMeshSurfaceEmitter.h"
#include "nimbus/emitters/NBPointEmitter.h"
#include "nimbus/emitters/NBPositionEmitter.h"
#include "nimbus/emitters/NBSlaveEmitter.h"
#include "nimbus/emitters/NBSphereSurfaceEmitter.h"
#include "nimbus/emitters/TSNBBoxEmitter.h"
#include "support/LogCapture.h"

namespace tessel::test {
namespace {

using NBEmitterTranslatorTest = NimbusScriptTest;

// The closing braces start on a new line, so the text passed in needs no newline at its end but
// must have balanced braces.
std::string techniqueWith(const std::string& sections) {
    return tessel::joinText("system S\n{\n technique T\n {\n", sections, "\n }\n}\n");
}

TEST_F(NBEmitterTranslatorTest, MakesNothingForATypeWordWithoutAType) {
    // The sections cover Vertex, an unknown word, a known word in the wrong case and a section
    // with no type word. Two of them carry a valid property, which must not cause an emitter to be
    // made.
    for (const char* section : {"emitter Vertex V\n {\n emission_rate 5\n }", "emitter Teleporter X\n {\n }",
                                "emitter point P\n {\n }", "emitter\n {\n emission_rate 5\n }"}) {
        SCOPED_TRACE(section);
        NBParticleSystem3D* system = loadText(techniqueWith(section));
        ASSERT_NE(system, nullptr);
        NBParticleSystem3D* technique = techniqueOf(system, "T");
        // The technique itself has to survive a bad emitter inside it; only the emitter is
        // dropped.
        ASSERT_NE(technique, nullptr);
        EXPECT_TRUE(technique->getEmitters().empty());
    }
}

TEST_F(NBEmitterTranslatorTest, MakesTheEmitterOfTheTypeWordNamedByItsFirstValue) {
    NBParticleSystem3D* system =
        loadText(techniqueWith(" emitter Box First\n {\n }\n emitter Circle\n {\n }\n"
                               " emitter Line L\n {\n }\n emitter Point P\n {\n }\n"
                               " emitter Position Q\n {\n }\n emitter SphereSurface R\n {\n }"));
    ASSERT_NE(system, nullptr);
    const std::vector<NBEmitter*>& emitters = techniqueOf(system, "T")->getEmitters();
    // The tables below have six entries each and are indexed by emitter position, so a wrong count
    // must stop the test here.
    ASSERT_EQ(emitters.size(), 6u);

    const std::type_info* types[] = {&typeid(TSNBBoxEmitter),    &typeid(NBCircleEmitter),
                                     &typeid(NBLineEmitter),     &typeid(NBPointEmitter),
                                     &typeid(NBPositionEmitter), &typeid(NBSphereSurfaceEmitter)};
    const char* words[] = {"Box", "Circle", "Line", "Point", "Position", "SphereSurface"};
    // Circle has no value after its type word and so gets an empty name.
    const char* names[] = {"First", "", "L", "P", "Q", "R"};
    for (size_t i = 0; i < emitters.size(); ++i) {
        SCOPED_TRACE(words[i]);
        const NBEmitter& emitter = *emitters[i];
        EXPECT_EQ(typeid(emitter), *types[i]);
        EXPECT_EQ(emitters[i]->getEmitterType(), words[i]);
        EXPECT_EQ(emitters[i]->getName(), names[i]);
        // Each emitter must point back at the technique that holds it, not at the system above.
        EXPECT_EQ(emitters[i]->getTechnique(), techniqueOf(system, "T"));
    }
}

TEST_F(NBEmitterTranslatorTest, AppliesTheCommonPropertiesAndSkipsBadValues) {
    // The properties become the body of a Point emitter named "P", and the check receives that
    // emitter after loading, before any step has run.
    struct Row {
        const char* name;
        const char* properties;
        std::function<void(NBEmitter*)> check;
    };
    // A vector needs exactly three numbers, so a position of two stays at zero. The direction is
    // stored normalised: 0 0 2 reads back as 0 0 1.
    const Row rows[] = {
        {"enabled", "enabled false", [](NBEmitter* e) { EXPECT_FALSE(e->isEnabled()); }},
        {"position of three", "position 1 2 3",
         [](NBEmitter* e) { EXPECT_EQ(e->getPosition(), Vec3(1, 2, 3)); }},
        {"position of two", "position 1 2", [](NBEmitter* e) { EXPECT_EQ(e->getPosition(), Vec3(0, 0, 0)); }},
        {"direction", "direction 0 0 2",
         [](NBEmitter* e) { EXPECT_EQ(e->getParticleDirection(), Vec3(0, 0, 1)); }},
        {"fixed values",
         "emission_rate 5\n time_to_live 6\n mass 7\n velocity 8\n duration 9\n repeat_delay 10\n angle 11\n"
         " all_particle_dimensions 12\n particle_width 13\n particle_height 14\n particle_depth 15",
         [](NBEmitter* e) {
             // The getters follow the order of the script lines, where each value is one higher
             // than the last, from 5 for the emission rate to 15 for the depth. A property stored
             // in a neighbour's field would show up as a wrong number.
             const NBDynamicAttribute* values[] = {e->getDynEmissionRate(),  e->getDynTotalTimeToLive(),
                                                   e->getDynParticleMass(),  e->getDynVelocity(),
                                                   e->getDynDuration(),      e->getDynRepeatDelay(),
                                                   e->getDynAngle(),         e->getDynParticleAllDimensions(),
                                                   e->getDynParticleWidth(), e->getDynParticleHeight(),
                                                   e->getDynParticleDepth()};
             float expected = 5;
             for (const NBDynamicAttribute* value : values) {
                 ASSERT_NE(value, nullptr);
                 EXPECT_EQ(value->getType(), NBDynamicAttribute::Type::Fixed);
                 // The cast is needed because getValue is not const. The macro evaluates its
                 // argument once, so the expected value moves on by exactly one per attribute.
                 EXPECT_FLOAT_EQ(const_cast<NBDynamicAttribute*>(value)->getValue(0), expected++);
             }
         }},
        {"values that do not read", "emission_rate nan\n velocity 1 2\n mass\n enabled",
         [](NBEmitter* e) {
             // With unusable input each field keeps its default: rate 10, velocity 100, mass 1 and
             // enabled. The velocity line fails by its count of values, the rate by nan, and the
             // other two by having no value.
             EXPECT_FLOAT_EQ(e->getDynEmissionRate()->getValue(0), 10);
             EXPECT_FLOAT_EQ(e->getDynVelocity()->getValue(0), 100);
             EXPECT_FLOAT_EQ(e->getDynParticleMass()->getValue(0), 1);
             EXPECT_TRUE(e->isEnabled());
         }},
        {"a dynamic child section", "velocity dyn_random\n {\n min 1\n max 2\n }",
         [](NBEmitter* e) {
             // The type must be confirmed before the static cast on the next line.
             ASSERT_EQ(e->getDynVelocity()->getType(), NBDynamicAttribute::Type::Random);
             EXPECT_FLOAT_EQ(static_cast<NBDynamicAttributeRandom*>(e->getDynVelocity())->getMax(), 2);
         }},
        {"camera_dependency is skipped", "camera_dependency\n {\n velocity 3\n }\n mass 2",
         [](NBEmitter* e) {
             // The velocity inside the skipped section must not leak into the emitter, which keeps
             // 100. The mass after the section is still read, so skipping ends at the matching
             // brace.
             EXPECT_FLOAT_EQ(e->getDynVelocity()->getValue(0), 100);
             EXPECT_FLOAT_EQ(e->getDynParticleMass()->getValue(0), 2);
         }},
        {"emits a kind and a name", "emits emitter_particle Seed",
         [](NBEmitter* e) {
             EXPECT_EQ(e->getEmitsType(), NBParticle3D::ParticleType::Emitter);
             EXPECT_EQ(e->getEmitsName(), "Seed");
         }},
        {"emits a kind alone", "emits technique_particle",
         [](NBEmitter* e) {
             EXPECT_EQ(e->getEmitsType(), NBParticle3D::ParticleType::Technique);
             EXPECT_EQ(e->getEmitsName(), "");
         }},
        {"emits an unknown kind and a name", "emits bubbles Seed",
         [](NBEmitter* e) {
             // Kind and name are handled apart: an unknown kind leaves the type at Visual, yet the
             // name is still taken.
             EXPECT_EQ(e->getEmitsType(), NBParticle3D::ParticleType::Visual);
             EXPECT_EQ(e->getEmitsName(), "Seed");
         }},
        {"emits with three words", "emits emitter_particle Seed More",
         [](NBEmitter* e) {
             // With three words the whole line is refused, so even the valid kind at its start has
             // no effect.
             EXPECT_EQ(e->getEmitsType(), NBParticle3D::ParticleType::Visual);
             EXPECT_EQ(e->getEmitsName(), "");
         }},
        {"flags", "auto_direction true\n keep_local true\n force_emission true",
         [](NBEmitter* e) {
             EXPECT_TRUE(e->isAutoDirection());
             EXPECT_TRUE(e->isKeepLocal());
             EXPECT_TRUE(e->isForceEmission());
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row loads a fresh system, so a property set by one row cannot hide a fault in the
        // next.
        NBParticleSystem3D* system =
            loadText(techniqueWith(tessel::joinText(" emitter Point P\n {\n ", row.properties, "\n }")));
        NBEmitter* emitter = firstEmitter(system);
        ASSERT_NE(emitter, nullptr);
        row.check(emitter);
    }
}

TEST_F(NBEmitterTranslatorTest, SetsColourOnlyFromFourValuesAndKeepsTheLowBitsOfACell) {
    // The colour and cell are those expected on an emitted particle, not on the emitter, so each
    // row has to be run.
    struct Row {
        const char* name;
        const char* properties;
        Vec4 color;
        uint16_t cell;
    };
    // A colour with three or five numbers leaves white, and the texture_coords line after the bad
    // colour is still read. A cell keeps its low 16 bits: 70000 - 65536 = 4464. The range row
    // starts and ends at 3, which leaves 3 as the only possible cell and makes the result
    // predictable.
    const Row rows[] = {
        {"three reals", "colour 0.1 0.2 0.3\n texture_coords 2", Vec4(1, 1, 1, 1), 2},
        {"four reals", "colour 0.1 0.2 0.3 0.4", Vec4(0.1f, 0.2f, 0.3f, 0.4f), 0},
        {"five reals", "colour 0.1 0.2 0.3 0.4 0.5", Vec4(1, 1, 1, 1), 0},
        {"a cell past 16 bits", "texture_coords 70000", Vec4(1, 1, 1, 1), 4464},
        {"a cell range", "start_texture_coords 3\n end_texture_coords_range 3", Vec4(1, 1, 1, 1), 3},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        NBParticleSystem3D* system = loadText(techniqueWith(
            tessel::joinText(" emitter Point P\n {\n emission_rate 10\n ", row.properties, "\n }")));
        ASSERT_NE(system, nullptr);

        const std::vector<Emitted> emitted = run(system, "T", 3);

        // The first particle is read next, so an empty run must stop the test.
        ASSERT_FALSE(emitted.empty());
        // Colours are compared exactly, without a tolerance, so the parsed numbers must reach the
        // particle unchanged.
        EXPECT_EQ(emitted[0].color, row.color);
        EXPECT_EQ(emitted[0].cell, row.cell);
    }
}

TEST_F(NBEmitterTranslatorTest, ACopiedTechniqueCarriesEveryEmitterWithItsFields) {
    // One technique holds an emitter of each of eight types, each with fields of its own set, so a
    // field forgotten when copying one type can be told from the others.
    NBParticleSystem3D* system = loadText(techniqueWith(
        " emitter Box B\n {\n box_width 4\n emission_rate 7\n position 1 2 3\n }\n"
        " emitter Circle C\n {\n radius 5\n step 0.5\n emit_random false\n circle_em_angle 0.25\n normal 0 0 "
        "1\n }\n"
        " emitter Line L\n {\n end 1 2 3\n min_increment 0.5\n max_increment 1.5\n max_deviation 2\n }\n"
        " emitter Point P\n {\n velocity dyn_random\n {\n min 1\n max 3\n }\n }\n"
        " emitter Position Q\n {\n random_position false\n add_position 1 1 1\n add_position 2 2 2\n }\n"
        " emitter SphereSurface R\n {\n radius 6\n }\n"
        " emitter MeshSurface M\n {\n mesh_surface_distribution edge\n mesh_name body.obj\n }\n"
        " emitter Slave S\n {\n master_technique_name Lead\n master_emitter_name Source\n }"));
    ASSERT_NE(system, nullptr);

    // The whole system is cloned, so the technique is reached as its only child rather than copied
    // directly.
    NBParticleSystem3D* copy = system->clone();

    ASSERT_EQ(copy->getChildren().size(), 1u);
    auto* technique = dynamic_cast<NBParticleSystem3D*>(copy->getChildren().at(0));
    ASSERT_NE(technique, nullptr);
    // The loop below reads eight entries from both techniques.
    ASSERT_EQ(technique->getEmitters().size(), 8u);
    NBParticleSystem3D* original = techniqueOf(system, "T");
    for (size_t i = 0; i < 8; ++i) {
        const NBEmitter& copied = *technique->getEmitters()[i];
        const NBEmitter& source = *original->getEmitters()[i];
        EXPECT_EQ(typeid(copied), typeid(source));
        EXPECT_EQ(technique->getEmitters()[i]->getName(), original->getEmitters()[i]->getName());
        // A copy must be a separate object of the same class, and it must belong to the copied
        // technique. A plainly copied back pointer would still lead to the original.
        EXPECT_NE(technique->getEmitters()[i], original->getEmitters()[i]);
        EXPECT_EQ(technique->getEmitters()[i]->getTechnique(), technique);
    }
    auto* box = dynamic_cast<TSNBBoxEmitter*>(technique->getEmitter("B"));
    ASSERT_NE(box, nullptr);
    EXPECT_FLOAT_EQ(box->getBoxWidth(), 4);
    // The range is derived from the width, 4 / 2 = 2. Checking both shows that the copy does not
    // end up with the new size and an old range.
    EXPECT_FLOAT_EQ(box->getXRange(), 2);
    EXPECT_FLOAT_EQ(box->getDynEmissionRate()->getValue(0), 7);
    EXPECT_EQ(box->getPosition(), Vec3(1, 2, 3));
    auto* circle = dynamic_cast<NBCircleEmitter*>(technique->getEmitter("C"));
    ASSERT_NE(circle, nullptr);
    EXPECT_FLOAT_EQ(circle->getRadius(), 5);
    EXPECT_FLOAT_EQ(circle->getStep(), 0.5f);
    EXPECT_FALSE(circle->isEmitRandom());
    EXPECT_FLOAT_EQ(circle->getCircleAngle(), 0.25f);
    EXPECT_EQ(circle->getNormal(), Vec3(0, 0, 1));
    // The orientation is compared with the original's instead of a written-out value, so the test
    // only asks that copying keeps it.
    EXPECT_EQ(circle->getOrientation(),
              dynamic_cast<NBCircleEmitter*>(original->getEmitter("C"))->getOrientation());
    auto* line = dynamic_cast<NBLineEmitter*>(technique->getEmitter("L"));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->getEnd(), Vec3(1, 2, 3));
    EXPECT_FLOAT_EQ(line->getMinIncrement(), 0.5f);
    EXPECT_FLOAT_EQ(line->getMaxIncrement(), 1.5f);
    EXPECT_FLOAT_EQ(line->getMaxDeviation(), 2);
    NBEmitter* point = technique->getEmitter("P");
    ASSERT_NE(point, nullptr);
    ASSERT_EQ(point->getDynVelocity()->getType(), NBDynamicAttribute::Type::Random);
    // The copy needs a velocity attribute of its own. Sharing one object would let a change to
    // either emitter reach the other.
    EXPECT_NE(point->getDynVelocity(), original->getEmitter("P")->getDynVelocity());
    EXPECT_FLOAT_EQ(static_cast<NBDynamicAttributeRandom*>(point->getDynVelocity())->getMax(), 3);
    auto* positions = dynamic_cast<NBPositionEmitter*>(technique->getEmitter("Q"));
    ASSERT_NE(positions, nullptr);
    EXPECT_FALSE(positions->isRandomPosition());
    // The count is checked before the second entry is read. That entry also shows that the
    // positions keep their script order.
    ASSERT_EQ(positions->getPositions().size(), 2u);
    EXPECT_EQ(positions->getPositions()[1], Vec3(2, 2, 2));
    auto* sphere = dynamic_cast<NBSphereSurfaceEmitter*>(technique->getEmitter("R"));
    ASSERT_NE(sphere, nullptr);
    EXPECT_FLOAT_EQ(sphere->getRadius(), 6);
    auto* mesh = dynamic_cast<NBMeshSurfaceEmitter*>(technique->getEmitter("M"));
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->getMeshName(), "body.obj");
    // The word edge from the script is held as the number 4.
    EXPECT_EQ(mesh->getDistribution(), 4u);
    auto* slave = dynamic_cast<NBSlaveEmitter*>(technique->getEmitter("S"));
    ASSERT_NE(slave, nullptr);
    EXPECT_EQ(slave->getMasterTechniqueName(), "Lead");
    EXPECT_EQ(slave->getMasterEmitterName(), "Source");
}

TEST_F(NBEmitterTranslatorTest, RunsTheEmittingAndMalformedFixturesSafely) {
    // The script is a bare file name; the loop adds the folder and the extension. The check runs
    // after the simulation, so it sees counts and pools as they stand at the end.
    struct Row {
        const char* script;
        const char* logged; // a line the load or the run must log, or null
        std::function<void(NBParticleSystem3D*)> check;
    };
    // Reports a missing technique by name and returns null. The expectation does not stop the
    // caller, so a check has to test the result before using it.
    const auto technique = [](NBParticleSystem3D* system, const char* name) {
        NBParticleSystem3D* found = techniqueOf(system, name);
        EXPECT_NE(found, nullptr) << name;
        return found;
    };
    const Row rows[] = {
        {"bad_values", nullptr,
         [&](NBParticleSystem3D* system) {
             EXPECT_EQ(system->getName(), "BadValues");
             EXPECT_FLOAT_EQ(system->getScaleY(), 1);
             NBParticleSystem3D* broken = technique(system, "Broken");
             ASSERT_NE(broken, nullptr);
             // A quota of 500 is also what the negative_quota script ends up with.
             EXPECT_EQ(broken->getParticleQuota(), 500u);
             ASSERT_EQ(broken->getEmitters().size(), 2u) << "the Vertex and unknown emitters make nothing";
             // The values 10 and 100 here and on the next line are those expected after loading;
             // this 10 matches the default rate seen in the property test above.
             EXPECT_FLOAT_EQ(broken->getEmitter("Odd")->getDynEmissionRate()->getValue(0), 10);
             EXPECT_FLOAT_EQ(dynamic_cast<NBCircleEmitter*>(broken->getEmitter("Flat"))->getRadius(), 100);
         }},
        {"nameless_system", nullptr,
         [](NBParticleSystem3D* system) { EXPECT_TRUE(system->getChildren().empty()); }},
        {"self_emitting_technique", "refused",
         [&](NBParticleSystem3D* system) {
             NBParticleSystem3D* loop = technique(system, "Loop");
             ASSERT_NE(loop, nullptr);
             // Refused emission may leave no pool at all or a pool with nothing active. Both are
             // accepted, but no particle may be alive.
             const ParticlePool* pool = loop->getEmittedTechniquePool("Loop");
             EXPECT_TRUE(pool == nullptr || pool->getActiveDataCount() == 0);
             EXPECT_EQ(loop->getAliveParticleCount(), 0u);
         }},
        {"mutual_emission", "refused",
         [&](NBParticleSystem3D* system) {
             ASSERT_NE(technique(system, "Left"), nullptr);
             // Two techniques that emit each other could grow without end, so the check is an
             // upper bound and not an exact count.
             EXPECT_LE(technique(system, "Left")->getAliveParticleCount(), 1000u);
         }},
        {"negative_quota", nullptr,
         [&](NBParticleSystem3D* system) {
             NBParticleSystem3D* all = technique(system, "All");
             ASSERT_NE(all, nullptr);
             EXPECT_EQ(all->getParticleQuota(), 500u);
             // Emission asks for 1000 particles and the quota stops it at 500, so the count is
             // exact.
             EXPECT_EQ(all->getAliveParticleCount(), 500u) << "1000 a second for a second fill the quota";
         }},
        {"emitted_technique", nullptr,
         [&](NBParticleSystem3D* system) {
             NBParticleSystem3D* rockets = technique(system, "Rockets");
             ASSERT_NE(rockets, nullptr);
             const ParticlePool* pool = rockets->getEmittedTechniquePool("Sparks");
             ASSERT_NE(pool, nullptr);
             EXPECT_GT(pool->getActiveDataCount(), 0u);
             // The pool must be in use and yet stay small: at least one active technique and at
             // most four.
             EXPECT_LE(pool->getActiveDataCount(), 4u);
         }},
        {"emitted_emitter", nullptr,
         [&](NBParticleSystem3D* system) {
             NBParticleSystem3D* seeds = technique(system, "Seeds");
             ASSERT_NE(seeds, nullptr);
             const ParticlePool* pool = seeds->getEmittedEmitterPool("Sprout");
             ASSERT_NE(pool, nullptr);
             EXPECT_GT(pool->getActiveDataCount(), 0u);
             // The same pattern applies to emitted emitters, with a limit of three.
             EXPECT_LE(pool->getActiveDataCount(), 3u);
         }},
        {"point", nullptr,
         [&](NBParticleSystem3D* system) {
             NBParticleSystem3D* fountain = technique(system, "Fountain");
             ASSERT_NE(fountain, nullptr);
             EXPECT_GT(fountain->getAliveParticleCount(), 0u);
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.script);
        // The capture has to exist before the load, because the expected line may come from the
        // load or from the run.
        LogCapture logs;
        NBParticleSystem3D* system = load(tessel::joinText("fx/scripts/", row.script, ".nimbus"));
        ASSERT_NE(system, nullptr);
        system->startParticleSystem();
        // Ten steps of 0.1 simulate one second, which the counts in the checks are based on.
        step(0.1f, 10);
        // A null entry makes no claim about the log; it does not require the log to be empty.
        if (row.logged) {
            EXPECT_TRUE(logs.sawLineContaining(row.logged));
        }
        row.check(system);
    }
}

} // namespace
} // namespace tessel::test
