// The renderer's queueing of a triangles command only where its moved vertices meet a rectangle: the
// bounds it reports and its answer against the plain sums and CullBounds, bit for bit, and what it draws.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <string>
#include <vector>

#include "DrawTestSupport.h"
#include "math/Mat4.h"
#include "math/Rect.h"
#include "renderer/CullBounds.h"
#include "renderer/GLStateCache.h"
#include "renderer/RenderQueue.h"
#include "renderer/Renderer.h"
#include "renderer/TrianglesCommand.h"

namespace tessel::test {

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

Mat4 affine(float a, float b, float c, float d, float tx, float ty, float tz) {
    Mat4 m;
    m.m[0] = a;
    m.m[1] = b;
    m.m[4] = c;
    m.m[5] = d;
    m.m[12] = tx;
    m.m[13] = ty;
    m.m[14] = tz;
    return m;
}

// The bounds the general path gives: each position moved as ((m0 x + m4 y) + m8 z) + m12 (and so on),
// the box of the results (a NaN coordinate passed over), then CullBounds::ofBox.
CullBounds referenceBounds(const std::vector<TexturedVertex>& vertices, const Mat4& modelView) {
    const float* m = modelView.m;
    const float inf = std::numeric_limits<float>::infinity();
    Vec3 low(inf, inf, inf);
    Vec3 high(-inf, -inf, -inf);
    for (const TexturedVertex& v : vertices) {
        const Vec3& p = v.vertices;
        const float x = m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12];
        const float y = m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13];
        const float z = m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14];
        low.set(x < low.x ? x : low.x, y < low.y ? y : low.y, z < low.z ? z : low.z);
        high.set(x > high.x ? x : high.x, y > high.y ? y : high.y, z > high.z ? z : high.z);
    }
    return CullBounds::ofBox(low, high);
}

void expectSameBits(const CullBounds& actual, const CullBounds& expected) {
    EXPECT_EQ(std::bit_cast<uint32_t>(actual.centre.x), std::bit_cast<uint32_t>(expected.centre.x));
    EXPECT_EQ(std::bit_cast<uint32_t>(actual.centre.y), std::bit_cast<uint32_t>(expected.centre.y));
    EXPECT_EQ(std::bit_cast<uint32_t>(actual.centre.z), std::bit_cast<uint32_t>(expected.centre.z));
    EXPECT_EQ(std::bit_cast<uint32_t>(actual.halfWidth), std::bit_cast<uint32_t>(expected.halfWidth));
    EXPECT_EQ(std::bit_cast<uint32_t>(actual.halfHeight), std::bit_cast<uint32_t>(expected.halfHeight));
}

// Rectangles on each side of `bounds`: touching it (met, edges count), one step of a float beyond
// (missed), around it, and far off.
std::vector<Rect> rectsAround(const CullBounds& bounds) {
    const float left = bounds.centre.x - bounds.halfWidth;
    const float right = bounds.centre.x + bounds.halfWidth;
    const float bottom = bounds.centre.y - bounds.halfHeight;
    const float top = bounds.centre.y + bounds.halfHeight;
    const float inf = std::numeric_limits<float>::infinity();
    const float w = 8.0f;
    return {
        Rect(right, bottom, w, top - bottom),
        Rect(std::nextafter(right, inf), bottom, w, top - bottom),
        Rect(left - w, bottom, w, top - bottom),
        Rect(std::nextafter(left - w, -inf), bottom, w, top - bottom),
        Rect(left, top, right - left, w),
        Rect(left, std::nextafter(top, inf), right - left, w),
        Rect(left, bottom - w, right - left, w),
        Rect(left, std::nextafter(bottom - w, -inf), right - left, w),
        Rect(left - 1.0f, bottom - 1.0f, right - left + 2.0f, top - bottom + 2.0f),
        Rect(1000.0f, 1000.0f, 10.0f, 10.0f),
    };
}

std::vector<TexturedVertex> corners(std::initializer_list<Vec3> positions) {
    std::vector<TexturedVertex> vertices;
    for (const Vec3& p : positions) {
        TexturedVertex v{};
        v.vertices = p;
        vertices.push_back(v);
    }
    return vertices;
}

} // namespace

class RendererCullTest : public DrawTest {};

