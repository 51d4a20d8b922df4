// 3D sprites from generated model files: what a model's nodes become, the cache, attachment nodes, the
// world box, and pixels of a textured cube, lit and unlit, through a perspective camera.
#include "3d/Sprite3D.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "2d/Camera.h"
#include "2d/DirectionLight.h"
#include "2d/Scene.h"
#include "3d/AttachNode.h"
#include "3d/Bone3D.h"
#include "3d/MaterialData.h"
#include "3d/Mesh.h"
#include "3d/MeshData.h"
#include "3d/MeshIndexData.h"
#include "3d/MeshSkin.h"
#include "3d/MeshVertexData.h"
#include "3d/NodeData.h"
#include "3d/Skeleton3D.h"
#include "3d/Sprite3DCache.h"
#include "3d/Sprite3DMaterial.h"
#include "Sprite3DTestSupport.h"
#include "base/TextJoin.h"
#include "renderer/GLProgramState.h"
#include "renderer/Material.h"
#include "renderer/RenderState.h"
#include "renderer/Texture2D.h"

namespace tessel::test {

namespace fx = fixtures;

namespace {

// The six face colours of faceCube, in its face order, and two unused texels.
const std::vector<uint32_t> kFaceTexels = {0xFF0000FFu, 0x00FF00FFu, 0x0000FFFFu, 0xFFFF00FFu,
                                           0xFF00FFFFu, 0x00FFFFFFu, 0x808080FFu, 0x808080FFu};

// Texels are written as 0xRRGGBBAA, so red is the top byte: 0xFFFF00FF gives 255 and 0x00FF00FF
// gives 0.
uint8_t redChannel(uint32_t rgba) {
    return uint8_t(rgba >> 24);
}

// Looks at direct children only and keeps their order, which the tests compare with the order of
// the model's nodes. Children of another type are passed over, and a sprite below a child is not
// found.
std::vector<Sprite3D*> childSprites(Node* node) {
    std::vector<Sprite3D*> sprites;
    for (Node* child : node->getChildren()) {
        if (auto* sprite = dynamic_cast<Sprite3D*>(child)) {
            sprites.push_back(sprite);
        }
    }
    return sprites;
}

} // namespace

class Sprite3DTest : public Sprite3DDrawTest {};

TEST_F(Sprite3DTest, ModelFilesAreChosenByTheirExtensionInAnyCase) {
    const fx::Model cube = faceCube("faces.png");
    putPng("faces.png", kFaceTexels);
    putT3b("Cube.T3B", cube);
    putFile("cube.t3t", fx::writeT3t(cube, "1.2"));
    putFile("shapes.obj", fx::twoShapeObj("shapes.mtl"));
    putFile("shapes.mtl", fx::twoMaterialMtl("faces.png"));
    // This file holds the same valid model data as Cube.T3B, so its refusal can only come from the
    // extension.
    putT3b("cube.fbx", cube);

    struct Row {
        const char* path;
        bool loads;
        const char* logLine; // for a refused file
    };
    const Row rows[] = {
        {"Cube.T3B", true, nullptr},
        {"cube.t3t", true, nullptr},
        {"shapes.obj", true, nullptr},
        {"cube.fbx", false, "'cube.fbx' is not a model file"},
        {"missing.t3b", false, "'missing.t3b' not found"},
        {"no-extension", false, "'no-extension' is not a model file"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.path);
        // Lines of earlier rows are dropped, so that a match below belongs to this row.
        _log.takeLines();
        Sprite3D* sprite = Sprite3D::create(row.path);
        EXPECT_EQ(sprite != nullptr, row.loads);
        if (sprite != nullptr) {
            EXPECT_GT(sprite->getMeshVertexDataCount(), 0u);
            EXPECT_NE(sprite->getSkeleton(), nullptr);
        } else {
            EXPECT_TRUE(logged(row.logLine));
        }
    }
    // Three of the six rows load, each under a path of its own, which makes three entries.
    EXPECT_EQ(Sprite3DCache::getInstance()->getSpriteDataCount(), 3u) << "refused files are not cached";
}

// With a single model node there is no child sprite: the node's id, transform and mesh all go to
// the sprite itself.
TEST_F(Sprite3DTest, OneModelNodePutsItsMeshOnTheSpriteItself) {
    fx::Model cube = faceCube("faces.png");
    cube.nodes[0].transform = fx::translation(1, 2, 3);
    Sprite3D* sprite = Sprite3D::create(putT3b("cube.t3b", cube));
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getName(), "cube") << "the sprite takes the node's id";
    EXPECT_EQ(sprite->getPosition3D(), Vec3(1, 2, 3)) << "and the node's transform";
    ASSERT_EQ(sprite->getMeshCount(), 1u);
    EXPECT_TRUE(childSprites(sprite).empty());
    Mesh* mesh = sprite->getMesh();
    EXPECT_EQ(mesh->getMeshIndexData(), sprite->getMeshIndexData("cube"));
    EXPECT_NE(dynamic_cast<Sprite3DMaterial*>(mesh->getMaterial()), nullptr) << "a built-in material";
    // The content size is the box's: the unit cube moved to (1, 2, 3).
    EXPECT_FLOAT_EQ(sprite->getContentSize().width, 1.0f);
    // The cube reaches 0.5 to each side of its centre. Moved to x = 1 and y = 2, its box starts at
    // 0.5 and 1.5, and the width stays 1.5 - 0.5 = 1.
    EXPECT_FLOAT_EQ(sprite->getBoundingBox().origin.x, 0.5f);
    EXPECT_FLOAT_EQ(sprite->getBoundingBox().origin.y, 1.5f);
}

