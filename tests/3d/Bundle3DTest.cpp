/*
 * Reads binary models of several format versions back and compares them with the fixture model
 * they were written from. load takes in the file and its header, and the section loaders then work
 * on the bytes the bundle keeps, so they can be called in any order and more than once. The
 * failure tests write a file with one fault, or cut it short, and expect a false result and a log
 * line naming the header or section at fault. The last tests call static helpers of Bundle3D
 * directly, without a file.
 */
#include "3d/Bundle3D.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "ModelFileTest.h"
#include "ModelFixture.h"
#include "base/TextJoin.h"

namespace tessel {
namespace {

namespace fx = tessel::fixtures;

class Bundle3DBinary : public test::ModelFileTest {
protected:
    // Writes the model in the layout of the given version and returns the path to hand to load,
    // which is relative to the resource folder.
    std::string putT3b(const std::string& name, const fx::Model& model, int major, int minor,
                       fx::T3bFault fault = fx::T3bFault::None) {
        return putModel(name, fx::writeT3b(model, major, minor, fault));
    }

    // For tests that load one file, or several under different names. Tests that need a clean
    // start for each row declare a bundle of their own.
    Bundle3D _bundle;
};

Mat4 translated(float x, float y, float z) {
    Mat4 m;
    m.translate(x, y, z);
    return m;
}

TEST_F(Bundle3DBinary, ReadsEveryVersionsMeshLayout) {
    struct Row {
        int minor;
        size_t partCount; // the oldest layouts merge the parts into one without an id
        bool hasIds;
    };
    // Up to "0.2" the parts are merged and lose their ids; from "0.3" on both parts come back with
    // them.
    const Row rows[] = {{1, 1, false}, {2, 1, false}, {3, 2, true}, {5, 2, true}, {6, 2, true}, {7, 2, true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.minor);
        const std::string path =
            putT3b(tessel::joinText("twonode-", row.minor, ".t3b"), fx::twoNodeModel(), 0, row.minor);
        // One bundle takes all the files in turn, so each load has to replace what the last one
        // left. The name contains the version because a path that is already loaded is not read
        // again.
        ASSERT_TRUE(_bundle.load(path));
        EXPECT_EQ(_bundle.getVersion(), tessel::joinText("0.", row.minor));
        MeshDatas meshes;
        ASSERT_TRUE(_bundle.loadMeshDatas(&meshes));
        ASSERT_EQ(meshes.meshDatas.size(), 1u);
        const MeshData& mesh = *meshes.meshDatas[0];
        EXPECT_EQ(mesh.vertexFloats.size(), 24u * 8u);
        ASSERT_EQ(mesh.partIndices.size(), row.partCount);
        // Boxes run parallel to the parts, so a merged part has one box as well.
        EXPECT_EQ(mesh.partBoxes.size(), row.partCount);
        ASSERT_EQ(mesh.attributes.size(), 3u);
        EXPECT_EQ(mesh.attributes[1].semantic, 6); // normal, by usage code 3 or by name
        EXPECT_EQ(mesh.attributes[2].semantic, 2);
        EXPECT_EQ(mesh.attributes[2].byteSize, 8);
        EXPECT_EQ(mesh.attributes[0].componentType, 0x1406u);
        EXPECT_EQ(mesh.partIdAt(0), row.hasIds ? "base" : "");
        // The merged part holds the indices of both: 36 of the base and 6 of the lid, 42 in all.
        EXPECT_EQ(mesh.partIndices[0].size(), row.partCount == 1 ? 42u : 36u);
        // The two oldest layouts fill in the count, 24 * 8 = 192. Later ones leave it at 0, and
        // the size of vertexFloats is what tells the length.
        EXPECT_EQ(mesh.vertexFloatCount, row.minor <= 2 ? 192 : 0);
    }
}

TEST_F(Bundle3DBinary, ComputesPartBoxesUpToVersion05AndReadsThemAfter) {
    // The versions on either side of the change, written from the same model, so that only the
    // source of the box differs.
    for (int minor : {5, 6}) {
        SCOPED_TRACE(minor);
        Bundle3D bundle;
        ASSERT_TRUE(
            bundle.load(putT3b(tessel::joinText("box-", minor, ".t3b"), fx::twoNodeModel(), 0, minor)));
        MeshDatas meshes;
        ASSERT_TRUE(bundle.loadMeshDatas(&meshes));
        const AABB& lid = meshes.meshDatas[0]->partBoxes.at(1);
        // The lid's stored box is the loose authored one; its vertices span one face of the cube.
        const AABB expected = minor == 5 ? AABB(Vec3(0.5f, -0.5f, -0.5f), Vec3(0.5f, 0.5f, 0.5f))
                                         : AABB(Vec3(-1, -1, -1), Vec3(1, 1, 1));
        // Each value compared here differs between the two boxes: 0.5 or -1, 0.5 or 1, and -0.5 or
        // -1. A box from the wrong source therefore fails every one of the checks.
        EXPECT_EQ(lid.min.x, expected.min.x);
        EXPECT_EQ(lid.max.y, expected.max.y);
        EXPECT_EQ(lid.min.z, expected.min.z);
    }
}

TEST_F(Bundle3DBinary, GivesSingleTopLevelTreesTheIdentityUpToVersion06) {
    struct Row {
        int minor;
        bool identity;
    };
    // "0.6" and "0.7" lie on either side of the change. The rule also needs a single top-level
    // node, which this model has; the skinned model has two and keeps its transforms in "0.6".
    for (const Row& row : {Row{6, true}, Row{7, false}}) {
        SCOPED_TRACE(row.minor);
        Bundle3D bundle;
        ASSERT_TRUE(bundle.load(
            putT3b(tessel::joinText("two-", row.minor, ".t3b"), fx::twoNodeModel(), 0, row.minor)));
        NodeDatas nodes;
        ASSERT_TRUE(bundle.loadNodes(&nodes));
        ASSERT_EQ(nodes.modelNodes.size(), 1u);
        const NodeData& base = *nodes.modelNodes[0];
        EXPECT_EQ(base.id, "base");
        ASSERT_EQ(base.children.size(), 1u);
        EXPECT_EQ(base.children[0]->id, "lid");
        EXPECT_EQ(base.transform, row.identity ? Mat4::IDENTITY : translated(0, 0, -5));
        // The identity goes to the whole tree, not just its top, so the lid loses its (0, 1, 0)
        // too.
        EXPECT_EQ(base.children[0]->transform, row.identity ? Mat4::IDENTITY : translated(0, 1, 0));
        ASSERT_EQ(base.modelParts.size(), 1u);
        EXPECT_EQ(base.modelParts[0]->meshPartId, "base");
        EXPECT_EQ(base.modelParts[0]->materialId, "wood");
    }
}

TEST_F(Bundle3DBinary, SortsSkeletonTreesFromModelTrees) {
    // Version "0.6" on purpose: it is the last one that could replace the transforms by the
    // identity, so the check of the root's scale at the end shows that two top-level nodes prevent
    // that.
    ASSERT_TRUE(_bundle.load(putT3b("skinned.t3b", fx::skinnedThreeBoneModel(), 0, 6)));
    NodeDatas nodes;
    ASSERT_TRUE(_bundle.loadNodes(&nodes));
    ASSERT_EQ(nodes.skeletonRoots.size(), 1u);
    ASSERT_EQ(nodes.modelNodes.size(), 1u);
    EXPECT_EQ(nodes.skeletonRoots[0]->id, "root");
    EXPECT_EQ(nodes.skeletonRoots[0]->children.at(0)->children.at(0)->id, "spine");
    const NodeData& body = *nodes.modelNodes[0];
    ASSERT_EQ(body.modelParts.size(), 1u);
    EXPECT_EQ(body.modelParts[0]->boneNames, (std::vector<std::string>{"hip", "spine", "head"}));
    EXPECT_EQ(body.modelParts[0]->inverseBindPoses.size(), 3u);
    // Spine and head each move up by 1, so the head's inverse bind pose moves down by 2.
    EXPECT_EQ(body.modelParts[0]->inverseBindPoses[2], translated(0, -2, 0));
    // Two top-level nodes: the stored transforms stay for the unskinned ones.
    EXPECT_EQ(nodes.skeletonRoots[0]->transform.m[0], 2.0f);
}

TEST_F(Bundle3DBinary, ReadsTheSkinWithCombinedIndices) {
    ASSERT_TRUE(_bundle.load(putT3b("skin.t3b", fx::skinnedThreeBoneModel(), 0, 7)));
    SkinData skin;
    // The id has no effect on a binary skin: a name that matches nothing still gives the skin.
    ASSERT_TRUE(_bundle.loadSkinData("ignored", &skin));
    EXPECT_EQ(skin.boneNames, (std::vector<std::string>{"hip", "spine", "head"}));
    EXPECT_EQ(skin.extraNodeNames, (std::vector<std::string>{"root"}));
    EXPECT_EQ(skin.extraNodeTransforms.size(), 1u);
    // The three bones are 0 to 2 and extra nodes follow them, so root, extra node 0, has the index
    // 3 + 0.
    EXPECT_EQ(skin.rootIndex, 3);
    EXPECT_EQ(skin.childrenOf, (std::map<int32_t, std::vector<int32_t>>{{3, {0}}, {0, {1}}, {1, {2}}}));
    EXPECT_EQ(skin.boneTransforms.at(1), translated(0, 1, 0));
    EXPECT_EQ(skin.inverseBindPoses.at(1), translated(0, -1, 0));
}

TEST_F(Bundle3DBinary, GivesAParentNamedBeforeItsLinkTheIdentity) {
    // A link is a child, its parent and the child's transform. The first link names pelvis before
    // pelvis has a link of its own, so the name needs a place, and a transform to go with it, at
    // once. The second link then puts (0, 5, 0) in that same place.
    fx::Model model = fx::skinnedThreeBoneModel();
    // "pelvis" is first met as a parent, then as a node of its own with a transform.
    model.skin.links = {{"hip", "pelvis", fx::identity()}, {"pelvis", "root", fx::translation(0, 5, 0)}};
    ASSERT_TRUE(_bundle.load(putT3b("parent-first.t3b", model, 0, 7)));
    SkinData skin;
    ASSERT_TRUE(_bundle.loadSkinData("", &skin));
    EXPECT_EQ(skin.extraNodeNames, (std::vector<std::string>{"root", "pelvis"}));
    // Names and transforms are matched by position, so a parent added without a transform would
    // shift the ones after it.
    ASSERT_EQ(skin.extraNodeTransforms.size(), skin.extraNodeNames.size());
    EXPECT_EQ(skin.extraNodeTransforms[1], translated(0, 5, 0));
}

TEST_F(Bundle3DBinary, BuildsTheNodesOfTheOldestVersionsFromTheSkin) {
    // For these versions the tree comes from the skin's links: root, hip, spine, head, each with
    // the transform its link holds.
    for (int minor : {1, 2}) {
        SCOPED_TRACE(minor);
        Bundle3D bundle;
        ASSERT_TRUE(bundle.load(
            putT3b(tessel::joinText("old-", minor, ".t3b"), fx::skinnedThreeBoneModel(), 0, minor)));
        NodeDatas nodes;
        ASSERT_TRUE(bundle.loadNodes(&nodes));
        ASSERT_EQ(nodes.skeletonRoots.size(), 1u);
        const NodeData& root = *nodes.skeletonRoots[0];
        EXPECT_EQ(root.id, "root");
        EXPECT_EQ(root.transform.m[5], 2.0f);
        ASSERT_EQ(root.children.size(), 1u);
        const NodeData& hip = *root.children[0];
        ASSERT_EQ(hip.children.size(), 1u);
        EXPECT_EQ(hip.children[0]->id, "spine");
        EXPECT_EQ(hip.children[0]->transform, translated(0, 1, 0));
        EXPECT_EQ(hip.children[0]->children.at(0)->id, "head");
        ASSERT_EQ(nodes.modelNodes.size(), 1u);
        const ModelData& part = *nodes.modelNodes[0]->modelParts.at(0);
        // The empty id matches the merged mesh part of these versions, which has no id either.
        EXPECT_TRUE(part.meshPartId.empty());
        EXPECT_EQ(part.boneNames.size(), 3u);
        EXPECT_EQ(part.inverseBindPoses.size(), 3u);
    }
    // Without a skin: one unskinned part.
    ASSERT_TRUE(_bundle.load(putT3b("old-cube.t3b", fx::unskinnedCube(), 0, 2)));
    // With no skin there is nothing to build a skeleton from, but the mesh still needs one model
    // node to hang on.
    NodeDatas nodes;
    ASSERT_TRUE(_bundle.loadNodes(&nodes));
    EXPECT_TRUE(nodes.skeletonRoots.empty());
    ASSERT_EQ(nodes.modelNodes.size(), 1u);
    EXPECT_TRUE(nodes.modelNodes[0]->modelParts.at(0)->boneNames.empty());
}

TEST_F(Bundle3DBinary, BuildsNoOwnershipLoopsFromHostileSkinLinks) {
    // The links are child first, then parent. hip and spine hang only from each other, so neither
    // can be reached from root. head hangs from root and root from head, so the tree has to stop
    // at head: adding root again below it would close a circle that a walk over the children never
    // leaves.
    fx::Model model = fx::skinnedThreeBoneModel();
    // hip and spine name each other as parents, and the root is named as a child.
    model.skin.links = {{"hip", "spine", fx::identity()},
                        {"spine", "hip", fx::identity()},
                        {"root", "head", fx::identity()},
                        {"head", "root", fx::identity()}};
    ASSERT_TRUE(_bundle.load(putT3b("loops.t3b", model, 0, 2)));
    NodeDatas nodes;
    ASSERT_TRUE(_bundle.loadNodes(&nodes));
    ASSERT_EQ(nodes.skeletonRoots.size(), 1u);
    const NodeData& root = *nodes.skeletonRoots[0];
    EXPECT_EQ(root.id, "root");
    ASSERT_EQ(root.children.size(), 1u);
    EXPECT_EQ(root.children[0]->id, "head");
    EXPECT_TRUE(root.children[0]->children.empty());
}

TEST_F(Bundle3DBinary, FindsClipsByTheVersionsRules) {
    struct Row {
        int minor;
        const char* clip;
        bool found;
        float length;
    };
    // An empty id takes the first clip, walk, with a length of 1.5. An unknown id finds nothing
    // and expects the length 0.
    const Row rows[] = {
        {5, "walk", true, 1.5f}, {5, "run", true, 0.75f}, {5, "", true, 1.5f},   {5, "jump", false, 0},
        {3, "run", true, 0.75f}, {3, "", true, 1.5f},     {3, "jump", false, 0}, {7, "run", true, 0.75f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.minor) + " " + row.clip);
        Bundle3D bundle;
        ASSERT_TRUE(bundle.load(putT3b(tessel::joinText("clips-", row.minor, ".t3b"),
                                       fx::skinnedThreeBoneModel(), 0, row.minor)));
        AnimationClipData clip;
        // A value no clip has. A failed lookup must bring it back to 0, which shows that old
        // contents of the output are cleared and not left for the caller to mistake for a clip.
        clip.length = 99;
        EXPECT_EQ(bundle.loadAnimationData(row.clip, &clip), row.found);
        EXPECT_EQ(clip.length, row.length);
        if (!row.found) {
            EXPECT_TRUE(clip.rotationKeys.empty());
            EXPECT_TRUE(loggedWith(tessel::joinText("clips-", row.minor), "animation section"));
        }
    }
}

TEST_F(Bundle3DBinary, ReadsOnlyTheKeyValuesTheFlagsName) {
    // "0.3" and "0.5" lie on either side of the change in how keys are stored; the values named by
    // flags must come out the same from both.
    for (int minor : {3, 5}) {
        SCOPED_TRACE(minor);
        Bundle3D bundle;
        ASSERT_TRUE(bundle.load(
            putT3b(tessel::joinText("keys-", minor, ".t3b"), fx::skinnedThreeBoneModel(), 0, minor)));
        AnimationClipData walk;
        ASSERT_TRUE(bundle.loadAnimationData("walk", &walk));
        ASSERT_EQ(walk.rotationKeys.at("hip").size(), 3u);
        EXPECT_EQ(walk.rotationKeys.at("hip")[2].time, 1.0f);
        // A unit quaternion holds the sine of half the angle, so sin(0.5) in y is a turn of 1
        // radian about the y axis. The comparison allows for float rounding.
        EXPECT_FLOAT_EQ(walk.rotationKeys.at("hip")[2].value.y, std::sin(0.5f));
        EXPECT_EQ(walk.translationKeys.at("hip")[1].value.y, 0.5f);
        // "0.3" stores every value of every key; later versions only the flagged ones.
        EXPECT_EQ(walk.translationKeys.at("head").size(), minor == 3 ? 3u : 0u);
        EXPECT_EQ(walk.scaleKeys.at("head").size(), 3u);
        // Reading the right scale for the last key also shows that the translations were stepped
        // over correctly in "0.3" and not expected in "0.5".
        EXPECT_EQ(walk.scaleKeys.at("head")[2].value.x, 2.0f);
    }
}

TEST_F(Bundle3DBinary, ReadsLongIndexListsWholeAndChecksEveryIndex) {
    const fx::Model model = fx::largeSkinnedModel(64 << 10);
    const fx::Mesh& stored = model.meshes.at(0);
    const std::vector<uint16_t>& indices = stored.parts.at(0).indices;
    ASSERT_GT(indices.size(), 4000u); // many of the copy loop's vector lanes, and a tail
    ASSERT_TRUE(_bundle.load(putT3b("long.t3b", model, 0, 7)));
    MeshDatas meshes;
    ASSERT_TRUE(_bundle.loadMeshDatas(&meshes));
    EXPECT_EQ(meshes.meshDatas.at(0)->partIndices.at(0), indices);
    EXPECT_EQ(meshes.meshDatas.at(0)->vertexFloats, stored.vertices);

    // A vertex of this model takes 13 floats, so the quotient is the vertex count. Used as an
    // index it is the first invalid one, since valid indices end at the count minus 1.
    const auto vertexCount = uint16_t(stored.vertices.size() / 13);
    // The first, a middle and the last index: a check that left out the start, the vector lanes or
    // the tail of the copy would miss one of them.
    for (size_t at : {size_t(0), indices.size() / 2, indices.size() - 1}) {
        SCOPED_TRACE(at);
        // A fresh copy for each position, so that each file has exactly one wrong index.
        fx::Model broken = model;
        broken.meshes[0].parts[0].indices[at] = vertexCount;
        const std::string name = tessel::joinText("long-past-", at, ".t3b");
        Bundle3D bundle;
        ASSERT_TRUE(bundle.load(putT3b(name, broken, 0, 7)));
        EXPECT_FALSE(bundle.loadMeshDatas(&meshes));
        // meshes still holds the good read from above when the first broken file comes, so this
        // shows that a failed read empties its output.
        EXPECT_TRUE(meshes.meshDatas.empty());
        EXPECT_TRUE(loggedWith(name, tessel::joinText("index ", vertexCount, " is past")));
    }
}

TEST_F(Bundle3DBinary, ChecksIndicesAgainstTheWholeVerticesOnly) {
    struct Row {
        const char* name;
        size_t floatCount; // positions only: 3 floats a vertex
        uint16_t index;
        const char* refusal; // null: read
    };
    // Only whole vertices count: 5 floats / 3 gives 1 vertex, so index 1 is refused, and 2 floats
    // give none, so even 0 is. In the last row 65537 vertices would wrap to 1 in 16 bits, and a
    // check against that would refuse the valid index 65535.
    const Row rows[] = {
        {"the last vertex", 6, 1, nullptr},
        {"one past the last vertex", 6, 2, "index 2 is past the 2 vertices"},
        {"a partial vertex", 5, 1, "index 1 is past the 1 vertices"},
        {"no whole vertex", 2, 0, "index 0 is past the 0 vertices"},
        {"more vertices than 16 bits count", 3 * 65537, 65535, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        fx::Model model = fx::unskinnedCube();
        fx::Mesh& mesh = model.meshes.at(0);
        // Leaves just the position, so a vertex is 3 floats and floatCount alone decides how many
        // vertices there are.
        mesh.attributes = {{3, "GL_FLOAT", "VERTEX_ATTRIB_POSITION"}};
        mesh.vertices.assign(row.floatCount, 0.25f);
        // Drops the other parts, whose indices would be past the shortened vertex list and fail
        // the read for another reason.
        mesh.parts.resize(1);
        mesh.parts[0].indices = {0, 0, row.index, 0}; // the index between others, in the copy's lanes
        const std::string name = tessel::joinText("edge-", row.floatCount, "-", row.index, ".t3b");
        Bundle3D bundle;
        ASSERT_TRUE(bundle.load(putT3b(name, model, 0, 7)));
        MeshDatas meshes;
        EXPECT_EQ(bundle.loadMeshDatas(&meshes), row.refusal == nullptr);
        if (row.refusal == nullptr) {
            ASSERT_EQ(meshes.meshDatas.size(), 1u);
            EXPECT_EQ(meshes.meshDatas[0]->partIndices.at(0), mesh.parts[0].indices);
        } else {
            EXPECT_TRUE(meshes.meshDatas.empty());
            EXPECT_TRUE(loggedWith(name, row.refusal));
        }
    }
}

TEST_F(Bundle3DBinary, ReadsATrackWhoseKeysNameDifferentValues) {
    fx::Model model = fx::skinnedThreeBoneModel();
    std::vector<fx::Key>& keys = model.clips[0].tracks[0].keys; // "hip"
    keys.clear();
    // In the order rotation, scale, translation. Keys 0 and 3 give rotations, 1 and 3 scales, 0
    // and 3 translations. Key 2 gives nothing, and must not shift what follows.
    const bool flags[][3] = {
        {true, false, true}, {false, true, false}, {false, false, false}, {true, true, true}};
    for (size_t k = 0; k < std::size(flags); ++k) {
        fx::Key key;
        // Time and values all carry the key's number, so a value read from the wrong key shows in
        // the comparison.
        key.time = float(k) / 3.0f;
        key.hasRotation = flags[k][0];
        key.hasScale = flags[k][1];
        key.hasTranslation = flags[k][2];
        key.rotation = {0.0f, 0.0f, float(k), 1.0f};
        key.scale = {2.0f + float(k), 1.0f, 1.0f};
        key.translation = {0.0f, 0.0f, 10.0f + float(k)};
        keys.push_back(key);
    }
    ASSERT_TRUE(_bundle.load(putT3b("mixed-keys.t3b", model, 0, 7)));
    AnimationClipData walk;
    ASSERT_TRUE(_bundle.loadAnimationData("walk", &walk));
    const auto& rotations = walk.rotationKeys.at("hip");
    const auto& scales = walk.scaleKeys.at("hip");
    const auto& translations = walk.translationKeys.at("hip");
    ASSERT_EQ(rotations.size(), 2u);
    ASSERT_EQ(scales.size(), 2u);
    ASSERT_EQ(translations.size(), 2u);
    // The second rotation is key 3, not key 1: its time is 3 / 3 = 1 and its z is 3.
    EXPECT_EQ(rotations[1].time, 1.0f);
    EXPECT_EQ(rotations[1].value.z, 3.0f);
    // The first scale is key 1, with the time 1 / 3 and x = 2 + 1 = 3. The second is key 3, with x
    // = 2 + 3 = 5.
    EXPECT_EQ(scales[0].time, 1.0f / 3.0f);
    EXPECT_EQ(scales[0].value.x, 3.0f);
    EXPECT_EQ(scales[1].value.x, 5.0f);
    EXPECT_EQ(translations[0].value.z, 10.0f);
    EXPECT_EQ(translations[1].value.z, 13.0f);
    // The tracks after it are read from where its keys end.
    EXPECT_EQ(walk.rotationKeys.at("spine").size(), 3u);
    EXPECT_FLOAT_EQ(walk.rotationKeys.at("spine")[2].value.y, std::sin(0.5f));
}

TEST_F(Bundle3DBinary, ReadsEachKeysValuesWhereverItsFlagsChange) {
    // Each row: the flags of a track's keys in order (1 rotation, 2 scale, 4 translation).
    const std::vector<std::vector<int>> rows = {
        {7, 7, 7, 7, 7, 2},    // one size until the last key
        {2, 7, 7, 7, 7},       // the first key differs from every other
        {5, 5, 5, 5, 5, 5},    // one size throughout
        {7, 7, 0, 7, 1, 1, 4}, // changes back and forth, a key without values
        {6, 6, 6, 4},          // the scales find the change, the translations stop there too
        {0, 0, 3, 3},          // keys without values first
    };
    for (size_t r = 0; r < rows.size(); ++r) {
        SCOPED_TRACE(r);
        fx::Model model = fx::skinnedThreeBoneModel();
        std::vector<fx::Key>& keys = model.clips[0].tracks[0].keys; // "hip"
        keys.clear();
        // Builds one key for each flag number. For {7, 7, 0, 7, 1, 1, 4} the rotations come from
        // keys 0, 1, 3, 4 and 5, the scales from 0, 1 and 3, and the translations from 0, 1, 3 and
        // 6.
        for (size_t k = 0; k < rows[r].size(); ++k) {
            fx::Key key;
            key.time = float(k) / float(rows[r].size());
            key.hasRotation = (rows[r][k] & 1) != 0;
            key.hasScale = (rows[r][k] & 2) != 0;
            key.hasTranslation = (rows[r][k] & 4) != 0;
            // One component of each value carries the key's number and the others are constant, so
            // both a wrong key and a wrong offset can be told from the numbers.
            key.rotation = {float(k), 0.5f, 0.25f, 1.0f};
            key.scale = {1.0f, 2.0f + float(k), 1.0f};
            key.translation = {0.0f, 0.0f, 10.0f + float(k)};
            keys.push_back(key);
        }
        Bundle3D bundle;
        ASSERT_TRUE(bundle.load(putT3b(tessel::joinText("flags-", r, ".t3b"), model, 0, 7)));
        AnimationClipData walk;
        ASSERT_TRUE(bundle.loadAnimationData("walk", &walk));
        // The expected lists come from the keys as written, by their flags alone, and so do not
        // depend on how the reader finds its place.
        std::vector<std::pair<float, float>> rotations, scales, translations; // time and the key's mark
        for (const fx::Key& key : keys) {
            if (key.hasRotation) {
                rotations.emplace_back(key.time, key.rotation[0]);
            }
            if (key.hasScale) {
                scales.emplace_back(key.time, key.scale[1]);
            }
            if (key.hasTranslation) {
                translations.emplace_back(key.time, key.translation[2]);
            }
        }
        std::vector<std::pair<float, float>> readRotations, readScales, readTranslations;
        for (const QuatKeyFrame& key : walk.rotationKeys.at("hip")) {
            readRotations.emplace_back(key.time, key.value.x);
            // w is 1 in every key, so another number here means the read began at the wrong
            // offset. The scale's z and the translation's x below serve the same purpose.
            EXPECT_EQ(key.value.w, 1.0f);
        }
        for (const Vec3KeyFrame& key : walk.scaleKeys.at("hip")) {
            readScales.emplace_back(key.time, key.value.y);
            EXPECT_EQ(key.value.z, 1.0f);
        }
        for (const Vec3KeyFrame& key : walk.translationKeys.at("hip")) {
            readTranslations.emplace_back(key.time, key.value.z);
            EXPECT_EQ(key.value.x, 0.0f);
        }
        EXPECT_EQ(readRotations, rotations);
        EXPECT_EQ(readScales, scales);
        EXPECT_EQ(readTranslations, translations);
        EXPECT_EQ(walk.rotationKeys.at("spine").size(), 3u); // read from where the keys end
    }
}

TEST_F(Bundle3DBinary, ReadsMaterialsWithTheModelsFolderInFront) {
    ASSERT_TRUE(_bundle.load(putT3b("mat.t3b", fx::twoNodeModel(), 0, 7)));
    MaterialDatas materials;
    ASSERT_TRUE(_bundle.loadMaterials(&materials));
    ASSERT_EQ(materials.materials.size(), 2u);
    // Looked up by id, so the check does not depend on the order of the materials.
    const MaterialData* brass = materials.getMaterialData("brass");
    ASSERT_NE(brass, nullptr);
    ASSERT_EQ(brass->textures.size(), 1u);
    const TextureData& texture = brass->textures[0];
    EXPECT_EQ(texture.id, "brass-diffuse");
    EXPECT_EQ(texture.filename, "models/textures/brass.png");
    EXPECT_EQ(texture.usage, TextureUsage::Diffuse);
    // The two wrap modes differ, so a reader that swapped them would fail.
    EXPECT_EQ(texture.wrapU, 0x2901u);
    EXPECT_EQ(texture.wrapV, 0x812Fu);

    for (int minor : {1, 2}) {
        Bundle3D old;
        ASSERT_TRUE(
            old.load(putT3b(tessel::joinText("mat-old-", minor, ".t3b"), fx::twoNodeModel(), 0, minor)));
        MaterialDatas oldMaterials;
        ASSERT_TRUE(old.loadMaterials(&oldMaterials));
        // "0.1" gives one material and "0.2" one for each of the two. The text form of "0.2"
        // differs: there a single material has both textures.
        EXPECT_EQ(oldMaterials.materials.size(), minor == 1 ? 1u : 2u);
        EXPECT_EQ(oldMaterials.materials[0].textures.at(0).filename, "models/wood.png");
        // Materials of the two oldest versions come back without wrap modes or an id, so these
        // stay 0 and empty.
        EXPECT_EQ(oldMaterials.materials[0].textures.at(0).wrapU, 0u);
        EXPECT_TRUE(oldMaterials.materials[0].id.empty());
    }
}

TEST_F(Bundle3DBinary, RefusesTexturePathsOutsideTheResourceFolders) {
    // One absolute path and two that climb too far. In the last one a and the first .. cancel out,
    // which leaves ../../x.png: from models/ that is one folder above the resource folder.
    for (const char* path : {"/etc/passwd", "../../outside.png", "a/../../../x.png"}) {
        SCOPED_TRACE(path);
        fx::Model model = fx::unskinnedCube();
        model.materials[0].textures[0].path = path;
        Bundle3D bundle;
        // The path is not looked at during load; the refusal comes when the materials are read.
        ASSERT_TRUE(bundle.load(putT3b("escape.t3b", model, 0, 7)));
        MaterialDatas materials;
        EXPECT_FALSE(bundle.loadMaterials(&materials));
        EXPECT_TRUE(loggedWith("escape.t3b", "material section"));
    }
    // Beside the model's folder is still inside the resource folder.
    fx::Model model = fx::unskinnedCube();
    model.materials[0].textures[0].path = "../shared/crate.png";
    ASSERT_TRUE(_bundle.load(putT3b("beside.t3b", model, 0, 7)));
    MaterialDatas materials;
    ASSERT_TRUE(_bundle.loadMaterials(&materials));
    // The folder is put in front as it is, and the .. is kept in the result instead of being
    // resolved.
    EXPECT_EQ(materials.materials[0].textures[0].filename, "models/../shared/crate.png");
}

TEST_F(Bundle3DBinary, KeepsTheTexturesOfAModelOutsideTheResourceFoldersInItsOwnFolder) {
    // Under the test's root but not in a resource folder. The limit is then the model's own
    // folder, so ../crate.png is refused here, though a path of that form passes for a model in
    // models/.
    const std::string folder = _root + "elsewhere/";
    std::filesystem::create_directories(folder);
    struct Row {
        const char* stored;
        bool read;
    };
    const Row rows[] = {{"sub/crate.png", true}, {"a/../crate.png", true}, {"../crate.png", false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.stored);
        fx::Model model = fx::unskinnedCube();
        model.materials[0].textures[0].path = row.stored;
        const std::vector<uint8_t> bytes = fx::writeT3b(model, 0, 7);
        const std::string path = folder + "cube.t3b";
        // Written directly, because putModel would place the file in the resource folder. load
        // then gets the full path.
        writeFile(path, std::string(bytes.begin(), bytes.end()));
        Bundle3D bundle;
        ASSERT_TRUE(bundle.load(path));
        MaterialDatas materials;
        EXPECT_EQ(bundle.loadMaterials(&materials), row.read);
        if (row.read) {
            // a/../crate.png climbs back only to where it started, so it is allowed, and it too
            // comes back just as stored.
            EXPECT_EQ(materials.materials.at(0).textures.at(0).filename, folder + row.stored);
        } else {
            EXPECT_TRUE(loggedWith("cube.t3b", "climbs out of the model's folder"));
        }
    }
}

TEST_F(Bundle3DBinary, RejectsBadHeaders) {
    const fx::Model cube = fx::unskinnedCube();
    // Each row spoils the header in one place: its magic, its references, or its length, which
    // ends before the version is complete or even within the magic.
    const std::pair<const char*, std::vector<uint8_t>> rows[] = {
        {"bad magic", fx::writeT3b(cube, 0, 7, fx::T3bFault::BadMagic)},
        {"empty reference id", fx::writeT3b(cube, 0, 7, fx::T3bFault::EmptyReferenceId)},
        {"reference count of 0xFFFFFFFF", fx::writeT3b(cube, 0, 7, fx::T3bFault::HugeReferenceCount)},
        {"reference id of 0xFFFFFFFF bytes", fx::writeT3b(cube, 0, 7, fx::T3bFault::HugeStringLength)},
        {"version cut", {'T', '3', 'B', 0, 0}},
        {"magic cut", {'T', '3'}},
    };
    for (const auto& [name, bytes] : rows) {
        SCOPED_TRACE(name);
        const std::string path = putModel("header.t3b", bytes);
        Bundle3D bundle;
        EXPECT_FALSE(bundle.load(path));
        // A failed load leaves no path behind, so a later load of the same name reads the file
        // again and is not taken as already done.
        EXPECT_TRUE(bundle.getLoadedPath().empty());
        EXPECT_TRUE(loggedWith("header.t3b", "header"));
    }
    Bundle3D bundle;
    // load does not take an OBJ file, even one with valid text; those go through loadObj. An empty
    // path and a missing file fail as well.
    EXPECT_FALSE(bundle.load(putModel("cube.obj", std::string("v 0 0 0\n"))));
    EXPECT_FALSE(bundle.load(""));
    EXPECT_FALSE(bundle.load("models/missing.t3b"));
}

// Shows the bytes the bundle keeps of the file it read.
class HeldBytesBundle : public Bundle3D {
public:
    // Capacity and not size, because clearing a vector sets its size to 0 but keeps the memory.
    // Only the capacity shows that the bytes were really given back.
    size_t heldBytes() const { return _binaryData.capacity(); }
};

TEST_F(Bundle3DBinary, AFailedLoadFreesTheBytesOfTheFileReadBefore) {
    const std::string good = putT3b("held.t3b", fx::skinnedThreeBoneModel(), 0, 7);
    // Two ways to fail after a good load: a file that can be read but is no bundle, and one that
    // does not exist.
    const std::string rows[] = {putModel("held-bad.t3b", std::string("not a bundle")),
                                "models/held-missing.t3b"};
    for (const std::string& bad : rows) {
        SCOPED_TRACE(bad);
        HeldBytesBundle bundle;
        ASSERT_TRUE(bundle.load(good));
        // Makes the later 0 mean something: bytes were held before the bad load.
        EXPECT_GT(bundle.heldBytes(), 0u);
        EXPECT_FALSE(bundle.load(bad));
        EXPECT_EQ(bundle.heldBytes(), 0u);
        EXPECT_TRUE(bundle.getLoadedPath().empty());
    }
}

TEST_F(Bundle3DBinary, LoadsAHeaderWithoutReferencesAndFailsEverySection) {
    // A header that lists no sections is valid in itself, so load succeeds, and each loader then
    // fails as it finds nothing to read. The extension in capitals must still be taken as binary.
    ASSERT_TRUE(
        _bundle.load(putModel("empty.T3B", std::vector<uint8_t>{'T', '3', 'B', 0, 0, 7, 0, 0, 0, 0})));
    EXPECT_TRUE(_bundle.isBinary());
    MeshDatas meshes;
    MaterialDatas materials;
    NodeDatas nodes;
    SkinData skin;
    AnimationClipData clip;
    EXPECT_FALSE(_bundle.loadMeshDatas(&meshes));
    EXPECT_FALSE(_bundle.loadMaterials(&materials));
    EXPECT_FALSE(_bundle.loadNodes(&nodes));
    EXPECT_FALSE(_bundle.loadSkinData("", &skin));
    EXPECT_FALSE(_bundle.loadAnimationData("", &clip));
    EXPECT_TRUE(loggedWith("empty.T3B", "mesh section"));
}

TEST_F(Bundle3DBinary, ReadsTheSamePathOnlyOnce) {
    const std::string path = putT3b("once.t3b", fx::unskinnedCube(), 0, 7);
    ASSERT_TRUE(_bundle.load(path));
    // Replaces the file behind the bundle's back. The second load can only succeed if it sees the
    // same path and keeps the bytes it has.
    writeFile(_res + path, "not a bundle any more");
    EXPECT_TRUE(_bundle.load(path));
    MeshDatas meshes;
    EXPECT_TRUE(_bundle.loadMeshDatas(&meshes));
    // Sections can be asked for again, in any order.
    MaterialDatas materials;
    EXPECT_TRUE(_bundle.loadMaterials(&materials));
    EXPECT_TRUE(_bundle.loadMeshDatas(&meshes));
    // The same output was filled twice, and one mesh shows that a read replaces the contents and
    // does not add to them.
    EXPECT_EQ(meshes.meshDatas.size(), 1u);
}

TEST_F(Bundle3DBinary, FailsBrokenSectionsWithALogLine) {
    const fx::Model skinned = fx::skinnedThreeBoneModel();
    struct Row {
        const char* name;
        fx::T3bFault fault;
        const char* section;
        bool inOldestLayout; // the "0.2" mesh layout has no mesh count
    };
    // One fault for each row. The rows with 0xFFFFFFFF give counts far beyond what the file holds,
    // which has to end in false and a log line like every other fault.
    const Row rows[] = {
        {"index past the vertices", fx::T3bFault::IndexPastVertices, "mesh section", true},
        {"stride 0", fx::T3bFault::ZeroStride, "mesh section", true},
        {"mesh count 0xFFFFFFFF", fx::T3bFault::HugeMeshCount, "mesh section", false},
        {"vertex count 0xFFFFFFFF", fx::T3bFault::HugeVertexCount, "mesh section", true},
        {"index count 0xFFFFFFFF", fx::T3bFault::HugeIndexCount, "mesh section", true},
        {"zero bones", fx::T3bFault::ZeroBones, "skin section", true},
        {"bone count 0xFFFFFFFF", fx::T3bFault::HugeBoneCount, "skin section", true},
        {"key count 0xFFFFFFFF", fx::T3bFault::HugeKeyCount, "animation section", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The merged old layout and the newest one used here, which the tests above show to differ
        // in how meshes, nodes and materials come out.
        for (int minor : {2, 7}) {
            if (minor == 2 && !row.inOldestLayout) {
                continue;
            }
            Bundle3D bundle;
            ASSERT_TRUE(bundle.load(
                putT3b(tessel::joinText("broken-", minor, ".t3b"), skinned, 0, minor, row.fault)));
            MeshDatas meshes;
            SkinData skin;
            AnimationClipData clip;
            // All three sections are read for every fault, since only the broken one may fail: a
            // bad mesh must not keep the skin or the clips from being read.
            const bool meshesRead = bundle.loadMeshDatas(&meshes);
            const bool skinRead = bundle.loadSkinData("", &skin);
            const bool clipRead = bundle.loadAnimationData("", &clip);
            EXPECT_EQ(meshesRead, std::string(row.section) != "mesh section");
            EXPECT_EQ(skinRead, std::string(row.section) != "skin section");
            EXPECT_EQ(clipRead, std::string(row.section) != "animation section");
            EXPECT_TRUE(loggedWith(tessel::joinText("broken-", minor), row.section));
            if (!meshesRead) {
                EXPECT_TRUE(meshes.meshDatas.empty());
            }
        }
    }
}

TEST_F(Bundle3DBinary, FailsEveryCutOfAFileSomewhereWithoutCrashing) {
    const std::vector<uint8_t> whole = fx::writeT3b(fx::skinnedThreeBoneModel(), 0, 7);
    size_t cutsThatLoad = 0;
    // Steps of 7 move through every offset within a 4-byte value, so cuts fall inside numbers as
    // well as between them. The full length is not tried, so each file lacks at least one byte.
    for (size_t length = 0; length < whole.size(); length += 7) {
        SCOPED_TRACE(length);
        const std::string path =
            putModel("cut.t3b", std::vector<uint8_t>(whole.begin(), whole.begin() + long(length)));
        Bundle3D bundle;
        // A cut within the header makes load itself fail, and there are no sections to ask for.
        if (!bundle.load(path)) {
            continue;
        }
        ++cutsThatLoad;
        MeshDatas meshes;
        MaterialDatas materials;
        NodeDatas nodes;
        SkinData skin;
        AnimationClipData walk;
        // Both clips are read because a cut may reach only one of them and leave the other whole.
        AnimationClipData run;
        // Every section is asked for, also after one fails.
        const bool results[] = {bundle.loadMeshDatas(&meshes),
                                bundle.loadMaterials(&materials),
                                bundle.loadNodes(&nodes),
                                bundle.loadSkinData("", &skin),
                                bundle.loadAnimationData("walk", &walk),
                                bundle.loadAnimationData("run", &run)};
        // The results are gathered before they are combined. Joining the calls with && would stop
        // at the first failure and leave the loaders after it untried.
        const bool all = std::all_of(std::begin(results), std::end(results), [](bool ok) { return ok; });
        EXPECT_FALSE(all) << "a cut file read whole";
        EXPECT_TRUE(loggedWith("cut.t3b", "section"));
    }
    // Without this the test would also pass if every cut failed in load and no section was ever
    // read.
    EXPECT_GT(cutsThatLoad, 0u);
}

TEST(Bundle3DNames, ParseTheNamesFilesUse) {
    EXPECT_EQ(Bundle3D::parseGLEnum("GL_UNSIGNED_SHORT"), 0x1403u);
    EXPECT_EQ(Bundle3D::parseGLEnum("CLAMP"), 0x812Fu);
    // Names are matched by case, and 0 stands for an unknown one.
    EXPECT_EQ(Bundle3D::parseGLEnum("gl_float"), 0u);
    // Texture coordinate sets are numbered on from 2, so set 3 is 2 + 3 = 5.
    EXPECT_EQ(Bundle3D::parseVertexAttribName("VERTEX_ATTRIB_TEX_COORD3"), 5);
    EXPECT_EQ(Bundle3D::parseVertexAttribName("VERTEX_ATTRIB_BLEND_INDEX"), 8);
    // An unknown attribute gives -1 and not 0, because 0 is the position.
    EXPECT_EQ(Bundle3D::parseVertexAttribName("VERTEX_ATTRIB_TANGENT"), -1);
    // "NONE" is a known name with a value of its own and must not be confused with Unknown, which
    // a name in the wrong case gives.
    EXPECT_EQ(Bundle3D::parseTextureUsage("NONE"), TextureUsage::None);
    EXPECT_EQ(Bundle3D::parseTextureUsage("REFLECTION"), TextureUsage::Reflection);
    EXPECT_EQ(Bundle3D::parseTextureUsage("diffuse"), TextureUsage::Unknown);
}

TEST(Bundle3DNames, ComputesBoxesOfTheReferencedVerticesOnly) {
    MeshData mesh;
    // Three vertices of 4 floats, which is the stride of 16 bytes. The 9 after each position is
    // not part of it and would show up in the box if the stride were misread.
    mesh.vertexFloats = {0, 0, 0, 9, 1, 2, 3, 9, -1, -2, -3, 9};
    const AABB box = Bundle3D::computePartBox(mesh, 16, {1, 2, 7}); // 7 is past the vertices: skipped
    // From vertices 1 and 2, (1, 2, 3) and (-1, -2, -3).
    EXPECT_EQ(box.min.x, -1.0f);
    EXPECT_EQ(box.max.z, 3.0f);
    // No indices give an empty box, not one around the origin.
    EXPECT_TRUE(Bundle3D::computePartBox(mesh, 16, {}).isEmpty());
}

} // namespace
} // namespace tessel
