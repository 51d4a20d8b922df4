/*
 * Reads models back from the JSON text format and checks the typed data Bundle3D makes of them.
 * Each test writes a document to a file, loads it through loadText and then asks one or more
 * section loaders for meshes, materials, nodes, skin or clips. Loading and section reading are
 * separate steps: a document that parses can still hold a section that is refused, and then the
 * tests look for a false result and a log line. The fixture keeps one bundle at a time, so a
 * pointer from loadText is good only until the next call.
 */
#include <gtest/gtest.h>

#include "3d/Bundle3D.h"
#include "ModelFileTest.h"
#include "ModelFixture.h"
#include "base/TextJoin.h"

namespace tessel {
namespace {

namespace fx = tessel::fixtures;

class Bundle3DJson : public test::ModelFileTest {
protected:
    // Loads the text as a fresh ".t3t" under a name of its own.
    Bundle3D* loadText(const std::string& text) {
        // gtest builds a new fixture object for each test, so the numbers start again there: the
        // first load writes m0.t3t, the second m1.t3t.
        const std::string path = putModel(tessel::joinText("m", _count++, ".t3t"), text);
        // Assigning here destroys the bundle of the call before, and no state of that document can
        // leak into this read.
        _bundle = std::make_unique<Bundle3D>();
        // A failed load gives null while the fixture still owns the object, so callers check the
        // pointer before they use it and never delete it.
        return _bundle->load(path) ? _bundle.get() : nullptr;
    }

    std::unique_ptr<Bundle3D> _bundle;
    int _count = 0;
};

// One model in three version spellings: "1.2" and "0.2" give one merged part without an id and one
// material, while "0.3" keeps both named parts and both materials.
TEST_F(Bundle3DJson, ReadsEachVersionsLayouts) {
    struct Row {
        const char* version;
        size_t partCount;
        const char* firstPartId;
        const char* firstTexture;
        size_t materialCount;
        // True where the single model node is expected to have an empty id instead of the model's
        // own "base".
        bool nodesFromSkin;
    };
    const Row rows[] = {
        {"1.2", 1, "", "models/wood.png", 1, true},
        {"0.2", 1, "", "models/wood.png", 1, true},
        {"0.3", 2, "base", "models/wood.png", 2, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.version);
        Bundle3D* bundle = loadText(fx::writeT3t(fx::twoNodeModel(), row.version));
        ASSERT_NE(bundle, nullptr);
        EXPECT_FALSE(bundle->isBinary());
        EXPECT_EQ(bundle->getVersion(), row.version);
        MeshDatas meshes;
        ASSERT_TRUE(bundle->loadMeshDatas(&meshes));
        ASSERT_EQ(meshes.meshDatas.size(), 1u);
        const MeshData& mesh = *meshes.meshDatas[0];
        EXPECT_EQ(mesh.partIndices.size(), row.partCount);
        EXPECT_EQ(mesh.partIdAt(0), row.firstPartId);
        // 24 vertices of 8 floats make 192. The text reader gives this count for every version
        // here, unlike the binary one, which leaves it at 0 from "0.3" on.
        EXPECT_EQ(mesh.vertexFloatCount, 192);
        EXPECT_EQ(mesh.attributeCount, 3);
        EXPECT_EQ(mesh.attributes[1].semantic, 6);

        MaterialDatas materials;
        ASSERT_TRUE(bundle->loadMaterials(&materials));
        ASSERT_EQ(materials.materials.size(), row.materialCount);
        // at() throws on an empty texture list, so a lost texture fails the test instead of
        // reading past the end.
        EXPECT_EQ(materials.materials[0].textures.at(0).filename, row.firstTexture);
        EXPECT_EQ(materials.materials[0].textures.at(0).usage, TextureUsage::Diffuse);

        NodeDatas nodes;
        ASSERT_TRUE(bundle->loadNodes(&nodes));
        ASSERT_EQ(nodes.modelNodes.size(), 1u);
        EXPECT_EQ(nodes.modelNodes[0]->id, row.nodesFromSkin ? "" : "base");
    }
    // "0.2" keeps every material's texture in one material.
    Bundle3D* bundle = loadText(fx::writeT3t(fx::twoNodeModel(), "0.2"));
    MaterialDatas materials;
    ASSERT_TRUE(bundle->loadMaterials(&materials));
    EXPECT_EQ(materials.materials[0].textures.size(), 2u);
    EXPECT_EQ(materials.materials[0].textures[1].filename, "models/textures/brass.png");
}

TEST_F(Bundle3DJson, ReadsTheSkinHierarchyUnderItsSpelling) {
    for (const char* version : {"1.2", "0.3"}) {
        SCOPED_TRACE(version);
        Bundle3D* bundle = loadText(fx::writeT3t(fx::skinnedThreeBoneModel(), version));
        ASSERT_NE(bundle, nullptr);
        SkinData skin;
        ASSERT_TRUE(bundle->loadSkinData("", &skin));
        EXPECT_EQ(skin.boneNames, (std::vector<std::string>{"hip", "spine", "head"}));
        EXPECT_EQ(skin.extraNodeNames, (std::vector<std::string>{"root"}));
        // Bones take the first indices and extra nodes follow: hip 0, spine 1, head 2, then root
        // at 3 + 0 = 3. The links in childrenOf use the same numbering, so 3 to 0 to 1 to 2 reads
        // root, hip, spine, head.
        EXPECT_EQ(skin.rootIndex, 3);
        EXPECT_EQ(skin.childrenOf, (std::map<int32_t, std::vector<int32_t>>{{3, {0}}, {0, {1}}, {1, {2}}}));
        EXPECT_EQ(skin.extraNodeTransforms.at(0).m[0], 2.0f);
        EXPECT_EQ(skin.boneTransforms.at(2).m[13], 1.0f);
    }
}

TEST_F(Bundle3DJson, KeepsOnePosePerRepeatedBoneAndParallelExtraNodes) {
    // hip is listed twice, and the first matrix has to win, so m[0] is 2 and not 3. Keep the key
    // "tansform" as it is written: the check of m[13] rests on the reader finding knee's matrix
    // under it.
    Bundle3D* bundle = loadText(R"({"version":"0.3","skin":[{"bones":[
        {"node":"hip","bindshape":[2,0,0,0, 0,2,0,0, 0,0,2,0, 0,0,0,1]},
        {"node":"hip","bindshape":[3,0,0,0, 0,3,0,0, 0,0,3,0, 0,0,0,1]}]},
        {"id":"root","children":[{"id":"knee","tansform":[1,0,0,0, 0,1,0,0, 0,0,1,0, 0,4,0,1]},{"id":"hip"}]}]})");
    ASSERT_NE(bundle, nullptr);
    SkinData skin;
    ASSERT_TRUE(bundle->loadSkinData("", &skin));
    ASSERT_EQ(skin.boneNames.size(), 1u);
    ASSERT_EQ(skin.inverseBindPoses.size(), 1u);
    EXPECT_EQ(skin.inverseBindPoses[0].m[0], 2.0f);
    EXPECT_EQ(skin.extraNodeNames, (std::vector<std::string>{"root", "knee"}));
    // root gives no matrix yet still takes an entry, so knee's transform stays at position 1, as
    // in extraNodeNames.
    ASSERT_EQ(skin.extraNodeTransforms.size(), 2u);
    EXPECT_EQ(skin.extraNodeTransforms[1].m[13], 4.0f);
    // With one bone, root is 1 + 0 = 1 and knee is 1 + 1 = 2. The children keep their document
    // order, knee before hip.
    EXPECT_EQ(skin.childrenOf.at(1), (std::vector<int32_t>{2, 0}));
}