TEST_F(Sprite3DTest, SeveralModelNodesMakeChildSpritesSharingTheVertexData) {
    fx::Model model = fx::twoNodeModel();
    // Two nodes at the top, the lid moved out from under the base.
    fx::Node lid = model.nodes[0].children[0];
    // The lid was copied by value just before, because clearing the children destroys the one in
    // the tree.
    model.nodes[0].children.clear();
    model.nodes.push_back(lid);
    Sprite3D* sprite = Sprite3D::create(putT3b("two.t3b", model));
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getMeshCount(), 0u);
    const std::vector<Sprite3D*> children = childSprites(sprite);
    ASSERT_EQ(children.size(), 2u);
    EXPECT_EQ(children[0]->getName(), "base");
    EXPECT_EQ(children[1]->getName(), "lid");
    EXPECT_EQ(children[1]->getPosition3D(), Vec3(0, 1, 0));
    for (Sprite3D* child : children) {
        ASSERT_EQ(child->getMeshCount(), 1u);
        // Each child refers to the vertex data the parent sprite holds, not to a copy. The index
        // data has to point to that same object too, or a mesh would draw its indices from other
        // vertices.
        EXPECT_EQ(child->getMeshVertexDataByIndex(0), sprite->getMeshVertexDataByIndex(0));
        EXPECT_EQ(child->getMesh()->getMeshIndexData()->getMeshVertexData(),
                  sprite->getMeshVertexDataByIndex(0));
        EXPECT_NE(child->getMesh()->getMaterial(), nullptr);
    }
    // Materials are not shared the way the vertex data is, so a change to the base's material
    // leaves the lid's alone.
    EXPECT_NE(children[0]->getMesh()->getMaterial(), children[1]->getMesh()->getMaterial());
    EXPECT_EQ(children[1]->getMesh()->getMeshIndexData()->getId(), "lid");
}

TEST_F(Sprite3DTest, APartOfAnUnknownMeshPartIsSkippedAndTheRestIsBuiltInOrder) {
    fx::Model model = fx::twoNodeModel();
    fx::Node lid = model.nodes[0].children[0];
    model.nodes[0].children.clear();
    // The ghost goes in front of the real nodes, so skipping it must neither end the build nor
    // leave a gap: base and lid still come out as children 0 and 1.
    model.nodes.insert(model.nodes.begin(), {"ghost", false, fx::identity(), {{"nowhere", "wood", {}}}, {}});
    model.nodes.push_back(lid);
    Sprite3D* sprite = Sprite3D::create(putT3b("ghost.t3b", model));
    ASSERT_NE(sprite, nullptr);
    EXPECT_TRUE(logged("mesh part 'nowhere'"));
    const std::vector<Sprite3D*> children = childSprites(sprite);
    ASSERT_EQ(children.size(), 2u);
    EXPECT_EQ(children[0]->getName(), "base");
    EXPECT_EQ(children[1]->getName(), "lid");

    // Alone, the node would have put its mesh on the sprite: there is none, and no null mesh either.
    fx::Model lone = faceCube("faces.png");
    // The single node now names a mesh part the file does not contain. The sprite is still
    // created, with a mesh count of 0, and its box must be empty rather than computed from
    // nothing.
    lone.nodes[0].parts[0].meshPartId = "nowhere";
    Sprite3D* empty = Sprite3D::create(putT3b("lone.t3b", lone));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->getMeshCount(), 0u);
    EXPECT_TRUE(empty->getAABB().isEmpty());
}

