// Vertex and index buffers, and vertex data, checked by what GL draws from them.
#include "renderer/VertexBuffer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <vector>

#include "DrawTestSupport.h"
#include "base/Macros.h"
#include "renderer/GLProgram.h"
#include "renderer/GLStateCache.h"
#include "renderer/IndexBuffer.h"
#include "renderer/VertexData.h"
#include "support/LogCapture.h"

namespace tessel::test {

namespace {

// One pixel per vertex: a 2D clip-space position and nothing else.
const char* const kPointVertexSource = R"(
attribute vec2 a_position;
void main() { gl_Position = vec4(a_position, 0.0, 1.0); gl_PointSize = 1.0; }
)";
// White in all four channels, so a drawn point differs from the zero that litColumns() takes as
// unlit.
const char* const kPointFragmentSource = R"(
void main() { gl_FragColor = vec4(1.0); }
)";

// Two packed floats. sizeof(Point) serves both as the bytes per vertex of the buffers and as the
// stride of the attribute, so another field would change both.
struct Point {
    float x;
    float y;
};

// The clip-space centre of pixel (column, 0); off screen for column -1.
Point pointForColumn(int column) {
    // With w at 1 the visible range is -1 to 1, so a point at 5 is clipped and lights nothing.
    if (column < 0) {
        return {5.0f, 5.0f};
    }
    // Clip space is 2 wide over 64 pixels, hence the 32; the half aims at the pixel's centre.
    // Column 4 gives 4.5 / 32 - 1 = -0.859375. Aiming at an edge would leave the choice of pixel
    // to rounding.
    return {(float(column) + 0.5f) / 32.0f - 1.0f, 0.5f / 32.0f - 1.0f};
}

// The columns of row 0 that are lit.
std::set<int> litColumns() {
    // The full width is read, so a point drawn in an unexpected column fails the comparison too.
    RgbaPixels row = readPixels(0, 0, GlTestContext::kWidthInPixels, 1);
    std::set<int> lit;
    for (int x = 0; x < row.width; ++x) {
        if (row.at(x, 0) != 0) {
            lit.insert(x);
        }
    }
    return lit;
}

GLint bufferSize(GLenum target, GLuint buffer) {
    // The element array binding belongs to the bound vertex array object. Going to 0 first keeps
    // the binding and unbinding below from changing another object's index buffer.
    GLStateCache::bindVAO(0);
    glBindBuffer(target, buffer);
    // No buffer has the size -1, so a query that fails and writes nothing cannot pass for a
    // result.
    GLint size = -1;
    glGetBufferParameteriv(target, GL_BUFFER_SIZE, &size);
    glBindBuffer(target, 0);
    return size;
}

} // namespace

class VertexBufferTest : public DrawTest {
protected:
    void SetUp() override {
        DrawTest::SetUp();
        _program = buildProgram(kPointVertexSource, kPointFragmentSource, "points");
        ASSERT_NE(_program, nullptr);
        _program->use();
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
    }
    void TearDown() override {
        TS_SAFE_RELEASE(_program);
        DrawTest::TearDown();
    }

    // Draws `count` points from the buffer as position attribute 0.
    void drawPoints(const VertexBuffer* buffer, int count) {
        // Clears the points of the previous draw, since the table test draws once per row into the
        // same target.
        glClear(GL_COLOR_BUFFER_BIT);
        GLStateCache::enableVertexAttribs(1u << GLProgram::VERTEX_ATTRIB_POSITION);
        glBindBuffer(GL_ARRAY_BUFFER, buffer->getVBO());
        // GL records the buffer bound to GL_ARRAY_BUFFER at this call as the attribute's source,
        // so the bind must come first. The null pointer is then offset 0 in that buffer.
        glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 2, GL_FLOAT, GL_FALSE, sizeof(Point),
                              nullptr);
        glDrawArrays(GL_POINTS, 0, count);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
    }

    GLProgram* _program = nullptr;
};

TEST_F(VertexBufferTest, RefusesSizesThatCannotBeAllocated) {
    struct Row {
        const char* name;
        int sizePerVertex;
        int vertexCount;
    };
    // In the last row each factor fits an int, but the product is 2^32 bytes, which 32-bit
    // arithmetic would wrap to 0. The other rows have a zero or a negative factor.
    const Row rows[] = {
        {"no bytes per vertex", 0, 10},
        {"no vertices", 8, 0},
        {"negative size", -8, 10},
        {"more than 2 GiB", 1 << 16, 1 << 16},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // One capture per row, so the line looked for comes from this row's create call.
        LogCapture log;
        EXPECT_EQ(VertexBuffer::create(row.sizePerVertex, row.vertexCount), nullptr);
        EXPECT_TRUE(log.sawLineContaining("vertex buffer:"));
    }
    LogCapture log;
    EXPECT_EQ(IndexBuffer::create(IndexBuffer::INDEX_TYPE_SHORT_16, 0), nullptr);
    EXPECT_TRUE(log.sawLineContaining("index buffer: 0 indices"));
}

