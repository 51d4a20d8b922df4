/*
 * Collects coloured geometry in growable main-memory arrays and copies it to GL only after a
 * change. drawPolygon turns points into triangle vertices, advances the layer's count and sets its
 * dirty flag; draw queues a command for each non-empty layer, and the renderer later runs
 * drawLayer, which uploads a dirty array and issues the draw call. The commands refer to the node
 * and its layers by pointer, so both must live until the queue has run, and drawLayer sees the
 * geometry as it stands then. init must succeed before geometry is added.
 */
#include "2d/DrawNode.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

#include "base/Director.h"
#include "base/Macros.h"
#include "platform/GLCheck.h"
#include "renderer/ColoredVertex2DLayout.h"
#include "renderer/GLExtensions.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLStateCache.h"
#include "renderer/Renderer.h"

namespace tessel {

namespace {

constexpr int kTriangleCapacity = 512;
constexpr int kPointCapacity = 64;
constexpr int kLineCapacity = 256;

// A turn sharper than this many border widths of miter is cut to it: at 180 degrees the miter of the
// outline would be infinitely long.
constexpr float kMiterLimit = 10.0f;
// Edges shorter than this are repeated points: they have no direction to build an outline from.
constexpr float kMinEdgeLength = 1e-6f;

// (-dy, dx) of the unit vector along v.
Vec2 unitPerpendicular(const Vec2& v) {
    // The vector must not have zero length, which is why drawPolygon drops repeated points first.
    // For (3, 4) the length is 5 and the result (-0.8, 0.6).
    const float length = v.length();
    return {-v.y / length, v.x / length};
}

// The outline's corner offset at a point between edges with unit normals p (incoming) and q (outgoing):
// (p + q) / (p . q + 1), whose length is 1 / cos(half the turn), bounded by the miter limit.
Vec2 miterOffset(const Vec2& p, const Vec2& q, const Vec2& incoming) {
    // For a right-angle turn, p = (0, 1) and q = (-1, 0) give a denominator of 1 and the offset
    // (-1, 1), of length 1.41 = 1 / cos(45 degrees).
    const float denominator = p.dot(q) + 1.0f;
    const Vec2 sum = p + q;
    // 1 / cos(t / 2) > limit  <=>  1 + p . q < 2 / limit^2.
    if (denominator > 2.0f / (kMiterLimit * kMiterLimit)) {
        // With a limit of 10 the threshold is 0.02, so turns up to about 168 degrees keep their
        // exact miter and the division never meets a denominator near zero.
        return sum * (1.0f / denominator);
    }
    const float sumLength = sum.length();
    // A full reversal has no bisector: the tip points on along the incoming edge.
    const Vec2 direction =
        sumLength > kMinEdgeLength ? sum * (1.0f / sumLength) : incoming * (1.0f / incoming.length());
    return direction * kMiterLimit;
}

ColoredVertex2D vertex(const Vec2& position, const ColorRGBA& color, const Vec2& texCoord) {
    return {position, color, texCoord};
}

} // namespace

DrawNode* DrawNode::create() {
    auto* node = new (std::nothrow) DrawNode();
    if (node && node->init()) {
        node->autorelease();
        return node;
    }
    // Covers a failed init as well as a failed allocation, since deleting null does nothing.
    delete node;
    return nullptr;
}

DrawNode::~DrawNode() {
    for (VertexLayer* layer : {&_triangles, &_points, &_lines}) {
        // Also runs after a partly failed init: free accepts null, and GL names still at 0 are
        // skipped. The GL context must be current here.
        std::free(layer->vertices);
        layer->vertices = nullptr;
        if (layer->vbo != 0) {
            TS_GL_CHECK(glDeleteBuffers(1, &layer->vbo));
        }
        if (_usesVAO && layer->vao != 0) {
            // GL itself falls back to 0 when the bound vertex array is deleted; unbinding through
            // GLStateCache first keeps that change from happening behind its back.
            GLStateCache::bindVAO(0);
            GLExtensions::deleteVertexArrays(1, &layer->vao);
        }
    }
    TS_SAFE_RELEASE_NULL(_glProgramState);
}

bool DrawNode::init() {
    _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    GLProgramState* state =
        GLProgramState::getOrCreateWithGLProgramName(GLProgram::kShaderNamePositionLengthTextureColor);
    TS_FAIL_IF(state == nullptr, false, "drawnode: no program '%s'",
               GLProgram::kShaderNamePositionLengthTextureColor);
    // Retained before the old state is released, so that a repeated init which gets the same
    // object back cannot destroy it in between.
    state->retain();
    TS_SAFE_RELEASE(_glProgramState);
    _glProgramState = state;

    // Must be known before the layers are set up: setUpLayer, drawLayer and the destructor all
    // branch on it.
    _usesVAO = GLExtensions::hasVertexArrayObject();
    setUpLayer(&_triangles, kTriangleCapacity, GL_TRIANGLES,
               GLProgram::kShaderNamePositionLengthTextureColor);
    setUpLayer(&_points, kPointCapacity, GL_POINTS, GLProgram::kShaderNamePositionColorTexAsPointsize);
    setUpLayer(&_lines, kLineCapacity, GL_LINES, GLProgram::kShaderNamePositionLengthTextureColor);
    TS_GL_CHECK(glBindBuffer(GL_ARRAY_BUFFER, 0));
    // setUpLayer returns nothing, so a null array is how its allocation failure shows.
    return _triangles.vertices != nullptr && _points.vertices != nullptr && _lines.vertices != nullptr;
}

void DrawNode::setUpLayer(VertexLayer* layer, int capacity, GLenum mode, const char* programName) {
    layer->mode = mode;
    layer->programName = programName;
    layer->count = 0;
    layer->dirty = true;
    // Zeroed: the whole capacity is uploaded, used or not.
    layer->vertices = static_cast<ColoredVertex2D*>(std::calloc(size_t(capacity), sizeof(ColoredVertex2D)));
    TS_FAIL_IF(layer->vertices == nullptr, , "drawnode: no memory for %d vertices", capacity);
    layer->capacity = capacity;
    const auto bytes = GLsizeiptr(sizeof(ColoredVertex2D) * size_t(capacity));
    if (_usesVAO) {
        GLExtensions::genVertexArrays(1, &layer->vao);
        GLStateCache::bindVAO(layer->vao);
        TS_GL_CHECK(glGenBuffers(1, &layer->vbo));
        TS_GL_CHECK(glBindBuffer(GL_ARRAY_BUFFER, layer->vbo));
        TS_GL_CHECK(glBufferData(GL_ARRAY_BUFFER, bytes, layer->vertices, GL_STREAM_DRAW));
        // Inside the VAO: the state cache's array mask describes no VAO, so enable directly.
        TS_GL_CHECK(glEnableVertexAttribArray(GLProgram::VERTEX_ATTRIB_POSITION));
        TS_GL_CHECK(glEnableVertexAttribArray(GLProgram::VERTEX_ATTRIB_COLOR));
        TS_GL_CHECK(glEnableVertexAttribArray(GLProgram::VERTEX_ATTRIB_TEX_COORD));
        // The vertex array records these pointers against the buffer bound now. Later uploads
        // replace that buffer's storage but keep its name, so the recording stays valid when the
        // layer grows.
        pointColoredVertex2DAttribs();
        GLStateCache::bindVAO(0);
    } else {
        TS_GL_CHECK(glGenBuffers(1, &layer->vbo));
        TS_GL_CHECK(glBindBuffer(GL_ARRAY_BUFFER, layer->vbo));
        TS_GL_CHECK(glBufferData(GL_ARRAY_BUFFER, bytes, layer->vertices, GL_STREAM_DRAW));
    }
}

bool DrawNode::ensureCapacity(VertexLayer* layer, int needed) {
    if (layer->count + needed <= layer->capacity) {
        return true;
    }
    // Doubles, or adds the whole request if that is larger: from 512, a request for 30 gives 1024
    // and one for 900 gives 1412. As count never exceeds the old capacity, the request fits either
    // way.
    const int capacity = layer->capacity + std::max(layer->capacity, needed);
    auto* grown = static_cast<ColoredVertex2D*>(
        std::realloc(layer->vertices, sizeof(ColoredVertex2D) * size_t(capacity)));
    // A failed realloc leaves the old block intact and layer->vertices still points to it, so
    // existing geometry survives.
    TS_FAIL_IF(grown == nullptr, false, "drawnode: no memory to grow from %d to %d vertices", layer->capacity,
               capacity);
    std::fill(grown + layer->capacity, grown + capacity, ColoredVertex2D{});
    // The block may have moved, so pointers taken earlier from getTriangleVertices are stale after
    // growth.
    layer->vertices = grown;
    layer->capacity = capacity;
    return true;
}

void DrawNode::drawPolygon(const Vec2* points, int count, const ColorRGBAF& fillColor, float borderWidth,
                           const ColorRGBAF& borderColor) {
    TS_FAIL_IF(points == nullptr && count > 0, , "drawnode: drawPolygon of %d points from a null array",
               count);
    // Repeated points (also the last repeating the first) make edges without a direction.
    std::vector<Vec2> corners;
    // Clamped because a negative count cast to size_t would ask for an enormous reservation.
    corners.reserve(size_t(std::max(count, 0)));
    for (int i = 0; i < count; ++i) {
        // Compared with the last corner kept, not the previous input point, so a run of tiny steps
        // cannot leave a too-short edge behind.
        if (corners.empty() || (points[i] - corners.back()).length() > kMinEdgeLength) {
            corners.push_back(points[i]);
        }
    }
    // The closing edge needs the same check: A, B, C, A becomes the triangle A, B, C.
    while (corners.size() > 1 && (corners.back() - corners.front()).length() <= kMinEdgeLength) {
        corners.pop_back();
    }
    const int n = int(corners.size());
    TS_FAIL_IF(n < 3, , "drawnode: drawPolygon needs 3 distinct points, got %d of %d", n, count);

    const bool outline = borderWidth > 0.0f && borderColor.a > 0.0f;
    // A fan of n corners has n - 2 triangles, and each edge's border has two. A quad takes 6
    // vertices, or 6 + 24 = 30 with its outline.
    const int total = 3 * (n - 2) + (outline ? 6 * n : 0);
    // Room is made before the write pointer is taken, because growing can move the array.
    if (!ensureCapacity(&_triangles, total)) {
        return;
    }
    ColoredVertex2D* out = _triangles.vertices + _triangles.count;

    const ColorRGBA fill(fillColor);
    // For four corners the fan is (0, 1, 2) and (0, 2, 3), which covers the shape correctly only
    // if it is convex.
    for (int i = 0; i < n - 2; ++i) {
        *out++ = vertex(corners[0], fill, Vec2(0, 0));
        *out++ = vertex(corners[size_t(i + 1)], fill, Vec2(0, 0));
        *out++ = vertex(corners[size_t(i + 2)], fill, Vec2(0, 0));
    }

    if (outline) {
        const ColorRGBA border(borderColor);
        std::vector<Vec2> offsets(static_cast<size_t>(n));
        std::vector<Vec2> normals(static_cast<size_t>(n));
        // A separate pass, because each border quad needs the offsets of both its end corners, the
        // last one wrapping round to corner 0.
        for (int i = 0; i < n; ++i) {
            // Adding n keeps the index from going negative: for i = 0 and n = 4 it gives 3, where
            // -1 % 4 would be -1 in C++.
            const Vec2& previous = corners[size_t((i - 1 + n) % n)];
            const Vec2& current = corners[size_t(i)];
            const Vec2& next = corners[size_t((i + 1) % n)];
            const Vec2 p = unitPerpendicular(current - previous);
            const Vec2 q = unitPerpendicular(next - current);
            offsets[size_t(i)] = miterOffset(p, q, current - previous);
            normals[size_t(i)] = q;
        }
        for (int i = 0; i < n; ++i) {
            const auto j = size_t((i + 1) % n);
            const auto k = size_t(i);
            // At corner (10, 0) with offset (-1, 1) and width 2, this is (12, -2) and the opposite
            // point (8, 2). Which of them lies inside depends on the winding, but the border is
            // the same, being symmetric about the edge.
            const Vec2 inner0 = corners[k] - offsets[k] * borderWidth;
            const Vec2 inner1 = corners[j] - offsets[j] * borderWidth;
            const Vec2 outer0 = corners[k] + offsets[k] * borderWidth;
            const Vec2 outer1 = corners[j] + offsets[j] * borderWidth;
            // The texture coordinates are opposite unit vectors on the two sides, so they
            // interpolate through zero on the polygon's own edge; fill vertices stay at zero
            // throughout.
            const Vec2 inward = -normals[k];
            const Vec2& outward = normals[k];
            *out++ = vertex(inner0, border, inward);
            *out++ = vertex(inner1, border, inward);
            *out++ = vertex(outer1, border, outward);
            *out++ = vertex(inner0, border, inward);
            *out++ = vertex(outer0, border, outward);
            *out++ = vertex(outer1, border, outward);
        }
    }

    // Advanced only once all vertices are written, so an early return leaves the layer as it was.
    _triangles.count += total;
    _triangles.dirty = true;
}

void DrawNode::clear() {
    for (VertexLayer* layer : {&_triangles, &_points, &_lines}) {
        layer->count = 0;
        layer->dirty = true;
    }
    _lineWidth = 2;
}

void DrawNode::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    for (VertexLayer* layer : {&_triangles, &_points, &_lines}) {
        if (layer->count == 0) {
            continue;
        }
        layer->command.init(_globalZOrder, transform, flags);
        // The transform is copied into the closure because the caller's reference need not outlast
        // this call; the command itself lives in the layer for the same reason.
        layer->command.func = [this, layer, transform]() { drawLayer(layer, transform); };
        renderer->addCommand(&layer->command);
    }
}