namespace {

// Builds from records made by hand, as a reader would hand them over.
class RecordSprite : public Sprite3D {
public:
    // The sprite is autoreleased, so the test does not release it. The using declaration below
    // makes initFrom callable from the test, which gets round the file readers and the cache.
    static RecordSprite* create() {
        auto* sprite = new RecordSprite();
        sprite->autorelease();
        return sprite;
    }
    using Sprite3D::initFrom;
};

// Makes a node with one part. The material id "none" matches nothing, because the test passes an
// empty set of materials.
NodeData* modelNode(const std::string& id, const std::string& meshPartId) {
    auto* node = new NodeData();
    node->id = id;
    auto* part = new ModelData();
    part->meshPartId = meshPartId;
    part->materialId = "none";
    node->modelParts.push_back(part);
    return node;
}

} // namespace

TEST_F(Sprite3DTest, RecordsTheGpuSideRefusesAreSkippedInRecordOrder) {
    MeshDatas meshes;
    auto* noVertices = new MeshData(cubeRecord());
    noVertices->vertexFloats.clear();
    auto* withEmptyPart = new MeshData(cubeRecord());
    // partIndices and partIds run in parallel. An empty index list goes in at the front, so the
    // ids are set anew to keep "cube" beside the indices it had.
    withEmptyPart->partIndices.insert(withEmptyPart->partIndices.begin(), std::vector<uint16_t>{});
    withEmptyPart->partIds = {"empty", "cube"};
    meshes.meshDatas = {noVertices, withEmptyPart};
    NodeDatas nodes;
    // Node a names the empty part and is skipped. Nodes b and c name the same part, so one index
    // data has to serve two sprites.
    nodes.modelNodes = {modelNode("a", "empty"), modelNode("b", "cube"), modelNode("c", "cube")};
    MaterialDatas materials;

    RecordSprite* sprite = RecordSprite::create();
    sprite->initFrom(nodes, meshes, materials);
    ASSERT_EQ(sprite->getMeshVertexDataCount(), 1u) << "the record without vertices is left out";
    EXPECT_EQ(sprite->getMeshVertexDataByIndex(0)->getMeshIndexDataCount(), 1u) << "and the empty part";
    EXPECT_TRUE(logged("mesh part 'empty'"));
    const std::vector<Sprite3D*> children = childSprites(sprite);
    ASSERT_EQ(children.size(), 2u);
    EXPECT_EQ(children[0]->getName(), "b");
    EXPECT_EQ(children[1]->getName(), "c");
    for (Sprite3D* child : children) {
        ASSERT_EQ(child->getMeshCount(), 1u);
        EXPECT_EQ(child->getMesh()->getMeshIndexData()->getId(), "cube");
    }
}

TEST_F(Sprite3DTest, TheMeshTextureRuleFollowsThePartsMaterialId) {
    // The two images differ in width, 4 and 2 texels, so the width alone tells which texture a
    // mesh was given.
    putPng("wide.png", std::vector<uint32_t>(4, 0xFFFFFFFFu));
    putPng("narrow.png", std::vector<uint32_t>(2, 0xFFFFFFFFu));
    struct Row {
        const char* name;
        std::string materialId;
        int textureWidth; // 0: no texture set
        bool transparent;
    };
    const Row rows[] = {
        {"the named material's diffuse texture", "second", 2, false},
        {"an unknown id: no texture", "nothing", 0, false},
        {"a transparency texture marks the mesh transparent", "clear", 4, true},
    };
    int file = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        fx::Model model = faceCube("wide.png");
        model.materials = {{"first", {{"a", "wide.png", "DIFFUSE", "REPEAT", "REPEAT"}}},
                           {"second", {{"b", "narrow.png", "DIFFUSE", "CLAMP", "CLAMP"}}},
                           {"clear",
                            {{"c", "wide.png", "DIFFUSE", "REPEAT", "REPEAT"},
                             {"d", "narrow.png", "TRANSPARENCY", "REPEAT", "REPEAT"}}}};
        model.nodes[0].parts[0].materialId = row.materialId;
        // Each row needs a file name of its own, rule0.t3b to rule2.t3b. The cache goes by path,
        // so a reused name would bring back the model of the first row.
        Sprite3D* sprite = Sprite3D::create(putT3b(tessel::joinText("rule", file++, ".t3b"), model));
        ASSERT_NE(sprite, nullptr);
        ASSERT_EQ(sprite->getMeshCount(), 1u);
        Texture2D* texture = sprite->getMesh()->getTexture();
        // The "clear" row expects 4, the width of the diffuse image: the transparency texture of
        // width 2 marks the mesh but does not become its texture. A missing texture counts as 0.
        EXPECT_EQ(texture != nullptr ? texture->getPixelsWide() : 0, row.textureWidth);
        EXPECT_EQ(sprite->getMesh()->isTransparent(), row.transparent);
    }
}