TEST_F(VertexBufferTest, AllocatesTheBytesOfItsElements) {
    VertexBuffer* vertices = VertexBuffer::create(12, 10, GL_DYNAMIC_DRAW);
    ASSERT_NE(vertices, nullptr);
    // 12 bytes per vertex times 10 vertices.
    EXPECT_EQ(bufferSize(GL_ARRAY_BUFFER, vertices->getVBO()), 120);
    EXPECT_EQ(vertices->getUsage(), GLenum(GL_DYNAMIC_DRAW));
    IndexBuffer* wide = IndexBuffer::create(IndexBuffer::INDEX_TYPE_UINT_32, 6);
    IndexBuffer* narrow = IndexBuffer::create(IndexBuffer::INDEX_TYPE_SHORT_16, 6);
    ASSERT_NE(wide, nullptr);
    ASSERT_NE(narrow, nullptr);
    // Six indices take 6 * 4 = 24 bytes when 32 bits wide and 6 * 2 = 12 when 16 bits wide.
    EXPECT_EQ(bufferSize(GL_ELEMENT_ARRAY_BUFFER, wide->getVBO()), 24);
    EXPECT_EQ(bufferSize(GL_ELEMENT_ARRAY_BUFFER, narrow->getVBO()), 12);
    EXPECT_EQ(wide->getSizePerIndex(), 4);
    EXPECT_EQ(narrow->getSizePerIndex(), 2);

    // The GL buffers go with the last reference.
    GLuint name = vertices->getVBO();
    // The GL name was copied out beforehand because the buffer object goes here and must not be
    // read afterwards.
    endFrame();
    EXPECT_EQ(glIsBuffer(name), GL_FALSE);
}

TEST_F(VertexBufferTest, UpdatesTheVerticesOfTheGivenRangeCutAtTheEnd) {
    struct Row {
        const char* name;
        int count;
        int firstVertex;
        bool written;
        std::set<int> lit;
    };
    const Row rows[] = {
        {"a range inside", 3, 4, true, {4, 5, 6}},
        {"a negative first vertex writes from vertex 0", 3, -5, true, {0, 1, 2}},
        {"a range past the end is cut: first 8, count 5 writes 2", 5, 8, true, {8, 9}},
        {"a first vertex past the end writes nothing", 2, 10, false, {}},
        {"a count of 0 writes nothing", 0, 2, false, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        VertexBuffer* buffer = VertexBuffer::create(sizeof(Point), 10);
        ASSERT_NE(buffer, nullptr);
        // The ten vertices start off screen, so a lit column can come only from the update under
        // test.
        std::vector<Point> offScreen(10, pointForColumn(-1));
        ASSERT_TRUE(buffer->updateVertices(offScreen.data(), 10, 0));

        // Source element j lights the column of the vertex it should land on.
        const int first = row.firstVertex < 0 ? 0 : row.firstVertex;
        std::vector<Point> source;
        // Five elements cover the largest count in the table, so the cut row has source data past
        // the buffer's end. With first vertex 8 the source aims at columns 8 to 12, and 8 and 9
        // fit.
        for (int j = 0; j < 5; ++j) {
            source.push_back(pointForColumn(first + j));
        }
        LogCapture log;
        EXPECT_EQ(buffer->updateVertices(source.data(), row.count, row.firstVertex), row.written);
        // Draws the whole buffer and not just the updated range, so a write to a wrong vertex
        // shows as well.
        drawPoints(buffer, 10);
        EXPECT_EQ(litColumns(), row.lit);
    }
    LogCapture log;
    VertexBuffer* buffer = VertexBuffer::create(sizeof(Point), 10);
    EXPECT_FALSE(buffer->updateVertices(nullptr, 2, 0));
}

TEST_F(VertexBufferTest, UpdatesTheIndicesOfTheGivenRangeCutAtTheEnd) {
    VertexBuffer* vertices = VertexBuffer::create(sizeof(Point), 10);
    std::vector<Point> points;
    // Vertex i lights column i, so the lit columns can be read as the set of index values that
    // were drawn.
    for (int i = 0; i < 10; ++i) {
        points.push_back(pointForColumn(i));
    }
    vertices->updateVertices(points.data(), 10, 0);
    IndexBuffer* indices = IndexBuffer::create(IndexBuffer::INDEX_TYPE_SHORT_16, 10);
    ASSERT_NE(indices, nullptr);
    const std::vector<uint16_t> zeros(10, 0);
    // Slots that the next update leaves alone keep index 0 and light column 0.
    ASSERT_TRUE(indices->updateIndices(zeros.data(), 10, 0));
    // Slots 8 and 9 take the 7 and the 9. The 3s fall past the end; if one were written into the
    // buffer, column 3 would light up.
    const uint16_t tail[5] = {7, 9, 3, 3, 3};
    EXPECT_TRUE(indices->updateIndices(tail, 5, 8)) << "first 8, count 5 on 10 writes 2";

    glClear(GL_COLOR_BUFFER_BIT);
    GLStateCache::enableVertexAttribs(1u << GLProgram::VERTEX_ATTRIB_POSITION);
    glBindBuffer(GL_ARRAY_BUFFER, vertices->getVBO());
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 2, GL_FLOAT, GL_FALSE, sizeof(Point), nullptr);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices->getVBO());
    // Draws the ten slots: 0 eight times, then 7 and 9, which gives the three columns expected
    // below.
    glDrawElements(GL_POINTS, 10, GL_UNSIGNED_SHORT, nullptr);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    EXPECT_EQ(litColumns(), (std::set<int>{0, 7, 9}));
}

