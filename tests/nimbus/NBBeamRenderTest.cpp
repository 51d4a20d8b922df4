// The beam render: its script properties, the wandering of a beam's points towards their targets, and
// a beam drawn from its technique to its particle.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "NimbusRenderSupport.h"
#include "NimbusScriptSupport.h"
#include "base/TextJoin.h"
#include "nimbus/core/NBParticleSystem3D.h"
#include "nimbus/renderers/NBBeamRender.h"
#include "nimbus/renderers/NBBillboardChain.h"
#include "nimbus/renderers/NBParticle3DBeamVisualData.h"
#include "support/LogCapture.h"

namespace tessel::test {
namespace {

// Builds beam systems from script text, so the tests below go through the parser, the emitter and
// the renderer together rather than setting up a beam by hand.
class NBBeamRenderTest : public NimbusScriptTest {
protected:
    /// A started system of one technique "T" with the beam block's properties and one still particle
    /// emitted at (30, 0, 0) by the first step.
    NBParticleSystem3D* startBeam(const std::string& properties, unsigned int quota = 1) {
        // With velocity 0 the particles stay where they were emitted, and a time_to_live of 1000
        // keeps them alive through the short steps of the tests, so the beam's end is a fixed
        // point.
        NBParticleSystem3D* system = loadText(tessel::joinText(
            "system S\n{\n technique T\n {\n  visual_particle_quota ", quota, "\n  renderer Beam\n  {\n",
            properties,
            "\n  }\n  emitter Point\n  {\n   emission_rate 1000\n   time_to_live 1000\n   velocity 0\n"
            "   position 30 0 0\n  }\n }\n}\n"));
        // Null when the script did not load; the callers assert on it before they go on.
        if (system == nullptr) {
            return nullptr;
        }
        system->startParticleSystem();
        // At 1000 particles a second this step would emit about 10, so the quota decides how many
        // there are.
        step(0.01f);
        return system;
    }
    // Null when no particle is active. The cast is unchecked and relies on the pool's active list
    // holding NBParticle3D objects here.
    static NBParticle3D* firstParticle(NBParticleSystem3D* technique) {
        const auto& active = technique->getParticlePool().getActiveDataList();
        return active.empty() ? nullptr : static_cast<NBParticle3D*>(active.front());
    }
};

TEST_F(NBBeamRenderTest, ReadsItsPropertiesWithTheirDefaults) {
    LogCapture capture;
    // "Plain" leaves the block empty to show the defaults, "Set" changes the properties checked
    // below, and "Big" gives a segment count that is too high and a direction that is no known
    // word. The segment count is written as number_of_segments in one and beam_number_segments in
    // the other, and both spellings are read.
    NBParticleSystem3D* system = loadText(
        "system S\n{\n technique Plain\n {\n  renderer Beam\n  {\n  }\n }\n"
        " technique Set\n {\n  renderer Beam\n  {\n   beam_update_interval 0.5\n   beam_deviation 7\n"
        "   number_of_segments 4\n   beam_jump_segments true\n   beam_texcoord_direction tcd_u\n"
        "   beam_vertex_colours true\n   max_elements 12\n  }\n }\n"
        " technique Big\n {\n  renderer Beam\n  {\n   beam_number_segments 1000\n"
        "   beam_texcoord_direction sideways\n  }\n }\n}\n");
    ASSERT_NE(system, nullptr);
    // The cast gives null for another kind of renderer, so the three assertions below also check
    // that "Beam" made the right class.
    auto* plain = dynamic_cast<NBBeamRender*>(techniqueOf(system, "Plain")->getRender());
    auto* set = dynamic_cast<NBBeamRender*>(techniqueOf(system, "Set")->getRender());
    auto* big = dynamic_cast<NBBeamRender*>(techniqueOf(system, "Big")->getRender());
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(set, nullptr);
    ASSERT_NE(big, nullptr);
    EXPECT_TRUE(plain->isIgnoreParentRotation());
    EXPECT_EQ(plain->getUpdateInterval(), 0.1f);
    EXPECT_EQ(plain->getDeviation(), 300.0f);
    EXPECT_EQ(plain->getNumberOfSegments(), 2u);
    EXPECT_FALSE(plain->isJump());
    EXPECT_EQ(plain->getTexCoordDirection(), 1);
    EXPECT_FALSE(plain->getUseVertexColours());
    EXPECT_EQ(plain->getMaxChainElements(), 10u);
    EXPECT_EQ(set->getUpdateInterval(), 0.5f);
    EXPECT_EQ(set->getDeviation(), 7.0f);
    EXPECT_EQ(set->getNumberOfSegments(), 4u);
    EXPECT_TRUE(set->isJump());
    // tcd_u is read as 0; the default is 1.
    EXPECT_EQ(set->getTexCoordDirection(), 0);
    EXPECT_TRUE(set->getUseVertexColours());
    EXPECT_EQ(set->getMaxChainElements(), 12u);
    EXPECT_EQ(big->getNumberOfSegments(), 100u) << "the points a beam can hold";
    EXPECT_TRUE(capture.sawLineContaining("beam of 1000 segments cut to 100"));
    // The unknown word "sideways" leaves the default in place.
    EXPECT_EQ(big->getTexCoordDirection(), 1);

    // Cloned from "Set" because its values differ from the defaults, so a clone that copied
    // nothing would fail here.
    auto* copy = dynamic_cast<NBBeamRender*>(set->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getDeviation(), 7.0f);
    EXPECT_EQ(copy->getNumberOfSegments(), 4u);
    EXPECT_TRUE(copy->isJump());
    EXPECT_TRUE(copy->getUseVertexColours());
}

// Two segments put their targets at 1/3 and 2/3 of the way from the technique to the particle. For
// an end at (30, 0, 0) these are (10, 0, 0) and (20, 0, 0), each then pushed 5 units at a right
// angle to the line.
TEST_F(NBBeamRenderTest, TargetsLieAlongTheWayPushedByTheDeviation) {
    NBParticleSystem3D* system = startBeam("   beam_deviation 5\n   number_of_segments 2");
    ASSERT_NE(system, nullptr);
    NBParticleSystem3D* technique = techniqueOf(system, "T");
    auto* beam = dynamic_cast<NBBeamRender*>(technique->getRender());
    NBParticle3D* particle = firstParticle(technique);
    ASSERT_NE(beam, nullptr);
    ASSERT_NE(particle, nullptr);
    auto* data = static_cast<NBParticle3DBeamVisualData*>(particle->visualData);
    ASSERT_NE(data, nullptr);
    // The quota is one and its particle holds the only visual data, so none is free.
    EXPECT_EQ(beam->getFreeVisualDataCount(), 0u);
    // With the time run out, the next updateRender() picks new targets instead of waiting for the
    // interval.
    data->timeSinceLastUpdate = 0.0f;
    beam->updateRender(particle, 0.01f, true);
    // The targets are relative to the technique, so the particle's position is brought into the
    // same frame.
    const Vec3 end = particle->position - technique->getDerivedPosition();
    // With an end of zero length the dot product below would be zero for a push in any direction.
    ASSERT_GT(end.length(), 1.0f);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const Vec3 onTheLine = end * ((i + 1) / 3.0f);
        const Vec3 push = data->destinationHalf[i] - onTheLine;
        EXPECT_NEAR(push.length(), 5.0f, 1e-3f);
        // The product grows with the length of the line, about 30 here, hence the wider tolerance
        // than for the length of the push.
        EXPECT_NEAR(push.dot(end), 0.0f, 1e-2f) << "away from the line, not along it";
    }
    // The time counts down: it was filled up with the default interval of 0.1 and the step of 0.01
    // taken off in the same call.
    EXPECT_NEAR(data->timeSinceLastUpdate, 0.1f - 0.01f, 1e-6f);
}

// Gliding covers a share of the remaining way given by the step, so 0.5 takes the point from (0,
// 0, 0) half way to (10, 20, 0), which is (5, 10, 0). Jumping puts it on the target at once.
TEST_F(NBBeamRenderTest, PointsGlideTowardsTheirTargetsOrJump) {
    for (bool jump : {false, true}) {
        SCOPED_TRACE(jump ? "jump" : "glide");
        // The long interval keeps updateRender() from picking new targets over the ones set by
        // hand below.
        NBParticleSystem3D* system = startBeam(tessel::joinText(
            "   beam_jump_segments ", (jump ? "true" : "false"), "\n   update_interval 100"));
        ASSERT_NE(system, nullptr);
        NBParticleSystem3D* technique = techniqueOf(system, "T");
        auto* beam = dynamic_cast<NBBeamRender*>(technique->getRender());
        NBParticle3D* particle = firstParticle(technique);
        ASSERT_NE(particle, nullptr);
        auto* data = static_cast<NBParticle3DBeamVisualData*>(particle->visualData);
        ASSERT_NE(data, nullptr);
        data->half[0] = Vec3(0, 0, 0);
        data->destinationHalf[0] = Vec3(10, 20, 0);
        // This point is already on its target, so it must not move in either mode.
        data->half[1] = Vec3(4, 4, 4);
        data->destinationHalf[1] = Vec3(4, 4, 4);
        beam->updateRender(particle, 0.5f, true);
        EXPECT_EQ(data->half[0], jump ? Vec3(10, 20, 0) : Vec3(5, 10, 0));
        EXPECT_EQ(data->half[1], Vec3(4, 4, 4));
    }
}

// Visual data goes back to the free list for a later particle, and its chain is collapsed to zero
// width so that the old beam no longer shows.
TEST_F(NBBeamRenderTest, AnExpiredParticleGivesItsBeamBackCollapsed) {
    // With two particles, one keeps its beam, and the free count of 1 afterwards shows that only
    // the expired one gave its data back.
    NBParticleSystem3D* system = startBeam("", 2);
    ASSERT_NE(system, nullptr);
    NBParticleSystem3D* technique = techniqueOf(system, "T");
    auto* beam = dynamic_cast<NBBeamRender*>(technique->getRender());
    ASSERT_NE(beam, nullptr);
    ASSERT_EQ(technique->getAliveParticleCount(), 2u);
    EXPECT_EQ(beam->getFreeVisualDataCount(), 0u);
    NBParticle3D* particle = firstParticle(technique);
    // Held in a local because particleExpired() clears the particle's own pointer, while the chain
    // index is still needed to look at the elements.
    auto* data = static_cast<NBParticle3DBeamVisualData*>(particle->visualData);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(beam->getChain()->getChainElement(data->chainIndex, 0).width, 50.0f) << "the default width";
    // Called directly, as the particle's time_to_live of 1000 would not run out in this test.
    beam->particleExpired(technique, particle);
    EXPECT_EQ(particle->visualData, nullptr);
    EXPECT_EQ(beam->getFreeVisualDataCount(), 1u);
    for (size_t i = 0; i < beam->getMaxChainElements(); ++i) {
        EXPECT_EQ(beam->getChain()->getChainElement(data->chainIndex, i).width, 0.0f);
    }
    // Unpreparing drops the chain, so the checks on its elements have to come before this call.
    technique->unPrepared();
    EXPECT_EQ(beam->getChain(), nullptr);
}

class NBBeamRenderPixelTest : public NimbusRenderTest {};

TEST_F(NBBeamRenderPixelTest, ABeamReachesFromItsTechniqueToItsParticle) {
    // Without deviation the beam stays a straight line along x, so fixed pixels can be tested. The
    // vertex colours are turned on so that the strip is drawn in the particle's colour, white
    // here.
    const std::string name =
        writeScript("beam.nimbus",
                    "system B\n{\n technique T\n {\n  visual_particle_quota 1\n  default_particle_width 6\n"
                    "  renderer Beam\n  {\n   beam_deviation 0\n   beam_vertex_colours true\n"
                    "   max_elements 20\n  }\n"
                    "  emitter Point\n  {\n   emission_rate 100\n   time_to_live 1000\n   velocity 0\n"
                    "   position 40 0 0\n  }\n }\n}\n");
    NBParticleSystem3D* system = showInScene(name);
    ASSERT_NE(system, nullptr);
    stepFrames(2);
    const RgbaPixels pixels = drawScene();
    // A straight white strip from the origin (the technique) to x = 38 (19 / 20 of the way).
    for (float x : {2.0f, 20.0f, 36.0f}) {
        int px = 0;
        int py = 0;
        screenOf(x, 0, &px, &py);
        EXPECT_EQ(pixels.at(px, py), 0xFFFFFFFFu) << "on the beam at " << x;
    }
    int px = 0;
    int py = 0;
    // The width of 6 reaches 3 units to either side of the line, so a point 10 units away lies
    // clear of it.
    screenOf(20, 10, &px, &py);
    EXPECT_EQ(pixels.at(px, py), kBlack) << "beside it";
    screenOf(-10, 0, &px, &py);
    EXPECT_EQ(pixels.at(px, py), kBlack) << "behind the technique";
}

} // namespace
} // namespace tessel::test