TEST_F(Sprite3DTest, ASecondSpriteOfAPathReadsNoFile) {
    putPng("faces.png", kFaceTexels);
    const std::string path = putT3b("cube.t3b", faceCube("faces.png"));
    Sprite3D* first = Sprite3D::create(path);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(Sprite3DCache::getInstance()->getSpriteData(path), nullptr);

    // With the file gone, only the cache can build the second one.
    ASSERT_EQ(std::remove((folder() + path).c_str()), 0);
    Sprite3D* second = Sprite3D::create(path);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->getName(), "cube");
    EXPECT_EQ(second->getMeshVertexDataByIndex(0), first->getMeshVertexDataByIndex(0)) << "shared buffers";
    ASSERT_EQ(second->getMeshCount(), 1u);
    GLProgramState* firstState = first->getMesh()->getGLProgramState();
    GLProgramState* secondState = second->getMesh()->getGLProgramState();
    ASSERT_NE(secondState, nullptr);
    // Vertex buffers and texture are shared between the two sprites, but the program state carries
    // uniform values, so each mesh needs its own. The program behind both states is still the same
    // object.
    EXPECT_NE(secondState, firstState) << "a clone of the cached state, not the state itself";
    EXPECT_EQ(secondState->getGLProgram(), firstState->getGLProgram());
    EXPECT_EQ(second->getMesh()->getTexture(), first->getMesh()->getTexture());
    EXPECT_FLOAT_EQ(second->getContentSize().width, 1.0f);

    // The key is the path string: another spelling of the file reads it, and it is gone.
    EXPECT_EQ(Sprite3D::create(tessel::joinText("./", path)), nullptr);
    EXPECT_EQ(Sprite3DCache::getInstance()->getSpriteDataCount(), 1u);
}

TEST_F(Sprite3DTest, TheCacheRefusesAPathItHolds) {
    Sprite3DCache* cache = Sprite3DCache::getInstance();
    auto record = std::make_unique<Sprite3DData>();
    // The pointer is taken before the move, because record is empty afterwards and the lookup
    // below needs an address to compare with.
    Sprite3DData* stored = record.get();
    EXPECT_TRUE(cache->addSprite3DData("model.t3b", std::move(record)));
    auto again = std::make_unique<Sprite3DData>();
    // std::move is only a cast. For again to survive a refusal, the parameter must be a reference
    // that is moved from on success alone; a by-value parameter would empty it either way.
    EXPECT_FALSE(cache->addSprite3DData("model.t3b", std::move(again)));
    EXPECT_NE(again, nullptr) << "the caller keeps a refused record";
    EXPECT_EQ(cache->getSpriteData("model.t3b"), stored);
    // Keys are compared with their case, unlike the file extensions.
    EXPECT_EQ(cache->getSpriteData("Model.t3b"), nullptr);
}

