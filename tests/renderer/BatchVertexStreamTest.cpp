// A batch's vertex store on the headless context: where a batch is written, and what its GL buffer holds
// once the batch is closed, read back through a read mapping.
#include "renderer/BatchVertexStream.h"

#include <GLES2/gl2ext.h>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "RendererTest.h"
#include "base/Configuration.h"
#include "renderer/GLExtensions.h"
#include "support/LogCapture.h"

namespace tessel::test {

namespace {

constexpr int64_t kCapacity = 8;

TexturedVertex marked(float value) {
    return {Vec3(value, value + 0.5f, 0.25f), ColorRGBA(uint8_t(value), 2, 3, 4), Vec2(value, 1.0f)};
}

bool sameBytes(const TexturedVertex& a, const TexturedVertex& b) {
    return std::memcmp(&a, &b, sizeof(TexturedVertex)) == 0;
}

// The first `count` vertices of the buffer, read through a read mapping.
std::vector<TexturedVertex> bufferContents(GLuint buffer, int64_t count) {
    std::vector<TexturedVertex> contents(static_cast<size_t>(count));
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    const void* bytes = GLExtensions::mapBufferRange(
        GL_ARRAY_BUFFER, 0, GLsizeiptr(sizeof(TexturedVertex) * size_t(count)), GL_MAP_READ_BIT_EXT);
    EXPECT_NE(bytes, nullptr);
    if (bytes != nullptr) {
        std::memcpy(contents.data(), bytes, sizeof(TexturedVertex) * size_t(count));
        GLExtensions::unmapBuffer(GL_ARRAY_BUFFER);
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    return contents;
}

} // namespace

class BatchVertexStreamTest : public RendererTest {
protected:
    void SetUp() override {
        RendererTest::SetUp();
        glGenBuffers(1, &_buffer);
        glBindBuffer(GL_ARRAY_BUFFER, _buffer);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(sizeof(TexturedVertex)) * kCapacity, nullptr,
                     GL_DYNAMIC_DRAW);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
    }
    void TearDown() override {
        glDeleteBuffers(1, &_buffer);
        // A row without the GPU survey dropped it: bring it back for the next test.
        if (!GLExtensions::hasMapBuffer()) {
            Configuration::getInstance()->gatherGPUInfo();
        }
        RendererTest::TearDown();
    }
    GLuint _buffer = 0;
};

TEST_F(BatchVertexStreamTest, WritesIntoTheMappedStoreWhereItCanAndItsOwnArrayOtherwise) {
    ASSERT_TRUE(GLExtensions::hasMapBufferRange()) << "Mesa offers GL_EXT_map_buffer_range";
    struct Row {
        const char* name;
        bool mappingEnabled;
        bool surveyed; // the configuration surveyed the context's extensions
        bool mapped;
    };
    const Row rows[] = {
        {"mapping on", true, true, true},
        {"mapping turned off", false, true, false},
        {"a context without buffer mapping", true, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        if (!row.surveyed) {
            // A configuration with no GPU survey answers no to buffer mapping.
            Configuration::destroyInstance();
            Configuration::getInstance();
            ASSERT_FALSE(GLExtensions::hasMapBuffer());
        }
        BatchVertexStream stream(kCapacity);
        stream.setBuffer(_buffer);
        stream.setMappingEnabled(row.mappingEnabled);
        EXPECT_FALSE(stream.isOpen());

        // Two batches: the second must replace the first, not add to it or keep its vertices.
        for (float base : {10.0f, 20.0f}) {
            TexturedVertex* to = stream.open();
            ASSERT_NE(to, nullptr);
            EXPECT_TRUE(stream.isOpen());
            EXPECT_EQ(stream.isMapped(), row.mapped);
            EXPECT_EQ(to == stream.ownVertices(), !row.mapped);
            EXPECT_EQ(stream.open(), to) << "the open batch keeps its store";
            EXPECT_EQ(glInteger(GL_ARRAY_BUFFER_BINDING), 0) << "no array buffer left bound for others";
            for (int i = 0; i < 3; ++i) {
                to[i] = marked(base + float(i));
            }
            glBindBuffer(GL_ARRAY_BUFFER, _buffer);
            EXPECT_TRUE(stream.close(3));
            glBindBuffer(GL_ARRAY_BUFFER, 0);
            EXPECT_FALSE(stream.isOpen());
            EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

            if (!row.surveyed) {
                Configuration::getInstance()->gatherGPUInfo(); // to read the buffer back
            }
            const std::vector<TexturedVertex> contents = bufferContents(_buffer, 3);
            for (int i = 0; i < 3; ++i) {
                EXPECT_TRUE(sameBytes(contents[size_t(i)], marked(base + float(i)))) << "vertex " << i;
            }
            if (!row.surveyed) {
                Configuration::destroyInstance();
                Configuration::getInstance();
            }
        }
    }
}

TEST_F(BatchVertexStreamTest, AStoreLostWhileMappedIsReportedOnceAndUploadedAgain) {
    LogCapture log;
    BatchVertexStream stream(kCapacity);
    stream.setBuffer(_buffer);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        TexturedVertex* to = stream.open();
        ASSERT_TRUE(stream.isMapped());
        to[0] = marked(99.0f);
        // Respecifying the store while it is mapped takes the mapping away, as a lost store would.
        glBindBuffer(GL_ARRAY_BUFFER, _buffer);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(sizeof(TexturedVertex)) * kCapacity, nullptr,
                     GL_DYNAMIC_DRAW);
        EXPECT_FALSE(stream.close(1));
        while (glGetError() != GL_NO_ERROR) {
            // The unmap of a store no longer mapped is refused with an error of its own.
        }
        EXPECT_EQ(log.sawLineContaining("mapped batch vertex store was lost"), round == 0)
            << "reported the first time only";

        // What the caller does then: the vertices written again into the own array and uploaded.
        stream.ownVertices()[0] = marked(float(round));
        stream.upload(1);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        EXPECT_TRUE(sameBytes(bufferContents(_buffer, 1)[0], marked(float(round))));
    }
}

TEST_F(BatchVertexStreamTest, ADiscardedBatchLeavesTheStreamClosedAndReadyToMapAgain) {
    BatchVertexStream stream(kCapacity);
    stream.setBuffer(_buffer);
    stream.open()[0] = marked(1.0f);
    ASSERT_TRUE(stream.isMapped());
    stream.discard();
    EXPECT_FALSE(stream.isOpen());
    EXPECT_FALSE(stream.isMapped());
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    TexturedVertex* to = stream.open();
    EXPECT_TRUE(stream.isMapped()) << "mapped again: the discard gave the mapping up";
    to[0] = marked(2.0f);
    glBindBuffer(GL_ARRAY_BUFFER, _buffer);
    EXPECT_TRUE(stream.close(1));
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    EXPECT_TRUE(sameBytes(bufferContents(_buffer, 1)[0], marked(2.0f)));
}

} // namespace tessel::test
