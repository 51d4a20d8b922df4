// Meshes drawn on the headless context: a textured quad and a lit cube through a perspective camera,
// ambient light without normals, the transparency decision, batching ids and the refused skins.
#include "3d/Mesh.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "2d/AmbientLight.h"
#include "2d/DirectionLight.h"
#include "2d/Scene.h"
#include "3d/Bone3D.h"
#include "3d/MeshIndexData.h"
#include "3d/MeshSkin.h"
#include "3d/MeshVertexData.h"
#include "3d/Skeleton3D.h"
#include "3d/Sprite3DMaterial.h"
#include "MeshTestSupport.h"
#include "SkeletonTestSupport.h"
#include "base/Director.h"
#include "base/TextJoin.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/Material.h"
#include "renderer/Pass.h"
#include "renderer/Technique.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"
#include "support/LogCapture.h"

namespace tessel::test {

namespace {

using Kind = Sprite3DMaterial::MaterialType;

// Colours are packed as 0xRRGGBBAA, so red is the top byte: 0xFF0000FF gives 255 and 0x00FF00FF
// gives 0.
uint8_t red(uint32_t rgba) {
    return uint8_t(rgba >> 24);
}

} // namespace

class MeshTest : public MeshDrawTest {
protected:
    // A mesh of the record's first part with a built-in material of the kind.
    Mesh* meshOf(const MeshData& record, Kind kind) {
        // Null when the record is refused. The null is passed on instead of asserted here, because
        // a fatal gtest assertion cannot be used in a function that returns a value; the callers
        // check it with ASSERT_NE.
        MeshVertexData* data = MeshVertexData::create(record);
        if (data == nullptr) {
            return nullptr;
        }
        _vertexDatas.push_back(data);
        // The mesh gets part 0 and no skin, and the material below is asked for with false to
        // match. The skinned test builds its mesh itself and passes true.
        Mesh* mesh = Mesh::create("node", data->getMeshIndexDataByIndex(0), nullptr);
        mesh->setMaterial(Sprite3DMaterial::createBuiltInMaterial(kind, false));
        return mesh;
    }

    // mesh->draw only queues a command and _renderer.render() executes it, so the clear between
    // the two wipes the previous picture and not this one. Pixels can be read as soon as this
    // returns.
    void drawOnce(Mesh* mesh, const Vec4& color, uint32_t lightMask = 1) {
        mesh->draw(&_renderer, 0, Mat4::IDENTITY, 0, lightMask, color);
        // glClear leaves the depth buffer untouched while depth writes are off. Without this line,
        // depths left by an earlier draw of the same test could hide the new one.
        glDepthMask(GL_TRUE);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        _renderer.render();
    }