TEST_F(Sprite3DTest, AttachNodesAreMadeOncePerBone) {
    Sprite3D* sprite = Sprite3D::create(putT3b("skinned.t3b", fx::skinnedThreeBoneModel()));
    ASSERT_NE(sprite, nullptr);
    ASSERT_NE(sprite->getSkeleton(), nullptr);
    // The bones form one chain of four nodes, from the model's first node down to the head.
    EXPECT_EQ(sprite->getSkeleton()->getBoneCount(), 4u);
    ASSERT_EQ(sprite->getMeshCount(), 1u);
    EXPECT_NE(sprite->getMesh()->getSkin(), nullptr) << "a part with bones is skinned";

    AttachNode* head = sprite->getAttachNode("head");
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head->getParent(), sprite);
    EXPECT_EQ(head->getAttachBone(), sprite->getSkeleton()->getBoneByName("head"));
    EXPECT_EQ(sprite->getAttachNode("head"), head);
    EXPECT_EQ(sprite->getAttachNode("tail"), nullptr);

    // Taken off by hand, it is still the bone's node and goes back on.
    sprite->removeChild(head);
    // Taking the node off the sprite does not end its tie to the bone. The same object has to come
    // back and be added again, so that whatever hangs on it is kept.
    EXPECT_EQ(sprite->getAttachNode("head"), head);
    EXPECT_EQ(head->getParent(), sprite);

    sprite->removeAllAttachNode();
    EXPECT_EQ(head->getParent(), nullptr) << "removed, not only forgotten";
    // removeAllAttachNode also forgets which node belongs to the bone, so the next request makes a
    // new one.
    EXPECT_NE(sprite->getAttachNode("head"), head);

    EXPECT_EQ(Sprite3D::create()->getAttachNode("head"), nullptr) << "no skeleton";
}

TEST_F(Sprite3DTest, PartsOfASkeletonNodeBecomeSpritesUnderItsBone) {
    fx::Model model = fx::skinnedThreeBoneModel();
    // The skinned model has neither the cube's mesh nor its material, so both are added before a
    // part can name them.
    model.meshes.push_back(faceCube("faces.png").meshes[0]);
    model.materials.push_back(faceCube("faces.png").materials[0]);
    // The head bone carries a cube: skeleton nodes' parts hang on the bone's attachment node.
    fx::Node& head = model.nodes[0].children[0].children[0].children[0];
    // Guards the path through the chain: with another fixture layout the part would end up on a
    // different bone and the test would check the wrong one.
    ASSERT_EQ(head.id, "head");
    head.parts.push_back({"cube", "crate", {}});
    Sprite3D* sprite = Sprite3D::create(putT3b("carrier.t3b", model));
    ASSERT_NE(sprite, nullptr);
    AttachNode* attach = sprite->getAttachNode("head");
    ASSERT_NE(attach, nullptr);
    const std::vector<Sprite3D*> carried = childSprites(attach);
    ASSERT_EQ(carried.size(), 1u);
    EXPECT_EQ(carried[0]->getName(), "head");
    EXPECT_EQ(carried[0]->getMesh()->getMeshIndexData()->getId(), "cube");
}

