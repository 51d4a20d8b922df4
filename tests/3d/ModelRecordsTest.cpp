/*
 * Checks the plain records that model files are read into: who deletes what on a reset, which
 * fields a reset keeps, and how lookups treat missing or repeated ids. The ownership tests build
 * trees with treeOfDepth from subclasses that count their destructions in two file-level counters,
 * so each of those tests sets the counters it reads to 0 first.
 */
#include <gtest/gtest.h>

#include "3d/AnimationClipData.h"
#include "3d/MaterialData.h"
#include "3d/MeshData.h"
#include "3d/NodeData.h"
#include "base/TextJoin.h"

namespace tessel {
namespace {

// Counts destructions so that a tree reset shows each node deleted exactly once.
int s_deletedNodes = 0;
int s_deletedParts = 0;

// The trees hold these through NodeData pointers, so the count also shows that deleting through
// the base reaches the subclass.
class CountedNode : public NodeData {
public:
    ~CountedNode() override { ++s_deletedNodes; }
};

class CountedPart : public ModelData {
public:
    ~CountedPart() override { ++s_deletedParts; }
};

// Builds a full binary tree with one part per node, 2^(depth + 1) - 1 nodes in all: 3 for depth 1,
// 7 for depth 2, 15 for depth 3. The count is added to, so the caller starts it at 0. The caller
// also owns the returned root.
NodeData* treeOfDepth(int depth, int* nodeCount) {
    auto* node = new CountedNode;
    ++*nodeCount;
    node->id = tessel::joinText("n", depth);
    node->modelParts.push_back(new CountedPart);
    if (depth > 0) {
        node->children.push_back(treeOfDepth(depth - 1, nodeCount));
        node->children.push_back(treeOfDepth(depth - 1, nodeCount));
    }
    return node;
}

TEST(NodeDatas, ResetDeletesEveryDescendantOnce) {
    s_deletedNodes = 0;
    s_deletedParts = 0;
    int created = 0;
    NodeDatas nodes;
    nodes.skeletonRoots.push_back(treeOfDepth(2, &created));
    nodes.modelNodes.push_back(treeOfDepth(3, &created));
    nodes.reset();
    EXPECT_EQ(created, 7 + 15);
    EXPECT_EQ(s_deletedNodes, created);
    EXPECT_EQ(s_deletedParts, created);
    EXPECT_TRUE(nodes.skeletonRoots.empty());
    EXPECT_TRUE(nodes.modelNodes.empty());
}

TEST(NodeData, ResetRestoresTheIdentityAndEmptiesTheNode) {
    s_deletedNodes = 0;
    int created = 0;
    NodeData* node = treeOfDepth(1, &created);
    node->transform.translate(4.0f, 5.0f, 6.0f);
    node->reset();
    EXPECT_TRUE(node->id.empty());
    EXPECT_EQ(node->transform, Mat4::IDENTITY);
    EXPECT_TRUE(node->children.empty());
    EXPECT_TRUE(node->modelParts.empty());
    // Of the 3 nodes only the two children are gone. The reset node itself stays usable and is
    // deleted by its owner below.
    EXPECT_EQ(s_deletedNodes, 2);
    delete node;
    EXPECT_EQ(s_deletedNodes, 3);
}

TEST(ModelData, ResetEmptiesTheBonesAndKeepsTheIds) {
    ModelData part;
    part.meshPartId = "body";
    part.materialId = "skin";
    part.boneNames = {"hip", "spine"};
    part.inverseBindPoses.assign(2, Mat4::IDENTITY);
    part.reset();
    EXPECT_EQ(part.meshPartId, "body");
    EXPECT_EQ(part.materialId, "skin");
    EXPECT_TRUE(part.boneNames.empty());
    EXPECT_TRUE(part.inverseBindPoses.empty());
}

TEST(MeshData, GivesThePartsWithoutStoredIdsTheEmptyId) {
    MeshData mesh;
    mesh.partIndices = {{0, 1, 2}, {2, 1, 3}};
    mesh.partIds = {"lid"};
    EXPECT_EQ(mesh.partIdAt(0), "lid");
    EXPECT_EQ(mesh.partIdAt(1), "");
    // The stride is the sum of the byte sizes, 12 + 12 + 8.
    mesh.attributes = {{3, 0x1406, 0, 12}, {3, 0x1406, 6, 12}, {2, 0x1406, 2, 8}};
    EXPECT_EQ(mesh.strideInBytes(), 32);
}

TEST(MeshDatas, ResetDeletesEveryRecord) {
    MeshDatas meshes; // leak checks under ASan catch a record left behind
    meshes.meshDatas.push_back(new MeshData);
    meshes.meshDatas.push_back(new MeshData);
    meshes.meshDatas[1]->vertexFloats.assign(300, 1.0f);
    meshes.reset();
    EXPECT_TRUE(meshes.meshDatas.empty());
}

TEST(MaterialDatas, FindsAMaterialByExactId) {
    MaterialDatas materials;
    materials.materials.resize(3);
    materials.materials[0].id = "0";
    materials.materials[1].id = "10";
    materials.materials[2].id = "10";
    // Two materials share the id "10", and the first must win. The result is compared by address,
    // which tells them apart.
    materials.materials[2].textures.resize(1);
    EXPECT_EQ(materials.getMaterialData("10"), &materials.materials[1]);
    EXPECT_EQ(materials.getMaterialData("0"), &materials.materials[0]);
    // "1" is only the beginning of "10", so a prefix does not match.
    EXPECT_EQ(materials.getMaterialData("1"), nullptr);
}

TEST(AnimationClipData, ResetEmptiesTheKeysAndTheLength) {
    AnimationClipData clip;
    clip.length = 2.5f;
    // One key goes into each of the three maps, so a map left out of the reset would show up
    // below.
    clip.translationKeys["hip"].push_back({0.5f, Vec3(1, 2, 3)});
    clip.rotationKeys["hip"].push_back({0.5f, Quaternion(0, 0, 0, 1)});
    clip.scaleKeys["head"].push_back({1.0f, Vec3(1, 1, 1)});
    clip.reset();
    EXPECT_TRUE(clip.translationKeys.empty());
    EXPECT_TRUE(clip.rotationKeys.empty());
    EXPECT_TRUE(clip.scaleKeys.empty());
    EXPECT_EQ(clip.length, 0.0f);
}

} // namespace
} // namespace tessel
