// The entity render: the model file an "Entity" block names, models drawn where their particles are, and
// what a model that does not load, or a name leaving the resource folders, leaves.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "ModelFixture.h"
#include "NimbusRenderSupport.h"
#include "base/TextJoin.h"
#include "nimbus/core/NBParticleSystem3D.h"
#include "nimbus/renderers/NBParticle3DModelRender.h"
#include "support/LogCapture.h"

namespace tessel::test {
namespace {

// Runs scripts with an Entity renderer and checks which model file results, how the model is sized
// and drawn, and what remains when there is no usable model. The helpers write a cube model and a
// script into the test's folder; both must be there before the system loads. The first two tests
// go on through stepping and drawing, while the table test stops after loading, because the model
// file name is settled by then. Log lines are captured to tell a quiet refusal from a reported
// one.
constexpr uint32_t kFlare = 0xFF8000FFu;

class NBParticle3DModelRenderTest : public NimbusRenderTest {
protected:
    /// A unit cube about its origin as "fx/models/cube.t3b" of the test's folder.
    void writeCube() {
        fixtures::Model model = fixtures::unskinnedCube();
        // The node's transform is replaced with the identity, so that nothing moves or scales the
        // cube and its size stays 1 x 1 x 1, which the drawing test relies on.
        model.nodes[0].transform = fixtures::identity();
        const std::vector<uint8_t> bytes = fixtures::writeT3b(model, 0, 7);
        const std::filesystem::path path = folder().path() / "fx/models/cube.t3b";
        // An output stream does not create missing folders, so they are made first. The stream is
        // a temporary, closed at the end of its statement, so the file is complete when this
        // method returns.
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    /// A one-technique script whose Entity block holds `block` and whose one still particle sits at the
    /// origin, 20 x 20 x 20.
    std::string entityScript(const std::string& name, const std::string& block) {
        // The block is put in without a line end of its own; the text after it starts with one, so
        // an empty block also gives a well-formed script.
        return writeScript(
            name, tessel::joinText("system E\n{\n technique T\n {\n  visual_particle_quota 1\n"
                                   "  material RenderFlareMat\n  default_particle_width 20\n"
                                   "  default_particle_height 20\n  default_particle_depth 20\n"
                                   "  renderer Entity\n  {\n",
                                   block,
                                   "\n  }\n  emitter Point\n  {\n   emission_rate 100\n   time_to_live 1000\n"
                                   "   velocity 0\n  }\n }\n}\n"));
    }
    static NBRender* renderOf(NBParticleSystem3D* system) {
        if (system == nullptr || system->getChildren().empty()) {
            return nullptr;
        }
        return static_cast<NBParticleSystem3D*>(system->getChildren().at(0))->getRender();
    }
};

TEST_F(NBParticle3DModelRenderTest, DrawsTheModelSizedByItsParticle) {
    writeSolidTexture("flare.png", kFlare);
    writeCube();
    NBParticleSystem3D* system =
        showInScene(entityScript("entity.nimbus", "   mesh_name fx/models/cube.obj"));
    auto* render = dynamic_cast<NBParticle3DModelRender*>(renderOf(system));
    ASSERT_NE(render, nullptr);
    // The script names an .obj file, but the render looks for the .t3b file of the same name,
    // which is the one writeCube made.
    EXPECT_EQ(render->getModelFile(), "fx/models/cube.t3b");
    EXPECT_TRUE(render->isIgnoreParentRotation());
    stepFrames(2);
    const RgbaPixels pixels = drawScene();
    ASSERT_EQ(render->getModels().size(), 1u);
    // The size is that of the unscaled model. Dividing the particle's 20 by 1 gives the scale of
    // 20 on each axis.
    EXPECT_EQ(render->getModelSize(), Vec3(1, 1, 1));
    EXPECT_TRUE(render->isVisible());
    // The cube scaled to 20 covers the middle; the corners of the surface stay dark.
    EXPECT_NE(pixels.at(32, 32), kBlack);
    int x = 0;
    int y = 0;
    // The front face reaches about 6 pixels from the centre: 7 units is about 3.9 pixels and
    // inside, 16 units about 8.9 and outside. The test asks only for a pixel that is not black, so
    // the model's exact shade is left open.
    screenOf(7, 7, &x, &y);
    EXPECT_NE(pixels.at(x, y), kBlack) << "inside the front face";
    screenOf(16, 16, &x, &y);
    EXPECT_EQ(pixels.at(x, y), kBlack) << "outside the cube";
    EXPECT_GT(litPixels(pixels), 10 * 10);
    EXPECT_LT(litPixels(pixels), 16 * 16);
}

TEST_F(NBParticle3DModelRenderTest, AModelThatDoesNotLoadHidesTheRenderWithOneLogLine) {
    LogCapture capture;
    const std::string name =
        writeScript("missing_model.nimbus",
                    "system E\n{\n technique T\n {\n  visual_particle_quota 5\n"
                    "  renderer Entity\n  {\n   mesh_name fx/models/none.obj\n  }\n"
                    "  emitter Point\n  {\n   emission_rate 100\n   time_to_live 1000\n  }\n }\n}\n");
    NBParticleSystem3D* system = showInScene(name);
    auto* render = dynamic_cast<NBParticle3DModelRender*>(renderOf(system));
    ASSERT_NE(render, nullptr);
    stepFrames(2);
    drawScene();
    EXPECT_FALSE(render->isVisible());
    EXPECT_TRUE(render->getModels().empty());
    int lines = 0;
    // Lines are matched by the .t3b name, since that is the file looked for in place of the
    // script's .obj. Taking the lines also empties the capture, so the check after the next
    // drawing sees only new ones.
    for (const std::string& line : capture.takeLines()) {
        lines += line.find("none.t3b") != std::string::npos ? 1 : 0;
    }
    EXPECT_EQ(lines, 2) << "the model file's own line and the render's, not one per quota slot";
    drawScene();
    EXPECT_FALSE(capture.sawLineContaining("none.t3b")) << "a hidden render tries no more";
}

TEST_F(NBParticle3DModelRenderTest, AnEntityBlockNeedsAMeshNameInsideTheResourceFolders) {
    struct Row {
        const char* block;
        bool makesRender;
        const char* modelFile;
        const char* logged;
    };
    // The text after the last dot is replaced, so "fx/c.obj" gives "fx/c.t3b"; a name without a
    // dot leaves just "t3b". When mesh_name is repeated, the last one counts. Climbing out with
    // ".." and starting at the root are both refused with a log line, while a block without a name
    // makes no render and expects no particular line.
    const Row rows[] = {
        {"", false, "", nullptr},
        {"   mesh_name ring", true, "t3b", nullptr},
        {"   mesh_name a.b.obj\n   mesh_name fx/c.obj", true, "fx/c.t3b", nullptr},
        {"   mesh_name ../../outside.obj", false, "", "leaves the resource folders"},
        {"   mesh_name /etc/model.obj", false, "", "leaves the resource folders"},
    };
    int count = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.block);
        // A capture for each row keeps a line logged by one refused name from satisfying the check
        // of the next.
        LogCapture capture;
        NBParticleSystem3D* system = NBParticleSystem3D::create();
        // Loading must succeed for the refused rows too: a bad mesh name costs the technique its
        // render, not the whole system.
        ASSERT_TRUE(system->initWithFilePath(
            entityScript(tessel::joinText("entity", ++count, ".nimbus"), row.block)));
        auto* render = dynamic_cast<NBParticle3DModelRender*>(renderOf(system));
        // A null here covers both a missing render and one of another kind, so the file name is
        // compared only when the cast succeeded.
        EXPECT_EQ(render != nullptr, row.makesRender);
        if (render) {
            EXPECT_EQ(render->getModelFile(), row.modelFile);
        }
        if (row.logged) {
            EXPECT_TRUE(capture.sawLineContaining(row.logged));
        }
    }
}

} // namespace
} // namespace tessel::test