TEST_F(Sprite3DTest, APartSkinnedByMoreBonesThanTheProgramsHoldIsLeftOut) {
    struct Row {
        const char* name;
        int boneCount;
        size_t meshes;
    };
    const Row rows[] = {{"60 bones fit", 60, 1}, {"61 bones do not", 61, 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        fx::Model model = fx::skinnedThreeBoneModel();
        // More bones beside the hip, all skinning the body.
        fx::Node& root = model.nodes[0];
        fx::ModelPart& body = model.nodes[1].parts[0];
        // Starts at the number of bones the body already has, so the part ends with exactly
        // boneCount bones. In the second row the last one added is extra60, the 61st.
        for (int i = int(body.bones.size()); i < row.boneCount; ++i) {
            const std::string name = tessel::joinText("extra", i);
            root.children.push_back({name, false, fx::identity(), {}, {}});
            body.bones.push_back({name, fx::identity()});
        }
        // A second node keeps the sprite from taking the body's node as its own.
        model.meshes.push_back(faceCube("faces.png").meshes[0]);
        // Adding a node may move the others in memory, so root and body, which refer into the
        // list, are not used from here on.
        model.nodes.push_back(faceCube("faces.png").nodes[0]);
        model.materials.push_back(faceCube("faces.png").materials[0]);
        _log.takeLines();
        Sprite3D* sprite = Sprite3D::create(putT3b(tessel::joinText("bones", row.boneCount, ".t3b"), model));
        ASSERT_NE(sprite, nullptr);
        // The skinned body puts its mesh on the sprite itself, while the cube's node becomes a
        // child sprite. Refusing the body therefore lowers the mesh count to 0 and leaves the one
        // child.
        EXPECT_EQ(sprite->getMeshCount(), row.meshes);
        EXPECT_EQ(childSprites(sprite).size(), 1u) << "the rest of the model is built";
        if (row.meshes == 0) {
            EXPECT_TRUE(logged("60"));
        } else {
            EXPECT_EQ(sprite->getMesh()->getSkin()->getBoneCount(), size_t(row.boneCount));
        }
    }
}

TEST_F(Sprite3DTest, TheWorldBoxFollowsTheTransformAndTheMeshesVisibility) {
    fx::Model model = fx::twoNodeModel();
    model.nodes[0].transform = fx::identity();
    model.nodes[0].children[0].transform = fx::identity();
    // One node whose child is alone too: both parts become meshes of the sprite itself.
    Sprite3D* sprite = Sprite3D::create(putT3b("two.t3b", model));
    ASSERT_NE(sprite, nullptr);
    ASSERT_EQ(sprite->getMeshCount(), 2u);
    Mesh* base = sprite->getMeshByIndex(0);
    Mesh* lid = sprite->getMeshByIndex(1);

    const AABB both = sprite->getAABB();
    EXPECT_LE(both.min.x, -0.5f);
    EXPECT_GE(both.max.x, 0.5f);

    sprite->setPosition3D(Vec3(10, 0, 0));
    // The box is asked for right after each change, with no visit in between, so it must notice a
    // new position and a changed visibility by itself and not wait for a draw.
    EXPECT_FLOAT_EQ(sprite->getAABB().min.x, both.min.x + 10) << "a moved sprite's box moves";

    lid->setVisible(false);
    // The base spans -0.5 to 0.5 on each axis. Moved by 10 along x, it covers 9.5 to 10.5, and the
    // hidden lid adds nothing.
    EXPECT_EQ(sprite->getAABB().min, Vec3(9.5f, -0.5f, -0.5f)) << "the base's box alone";
    EXPECT_EQ(sprite->getAABB().max, Vec3(10.5f, 0.5f, 0.5f));

    base->setVisible(false);
    EXPECT_TRUE(sprite->getAABB().isEmpty()) << "all hidden: empty, not a box of junk extremes";

    // The box has to recover from empty: with the lid back it is computed anew and gives the lid's
    // extent at the moved position.
    lid->setVisible(true);
    EXPECT_FALSE(sprite->getAABB().isEmpty());
    EXPECT_FLOAT_EQ(sprite->getAABB().min.x, both.min.x + 10);

    EXPECT_TRUE(Sprite3D::create()->getAABB().isEmpty());
}

TEST_F(Sprite3DTest, BlendAndCullingReachEveryMesh) {
    fx::Model model = fx::twoNodeModel();
    Sprite3D* sprite = Sprite3D::create(putT3b("two.t3b", model));
    ASSERT_NE(sprite, nullptr);
    ASSERT_EQ(sprite->getMeshCount(), 2u);
    const BlendFunc additive{GL_ONE, GL_ONE};
    sprite->setBlendFunc(additive);
    sprite->setCullFace(GL_FRONT);
    sprite->setCullFaceEnabled(false);
    EXPECT_EQ(sprite->getBlendFunc(), additive);
    for (size_t i = 0; i < sprite->getMeshCount(); ++i) {
        Mesh* mesh = sprite->getMeshByIndex(i);
        // The blend function is kept in two places, on the mesh and in the state block of its
        // material. Both are read, since setting one without the other would let them drift apart.
        EXPECT_EQ(mesh->getBlendFunc(), additive);
        EXPECT_EQ(mesh->getMaterial()->getStateBlock()->getBlendSrc(), GLenum(GL_ONE));
        EXPECT_EQ(mesh->getMaterial()->getStateBlock()->getBlendDst(), GLenum(GL_ONE));
        EXPECT_EQ(mesh->getMaterial()->getStateBlock()->getCullFaceSide(), GLenum(GL_FRONT));
    }
}

TEST_F(Sprite3DTest, EachMeshKeepsItsOwnRenderStateWhenTheLightingSwapsItsMaterial) {
    // Both parts of the one vertex data become meshes of the sprite: the first takes the built-in
    // material itself, the second a clone.
    Sprite3D* sprite = Sprite3D::create(putT3b("two.t3b", fx::twoNodeModel()));
    ASSERT_NE(sprite, nullptr);
    ASSERT_EQ(sprite->getMeshCount(), 2u);
    Mesh* base = sprite->getMeshByIndex(0);
    Mesh* lid = sprite->getMeshByIndex(1);
    // The two meshes get opposite sides, so a state block shared between them, or reset by the
    // swap, would make one of the checks below fail.
    base->getMaterial()->getStateBlock()->setCullFaceSide(GL_FRONT);
    lid->getMaterial()->getStateBlock()->setCullFaceSide(GL_BACK);

    scene()->addChild(DirectionLight::create(Vec3(0, 0, -1), ColorRGB(255, 255, 255)));
    // The visit is what picks the material: it finds the light and replaces the unlit material
    // with a diffuse one. Nothing needs drawing, so the queued commands are thrown away right
    // after.
    sprite->visit(&_renderer, Mat4::IDENTITY, 0);
    _renderer.clean();
    ASSERT_EQ(dynamic_cast<Sprite3DMaterial*>(base->getMaterial())->getMaterialType(),
              Sprite3DMaterial::MaterialType::Diffuse);
    EXPECT_NE(base->getMaterial(), lid->getMaterial());
    EXPECT_NE(base->getMaterial()->getStateBlock(), lid->getMaterial()->getStateBlock());
    // The side was set on the unlit material, which is gone by now, so the swap must have carried
    // it over to the new one.
    EXPECT_EQ(base->getMaterial()->getStateBlock()->getCullFaceSide(), GLenum(GL_FRONT));
    EXPECT_EQ(lid->getMaterial()->getStateBlock()->getCullFaceSide(), GLenum(GL_BACK));
}

TEST_F(Sprite3DTest, AnUnlitTexturedCubeShowsItsFaceColours) {
    Camera* camera = lookFrom(Vec3(2, 1.5f, 2.5f));
    putPng("faces.png", kFaceTexels);
    Sprite3D* sprite = Sprite3D::create(putT3b("cube.t3b", faceCube("faces.png")));
    ASSERT_NE(sprite, nullptr);
    visitAndRender(sprite, camera);

    // From this camera the +x, +y and +z faces are in sight, with texels 0, 2 and 4. Unlit colours
    // come through unchanged and can be compared exactly. The point at 0.35 shows that the colour
    // fills the face, and the one beside the cube that nothing is drawn there.
    expectColoursAt({
        {"+x face", Vec3(0.5f, 0, 0), kFaceTexels[0]},
        {"+y face", Vec3(0, 0.5f, 0), kFaceTexels[2]},
        {"+z face", Vec3(0, 0, 0.5f), kFaceTexels[4]},
        {"+x face near the corner", Vec3(0.5f, 0.35f, 0.35f), kFaceTexels[0]},
        {"beside the cube", Vec3(-1.5f, 0, 0), 0x00000000u},
    });
}

TEST_F(Sprite3DTest, ACubeStaysUnlitUntilALightOfItsMaskIsAdded) {
    Camera* camera = lookFrom(Vec3(2, 1.5f, 2.5f));
    putPng("white.png", std::vector<uint32_t>(8, 0xFFFFFFFFu));
    Sprite3D* sprite = Sprite3D::create(putT3b("cube.t3b", faceCube("white.png")));
    ASSERT_NE(sprite, nullptr);
    // A light takes part when its flag shares a bit with this mask: 1 & 2 is 0, while 2 & 2 is
    // not.
    sprite->setLightMask(2);
    const Vec3 centres[3] = {Vec3(0, 0, 0.5f), Vec3(0, 0.5f, 0), Vec3(0.5f, 0, 0)};
    // Reads the pixels of the last render, so it has to be called after visitAndRender. The
    // centres are listed as +z, +y, +x, which puts the brightest lit face first.
    auto faceReds = [&]() {
        std::vector<int> reds;
        for (const Vec3& centre : centres) {
            reds.push_back(redChannel(pixelAtPoint(centre)));
        }
        return reds;
    };

    // d = (-1, -2, -3) / sqrt(14): the faces get 3, 2 and 1 over sqrt(14) of it.
    DirectionLight* light = DirectionLight::create(Vec3(-1, -2, -3), ColorRGB(255, 255, 255));
    scene()->addChild(light);
    visitAndRender(sprite, camera);
    EXPECT_EQ(faceReds(), (std::vector<int>{255, 255, 255})) << "flag 1 is not in mask 2: unlit";
    EXPECT_EQ(dynamic_cast<Sprite3DMaterial*>(sprite->getMesh()->getMaterial())->getMaterialType(),
              Sprite3DMaterial::MaterialType::Unlit);

    // Only the flag changes; the light stays in the scene. The next visit has to notice this and
    // swap the material.
    light->setLightFlag(2);
    visitAndRender(sprite, camera);
    const std::vector<int> lit = faceReds();
    EXPECT_EQ(dynamic_cast<Sprite3DMaterial*>(sprite->getMesh()->getMaterial())->getMaterialType(),
              Sprite3DMaterial::MaterialType::Diffuse);
    EXPECT_GT(lit[0], lit[1]);
    EXPECT_GT(lit[1], lit[2]);
    // The texture is white, so red shows the light alone: 255 * 3 / sqrt(14) is about 204.5, and
    // the other two faces get 136.3 and 68.2. The tolerance of 3 leaves room for rounding.
    EXPECT_NEAR(lit[0], 204, 3) << "+z";
    EXPECT_NEAR(lit[1], 136, 3) << "+y";
    EXPECT_NEAR(lit[2], 68, 3) << "+x";

    light->setEnabled(false);
    visitAndRender(sprite, camera);
    EXPECT_EQ(faceReds(), (std::vector<int>{255, 255, 255})) << "back to unlit when no light takes part";
}

TEST_F(Sprite3DTest, ASpriteOutsideTheFrustumQueuesNoCommand) {
    Camera* camera = lookFrom(Vec3(0, 0, 5));
    Sprite3D* sprite = Sprite3D::create(putT3b("cube.t3b", faceCube("faces.png")));
    ASSERT_NE(sprite, nullptr);
    struct Row {
        const char* name;
        Vec3 position;
        bool withCamera;
        size_t commands;
    };
    const Row rows[] = {
        {"in view", Vec3(0, 0, 0), true, 1},
        {"far to the left", Vec3(-40, 0, 0), true, 0},
        {"behind the camera", Vec3(0, 0, 8), true, 0},
        {"beyond the far plane", Vec3(0, 0, -200), true, 0},
        {"half out at the edge", Vec3(3.2f, 0, 0), true, 1},
        {"no visiting camera: nothing to cull against", Vec3(-40, 0, 0), false, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        sprite->setPosition3D(row.position);
        // The visiting camera is global, so it is set just around the visit and put back to null,
        // or the row without a camera would still be culled against an old one.
        Camera::setVisitingCamera(row.withCamera ? camera : nullptr);
        sprite->visit(&_renderer, Mat4::IDENTITY, 0);
        Camera::setVisitingCamera(nullptr);
        EXPECT_EQ(queuedCommandCount(), row.commands);
        // Empties the queue, so that the next row counts from zero.
        _renderer.clean();
    }
}

TEST_F(Sprite3DTest, AChildOfAnAttachNodeFollowsItsBone) {
    Camera* camera = lookFrom(Vec3(0, 2, 12));
    putPng("faces.png", kFaceTexels);
    Sprite3D* body = Sprite3D::create(putT3b("skinned.t3b", fx::skinnedThreeBoneModel()));
    ASSERT_NE(body, nullptr);
    body->getMesh()->setVisible(false); // only the carried cube shows
    Sprite3D* cube = Sprite3D::create(putT3b("cube.t3b", faceCube("faces.png")));
    ASSERT_NE(cube, nullptr);
    body->getAttachNode("head")->addChild(cube);

    // The head bone: scaled by 2 at the root, 1 + 1 up the chain: at (0, 4, 0), the cube twice as big.
    visitAndRender(body, camera);
    // The cube is twice as big here, so its +z face lies at z = 0.5 * 2 = 1. It spans y from 3 to
    // 5, which is why the origin below stays empty.
    EXPECT_EQ(pixelAtPoint(Vec3(0, 4, 1)), kFaceTexels[4]) << "the +z face at the head";
    EXPECT_EQ(pixelAtPoint(Vec3(0, 0, 0)), 0x00000000u);

    // The bone moves; the sprite's draw updates the skeleton before the attachment node is visited.
    static int s_animation = 0;
    const Vec3 lowered(0, -0.5f, 0);
    Bone3D* head = body->getSkeleton()->getBoneByName("head");
    // Only the first pointer is given, the lowered position; the two null ones supply no other
    // values for the bone.
    head->setAnimationValue(&lowered, nullptr, nullptr, &s_animation, 1.0f);
    visitAndRender(body, camera);
    // Local (0, -0.5, 0) under the spine at (0, 1, 0), times the root's 2: (0, 1, 0).
    EXPECT_EQ(pixelAtPoint(Vec3(0, 1, 1)), kFaceTexels[4]) << "the cube moved down with the bone";
    // The cube now spans y from 0 to 2, so its former place must be clear. A skeleton updated too
    // late would still show it there.
    EXPECT_EQ(pixelAtPoint(Vec3(0, 4, 1)), 0x00000000u);
}

} // namespace tessel::test