TEST_F(Bundle3DJson, ReadsClipsFromTheVersionsMemberAndTakesTheLaterOfOneId) {
    fx::Model model = fx::skinnedThreeBoneModel();
    // The copy keeps the id "walk" and goes to the end with its own length, so a lookup by id
    // meets two clips: it must give 4, while an empty id takes the first clip and gives 1.5.
    model.clips.push_back(model.clips[0]);
    model.clips.back().length = 4.0f;
    for (const char* version : {"0.2", "0.3"}) {
        SCOPED_TRACE(version);
        const std::string text = fx::writeT3t(model, version);
        // Checks the written text first, so that each version really exercises its own member
        // name. The closing quote and colon keep "animation" from matching inside "animations".
        EXPECT_NE(text.find(std::string(version) == "0.2" ? "\"animation\":" : "\"animations\":"),
                  std::string::npos);
        Bundle3D* bundle = loadText(text);
        ASSERT_NE(bundle, nullptr);
        AnimationClipData clip;
        ASSERT_TRUE(bundle->loadAnimationData("walk", &clip));
        EXPECT_EQ(clip.length, 4.0f);
        EXPECT_EQ(clip.rotationKeys.at("spine").size(), 3u);
        EXPECT_EQ(clip.scaleKeys.at("head").at(1).value.x, 1.5f);
        // A bone without translation keys still has an entry in the map; at() would throw if it
        // were left out.
        EXPECT_TRUE(clip.translationKeys.at("spine").empty());
        ASSERT_TRUE(bundle->loadAnimationData("", &clip));
        EXPECT_EQ(clip.length, 1.5f);
        EXPECT_FALSE(bundle->loadAnimationData("jump", &clip));
        EXPECT_TRUE(loggedWith(".t3t", "jump"));
    }
}