    std::vector<MeshVertexData*> _vertexDatas; // autoreleased; the parts point back at them
};

TEST_F(MeshTest, ATexturedQuadShowsItsTexelsThroughAPerspectiveCamera) {
    lookFrom(Vec3(0, 0, 5));
    // Red, green, blue and white, first row first. The quad spans -1 to 1 on both axes, so the
    // sample points at +-0.5 below fall on the centres of the four texels, far from any edge.
    const uint32_t texels[4] = {0xFF0000FFu, 0x00FF00FFu, 0x0000FFFFu, 0xFFFFFFFFu};
    Mesh* mesh = meshOf(quadRecord(false), Kind::Unlit);
    ASSERT_NE(mesh, nullptr);
    mesh->setTexture(makeTexture2D(2, 2, texels));
    drawOnce(mesh, Vec4(1, 1, 1, 1));

    // The programs flip v, so the texture's first row shows at the top.
    expectColoursAt({
        {"top left", Vec3(-0.5f, 0.5f, 0), texels[0]},
        {"top right", Vec3(0.5f, 0.5f, 0), texels[1]},
        {"bottom left", Vec3(-0.5f, -0.5f, 0), texels[2]},
        {"bottom right", Vec3(0.5f, -0.5f, 0), texels[3]},
        {"outside", Vec3(1.5f, 0, 0), 0x00000000u},
    });
    // At distance 5 half the view is 5 * tan(30) = 2.887 high and wide, so x = -1 lands at (1 - 1
    // / 2.887) / 2 = 0.327 of the width. On a surface 64 pixels wide that is 20.9, cut to 20,
    // which the tolerance of 1 accepts.
    int left = 0;
    int y = 0;
    pixelOf(Vec3(-1, 0, 0), &left, &y);
    EXPECT_NEAR(left, 21, 1) << "a side of 2 at distance 5 spans a third of the 60-degree view";
}

// The same cube is drawn three times: with no light in the scene, with light mask 2 and with light
// mask 1. Only the lights and the mask change between the draws, so any difference in the face
// colours comes from the choice of light.
TEST_F(MeshTest, ADirectionalLightOfTheMeshsMaskLightsFacesByTheirAngleToIt) {
    lookFrom(Vec3(4, 3, 5));
    Mesh* mesh = meshOf(cubeRecord(), Kind::DiffuseNoTexture);
    ASSERT_NE(mesh, nullptr);
    int points[3][2];
    // The order +z, +y, +x fixes the meaning of the indices 0, 1, 2 in every later check. All
    // three faces are turned towards the eye at (4, 3, 5), so none of the points is hidden by
    // another face.
    const Vec3 centres[3] = {Vec3(0, 0, 1), Vec3(0, 1, 0), Vec3(1, 0, 0)};
    for (int i = 0; i < 3; ++i) {
        // The centre of each visible face, a little inside so that the edges do not matter.
        pixelOf(centres[i] * 1.0f, &points[i][0], &points[i][1]);
    }
    // Reads the surface anew on each call, so it reports whichever draw came last and must be
    // called before the next drawOnce.
    auto faceReds = [&]() {
        std::vector<int> reds;
        for (const auto& point : points) {
            reds.push_back(red(pixelAt(point[0], point[1])));
        }
        return reds;
    };

    drawOnce(mesh, Vec4(1, 1, 1, 1));
    EXPECT_EQ(faceReds(), (std::vector<int>{0, 0, 0})) << "no light yet: only the (black) ambient term";

    // Only one directional light reaches the program: the first that is enabled and in the mask.
    DirectionLight* disabled = DirectionLight::create(Vec3(-1, 0, 0), ColorRGB(255, 255, 255));
    // This light is added to the scene first. Were it taken by mistake in the draw with mask 1,
    // the +x face would be lit full and the other two would be black, which the last three checks
    // would catch.
    disabled->setEnabled(false);
    DirectionLight* otherGroup = DirectionLight::create(Vec3(-1, 0, 0), ColorRGB(255, 255, 255));
    // Moves the light out of the group that mask 1 selects and into the one that mask 2 selects.
    // The third light keeps its default flag, which mask 1 matches.
    otherGroup->setLightFlag(2);
    DirectionLight* light = DirectionLight::create(Vec3(-1, -2, -3), ColorRGB(255, 255, 255));
    for (DirectionLight* each : {disabled, otherGroup, light}) {
        scene()->addChild(each);
    }
    drawOnce(mesh, Vec4(1, 1, 1, 1), 2);
    const std::vector<int> fromTheSide = faceReds();
    EXPECT_GT(fromTheSide[2], 240) << "mask 2 takes the light along -x: the +x face is lit full";
    // The light runs along -x, at a right angle to the +z normal, so its term is 0 and only the
    // black ambient term is left.
    EXPECT_EQ(fromTheSide[0], 0);

    drawOnce(mesh, Vec4(1, 1, 1, 1), 1);
    // max(n . -d, 0) for d = (-1, -2, -3) / sqrt(14): 3, 2 and 1 over sqrt(14).
    const std::vector<int> lit = faceReds();
    // With sqrt(14) = 3.742 the factors are 0.802, 0.535 and 0.267. Times 255 they give 204.5,
    // 136.3 and 68.2, and the tolerance of 3 covers rounding in the program and the surface.
    EXPECT_NEAR(lit[0], 204, 3) << "+z";
    EXPECT_NEAR(lit[1], 136, 3) << "+y";
    EXPECT_NEAR(lit[2], 68, 3) << "+x";
}

TEST_F(MeshTest, WithoutNormalsAmbientLightTintsTheColour) {
    lookFrom(Vec3(0, 0, 5));
    Mesh* mesh = meshOf(quadRecord(false), Kind::UnlitNoTexture);
    ASSERT_NE(mesh, nullptr);
    int x = 0;
    int y = 0;
    pixelOf(Vec3(0, 0, 0), &x, &y);

    // A green light shining straight onto the quad. The record has no normals, so the light must
    // have no effect: any share of it would turn the white result greenish.
    scene()->addChild(DirectionLight::create(Vec3(0, 0, -1), ColorRGB(0, 255, 0)));
    drawOnce(mesh, Vec4(1, 1, 1, 1));
    EXPECT_EQ(pixelAt(x, y), 0xFFFFFFFFu) << "no ambient light takes part: the colour stays";

    AmbientLight* ambient = AmbientLight::create(ColorRGB(255, 0, 0));
    // Half of 255 is 127.5, hence the expected red of 128 with a tolerance of 1. The ambient
    // colour multiplies the mesh's white, which is why green and blue drop to 0.
    ambient->setIntensity(0.5f);
    scene()->addChild(ambient);
    drawOnce(mesh, Vec4(1, 1, 1, 1));
    const uint32_t tinted = pixelAt(x, y);
    EXPECT_NEAR(red(tinted), 128, 1);
    // The mask keeps the green and blue bytes only, so red, checked above, and alpha do not take
    // part.
    EXPECT_EQ(tinted & 0x00FFFF00u, 0u) << "green and blue go to 0";
}

TEST_F(MeshTest, TheColourReachesAProgramStateThatReplacedTheOneDrawnBefore) {
    lookFrom(Vec3(0, 0, 5));
    Mesh* mesh = meshOf(quadRecord(false), Kind::UnlitNoTexture);
    ASSERT_NE(mesh, nullptr);
    int x = 0;
    int y = 0;
    pixelOf(Vec3(0, 0, 0), &x, &y);
    drawOnce(mesh, Vec4(1, 0, 0, 1));
    // Proves that the old state holds red before it is cloned. Without that the green result
    // further down would say nothing about the colour being set again.
    ASSERT_EQ(pixelAt(x, y), 0xFF0000FFu);

    // The copy starts with the red the old state holds: only the colour of this draw makes it green.
    GLProgramState* copy = mesh->getGLProgramState()->clone();
    mesh->setGLProgramState(copy);
    // The draw has to go through the copy. If the mesh had kept its old state, that state would be
    // given green as well and the last check would pass for the wrong reason.
    ASSERT_EQ(mesh->getGLProgramState(), copy);
    drawOnce(mesh, Vec4(0, 1, 0, 1));
    EXPECT_EQ(pixelAt(x, y), 0x00FF00FFu);
}

// Each row draws with global order 5. An alpha below 1 or the transparent flag alone is enough to
// move the command to order 0, turn blending on and exclude the mesh from batching.
TEST_F(MeshTest, TransparentMeshesDrawAtOrderZeroWithBlending) {
    struct Row {
        const char* name;
        float alpha;
        bool flagged;
        float expectedOrder;
        bool transparent;
    };
    const Row rows[] = {
        {"opaque", 1.0f, false, 5.0f, false},
        {"half alpha", 0.5f, false, 0.0f, true},
        {"flagged transparent", 1.0f, true, 0.0f, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Mesh* mesh = meshOf(quadRecord(false), Kind::UnlitNoTexture);
        ASSERT_NE(mesh, nullptr);
        mesh->setTransparent(row.flagged);
        mesh->draw(&_renderer, 5.0f, Mat4::IDENTITY, 0, 1, Vec4(1, 1, 1, row.alpha));
        const MeshCommand& command = mesh->getMeshCommand();
        EXPECT_EQ(command.getGlobalOrder(), row.expectedOrder);
        EXPECT_EQ(command.isTransparent(), row.transparent);
        EXPECT_EQ(command.isSkipBatching(), row.transparent);
        EXPECT_TRUE(command.is3D());
        EXPECT_EQ(mesh->getMaterial()->getStateBlock()->isBlend(), row.transparent);
        // Depth writes and face culling stay on for the transparent rows too; of the three state
        // block flags checked, only blending follows the row.
        EXPECT_TRUE(mesh->getMaterial()->getStateBlock()->isDepthWrite());
        EXPECT_TRUE(mesh->getMaterial()->getStateBlock()->isCullFace());
        // Empties the queue, so no row's command is still waiting when the next mesh, or the
        // hidden one below, is drawn.
        _renderer.render();
    }
    Mesh* hidden = meshOf(quadRecord(false), Kind::UnlitNoTexture);
    int calls = 0;
    // The mesh starts visible, so the first setVisible(false) is a change and the second is not:
    // one call in total.
    hidden->setVisibleChangedCallback([&calls] { ++calls; });
    hidden->setVisible(false);
    hidden->setVisible(false);
    EXPECT_EQ(calls, 1) << "the callback runs on a change only";
    // The rows above have already drawn batches. The counter must start from 0 here for the final
    // check to be about the hidden mesh alone.
    _renderer.clearDrawStats();
    hidden->draw(&_renderer, 0, Mat4::IDENTITY, 0, 1, Vec4(1, 1, 1, 1));
    _renderer.render();
    EXPECT_EQ(_renderer.getDrawnBatches(), 0u) << "a hidden mesh queues nothing";
}

TEST_F(MeshTest, TheBatchingIdFollowsTheMeshsOwnBlend) {
    Mesh* mesh = meshOf(quadRecord(false), Kind::Unlit);
    ASSERT_NE(mesh, nullptr);
    // Pins the texture to the shared dummy, so that from here on the blend function is the only
    // thing that changes between the ids compared.
    mesh->setTexture(static_cast<Texture2D*>(nullptr));
    const uint32_t straight = mesh->getMeshCommand().getMaterialID();
    mesh->setBlendFunc(BlendFunc::ADDITIVE);
    EXPECT_NE(mesh->getMeshCommand().getMaterialID(), straight);
    EXPECT_EQ(mesh->getMaterial()->getStateBlock()->getBlendSrc(), BlendFunc::ADDITIVE.src);
    EXPECT_EQ(mesh->getMaterial()->getStateBlock()->getBlendDst(), BlendFunc::ADDITIVE.dst);
    mesh->setBlendFunc(BlendFunc::ALPHA_NON_PREMULTIPLIED);
    // Going back to the first blend gives the first id again. The id is therefore worked out from
    // the mesh's state and is not a running number, which is what lets equal meshes share a batch.
    EXPECT_EQ(mesh->getMeshCommand().getMaterialID(), straight);

    // A blend set before the material is applied when the material arrives.
    Mesh* early = Mesh::create("early", mesh->getMeshIndexData(), nullptr);
    // There is no state block to write to yet, so the mesh remembers the blend and reports it as
    // dirty. setMaterial then applies it and clears the mark.
    early->setBlendFunc(BlendFunc::ADDITIVE);
    EXPECT_TRUE(early->isBlendDirty());
    early->setMaterial(Sprite3DMaterial::createBuiltInMaterial(Kind::Unlit, false));
    EXPECT_FALSE(early->isBlendDirty());
    EXPECT_EQ(early->getMaterial()->getStateBlock()->getBlendSrc(), BlendFunc::ADDITIVE.src);
}

TEST_F(MeshTest, AMissingTextureIsTheOneSharedDummyTexture) {
    Mesh* mesh = meshOf(quadRecord(false), Kind::Unlit);
    ASSERT_NE(mesh, nullptr);
    TextureCache* cache = Director::getInstance()->getTextureCache();
    // Depends on TearDown emptying the texture cache after each test, and shows that neither
    // creating the mesh nor giving it a material makes the dummy.
    EXPECT_EQ(cache->getTextureForKey(Mesh::kDummyTextureKey), nullptr);
    mesh->setTexture(static_cast<Texture2D*>(nullptr));
    Texture2D* dummy = cache->getTextureForKey(Mesh::kDummyTextureKey);
    ASSERT_NE(dummy, nullptr);
    EXPECT_EQ(mesh->getTexture(), dummy);
    // The texture has to reach the material's pass as well as the mesh, since the pass is what the
    // draw binds.
    EXPECT_EQ(mesh->getMaterial()->getTechnique()->getPassByIndex(0)->getTexture(), dummy);
    mesh->setTexture(std::string("no/such/texture.png"));
    EXPECT_EQ(mesh->getTexture(), dummy) << "made once, then reused";
}

TEST_F(MeshTest, ASkinnedMeshIsDrawnWhereItsBonesPutIt) {
    lookFrom(Vec3(0, 0, 5));
    // A square of half size 0.5 around the origin; its left half weighs on bone 0, its right on bone 1.
    MeshData record;
    // The byte sizes add up to 52, so a vertex is 13 floats. The insert below must follow this
    // order exactly: 3 for position, 4 weights, 4 bone indices, 2 for the texture coordinate.
    record.attributes = {{3, GL_FLOAT, GLProgram::VERTEX_ATTRIB_POSITION, 12},
                         {4, GL_FLOAT, GLProgram::VERTEX_ATTRIB_BLEND_WEIGHT, 16},
                         {4, GL_FLOAT, GLProgram::VERTEX_ATTRIB_BLEND_INDEX, 16},
                         {2, GL_FLOAT, GLProgram::VERTEX_ATTRIB_TEX_COORD, 8}};
    const float corners[4][2] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
    for (const auto& corner : corners) {
        // The index refers to the list of names given to MeshSkin::create, where 0 is root and 1
        // is tip. Each vertex gives its whole weight of 1 to that one bone, so no vertex is
        // blended between the two.
        const float bone = corner[0] < 0 ? 0.0f : 1.0f;
        record.vertexFloats.insert(record.vertexFloats.end(),
                                   {corner[0], corner[1], 0, 1, 0, 0, 0, bone, 0, 0, 0, 0.5f, 0.5f});
    }
    record.partIndices = {{0, 1, 2, 0, 2, 3}};
    NodeDatas nodes;
    nodes.skeletonRoots.push_back(makeNode("root", Mat4::IDENTITY, {makeNode("tip", Mat4::IDENTITY)}));
    Skeleton3D* skeleton = Skeleton3D::create(nodes.skeletonRoots);
    skeleton->updateBoneMatrix();
    MeshVertexData* data = MeshVertexData::create(record);
    ASSERT_NE(data, nullptr);
    // With identity inverse bind poses and identity bones the skin leaves the square where the
    // record puts it, so any shift seen later comes from the tip bone.
    MeshSkin* skin = MeshSkin::create(skeleton, {"root", "tip"}, {Mat4::IDENTITY, Mat4::IDENTITY});
    Mesh* mesh = Mesh::create("strip", data->getMeshIndexDataByIndex(0), skin);
    ASSERT_NE(mesh, nullptr);
    mesh->setMaterial(Sprite3DMaterial::createBuiltInMaterial(Kind::Unlit, true));
    const uint32_t white = 0xFFFFFFFFu;
    mesh->setTexture(makeTexture2D(1, 1, &white));

    // The texture is one white texel and the mesh colour is white, so a covered pixel is exactly
    // white and an uncovered one shows the clear colour.
    auto coveredAt = [this](const Vec3& world) {
        int x = 0;
        int y = 0;
        pixelOf(world, &x, &y);
        return pixelAt(x, y) == 0xFFFFFFFFu;
    };
    drawOnce(mesh, Vec4(1, 1, 1, 1));
    EXPECT_TRUE(coveredAt(Vec3(0, 0.25f, 0)));
    EXPECT_FALSE(coveredAt(Vec3(1.25f, 0.25f, 0)));

    // The tip bone moves 1 to the right: the right edge follows, the left one stays.
    const Vec3 moved(1, 0, 0);
    skeleton->getBoneByName("tip")->setAnimationValue(&moved, nullptr, nullptr, this, 1.0f);
    skeleton->updateBoneMatrix();
    drawOnce(mesh, Vec4(1, 1, 1, 1));
    // The right corners move from x = 0.5 to 1.5, which now covers 1.25. The left corners stay at
    // -0.5, so -0.4 is inside the shape and -0.6 is outside.
    EXPECT_TRUE(coveredAt(Vec3(1.25f, 0.25f, 0))) << "stretched by the tip bone";
    EXPECT_TRUE(coveredAt(Vec3(-0.4f, 0.25f, 0)));
    EXPECT_FALSE(coveredAt(Vec3(-0.6f, 0.25f, 0))) << "the root bone did not move";
}

TEST_F(MeshTest, ASkinOfMoreBonesThanTheProgramsHoldIsRefused) {
    // The log texts checked below name the number 60, so the test only makes sense when the driver
    // does not lower the limit.
    ASSERT_EQ(Mesh::getMaxSkinBones(), Mesh::kMaxSkinBones) << "llvmpipe holds the whole palette";
    NodeDatas nodes;
    std::vector<NodeData*> children;
    std::vector<std::string> names = {"root"};
    // With root this makes 61 names, one above the limit. The first 60 of them, root to bone59,
    // form the largest skin that must still be accepted.
    for (int i = 1; i <= 60; ++i) {
        names.push_back(tessel::joinText("bone", i));
        children.push_back(makeNode(names.back(), Mat4::IDENTITY));
    }
    nodes.skeletonRoots.push_back(makeNode("root", Mat4::IDENTITY, children));
    Skeleton3D* skeleton = Skeleton3D::create(nodes.skeletonRoots);
    MeshVertexData* data = MeshVertexData::create(quadRecord(false));
    ASSERT_NE(data, nullptr);
    MeshIndexData* part = data->getMeshIndexDataByIndex(0);

    std::vector<std::string> sixty(names.begin(), names.begin() + 60);
    MeshSkin* fits = MeshSkin::create(skeleton, sixty, std::vector<Mat4>(60));
    MeshSkin* tooMany = MeshSkin::create(skeleton, names, std::vector<Mat4>(61));
    ASSERT_NE(fits, nullptr);
    ASSERT_NE(tooMany, nullptr);
    // Starts after the skeleton, vertex data and skins exist, so the empty log expected below
    // concerns the creation of the mesh alone.
    LogCapture logs;
    Mesh* mesh = Mesh::create("sixty", part, fits);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->getSkin(), fits);
    EXPECT_TRUE(logs.takeLines().empty());

    EXPECT_EQ(Mesh::create("sixty-one", part, tooMany), nullptr);
    EXPECT_TRUE(logs.sawLineContaining("skin of 61 bones, above the 60"));
    // An existing mesh goes through a different path from create: it reports false and logs a text
    // of its own, and the skin it already has must survive.
    EXPECT_FALSE(mesh->setSkin(tooMany));
    EXPECT_EQ(mesh->getSkin(), fits) << "the mesh keeps the skin it had";
    EXPECT_TRUE(logs.sawLineContaining("refuses a skin of 61 bones"));
}

} // namespace tessel::test