TEST_F(VertexBufferTest, VertexDataKeepsOneStreamPerLocationAndSetsThemUpInLocationOrder) {
    VertexBuffer* first = VertexBuffer::create(16, 4);
    VertexBuffer* shared = VertexBuffer::create(20, 4);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(shared, nullptr);
    VertexData* data = VertexData::create();
    // Counts are compared as differences from this point, so the references that create() leaves
    // do not matter.
    const unsigned int sharedReferences = shared->getReferenceCount();

    // The three attributes fill the 20 bytes of a shared vertex: position at 0 to 7, colour at 8
    // to 11, texture coordinate at 12 to 19.
    StreamAttribute texCoord{false, 12, GLProgram::VERTEX_ATTRIB_TEX_COORD, GL_FLOAT, 2};
    StreamAttribute colour{true, 8, GLProgram::VERTEX_ATTRIB_COLOR, GL_UNSIGNED_BYTE, 4};
    StreamAttribute position{false, 0, GLProgram::VERTEX_ATTRIB_POSITION, GL_FLOAT, 2};
    EXPECT_TRUE(data->setStream(first, position));
    // Read after the stream has taken its reference, so replacing the position must lower the
    // count by one.
    const unsigned int firstReferences = first->getReferenceCount();
    // Added out of order, and the position replaced: the first buffer is let go.
    EXPECT_TRUE(data->setStream(shared, texCoord));
    EXPECT_TRUE(data->setStream(shared, colour));
    EXPECT_TRUE(data->setStream(shared, position));
    EXPECT_EQ(first->getReferenceCount(), firstReferences - 1);
    // One reference per stream, even though the three streams share a buffer.
    EXPECT_EQ(shared->getReferenceCount(), sharedReferences + 3);
    // Four calls have succeeded so far, but the second position replaced the first and added no
    // stream.
    EXPECT_EQ(data->getVertexStreamCount(), 3);
    EXPECT_FALSE(data->setStream(nullptr, position));
    {
        LogCapture log;
        StreamAttribute tooHigh{false, 0, 40, GL_FLOAT, 1};
        EXPECT_FALSE(data->setStream(shared, tooHigh));
        EXPECT_TRUE(log.sawLineContaining("attribute location 40"));
    }

    // Switches on an array that no stream uses, so that the check on location 5 below proves use()
    // turns it off.
    GLStateCache::enableVertexAttribs(1u << 5);
    data->use();
    struct Expected {
        GLuint location;
        GLint size;
        GLint normalized;
        uintptr_t offset;
    };
    // Location, component count, normalized flag and byte offset, in location order: position,
    // colour, texture coordinate. This differs from the order in which the streams were added.
    const Expected expected[] = {{0, 2, 0, 0}, {1, 4, 1, 8}, {2, 2, 0, 12}};
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.location);
        // -1 matches no expected value, so it shows up if the first query writes nothing.
        GLint value = -1;
        glGetVertexAttribiv(e.location, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &value);
        EXPECT_EQ(value, 1);
        glGetVertexAttribiv(e.location, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &value);
        EXPECT_EQ(GLuint(value), shared->getVBO());
        glGetVertexAttribiv(e.location, GL_VERTEX_ATTRIB_ARRAY_SIZE, &value);
        EXPECT_EQ(value, e.size);
        glGetVertexAttribiv(e.location, GL_VERTEX_ATTRIB_ARRAY_NORMALIZED, &value);
        EXPECT_EQ(value, e.normalized);
        glGetVertexAttribiv(e.location, GL_VERTEX_ATTRIB_ARRAY_STRIDE, &value);
        EXPECT_EQ(value, 20);
        void* pointer = nullptr;
        glGetVertexAttribPointerv(e.location, GL_VERTEX_ATTRIB_ARRAY_POINTER, &pointer);
        // With a buffer bound when the attribute was set, GL hands back the byte offset in the
        // form of a pointer.
        EXPECT_EQ(reinterpret_cast<uintptr_t>(pointer), e.offset);
    }
    GLint enabled = -1;
    glGetVertexAttribiv(5, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
    EXPECT_EQ(enabled, 0) << "only the streams' arrays stay enabled";
    // Unbinds the buffer and disables the arrays so that later draws do not inherit this state.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    GLStateCache::enableVertexAttribs(0);
}

} // namespace tessel::test
