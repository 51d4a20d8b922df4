/*
 * Tests the mesh surface emitter from its script properties to the particles it places. The
 * emitter keeps a mesh name, a distribution mode and a scale, and holds a mesh record whose
 * triangles supply the start points and normals. Preparing the technique replaces that record, so
 * a test that adds triangles by hand must do it after the first step. Without triangles no
 * particle is emitted.
 */
#include "nimbus/emitters/NBMeshSurfaceEmitter.h"

#include <gtest/gtest.h>

#include "NimbusScriptSupport.h"
#include "base/TextJoin.h"

namespace tessel::test {
namespace {

using NBMeshSurfaceEmitterTest = NimbusScriptTest;

// Sets the surface normal but no edge or corner normals, which is enough for an emitter left in
// its default distribution.
NBMeshTriangle unitTriangle() {
    NBMeshTriangle triangle;
    triangle.vertex1 = Vec3(0, 0, 0);
    triangle.vertex2 = Vec3(1, 0, 0);
    triangle.vertex3 = Vec3(0, 1, 0);
    triangle.surfaceNormal = Vec3(0, 0, 1);
    return triangle;
}

TEST_F(NBMeshSurfaceEmitterTest, ReadsTheMeshNameDistributionAndScale) {
    struct Row {
        const char* name;
        const char* properties;
        const char* meshName;
        uint32_t distribution;
    };
    // The last two rows hold refused input. An unknown distribution word leaves the earlier
    // heterogeneous_1 (1) in place, and a name of two words leaves the name unset while the
    // distribution after it is still read.
    const Row rows[] = {
        {"fixture words", "mesh_surface_distribution heterogeneous_2\n mesh_name body.obj", "body.obj", 2},
        {"the other name", "mesh_surface_mesh_name skin.obj\n mesh_surface_distribution edge", "skin.obj", 4},
        {"vertex is no word", "mesh_surface_distribution heterogeneous_1\n mesh_surface_distribution vertex",
         "", 1},
        {"two words", "mesh_name a b\n mesh_surface_distribution homogeneous", "", 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The scale follows the row's properties in each script, so it also shows that reading
        // goes on after a refused property.
        NBParticleSystem3D* system =
            loadText(tessel::joinText("system S\n{\n technique T\n {\n  emitter MeshSurface M\n  {\n   ",
                                      row.properties, "\n   mesh_surface_scale 2 3 4\n  }\n }\n}\n"));
        auto* emitter = dynamic_cast<NBMeshSurfaceEmitter*>(firstEmitter(system));
        ASSERT_NE(emitter, nullptr);
        EXPECT_EQ(emitter->getMeshName(), row.meshName);
        EXPECT_EQ(emitter->getDistribution(), row.distribution);
        EXPECT_EQ(emitter->getMeshScale(), Vec3(2, 3, 4));
    }
}

TEST_F(NBMeshSurfaceEmitterTest, AsksForNoParticlesWhileItHasNoTriangles) {
    // A path is loaded from its file; otherwise the inline system is used, whose emitter has no
    // properties at all. Neither leads to any triangles, so ten frames must emit nothing.
    for (const char* script : {"fx/scripts/mesh_surface.nimbus", ""}) {
        SCOPED_TRACE(script);
        NBParticleSystem3D* system =
            *script
                ? load(script)
                : loadText("system S\n{\n technique Skin\n {\n  emitter MeshSurface M\n  {\n  }\n }\n}\n");
        ASSERT_NE(system, nullptr);

        EXPECT_TRUE(run(system, "Skin", 10).empty());
    }
}

TEST_F(NBMeshSurfaceEmitterTest, RebuildsItsRecordWithTheCurrentModeWhenPrepared) {
    NBParticleSystem3D* system = load("fx/scripts/mesh_surface.nimbus");
    ASSERT_NE(system, nullptr);
    auto* emitter = dynamic_cast<NBMeshSurfaceEmitter*>(firstEmitter(system));
    ASSERT_NE(emitter, nullptr);
    ASSERT_NE(emitter->getMeshInfo(), nullptr);
    // The name came after the distribution in the script, so the first record has mode 2 already.
    EXPECT_EQ(emitter->getMeshInfo()->getDistribution(), 2u);
    // Changes the mode after a record already exists. The run below prepares the technique again,
    // and the new record must take this mode, 4, instead of the 2 from the script.
    emitter->setDistribution(NBMeshInfo::kEdge);

    run(system, "Skin", 1);

    ASSERT_NE(emitter->getMeshInfo(), nullptr);
    EXPECT_EQ(emitter->getMeshInfo()->getDistribution(), 4u);
}

TEST_F(NBMeshSurfaceEmitterTest, PlacesParticlesOnItsTrianglesAndAimsThemAlongTheNormal) {
    NBParticleSystem3D* system = loadText(
        "system S\n{\n technique T\n {\n  position 0 0 5\n  emitter MeshSurface M\n  {\n   emission_rate 50\n"
        "   velocity 2\n   auto_direction true\n   angle 0\n   mesh_name sheet\n  }\n }\n}\n");
    ASSERT_NE(system, nullptr);
    auto* emitter = dynamic_cast<NBMeshSurfaceEmitter*>(firstEmitter(system));
    ASSERT_NE(emitter, nullptr);
    // What a mesh loader would do between the technique's preparation and its first emission.
    system->startParticleSystem();
    // Prepares the technique and so replaces the mesh record. Triangles added before this step
    // would be lost with the old record.
    step(0.01f);
    ASSERT_NE(emitter->getMeshInfo(), nullptr);
    emitter->getMeshInfo()->getTriangles().push_back(unitTriangle());
    RecordingListener listener;
    std::vector<Emitted> seen;
    // Copies the values at the moment of emission, because later frames move the particle.
    listener.onEmitted = [&seen](NBParticle3D* particle) {
        seen.push_back({particle->position, particle->initialPosition, particle->direction, particle->color,
                        particle->textureCoordsCurrent, particle->parentEmitter});
    };
    techniqueOf(system, "T")->addListener(&listener);

    // 50 particles a second over 0.5 s is about 25, well above the 10 asked for below.
    step(0.1f, 5);

    // The listener is a local of this test, so it must be taken off before it goes out of scope.
    techniqueOf(system, "T")->removeListener(&listener);
    ASSERT_GE(seen.size(), 10u);
    for (const Emitted& particle : seen) {
        // The triangle lies at z 0 and the technique at z 5: the emitter adds the technique's
        // position to the point on the mesh.
        EXPECT_FLOAT_EQ(particle.position.z, 5);
        EXPECT_GE(particle.position.x, 0.0f);
        EXPECT_GE(particle.position.y, 0.0f);
        EXPECT_LE(particle.position.x + particle.position.y, 1.0f + 1e-5f);
        EXPECT_EQ(particle.initialPosition, particle.position);
        // The surface normal (0, 0, 1) times the velocity 2. The angle of 0 allows no spread, so
        // the comparison can be exact.
        EXPECT_EQ(particle.direction, Vec3(0, 0, 2));
    }
}

TEST_F(NBMeshSurfaceEmitterTest, ACopyKeepsTheNameModeAndScaleButBuildsItsOwnRecord) {
    NBMeshSurfaceEmitter* emitter = NBMeshSurfaceEmitter::create();
    emitter->setDistribution(NBMeshInfo::kHeterogeneous1);
    emitter->setMeshName("body.obj");
    emitter->setMeshScale(Vec3(2, 2, 2));

    auto* copy = dynamic_cast<NBMeshSurfaceEmitter*>(emitter->clone());

    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getMeshName(), "body.obj");
    EXPECT_EQ(copy->getDistribution(), 1u);
    EXPECT_EQ(copy->getMeshScale(), Vec3(2, 2, 2));
    // The copy starts without a record although the source has one, so the two do not share
    // triangles.
    EXPECT_EQ(copy->getMeshInfo(), nullptr);
    EXPECT_NE(emitter->getMeshInfo(), nullptr);
}

} // namespace
} // namespace tessel::test