TEST_F(Bundle3DJson, GivesPartsWithoutAWholeBoxAComputedOne) {
    const char* kMesh = R"({"version":"0.3","meshes":[{"attributes":[
        {"size":3,"type":"GL_FLOAT","attribute":"VERTEX_ATTRIB_POSITION"}],
        "vertices":[0,0,0, 4,5,6, -1,-2,-3],
        "parts":[{"id":"a","indices":[0,1]},{"id":"b","indices":[1,2],"aabb":[0,0,0,1,1]},
                 {"id":"c","indices":[0],"aabb":[-9,-9,-9,9,9,9]}]}]})";
    Bundle3D* bundle = loadText(kMesh);
    ASSERT_NE(bundle, nullptr);
    MeshDatas meshes;
    ASSERT_TRUE(bundle->loadMeshDatas(&meshes));
    const MeshData& mesh = *meshes.meshDatas.at(0);
    ASSERT_EQ(mesh.partBoxes.size(), 3u);
    // Part "a" has no box and uses vertices 0 and 1, (0, 0, 0) and (4, 5, 6), so the largest y is
    // 5.
    EXPECT_EQ(mesh.partBoxes[0].max.y, 5.0f);
    // The box of "b" has five numbers instead of six and is not used. Its vertices (4, 5, 6) and
    // (-1, -2, -3) give -3, where the stored numbers would give 0.
    EXPECT_EQ(mesh.partBoxes[1].min.z, -3.0f);
    // A whole box is taken as stored: the only vertex of "c" is the origin, which could not give
    // 9.
    EXPECT_EQ(mesh.partBoxes[2].max.x, 9.0f);
    EXPECT_EQ(mesh.partCount, 3);
}

TEST_F(Bundle3DJson, DropsANodeWithAnEmptyMaterialIdAndKeepsItsSiblings) {
    // Here bad has an empty materialid and kid has none. A refused node takes its subtree along,
    // so orphan goes with bad, while good and kept stay and the read as a whole succeeds.
    Bundle3D* bundle = loadText(R"({"version":"0.7","nodes":[
        {"id":"bad","parts":[{"meshpartid":"p","materialid":""}],"children":[{"id":"orphan"}]},
        {"id":"good","transform":[1,0,0,0, 0,1,0,0, 0,0,1,0, 7,0,0,1],
         "children":[{"id":"kid","parts":[{"meshpartid":"p"}]},{"id":"kept"}]},
        {"id":"bones","skeleton":true}]})");
    ASSERT_NE(bundle, nullptr);
    NodeDatas nodes;
    ASSERT_TRUE(bundle->loadNodes(&nodes));
    ASSERT_EQ(nodes.modelNodes.size(), 1u);
    EXPECT_EQ(nodes.modelNodes[0]->id, "good");
    EXPECT_EQ(nodes.modelNodes[0]->transform.m[12], 7.0f);
    ASSERT_EQ(nodes.modelNodes[0]->children.size(), 1u);
    EXPECT_EQ(nodes.modelNodes[0]->children[0]->id, "kept");
    // The node marked as skeleton lands in this list, which is why modelNodes holds one entry and
    // not two.
    ASSERT_EQ(nodes.skeletonRoots.size(), 1u);
    EXPECT_TRUE(loggedWith(".t3t", "\"nodes\" member"));
}