TEST_F(RendererCullTest, ReportsTheGeneralBoundsAndQueuesOnlyWhatMeetsTheRectangle) {
    const uint16_t quadIndices[] = {0, 1, 2, 3, 2, 1};
    const uint16_t fanIndices[] = {0, 1, 2, 0, 2, 3, 0, 3, 4};
    struct Row {
        const char* name;
        std::vector<TexturedVertex> vertices;
        Mat4 modelView;
    };
    // Quads as sprites give them (top left, bottom left, top right, bottom right), a triangle and a fan
    // of five, under plain, scaled, rotated, mirrored, lifted and broken model-views.
    const auto sprite = corners({{0, 32, 0}, {0, 0, 0}, {32, 32, 0}, {32, 0, 0}});
    const auto offset = corners({{-3.5f, 7.25f, 0}, {-3.5f, -1, 0}, {5, 7.25f, 0}, {5, -1, 0}});
    const auto tilted = corners({{0, 1, 0.5f}, {0, 0, -0.5f}, {1, 1, 0.25f}, {1, 0, 0}});
    const auto triangle = corners({{0, 0, 0}, {10, 0, 0}, {0, 10, 0}});
    const auto fan = corners({{0, 0, 0}, {4, -1, 0}, {6, 3, 0}, {2, 7, 0}, {-3, 2, 0}});
    const float c = std::cos(0.5f);
    const float s = std::sin(0.5f);
    const Row rows[] = {
        {"sprite, identity", sprite, Mat4()},
        {"sprite, scaled to a point and moved", sprite, affine(1.0f / 32, 0, 0, 1.0f / 32, 317.3f, 41.9f, 0)},
        {"sprite, rotated", sprite, affine(c, s, -s, c, 20.1f, -7.3f, 0)},
        {"sprite, mirrored", sprite, affine(-1.5f, 0, 0, -0.75f, 3, 4, 0)},
        {"sprite, lifted in z", sprite, affine(2, 0, 0, 2, 1, 1, -5)},
        {"offset quad, rotated", offset, affine(c, -s, s, c, 0.1f, 0.2f, 0)},
        {"quad out of the plane", tilted, affine(3, 0.5f, -0.25f, 2, 0, 0, 1)},
        {"sprite, NaN in the translation", sprite, affine(1, 0, 0, 1, kNaN, 2, 0)},
        {"triangle, scaled", triangle, affine(0.3f, 0, 0, 0.7f, -2, 5, 0)},
        {"fan of five, rotated", fan, affine(c, s, -s, c, 9, 9, 0)},
    };
    // Without its GL view the renderer's frame array starts empty, so every command takes the general
    // path, which grows it; with it, the sprites take the inline one.
    for (const bool withView : {false, true}) {
        SCOPED_TRACE(withView ? "frame array ready" : "frame array grown");
        Renderer renderer;
        if (withView) {
            renderer.initGLView();
        }
        const RenderQueue& queue = renderer.getRenderQueue(0);
        int met = 0;
        int missed = 0;
        for (const Row& row : rows) {
            SCOPED_TRACE(row.name);
            TrianglesCommand::Triangles triangles;
            triangles.verts = row.vertices.data();
            const bool isQuad = row.vertices.size() == 4;
            triangles.indices = isQuad ? quadIndices : fanIndices;
            triangles.vertCount = int64_t(row.vertices.size());
            triangles.indexCount = isQuad ? 6 : int64_t(row.vertices.size() - 2) * 3;
            TrianglesCommand command;
            command.init(0, 1, nullptr, BlendFunc::ALPHA_PREMULTIPLIED, triangles, row.modelView, 0);
            const CullBounds expected = referenceBounds(row.vertices, row.modelView);
            for (const Rect& rect : rectsAround(expected)) {
                SCOPED_TRACE(testing::Message() << "rect " << rect.origin.x << ", " << rect.origin.y
                                                << " size " << rect.size.width << " x " << rect.size.height);
                const size_t before = queue.size();
                CullBounds bounds;
                bounds.halfWidth = -1.0f;
                const bool queued = renderer.addCommandIfVisible(&command, rect, &bounds);
                expectSameBits(bounds, expected);
                EXPECT_EQ(queued, expected.meets(rect));
                EXPECT_EQ(queue.size(), before + (queued ? 1 : 0));
                (queued ? met : missed) += 1;
            }
            renderer.clean();
        }
        // The rectangles fall on both sides of the test: both answers were checked.
        EXPECT_GT(met, 30);
        EXPECT_GT(missed, 30);
    }
}