void DrawNode::drawLayer(VertexLayer* layer, const Mat4& transform) {
    GLProgram* program = layer == &_triangles
                             ? _glProgramState->getGLProgram()
                             : GLProgramCache::getInstance()->getGLProgram(layer->programName);
    TS_FAIL_IF(program == nullptr, , "drawnode: no program '%s'", layer->programName);
    program->use();
    program->setUniformsForBuiltins(transform);
    GLStateCache::blendFunc(_blendFunc.src, _blendFunc.dst);

    if (layer->dirty) {
        TS_GL_CHECK(glBindBuffer(GL_ARRAY_BUFFER, layer->vbo));
        // Re-specifies the whole store at the current capacity, so growth needs no separate
        // resizing of the GL buffer.
        TS_GL_CHECK(glBufferData(GL_ARRAY_BUFFER,
                                 GLsizeiptr(sizeof(ColoredVertex2D) * size_t(layer->capacity)),
                                 layer->vertices, GL_STREAM_DRAW));
        layer->dirty = false;
    }
    if (_usesVAO) {
        GLStateCache::bindVAO(layer->vao);
    } else {
        // Without a vertex array nothing remembers the layout, so the pointers are set again on
        // each draw, after this layer's buffer is bound.
        GLStateCache::enableVertexAttribs(kColoredVertex2DAttribs);
        TS_GL_CHECK(glBindBuffer(GL_ARRAY_BUFFER, layer->vbo));
        pointColoredVertex2DAttribs();
    }
    if (layer->mode == GL_LINES) {
        TS_GL_CHECK(glLineWidth(GLfloat(_lineWidth)));
    }
    TS_GL_CHECK(glDrawArrays(layer->mode, 0, layer->count));
    if (_usesVAO) {
        // Unbound so that attribute calls made by later drawing code do not alter this layer's
        // vertex array.
        GLStateCache::bindVAO(0);
    }
    TS_GL_CHECK(glBindBuffer(GL_ARRAY_BUFFER, 0));

    Renderer* renderer = _director->getRenderer();
    renderer->addDrawnBatches(1);
    renderer->addDrawnVertices(layer->count);
}

} // namespace tessel
