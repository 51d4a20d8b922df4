// The texture atlas: its index pattern and quad editing, the refusals of indices and capacities it
// cannot hold, and its drawing on the headless context on both GL paths (VAO with a mapped buffer, and
// plain buffers), also past what one 16-bit index list addresses, counted by the renderer and read back
// from the surface.
#include "renderer/TextureAtlas.h"

#include <GLES2/gl2ext.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "DrawTestSupport.h"
#include "base/Configuration.h"
#include "base/Director.h"
#include "base/TextJoin.h"
#include "math/Size.h"
#include "renderer/GLExtensions.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLStateCache.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "support/LogCapture.h"

namespace tessel::test {

namespace {

constexpr uint32_t kQuadRed = 0xFF0000FF;
constexpr uint32_t kQuadGreen = 0x00FF00FF;
constexpr uint32_t kQuadBlue = 0x0000FFFF;
constexpr uint32_t kNothing = 0x00000000;

// A quad told apart from the others by its first vertex's x.
TexturedQuad markedQuad(float x) {
    return makeQuad(x, 0, 1, 1, ColorRGBA::WHITE);
}

// A 1 x 1 white texture, one reference held by the caller.
Texture2D* whiteTexture() {
    auto* texture = new Texture2D();
    const uint8_t white[4] = {255, 255, 255, 255};
    EXPECT_TRUE(
        texture->initWithData(white, sizeof(white), Texture2D::PixelFormat::RGBA8888, 1, 1, Size(1, 1)));
    return texture;
}

bool arrayEnabledOutsideVAOs(GLuint index) {
    GLint enabled = 0;
    glGetVertexAttribiv(index, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
    return enabled != 0;
}

} // namespace

class TextureAtlasTest : public DrawTest {
protected:
    void TearDown() override {
        // Tests of the plain path dropped the GPU survey: bring it back for the next test.
        if (!GLExtensions::hasVertexArrayObject()) {
            Configuration::getInstance()->gatherGPUInfo();
        }
        DrawTest::TearDown();
    }
    // A configuration with no GPU survey answers no to VAOs and buffer mapping: the plain path.
    static void usePlainBuffers() {
        Configuration::destroyInstance();
        Configuration::getInstance();
        ASSERT_FALSE(GLExtensions::hasVertexArrayObject());
        ASSERT_FALSE(GLExtensions::hasMapBuffer());
    }
};

TEST_F(TextureAtlasTest, WritesSixIndicesPerQuadAndEditsItsQuads) {
    TextureAtlas atlas;
    ASSERT_TRUE(atlas.initWithTexture(nullptr, 3));
    const std::vector<uint16_t> expected = {0, 1, 2, 3, 2, 1, 4, 5, 6, 7, 6, 5, 8, 9, 10, 11, 10, 9};
    EXPECT_EQ(std::vector<uint16_t>(atlas.getIndices(), atlas.getIndices() + 18), expected);
    EXPECT_EQ(atlas.getTotalQuads(), 0);
    EXPECT_EQ(atlas.getCapacity(), 3);
    EXPECT_TRUE(atlas.isDirty());

    // Three quads, then one inserted in front: the old ones move up a slot.
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(atlas.updateQuad(markedQuad(float(i)), i));
    }
    ASSERT_TRUE(atlas.resizeCapacity(4));
    ASSERT_TRUE(atlas.insertQuad(markedQuad(9), 0));
    EXPECT_EQ(atlas.getTotalQuads(), 4);
    const float afterInsert[4] = {9, 0, 1, 2};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(atlas.getQuads()[i].tl.vertices.x, afterInsert[i]) << "slot " << i;
    }
    ASSERT_TRUE(atlas.removeQuadAtIndex(0));
    EXPECT_EQ(atlas.getTotalQuads(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(atlas.getQuads()[i].tl.vertices.x, float(i)) << "slot " << i;
    }
    // Inserting one of the atlas's own quads copies it before the move.
    ASSERT_TRUE(atlas.insertQuad(atlas.getQuads()[2], 0));
    EXPECT_EQ(atlas.getQuads()[0].tl.vertices.x, 2.0f);
    EXPECT_EQ(atlas.getQuads()[3].tl.vertices.x, 2.0f);
    ASSERT_TRUE(atlas.removeQuadAtIndex(0));
    EXPECT_EQ(atlas.getTotalQuads(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(atlas.getQuads()[i].tl.vertices.x, float(i)) << "slot " << i;
    }

    // An update far out raises the total; the slots between stay zero.
    ASSERT_TRUE(atlas.resizeCapacity(8));
    EXPECT_EQ(atlas.getQuads()[5].tl.vertices.x, 0.0f) << "new slots are zeroed";
    ASSERT_TRUE(atlas.updateQuad(markedQuad(5), 6));
    EXPECT_EQ(atlas.getTotalQuads(), 7);
    EXPECT_EQ(atlas.getDescription(), "<TextureAtlas | totalQuads = 7>");
    EXPECT_EQ(atlas.getIndices()[6 * 7 + 5], 4 * 7 + 1) << "indices rewritten for the new capacity";

    // Shrinking keeps the first quads; resizing to the same capacity changes nothing.
    ASSERT_TRUE(atlas.resizeCapacity(2));
    EXPECT_EQ(atlas.getTotalQuads(), 2);
    EXPECT_EQ(atlas.getQuads()[1].tl.vertices.x, 1.0f);
    atlas.setDirty(false);
    ASSERT_TRUE(atlas.resizeCapacity(2));
    EXPECT_FALSE(atlas.isDirty());
    EXPECT_EQ(atlas.getCapacity(), 2);

    atlas.removeAllQuads();
    EXPECT_EQ(atlas.getTotalQuads(), 0);
    EXPECT_FALSE(atlas.isDirty()) << "emptying does not touch the dirty flag";
    ASSERT_TRUE(atlas.increaseTotalQuadsWith(2));
    EXPECT_EQ(atlas.getTotalQuads(), 2);
}

TEST_F(TextureAtlasTest, RetainsItsTextureAndSwapsIt) {
    Texture2D* first = whiteTexture();
    Texture2D* second = whiteTexture();
    {
        TextureAtlas atlas;
        ASSERT_TRUE(atlas.initWithTexture(first, 1));
        EXPECT_EQ(first->getReferenceCount(), 2u);
        atlas.setTexture(second);
        EXPECT_EQ(atlas.getTexture(), second);
        EXPECT_EQ(first->getReferenceCount(), 1u);
        EXPECT_EQ(second->getReferenceCount(), 2u);
        atlas.setTexture(second);
        EXPECT_EQ(second->getReferenceCount(), 2u) << "the same texture again keeps one reference";
    }
    EXPECT_EQ(second->getReferenceCount(), 1u);
    first->release();
    second->release();
}

TEST_F(TextureAtlasTest, RefusesIndicesAndCapacitiesOutsideWhatItHolds) {
    LogCapture logs;
    TextureAtlas atlas;
    ASSERT_TRUE(atlas.initWithTexture(nullptr, 4));
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(atlas.updateQuad(markedQuad(float(i)), i));
    }
    const uint64_t drawsBefore = Director::getInstance()->getRenderer()->getDrawnBatches();
    struct Row {
        const char* name;
        std::function<bool(TextureAtlas&)> call;
        const char* logged;
    };
    const TexturedQuad quad = markedQuad(7);
    const Row rows[] = {
        {"update at the capacity", [&](TextureAtlas& a) { return a.updateQuad(quad, 4); }, "updateQuad at 4"},
        {"update at a negative index", [&](TextureAtlas& a) { return a.updateQuad(quad, -1); },
         "updateQuad at -1"},
        {"insert beyond the capacity", [&](TextureAtlas& a) { return a.insertQuad(quad, 4); },
         "insertQuad at 4"},
        {"remove a slot not in use", [](TextureAtlas& a) { return a.removeQuadAtIndex(3); },
         "removeQuadAtIndex 3"},
        {"remove at a negative index", [](TextureAtlas& a) { return a.removeQuadAtIndex(-1); },
         "removeQuadAtIndex -1"},
        {"more quads in use than the capacity", [](TextureAtlas& a) { return a.increaseTotalQuadsWith(2); },
         "3 quads in use plus 2"},
        {"fewer than no quads in use", [](TextureAtlas& a) { return a.increaseTotalQuadsWith(-4); },
         "3 quads in use plus -4"},
        {"a capacity past the largest atlas",
         [](TextureAtlas& a) { return a.resizeCapacity(TextureAtlas::kMaxCapacity + 1); },
         "capacity 16777217 refused"},
        {"a negative capacity", [](TextureAtlas& a) { return a.resizeCapacity(-1); }, "capacity -1 refused"},
        {"a draw past the capacity",
         [](TextureAtlas& a) {
             a.drawNumberOfQuads(2, 3);
             return false;
         },
         "draw of 2 quads from 3"},
        {"a draw from a negative slot",
         [](TextureAtlas& a) {
             a.drawNumberOfQuads(1, -1);
             return false;
         },
         "draw of 1 quads from -1"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_FALSE(row.call(atlas));
        EXPECT_TRUE(logs.sawLineContaining(tessel::joinText("textureatlas: ", row.logged)));
        EXPECT_EQ(atlas.getTotalQuads(), 3);
        EXPECT_EQ(atlas.getCapacity(), 4);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(atlas.getQuads()[i].tl.vertices.x, float(i));
        }
        logs.takeLines();
    }
    EXPECT_EQ(Director::getInstance()->getRenderer()->getDrawnBatches(), drawsBefore)
        << "no refused draw counted";

    // A full atlas takes no insert, even at a valid index.
    ASSERT_TRUE(atlas.updateQuad(quad, 3));
    EXPECT_FALSE(atlas.insertQuad(quad, 0));
    EXPECT_TRUE(logs.sawLineContaining("textureatlas: insertQuad at 0 into a full atlas of 4"));
    EXPECT_EQ(atlas.getQuads()[0].tl.vertices.x, 0.0f);

    struct InitRow {
        int64_t capacity;
        bool accepted;
    };
    // The largest capacity itself would take 1.5 GiB here: a capacity past what one 16-bit index list
    // addresses stands for the accepted side.
    const InitRow inits[] = {{TextureAtlas::kQuadsPerDraw * 2 + 1, true},
                             {TextureAtlas::kMaxCapacity + 1, false},
                             {0, true},
                             {-3, false}};
    Texture2D* texture = whiteTexture();
    for (const InitRow& init : inits) {
        SCOPED_TRACE(init.capacity);
        logs.takeLines();
        TextureAtlas fresh;
        EXPECT_EQ(fresh.initWithTexture(texture, init.capacity), init.accepted);
        EXPECT_EQ(logs.sawLineContaining("textureatlas: capacity"), !init.accepted);
        EXPECT_EQ(texture->getReferenceCount(), init.accepted ? 2u : 1u) << "a refused init holds no texture";
    }
    EXPECT_EQ(texture->getReferenceCount(), 1u);
    texture->release();
}

// Both GL paths draw the same pictures with the same counts.
class TextureAtlasDrawTest : public TextureAtlasTest, public ::testing::WithParamInterface<bool> {
protected:
    bool plainPath() const { return GetParam(); }
};

TEST_P(TextureAtlasDrawTest, DrawsManyQuadsInOneCallAndUploadsOnlyWhatChanged) {
    if (plainPath()) {
        usePlainBuffers();
        if (HasFatalFailure()) {
            return;
        }
    } else {
        ASSERT_TRUE(GLExtensions::hasVertexArrayObject() && GLExtensions::hasMapBuffer());
    }
    Renderer* renderer = Director::getInstance()->getRenderer();
    GLProgram* program =
        GLProgramCache::getInstance()->getGLProgram(GLProgram::kShaderNamePositionTextureColor);
    ASSERT_NE(program, nullptr);
    Texture2D* texture = whiteTexture();

    // Eight 8 x 8 quads in a row along the bottom, alternately red and green.
    constexpr int kQuads = 8;
    auto* atlas = new TextureAtlas();
    ASSERT_TRUE(atlas->initWithTexture(texture, kQuads));
    for (int i = 0; i < kQuads; ++i) {
        atlas->updateQuad(makeQuad(float(i) * 8, 0, 8, 8, i % 2 == 0 ? ColorRGBA::RED : ColorRGBA::GREEN), i);
    }
    program->use();
    program->setUniformsForBuiltins(Mat4());
    GLStateCache::blendFunc(GL_ONE, GL_ZERO);

    renderer->clearDrawStats();
    atlas->drawQuads();
    EXPECT_EQ(renderer->getDrawnBatches(), 1u) << "one draw call for every quad";
    EXPECT_EQ(renderer->getDrawnVertices(), uint64_t(kQuads) * 6);
    EXPECT_FALSE(atlas->isDirty());
    for (int i = 0; i < kQuads; ++i) {
        EXPECT_EQ(pixelAt(i * 8 + 4, 4), i % 2 == 0 ? kQuadRed : kQuadGreen) << "quad " << i;
    }
    EXPECT_EQ(pixelAt(4, 12), kNothing) << "nothing above the row";
    EXPECT_EQ(glInteger(GL_VERTEX_ARRAY_BINDING_OES), 0) << "no VAO left bound";
    EXPECT_EQ(glInteger(GL_ARRAY_BUFFER_BINDING), 0);
    // The plain path points the arrays outside any VAO; the VAO path keeps them inside its own.
    EXPECT_EQ(arrayEnabledOutsideVAOs(GLProgram::VERTEX_ATTRIB_POSITION), plainPath());

    // A run from the middle: quads 3 and 4 only, from byte offset 3 x 12 of the indices.
    glClear(GL_COLOR_BUFFER_BIT);
    renderer->clearDrawStats();
    atlas->drawNumberOfQuads(2, 3);
    EXPECT_EQ(renderer->getDrawnBatches(), 1u);
    EXPECT_EQ(renderer->getDrawnVertices(), 12u);
    EXPECT_EQ(pixelAt(20, 4), kNothing);
    EXPECT_EQ(pixelAt(28, 4), kQuadGreen);
    EXPECT_EQ(pixelAt(36, 4), kQuadRed);
    EXPECT_EQ(pixelAt(44, 4), kNothing);

    // Slots changed behind the atlas's back are not sent: drawing unchanged quads uploads nothing.
    atlas->getQuads()[0] = makeQuad(0, 0, 8, 8, ColorRGBA::BLUE);
    atlas->setDirty(false);
    glClear(GL_COLOR_BUFFER_BIT);
    atlas->drawQuads();
    EXPECT_EQ(pixelAt(4, 4), kQuadRed) << "the GL copy is the one uploaded first";
    // A change through the atlas is.
    atlas->updateQuad(makeQuad(0, 0, 8, 8, ColorRGBA::BLUE), 0);
    glClear(GL_COLOR_BUFFER_BIT);
    atlas->drawQuads();
    EXPECT_EQ(pixelAt(4, 4), kQuadBlue);
    EXPECT_EQ(pixelAt(12, 4), kQuadGreen);

    // After growing, the new quads draw from the re-uploaded buffers.
    ASSERT_TRUE(atlas->resizeCapacity(16));
    atlas->updateQuad(makeQuad(0, 16, 8, 8, ColorRGBA::GREEN), 12);
    glClear(GL_COLOR_BUFFER_BIT);
    renderer->clearDrawStats();
    atlas->drawQuads();
    EXPECT_EQ(renderer->getDrawnVertices(), 13u * 6);
    EXPECT_EQ(pixelAt(4, 20), kQuadGreen);
    EXPECT_EQ(pixelAt(4, 4), kQuadBlue);

    // Drawing nothing is not a draw call.
    renderer->clearDrawStats();
    atlas->drawNumberOfQuads(0, 0);
    EXPECT_EQ(renderer->getDrawnBatches(), 0u);

    atlas->release();
    texture->release();
    renderer->clearDrawStats();
}

TEST_P(TextureAtlasDrawTest, DrawsQuadsPastTheSixteenBitRangeInOneCallPerBlock) {
    if (plainPath()) {
        usePlainBuffers();
        if (HasFatalFailure()) {
            return;
        }
    }
    Renderer* renderer = Director::getInstance()->getRenderer();
    GLProgram* program =
        GLProgramCache::getInstance()->getGLProgram(GLProgram::kShaderNamePositionTextureColor);
    ASSERT_NE(program, nullptr);
    Texture2D* texture = whiteTexture();

    // Two whole blocks of 16-bit indices and part of a third; the slots between the marked ones stay
    // zeroed, so they draw nothing.
    constexpr int64_t kBlock = TextureAtlas::kQuadsPerDraw;
    constexpr int64_t kCapacity = kBlock * 2 + 8;
    auto* atlas = new TextureAtlas();
    ASSERT_TRUE(atlas->initWithTexture(texture, kCapacity));
    EXPECT_EQ(atlas->getIndexedQuads(), kBlock) << "one index list serves every block";
    struct Mark {
        int64_t slot;
        int x;
        uint32_t pixel;
    };
    const Mark marks[] = {{0, 0, kQuadRed},
                          {kBlock - 1, 8, kQuadGreen},
                          {kBlock, 16, kQuadBlue},
                          {kCapacity - 1, 24, kQuadRed}};
    const ColorRGBA colours[] = {ColorRGBA::RED, ColorRGBA::GREEN, ColorRGBA::BLUE, ColorRGBA::RED};
    for (size_t i = 0; i < std::size(marks); ++i) {
        ASSERT_TRUE(atlas->updateQuad(makeQuad(float(marks[i].x), 0, 8, 8, colours[i]), marks[i].slot));
    }
    ASSERT_EQ(atlas->getTotalQuads(), kCapacity);
    program->use();
    program->setUniformsForBuiltins(Mat4());
    GLStateCache::blendFunc(GL_ONE, GL_ZERO);

    struct Run {
        const char* name;
        int64_t count, first;
        uint64_t draws;
        bool drawn[4];
    };
    const Run runs[] = {
        {"every quad", kCapacity, 0, 3, {true, true, true, true}},
        {"across the first boundary", 2, kBlock - 1, 2, {false, true, true, false}},
        {"inside the second block", 1, kBlock, 1, {false, false, true, false}},
        // After a later block, the arrays point at the first quad again.
        {"the first quad after a later block", 1, 0, 1, {true, false, false, false}},
        {"the last quad", 1, kCapacity - 1, 1, {false, false, false, true}},
    };
    for (const Run& run : runs) {
        SCOPED_TRACE(run.name);
        glClear(GL_COLOR_BUFFER_BIT);
        renderer->clearDrawStats();
        atlas->drawNumberOfQuads(run.count, run.first);
        EXPECT_EQ(renderer->getDrawnBatches(), run.draws);
        EXPECT_EQ(renderer->getDrawnVertices(), uint64_t(run.count) * 6);
        for (size_t i = 0; i < std::size(marks); ++i) {
            EXPECT_EQ(pixelAt(marks[i].x + 4, 4), run.drawn[i] ? marks[i].pixel : kNothing) << "mark " << i;
        }
        EXPECT_EQ(glInteger(GL_VERTEX_ARRAY_BINDING_OES), 0);
        EXPECT_EQ(glInteger(GL_ARRAY_BUFFER_BINDING), 0);
    }

    atlas->release();
    texture->release();
    renderer->clearDrawStats();
}

INSTANTIATE_TEST_SUITE_P(Paths, TextureAtlasDrawTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("PlainBuffers")
                                               : std::string("VaoAndMappedBuffer");
                         });

} // namespace tessel::test