// The inline path of a sprite's quad (room in the frame array and its list, the last material, the quad
// pattern) against the general path, which a renderer without its GL view takes for every command: the
// same answers, bounds and entries, through material changes, other index patterns, other lists, a
// skip-batching command, culled commands and lists that fill up and grow.
TEST_F(RendererCullTest, TheInlinePathQueuesTheEntriesOfTheGeneralOne) {
    const uint16_t quadIndices[] = {0, 1, 2, 3, 2, 1};
    const uint16_t otherIndices[] = {0, 1, 2, 2, 1, 3};
    const uint16_t triangleIndices[] = {0, 1, 2};
    const auto sprite = corners({{0, 32, 0}, {0, 0, 0}, {32, 32, 0}, {32, 0, 0}});
    struct Step {
        const char* name;
        GLuint texture;
        const uint16_t* indices;
        int64_t vertexCount;
        int64_t indexCount;
        float order;
        float x;
        bool skipBatching;
        int repeat;
    };
    const Step steps[] = {
        {"first sprite", 1, quadIndices, 4, 6, 0, 10, false, 1},
        {"the same material", 1, quadIndices, 4, 6, 0, 20, false, 3},
        {"another texture", 2, quadIndices, 4, 6, 0, 30, false, 2},
        {"other indices", 2, otherIndices, 4, 6, 0, 40, false, 1},
        {"a triangle", 2, triangleIndices, 3, 3, 0, 50, false, 1},
        {"culled", 2, quadIndices, 4, 6, 0, 5000, false, 2},
        {"skips batching", 2, quadIndices, 4, 6, 0, 60, true, 2},
        {"order above 0", 2, quadIndices, 4, 6, 3, 70, false, 2},
        {"order below 0", 1, quadIndices, 4, 6, -2, 80, false, 1},
        {"the lists fill and grow", 1, quadIndices, 4, 6, 0, 90, false, 40},
        {"past the frame array", 1, quadIndices, 4, 6, 0, 100, false, Renderer::kQuadCapacity + 3},
    };
    // Each command is queued once per frame and keeps its facts, as a sprite's does.
    std::vector<TrianglesCommand> commands(std::size(steps));
    for (size_t i = 0; i < std::size(steps); ++i) {
        const Step& step = steps[i];
        commands[i].init(step.order, step.texture, nullptr, BlendFunc::ALPHA_PREMULTIPLIED,
                         {sprite.data(), step.indices, step.vertexCount, step.indexCount},
                         affine(0.5f, 0, 0, 0.5f, step.x, 7, 0), 0);
        commands[i].setSkipBatching(step.skipBatching);
    }
    const Rect visible(0, 0, 640, 960);
    Renderer general;
    Renderer inlined;
    inlined.initGLView();
    for (size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(steps[i].name);
        for (int k = 0; k < steps[i].repeat; ++k) {
            CullBounds generalBounds;
            CullBounds inlinedBounds;
            const bool generalQueued = general.addCommandIfVisible(&commands[i], visible, &generalBounds);
            ASSERT_EQ(inlined.addCommandIfVisible(&commands[i], visible, &inlinedBounds), generalQueued);
            expectSameBits(inlinedBounds, generalBounds);
            EXPECT_EQ(generalQueued, steps[i].x < 640);
        }
    }
    using Group = RenderQueue::Group;
    for (const Group group : {Group::NegativeOrder, Group::ZeroOrder, Group::PositiveOrder}) {
        SCOPED_TRACE(int(group));
        const auto& expected = general.getRenderQueue(0).getSubQueue(group);
        const auto& actual = inlined.getRenderQueue(0).getSubQueue(group);
        ASSERT_EQ(actual.size(), expected.size());
        EXPECT_FALSE(actual.empty());
        for (size_t k = 0; k < actual.size(); ++k) {
            SCOPED_TRACE(k);
            EXPECT_EQ(actual[k].command, expected[k].command);
            EXPECT_EQ(actual[k].firstVertex, expected[k].firstVertex);
            EXPECT_EQ(actual[k].vertexCount, expected[k].vertexCount);
            EXPECT_EQ(actual[k].indexCount, expected[k].indexCount);
            EXPECT_EQ(actual[k].firstIndex, expected[k].firstIndex);
            EXPECT_EQ(actual[k].materialId, expected[k].materialId);
            EXPECT_EQ(actual[k].material, expected[k].material);
            EXPECT_EQ(actual[k].type, expected[k].type);
            EXPECT_EQ(actual[k].skipBatching, expected[k].skipBatching);
            EXPECT_EQ(actual[k].quadPattern, expected[k].quadPattern);
            if (::testing::Test::HasFailure()) {
                return;
            }
        }
    }
    // Material records: the first texture, the second, and the first again from the order below 0 on.
    const auto& zero = inlined.getRenderQueue(0).getSubQueue(Group::ZeroOrder);
    EXPECT_EQ(zero.front().material, 0u);
    EXPECT_EQ(zero.back().material, 2u);
    EXPECT_EQ(zero.back().firstVertex, zero[zero.size() - 2].firstVertex + 4);
    EXPECT_GT(zero.back().firstVertex, Renderer::kVertexCapacity) << "the frame array grew";
}

