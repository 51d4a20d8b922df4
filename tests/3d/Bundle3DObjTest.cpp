/*
 * Imports OBJ models and checks the meshes, materials and nodes that come out. Each test writes an
 * OBJ text, often with an MTL file beside it, and calls the static Bundle3D::loadObj, which fills
 * the three outputs of the fixture in one call. The OBJ names its MTL and the MTL its texture, so
 * the files have to be in place before the load.
 */
#include <gtest/gtest.h>

#include "3d/Bundle3D.h"
#include "ModelFileTest.h"
#include "ModelFixture.h"

namespace tessel {
namespace {

namespace fx = tessel::fixtures;

class Bundle3DObj : public test::ModelFileTest {
protected:
    bool loadObj(const std::string& path) { return Bundle3D::loadObj(&_meshes, &_materials, &_nodes, path); }

    // Another mtlName changes only the reference inside the OBJ, since the MTL file itself is
    // still written as two.mtl.
    void putTwoShapes(const std::string& mtlName = "two.mtl", const std::string& texture = "checker.png") {
        putModel("two.obj", fx::twoShapeObj(mtlName));
        putModel("two.mtl", fx::twoMaterialMtl(texture));
        putModel("checker.png", fx::checkerPng());
    }

    MeshDatas _meshes;
    MaterialDatas _materials;
    NodeDatas _nodes;
};

TEST_F(Bundle3DObj, NumbersPartsAcrossShapesAndGroupsFacesByMaterial) {
    putTwoShapes();
    ASSERT_TRUE(loadObj("models/two.obj"));
    ASSERT_EQ(_nodes.modelNodes.size(), 2u);
    ASSERT_EQ(_meshes.meshDatas.size(), 2u);
    EXPECT_EQ(_nodes.modelNodes[0]->id, "left");
    EXPECT_EQ(_nodes.modelNodes[1]->id, "right");
    struct Expected {
        const char* partId;
        const char* materialId;
        size_t indexCount;
    };
    // The MTL lists red (0) before blue (1); faces group by material index, ascending.
    const Expected expected[2][2] = {{{"0", "0", 3}, {"1", "1", 6}}, {{"2", "0", 3}, {"3", "1", 3}}};
    // Part ids count on from shape to shape, so "right" starts at 2, while material ids follow the
    // MTL order and repeat. The node part and the mesh part at the same place must have the same
    // id, as that id is what joins them.
    for (size_t shape = 0; shape < 2; ++shape) {
        SCOPED_TRACE(shape);
        const NodeData& node = *_nodes.modelNodes[shape];
        const MeshData& mesh = *_meshes.meshDatas[shape];
        ASSERT_EQ(node.modelParts.size(), 2u);
        for (size_t part = 0; part < 2; ++part) {
            EXPECT_EQ(node.modelParts[part]->meshPartId, expected[shape][part].partId);
            EXPECT_EQ(node.modelParts[part]->materialId, expected[shape][part].materialId);
            EXPECT_EQ(mesh.partIds.at(part), expected[shape][part].partId);
            EXPECT_EQ(mesh.partIndices.at(part).size(), expected[shape][part].indexCount);
        }
    }
    // The first shape's red face is its second face: corners 3, 4, 5 of the rebuilt vertices.
    EXPECT_EQ(_meshes.meshDatas[0]->partIndices[0], (std::vector<uint16_t>{3, 4, 5}));
}

TEST_F(Bundle3DObj, LaysOutPositionNormalAndTextureCoordinateFromTheTriplets) {
    putTwoShapes();
    ASSERT_TRUE(loadObj("models/two.obj"));
    const MeshData& right = *_meshes.meshDatas.at(1);
    ASSERT_EQ(right.attributes.size(), 3u);
    // Position, normal and texture coordinate: 12 + 12 + 8 = 32 bytes, which are the 8 floats of a
    // corner used below.
    const int semantics[] = {0, 6, 2};
    const int sizes[] = {12, 12, 8};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(right.attributes[i].semantic, semantics[i]);
        EXPECT_EQ(right.attributes[i].byteSize, sizes[i]);
        EXPECT_EQ(right.attributes[i].componentType, 0x1406u);
    }
    // Six corners of 8 floats; corner 1 of "right" is "6/2/1": (3, 0, 0), normal (0, 0, 1), (1, 0).
    ASSERT_EQ(right.vertexFloats.size(), 6u * 8u);
    const std::vector<float> corner(right.vertexFloats.begin() + 8, right.vertexFloats.begin() + 16);
    EXPECT_EQ(corner, (std::vector<float>{3, 0, 0, 0, 0, 1, 1, 0}));
    EXPECT_EQ(right.partBoxes.at(0).max.x, 3.0f);
    // An imported OBJ leaves this count at 0; the size of vertexFloats tells how many floats there
    // are.
    EXPECT_EQ(right.vertexFloatCount, 0);
}

TEST_F(Bundle3DObj, GivesMaterialsDecimalIdsAndClampedDiffuseTextures) {
    putTwoShapes();
    ASSERT_TRUE(loadObj("models/two.obj"));
    ASSERT_EQ(_materials.materials.size(), 2u);
    EXPECT_EQ(_materials.materials[0].id, "0");
    EXPECT_EQ(_materials.materials[1].id, "1");
    const TextureData& red = _materials.materials[0].textures.at(0);
    EXPECT_EQ(red.filename, "models/checker.png");
    EXPECT_EQ(red.usage, TextureUsage::Diffuse);
    // The same value that parseGLEnum gives for "CLAMP".
    EXPECT_EQ(red.wrapU, 0x812Fu);
    EXPECT_EQ(red.wrapV, 0x812Fu);
    // A material with no texture name still has one texture entry, so code that reads the first
    // entry finds it.
    EXPECT_TRUE(_materials.materials[1].textures.at(0).filename.empty());
}

TEST_F(Bundle3DObj, PutsFacesWithoutAMaterialFirst) {
    // The quad comes before any usemtl and the triangle after blue. Faces without a material go
    // ahead of material 0 and get an empty material id.
    putModel("mixed.obj", std::string("mtllib two.mtl\nv 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n"
                                      "f 1 2 3 4\nusemtl blue\nf 1 2 3\n"));
    putModel("two.mtl", fx::twoMaterialMtl("checker.png"));
    ASSERT_TRUE(loadObj("models/mixed.obj"));
    const NodeData& node = *_nodes.modelNodes.at(0);
    ASSERT_EQ(node.modelParts.size(), 2u);
    EXPECT_EQ(node.modelParts[0]->materialId, "");
    EXPECT_EQ(node.modelParts[1]->materialId, "1");
    const MeshData& mesh = *_meshes.meshDatas.at(0);
    EXPECT_EQ(mesh.attributes.size(), 1u);                                     // positions only
    EXPECT_EQ(mesh.partIndices[0], (std::vector<uint16_t>{0, 1, 2, 0, 2, 3})); // the quad, fanned
}

TEST_F(Bundle3DObj, FailsOnTheLibrarysErrorsAndRefusedPaths) {
    struct Row {
        const char* name;
        std::string obj;
        std::string mtl;
        const char* logged;
    };
    // OBJ indices count from 1, so 0 is an error, and so is 3 with two positions. The path rows
    // are refused by the name alone: the MTL is still written beside the OBJ.
    const Row rows[] = {
        {"a zero index", "v 0 0 0\nf 0 1 2\n", "", "obj"},
        {"an MTL name out of the resource folder", fx::twoShapeObj("../../../two.mtl"),
         fx::twoMaterialMtl("checker.png"), "climbs out"},
        {"an absolute MTL name", fx::twoShapeObj("/etc/two.mtl"), fx::twoMaterialMtl("checker.png"),
         "absolute"},
        {"a texture out of the resource folder", fx::twoShapeObj("two.mtl"),
         fx::twoMaterialMtl("../../../x.png"), "climbs out"},
        {"an index past the positions", "v 0 0 0\nv 1 0 0\nf 1 2 3\n", "", "past"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        putModel("bad.obj", row.obj);
        // Rows without an MTL get a minimal one, which replaces the file an earlier row left
        // behind.
        putModel("two.mtl", row.mtl.empty() ? std::string("newmtl x\n") : row.mtl);
        EXPECT_FALSE(loadObj("models/bad.obj"));
        EXPECT_TRUE(loggedWith("bad.obj", row.logged));
    }
    EXPECT_FALSE(loadObj("models/missing.obj"));
}

TEST_F(Bundle3DObj, LogsTheLibrarysWarningsAndLoads) {
    // No such MTL is written. The import goes on without it, and the log has to name it.
    putModel("warn.obj", std::string("mtllib nowhere.mtl\nv 0 0 0\nv 1 0 0\nv 1 1 0\nf 1 2 3\n"));
    ASSERT_TRUE(loadObj("models/warn.obj"));
    EXPECT_TRUE(loggedWith("warn.obj", "nowhere.mtl"));
    EXPECT_EQ(_meshes.meshDatas.size(), 1u);
}

TEST_F(Bundle3DObj, RefusesShapesPastSixteenBitIndices) {
    std::string obj = "v 0 0 0\nv 1 0 0\nv 1 1 0\n";
    // 65536 / 3 + 1 is 21846 faces, or 65538 corners, more than 16-bit indices can number. The
    // file has just three positions, so it is the rebuilt corners that count towards the limit.
    for (int i = 0; i < 65536 / 3 + 1; ++i) {
        obj += "f 1 2 3\n";
    }
    putModel("big.obj", obj);
    EXPECT_FALSE(loadObj("models/big.obj"));
    EXPECT_TRUE(loggedWith("big.obj", "16-bit"));
}

} // namespace
} // namespace tessel