TEST_F(Bundle3DJson, RejectsMalformedDocumentsWithALogLine) {
    const std::string kAttributes =
        R"("attributes":[{"size":3,"type":"GL_FLOAT","attribute":"VERTEX_ATTRIB_POSITION"}])";
    auto mesh = [&](const std::string& body) {
        return R"({"version":"0.2","mesh":[{)" + kAttributes + R"(,"body":[)" + body + "]}]}";
    };
    struct Row {
        const char* name;
        std::string text;
        // Whether load itself accepts the document. Where it does, the mesh section must be what
        // fails.
        bool loads;
        const char* section;
    };
    // Each row breaks one rule. The index 65536 shows why the range matters before narrowing: cut
    // to 16 bits it would become 0, a valid index, and the mesh would be read with the wrong
    // vertex.
    const Row rows[] = {
        {"a parse error", "{\"version\":\"0.3\",", false, "document"},
        {"a number as version", R"({"version":3})", false, "document"},
        {"vertexsize past the vertices",
         mesh(R"({"vertexsize":6,"vertices":[0,0,0],"indexnum":1,"indices":[0]})"), true, "\"mesh\""},
        {"indexnum past the indices",
         mesh(R"({"vertexsize":3,"vertices":[0,0,0],"indexnum":2,"indices":[0]})"), true, "\"mesh\""},
        {"an index above 65535",
         mesh(R"({"vertexsize":3,"vertices":[0,0,0],"indexnum":1,"indices":[65536]})"), true, "\"mesh\""},
        {"an index past the vertices",
         mesh(R"({"vertexsize":3,"vertices":[0,0,0],"indexnum":1,"indices":[1]})"), true, "\"mesh\""},
        {"a text as a vertex", mesh(R"({"vertexsize":1,"vertices":["0"],"indexnum":0,"indices":[]})"), true,
         "\"mesh\""},
        {"a stride of 0",
         R"({"version":"0.3","meshes":[{"attributes":[{"size":0,"type":"GL_FLOAT","attribute":"VERTEX_ATTRIB_POSITION"}],"vertices":[],"parts":[]}]})",
         true, "\"meshes\""},
        {"a number as attribute name",
         R"({"version":"0.3","meshes":[{"attributes":[{"size":3,"type":"GL_FLOAT","attribute":6}],"vertices":[],"parts":[]}]})",
         true, "\"meshes\""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Bundle3D* bundle = loadText(row.text);
        EXPECT_EQ(bundle != nullptr, row.loads);
        if (bundle != nullptr) {
            MeshDatas meshes;
            EXPECT_FALSE(bundle->loadMeshDatas(&meshes));
            EXPECT_TRUE(meshes.meshDatas.empty());
        }
        EXPECT_TRUE(loggedWith(".t3t", row.section));
    }
}

TEST_F(Bundle3DJson, RejectsMalformedSectionsOfEveryKind) {
    struct Row {
        const char* name;
        const char* text;
        const char* section;
    };
    const Row rows[] = {
        {"skin not an array", R"({"version":"0.3","skin":{}})", "\"skin\""},
        {"bone without a name", R"({"version":"0.3","skin":[{"bones":[{"bindshape":[]}]}]})", "\"skin\""},
        {"matrix of 15 numbers",
         R"({"version":"0.3","skin":[{"bones":[{"node":"a","bindshape":[1,2,3,4,5,6,7,8,9,10,11,12,13,14,15]}]}]})",
         "\"skin\""},
        {"no clip", R"({"version":"0.3","animations":[]})", "\"animations\""},
        {"rotation of 3 numbers",
         R"({"version":"0.3","animations":[{"id":"a","length":1,"bones":[{"boneId":"b","keyframes":[{"keytime":0,"rotation":[0,0,1]}]}]}]})",
         "\"animations\""},
        {"material not an array", R"({"version":"1.2","material":"x"})", "\"material\""},
        {"texture escaping",
         R"({"version":"0.3","materials":[{"id":"m","textures":[{"filename":"../../../x.png","type":"DIFFUSE"}]}]})",
         "\"materials\""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Bundle3D* bundle = loadText(row.text);
        ASSERT_NE(bundle, nullptr);
        SkinData skin;
        AnimationClipData clip;
        MaterialDatas materials;
        // Chooses the loader from the quoted section name. Whatever is neither skin nor animations
        // goes to loadMaterials, so a row for another section needs a branch of its own.
        const bool read = std::string(row.section) == "\"skin\"" ? bundle->loadSkinData("", &skin)
                          : std::string(row.section) == "\"animations\""
                              ? bundle->loadAnimationData("", &clip)
                              : bundle->loadMaterials(&materials);
        EXPECT_FALSE(read);
        EXPECT_TRUE(loggedWith(".t3t", row.section));
    }
}

TEST_F(Bundle3DJson, CutsNodeTreesNestedTooDeep) {
    // Must stay well above Bundle3D::kMaxNodeDepth, or nothing would be cut.
    const int depth = 5000;
    std::string deep = R"({"version":"0.3","nodes":[)";
    for (int i = 0; i < depth; ++i) {
        deep += R"({"id":"n","children":[)";
    }
    for (int i = 0; i < depth; ++i) {
        deep += "]}";
    }
    deep += "]}";
    Bundle3D* bundle = loadText(deep);
    ASSERT_NE(bundle, nullptr);
    NodeDatas nodes;
    // Excess depth shortens the tree but does not fail the section.
    EXPECT_TRUE(bundle->loadNodes(&nodes));
    ASSERT_EQ(nodes.modelNodes.size(), 1u);
    int levels = 0;
    for (const NodeData* node = nodes.modelNodes[0]; node != nullptr;
         node = node->children.empty() ? nullptr : node->children[0]) {
        ++levels;
    }
    // The walk counts the top node as well, so a limit of N levels below it leaves N + 1 nodes in
    // the chain.
    EXPECT_EQ(levels, Bundle3D::kMaxNodeDepth + 1);
    EXPECT_TRUE(loggedWith(".t3t", "too deep"));
}

} // namespace
} // namespace tessel
