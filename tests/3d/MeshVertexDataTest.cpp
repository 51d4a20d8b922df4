// Mesh vertex data built from mesh records: one vertex buffer, a part per index list with its id and
// box, and the records refused or parts skipped because they would draw past a buffer.
#include "3d/MeshVertexData.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "3d/MeshData.h"
#include "3d/MeshIndexData.h"
#include "renderer/DrawTestSupport.h"
#include "renderer/GLProgram.h"
#include "renderer/IndexBuffer.h"
#include "renderer/VertexBuffer.h"
#include "support/LogCapture.h"

namespace tessel::test {

namespace {

// Four vertices of position and texture coordinate: a unit square in z = 0 and a point at (5, 5, 2).
MeshData squareRecord() {
    MeshData record;
    record.attributes = {{3, GL_FLOAT, GLProgram::VERTEX_ATTRIB_POSITION, 12},
                         {2, GL_FLOAT, GLProgram::VERTEX_ATTRIB_TEX_COORD, 8}};
    // Five floats a vertex. The positions are (0, 0, 0), (1, 0, 0), (1, 1, 0) and (5, 5, 2); the
    // expected boxes and vertex counts in the tests follow from these.
    record.vertexFloats = {0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 1, 1, 0, 1, 1, 5, 5, 2, 0, 1};
    // The parts share vertices 1 and 2, and only the second one uses the far vertex 3. That lets a
    // test break one part and leave the other usable.
    record.partIndices = {{0, 1, 2}, {1, 2, 3}};
    return record;
}

} // namespace

using MeshVertexDataTest = DrawTest;

TEST_F(MeshVertexDataTest, HoldsOneVertexBufferAndAPartPerIndexList) {
    MeshData record = squareRecord();
    // One id for two parts, so the second part has none stored.
    record.partIds = {"front"};
    MeshVertexData* data = MeshVertexData::create(record);
    ASSERT_NE(data, nullptr);
    ASSERT_NE(data->getVertexBuffer(), nullptr);
    // 12 bytes of position and 8 of texture coordinate. The 20 floats take 80 bytes, which makes 4
    // vertices.
    EXPECT_EQ(data->getVertexBuffer()->getSizePerVertex(), 20);
    EXPECT_EQ(data->getVertexBuffer()->getVertexNumber(), 4);
    EXPECT_TRUE(data->hasVertexAttrib(GLProgram::VERTEX_ATTRIB_TEX_COORD));
    EXPECT_FALSE(data->hasVertexAttrib(GLProgram::VERTEX_ATTRIB_NORMAL));
    ASSERT_EQ(data->getMeshIndexDataCount(), 2u);
    MeshIndexData* front = data->getMeshIndexDataByIndex(0);
    MeshIndexData* second = data->getMeshIndexDataByIndex(1);
    EXPECT_EQ(front->getId(), "front");
    EXPECT_EQ(second->getId(), "") << "a part beyond the ids has the empty id";
    EXPECT_EQ(data->getMeshIndexDataById(""), second);
    // Ids are compared with their case, so "Front" does not find "front".
    EXPECT_EQ(data->getMeshIndexDataById("Front"), nullptr);
    EXPECT_EQ(front->getMeshVertexData(), data);
    // The parts have their own index buffers but draw from the one vertex buffer of the data.
    EXPECT_EQ(front->getVertexBuffer(), data->getVertexBuffer());
    EXPECT_EQ(front->getIndexBuffer()->getIndexNumber(), 3);
    EXPECT_EQ(front->getPrimitiveType(), GLenum(GL_TRIANGLES));
}

// A box list is used only when its length equals the number of parts. With any other length shown
// here the boxes are computed: part 0 uses vertices 0 to 2 and gets (0, 0, 0) to (1, 1, 0), part 1
// uses 1 to 3 and gets (1, 0, 0) to (5, 5, 2).
TEST_F(MeshVertexDataTest, TakesTheRecordsBoxesOnlyWhenThereIsOneAPart) {
    struct Row {
        const char* name;
        std::vector<AABB> boxes;
        AABB first;
        AABB second;
    };
    // Much larger than the geometry, so a box taken from the record cannot be mistaken for a
    // computed one.
    const AABB given(Vec3(-9, -9, -9), Vec3(9, 9, 9));
    const Row rows[] = {
        {"no boxes: computed from the vertices each part uses",
         {},
         AABB(Vec3(0, 0, 0), Vec3(1, 1, 0)),
         AABB(Vec3(1, 0, 0), Vec3(5, 5, 2))},
        {"one box for two parts: computed",
         {given},
         AABB(Vec3(0, 0, 0), Vec3(1, 1, 0)),
         AABB(Vec3(1, 0, 0), Vec3(5, 5, 2))},
        {"a box a part: taken as it is, empty or not", {given, AABB()}, given, AABB()},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        MeshData record = squareRecord();
        record.partBoxes = row.boxes;
        MeshVertexData* data = MeshVertexData::create(record);
        ASSERT_NE(data, nullptr);
        ASSERT_EQ(data->getMeshIndexDataCount(), 2u);
        const AABB& first = data->getMeshIndexDataByIndex(0)->getAABB();
        const AABB& second = data->getMeshIndexDataByIndex(1)->getAABB();
        EXPECT_EQ(first.min, row.first.min);
        EXPECT_EQ(first.max, row.first.max);
        EXPECT_EQ(second.min, row.second.min);
        EXPECT_EQ(second.max, row.second.max);
    }
}

// A bad layout or a lack of whole vertices refuses the record, while a bad index list costs only
// its own part. The part number in the log is the position in the record, not among the parts that
// were kept.
TEST_F(MeshVertexDataTest, RefusesRecordsItCannotDrawAndSkipsBrokenParts) {
    struct Row {
        const char* name;
        // A plain function pointer, so the lambdas in the rows cannot capture anything and work
        // only on the record they are given.
        void (*edit)(MeshData*);
        int partCount; // -1: no vertex data
        const char* logged;
    };
    // Every row changes a fresh squareRecord of 4 vertices and 2 parts. Cutting the floats to 4
    // leaves less than one vertex of 5. Cutting them to 19 leaves 3 whole vertices, so part 1,
    // which uses vertex 3, is skipped and part 0 remains. The empty part is put in front of the
    // two good ones, so 2 remain.
    const Row rows[] = {
        {"no attributes", [](MeshData* r) { r->attributes.clear(); }, -1, "unusable vertex layout"},
        {"attributes of no bytes",
         [](MeshData* r) {
             // The list is not empty, but its stride is 0, and no vertex count can be worked out
             // from that.
             r->attributes = {{3, GL_FLOAT, 0, 0}, {2, GL_FLOAT, 2, 0}};
         },
         -1, "unusable vertex layout"},
        {"an attribute larger than its bytes", [](MeshData* r) { r->attributes[1].byteSize = 4; }, -1,
         "unusable vertex layout"},
        {"no vertices", [](MeshData* r) { r->vertexFloats.clear(); }, -1, "no vertices"},
        {"fewer floats than one vertex", [](MeshData* r) { r->vertexFloats.resize(4); }, -1, "no vertices"},
        {"an index past the vertices", [](MeshData* r) { r->partIndices[0][2] = 4; }, 1,
         "part 0 ('') uses vertex 4 of 4; skipped"},
        {"an empty part",
         [](MeshData* r) { r->partIndices.insert(r->partIndices.begin(), std::vector<uint16_t>()); }, 2,
         "part 0 ('') has no indices; skipped"},
        {"a trailing partial vertex is left out", [](MeshData* r) { r->vertexFloats.resize(19); }, 1,
         "part 1 ('') uses vertex 3 of 3; skipped"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        MeshData record = squareRecord();
        row.edit(&record);
        LogCapture logs;
        MeshVertexData* data = MeshVertexData::create(record);
        // Checked before the count, so refused records must also say why.
        EXPECT_TRUE(logs.sawLineContaining(row.logged));
        if (row.partCount < 0) {
            EXPECT_EQ(data, nullptr);
            continue;
        }
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(data->getMeshIndexDataCount(), size_t(row.partCount));
    }
}

} // namespace tessel::test