TEST_F(RendererCullTest, DrawsWhatItQueuesAsAddCommandDoes) {
    GLuint white = makeTexture(0xFFFFFFFF);
    const TexturedQuad quad = makeQuad(0, 0, 20, 12, ColorRGBA::GREEN);
    const uint16_t quadIndices[] = {0, 1, 2, 3, 2, 1};
    auto vertices = corners({{0, 0, 0}, {14, 2, 0}, {3, 17, 0}});
    for (TexturedVertex& v : vertices) {
        v.colors = ColorRGBA::RED;
    }
    const uint16_t triangleIndices[] = {0, 1, 2};
    const float c = std::cos(0.4f);
    const float s = std::sin(0.4f);
    TrianglesCommand commands[3];
    commands[0].init(0, white, texturedState(), BlendFunc::DISABLE, {&quad.tl, quadIndices, 4, 6},
                     affine(c, s, -s, c, 30, 5, 0), 0);
    commands[1].init(0, white, texturedState(), BlendFunc::DISABLE, {vertices.data(), triangleIndices, 3, 3},
                     affine(1.5f, 0, 0, 1.25f, 4, 40, 0), 0);
    // Wholly off the rectangle: not drawn by the culling renderer, and so not queued for the other.
    commands[2].init(0, white, texturedState(), BlendFunc::DISABLE, {&quad.tl, quadIndices, 4, 6},
                     affine(1, 0, 0, 1, 200, 200, 0), 0);
    const Rect visible(0, 0, 64, 64);
    auto snapshot = [] {
        std::vector<uint32_t> pixels;
        for (int y = 0; y < 64; ++y) {
            for (int x = 0; x < 64; ++x) {
                pixels.push_back(pixelAt(x, y));
            }
        }
        return pixels;
    };
    std::vector<uint32_t> culled;
    {
        Renderer renderer;
        renderer.initGLView();
        CullBounds bounds;
        EXPECT_TRUE(renderer.addCommandIfVisible(&commands[0], visible, &bounds));
        EXPECT_TRUE(renderer.addCommandIfVisible(&commands[1], visible, &bounds));
        EXPECT_FALSE(renderer.addCommandIfVisible(&commands[2], visible, &bounds));
        renderer.render();
        culled = snapshot();
    }
    glClear(GL_COLOR_BUFFER_BIT);
    {
        Renderer renderer;
        renderer.initGLView();
        renderer.addCommand(&commands[0]);
        renderer.addCommand(&commands[1]);
        renderer.render();
    }
    const std::vector<uint32_t> plain = snapshot();
    EXPECT_EQ(culled, plain);
    // Both shapes are on the surface, in their colours.
    EXPECT_NE(std::count(plain.begin(), plain.end(), 0x00FF00FFu), 0);
    EXPECT_NE(std::count(plain.begin(), plain.end(), 0xFF0000FFu), 0);
    GLStateCache::deleteTexture(white);
}

} // namespace tessel::test
