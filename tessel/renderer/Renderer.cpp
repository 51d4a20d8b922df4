#include "renderer/Renderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>

#include "base/Log.h"
#include "base/Macros.h"
#include "base/MainThread.h"
#include "math/Mat4.h"
#include "math/Rect.h"
#include "math/Size.h"
#include "math/Vec3.h"
#include "platform/GLCheck.h"
#include "renderer/BatchCommand.h"
#include "renderer/CustomCommand.h"
#include "renderer/FrameBuffer.h"
#include "renderer/GLCapability.h"
#include "renderer/GLExtensions.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLStateCache.h"
#include "renderer/GroupCommand.h"
#include "renderer/GroupCommandManager.h"
#include "renderer/MeshCommand.h"
#include "renderer/PrimitiveCommand.h"
#include "renderer/QuadCommand.h"
#include "renderer/RenderState.h"
#include "renderer/RendererCameraHooks.h"
#include "renderer/TexturedVertexLayout.h"
#include "renderer/TrianglesCommand.h"

#if defined(__SSE__)
#include <emmintrin.h>
#include <xmmintrin.h>
#define TS_RENDERER_SSE 1
#else
#define TS_RENDERER_SSE 0
#endif

namespace tessel {

namespace {

using Group = RenderQueue::Group;

#if TS_RENDERER_SSE
// The SSE form of transformVertices, which leaves the box's corners in lanes x, y and z of outLow and
// outHigh (the fourth lane holds the colours' bits, which nothing reads).
template <bool kBounds>
inline void transformLanes(const TexturedVertex* source, int64_t count, const Mat4& modelView,
                           TexturedVertex* destination, __m128* outLow, __m128* outHigh) {
    const float* m = modelView.m;
    const __m128 c0 = _mm_loadu_ps(m);
    const __m128 c1 = _mm_loadu_ps(m + 4);
    const __m128 c2 = _mm_loadu_ps(m + 8);
    const __m128 c3 = _mm_loadu_ps(m + 12);
    __m128 low = _mm_set1_ps(std::numeric_limits<float>::infinity());
    __m128 high = _mm_set1_ps(-std::numeric_limits<float>::infinity());
    for (int64_t i = 0; i < count; ++i) {
        const TexturedVertex& in = source[i];
        TexturedVertex& out = destination[i];
        // One load of x, y, z (and the colour's bits), spread to all lanes by one shuffle each.
        const __m128i p = _mm_castps_si128(_mm_loadu_ps(&in.vertices.x));
        const __m128 x = _mm_castsi128_ps(_mm_shuffle_epi32(p, 0x00));
        const __m128 y = _mm_castsi128_ps(_mm_shuffle_epi32(p, 0x55));
        const __m128 z = _mm_castsi128_ps(_mm_shuffle_epi32(p, 0xaa));
        __m128 r = _mm_mul_ps(c0, x);
        r = _mm_add_ps(r, _mm_mul_ps(c1, y));
        r = _mm_add_ps(r, _mm_mul_ps(c2, z));
        r = _mm_add_ps(r, c3);
        // Four lanes land on x, y, z and the colour; the colour is written right after.
        _mm_storeu_ps(&out.vertices.x, r);
        out.colors = in.colors;
        out.texCoords = in.texCoords;
        if constexpr (kBounds) {
            // The second operand is kept where the first is NaN.
            low = _mm_min_ps(r, low);
            high = _mm_max_ps(r, high);
        }
    }
    if constexpr (kBounds) {
        *outLow = low;
        *outHigh = high;
    }
}
#endif

// Copies `count` vertices and moves each position by the model-view as a point (w = 1). The SSE form
// computes the same products and sums, in the same order, as the scalar one, four lanes at a time, so
// the two give the same bits. With kBounds, the corners of the moved positions' bounding box go to
// outLow and outHigh (infinities for no vertices; NaN positions are passed over).
template <bool kBounds>
void transformVertices(const TexturedVertex* source, int64_t count, const Mat4& modelView,
                       TexturedVertex* destination, Vec3* outLow, Vec3* outHigh) {
#if TS_RENDERER_SSE
    __m128 low;
    __m128 high;
    transformLanes<kBounds>(source, count, modelView, destination, &low, &high);
    if constexpr (kBounds) {
        float l[4];
        float h[4];
        _mm_storeu_ps(l, low);
        _mm_storeu_ps(h, high);
        outLow->set(l[0], l[1], l[2]);
        outHigh->set(h[0], h[1], h[2]);
    }
#else
    const float* m = modelView.m;
    Vec3 low(std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity(),
             std::numeric_limits<float>::infinity());
    Vec3 high = -low;
    for (int64_t i = 0; i < count; ++i) {
        const Vec3& p = source[i].vertices;
        TexturedVertex& out = destination[i];
        out.vertices.x = m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12];
        out.vertices.y = m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13];
        out.vertices.z = m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14];
        out.colors = source[i].colors;
        out.texCoords = source[i].texCoords;
        if constexpr (kBounds) {
            const Vec3& q = out.vertices;
            low.set(q.x < low.x ? q.x : low.x, q.y < low.y ? q.y : low.y, q.z < low.z ? q.z : low.z);
            high.set(q.x > high.x ? q.x : high.x, q.y > high.y ? q.y : high.y, q.z > high.z ? q.z : high.z);
        }
    }
    if constexpr (kBounds) {
        *outLow = low;
        *outHigh = high;
    }
#endif
}

void copyTransformed(const TexturedVertex* source, int64_t count, const Mat4& modelView,
                     TexturedVertex* destination) {
    transformVertices<false>(source, count, modelView, destination, nullptr, nullptr);
}

// transformVertices<true> followed by CullBounds::ofBox and CullBounds::meets, with the same operations
// on the same values in the same order, so the vertices, the bounds and the answer are theirs bit for
// bit. A sprite's four vertices are the common case: with the count known the loop unrolls, and the box
// and the test stay in the vector lanes the corners were bounded in.
[[gnu::always_inline]] inline bool transformAndCull(const TexturedVertex* source, int64_t count,
                                                    const Mat4& modelView, TexturedVertex* destination,
                                                    const Rect& visibleInWorld, CullBounds* outBounds) {
#if TS_RENDERER_SSE
    static_assert(sizeof(Rect) == 4 * sizeof(float) && offsetof(Rect, size) == 2 * sizeof(float),
                  "Rect is origin x, y then width, height");
    static_assert(offsetof(CullBounds, halfWidth) == 3 * sizeof(float) &&
                      offsetof(CullBounds, halfHeight) == 4 * sizeof(float),
                  "CullBounds is the centre's x, y, z then the half width and height");
    __m128 low;
    __m128 high;
    if (count == 4) {
        transformLanes<true>(source, 4, modelView, destination, &low, &high);
    } else {
        transformLanes<true>(source, count, modelView, destination, &low, &high);
    }
    // Halving is exact, so it is ofBox's division by 2.
    const __m128 half = _mm_set1_ps(0.5f);
    const __m128 centre = _mm_mul_ps(_mm_add_ps(low, high), half);
    const __m128 extent = _mm_mul_ps(_mm_sub_ps(high, low), half);
    // Two stores: the centre's four lanes (the fourth lands on halfWidth), then the two half extents.
    _mm_storeu_ps(&outBounds->centre.x, centre);
    _mm_storel_pi(reinterpret_cast<__m64*>(&outBounds->halfWidth), extent);
    // meets: centre + half >= origin and centre - half <= origin + size, in x and y (ordered compares:
    // false for NaN, as the scalar ones).
    const __m128 rect = _mm_loadu_ps(&visibleInWorld.origin.x);
    const __m128 rectFar = _mm_add_ps(rect, _mm_movehl_ps(rect, rect));
    const __m128 boundsFar = _mm_add_ps(centre, extent);
    const __m128 boundsNear = _mm_sub_ps(centre, extent);
    const int reached = _mm_movemask_ps(_mm_cmpge_ps(boundsFar, rect));
    const int within = _mm_movemask_ps(_mm_cmple_ps(boundsNear, rectFar));
    return (reached & within & 3) == 3;
#else
    Vec3 low;
    Vec3 high;
    transformVertices<true>(source, count, modelView, destination, &low, &high);
    *outBounds = CullBounds::ofBox(low, high);
    return outBounds->meets(visibleInWorld);
#endif
}

// 16-bit indices reach no further, so a larger command draws no more of its vertices.
int64_t writtenVertexCount(int64_t vertexCount) {
    return std::min<int64_t>(vertexCount, Renderer::kVertexCapacity);
}

// One quad in the quad batch's index pattern: four vertices drawn as 0 1 2 3 2 1 (a sprite's quad). A
// triangle batch made only of such commands has exactly the quad batch's prebuilt indices.
bool isQuadPattern(const TrianglesCommand* command) {
    static constexpr uint16_t kPattern[6] = {0, 1, 2, 3, 2, 1};
    if (command->getVertexCount() != 4 || command->getIndexCount() != 6) {
        return false;
    }
    // Compared as two words rather than six indices (memcmp is not always expanded inline).
    uint64_t first;
    uint32_t last;
    uint64_t patternFirst;
    uint32_t patternLast;
    std::memcpy(&first, command->getIndices(), sizeof(first));
    std::memcpy(&last, command->getIndices() + 4, sizeof(last));
    std::memcpy(&patternFirst, kPattern, sizeof(patternFirst));
    std::memcpy(&patternLast, kPattern + 4, sizeof(patternLast));
    return first == patternFirst && last == patternLast;
}

// Whether every vertex has the colour (0, 0, 0, 0); false for none. Most vertices answer at the first.
inline bool allColoursClear(const TexturedVertex* vertices, int64_t count) {
    for (int64_t i = 0; i < count; ++i) {
        uint32_t bits;
        std::memcpy(&bits, &vertices[i].colors, sizeof(bits));
        if (bits != 0) {
            return false;
        }
    }
    return count > 0;
}

// Draws a batch's indices as runs of one material: one draw call each time the material changes (id 0
// never batches). `indexCountOf` gives an entry's indices; `useMaterial` applies an entry's material.
template <class Entry, class IndexCountOf, class UseMaterial>
void drawRunsByMaterial(Renderer& renderer, const std::vector<Entry>& entries, uint32_t* lastMaterialId,
                        IndexCountOf indexCountOf, UseMaterial useMaterial) {
    int64_t start = 0;
    int64_t pending = 0;
    auto drawPending = [&]() {
        TS_GL_CHECK(glDrawElements(GL_TRIANGLES, GLsizei(pending), GL_UNSIGNED_SHORT,
                                   reinterpret_cast<const void*>(start * int64_t(sizeof(uint16_t)))));
        renderer.addDrawnBatches(1);
        renderer.addDrawnVertices(pending);
        start += pending;
        pending = 0;
    };
    for (const Entry& entry : entries) {
        const uint32_t materialId = entry.materialId;
        if (materialId == 0 || materialId != *lastMaterialId) {
            if (pending > 0) {
                drawPending();
            }
            useMaterial(entry);
            *lastMaterialId = materialId;
        }
        pending += indexCountOf(entry);
    }
    if (pending > 0) {
        drawPending();
    }
}

// Calls fn(first vertex, vertex count) for each run of batch entries whose vertices follow one another
// in the frame array.
template <class Entry, class Fn> void forEachRun(const std::vector<Entry>& entries, Fn fn) {
    size_t i = 0;
    while (i < entries.size()) {
        const int64_t first = entries[i].sourceVertex;
        int64_t count = entries[i].vertexCount;
        for (++i; i < entries.size() && entries[i].sourceVertex == first + count; ++i) {
            count += entries[i].vertexCount;
        }
        fn(first, count);
    }
}

// Whether a queued command can join the batch's last entry: the same material id (not 0, which draws
// each command with its own material) and its vertices right after the entry's in the frame array. The
// draw then sees one entry where it saw several, with the same runs of vertices and of material.
template <class Entry>
bool continuesLastRun(const std::vector<Entry>& batch, const RenderQueue::Entry& queued) {
    if (batch.empty()) {
        return false;
    }
    const Entry& last = batch.back();
    return queued.materialId != 0 && last.materialId == queued.materialId &&
           last.sourceVertex + last.vertexCount == queued.firstVertex;
}

template <class Entry> bool isOneRun(const std::vector<Entry>& entries) {
    int runs = 0;
    forEachRun(entries, [&](int64_t, int64_t) { ++runs; });
    return runs == 1;
}

} // namespace

Renderer::Renderer()
    : _indices(new uint16_t[kIndexCapacity]()), _quadIndices(new uint16_t[kIndexCapacity]()) {
    _groupStack.reserve(16);
    _groupStack.push_back(0);
    _renderQueues.emplace_back();
    updateCurrentQueue();
    _batchedCommands.reserve(kBatchListReserve);
    _batchQuadCommands.reserve(kBatchListReserve);
    _groupCommandManager = new GroupCommandManager(this);
}

Renderer::~Renderer() {
    _renderQueues.clear();
    releaseMaterials();
    // Group commands that outlive the renderer still hand their ids back to the manager they retained.
    _groupCommandManager->detachRenderer();
    _groupCommandManager->release();
    if (!_glViewAssigned) {
        return;
    }
    TS_GL_CHECK(glDeleteBuffers(2, _buffersVBO));
    TS_GL_CHECK(glDeleteBuffers(2, _quadbuffersVBO));
    if (_usesVAO) {
        GLExtensions::deleteVertexArrays(1, &_buffersVAO);
        GLExtensions::deleteVertexArrays(1, &_quadVAO);
        GLStateCache::bindVAO(0);
    }
}

void Renderer::initGLView() {
    _frameVertices.resize(size_t(kVertexCapacity));
    for (int k = 0; k < kQuadCapacity; ++k) {
        uint16_t* index = &_quadIndices[size_t(k) * 6];
        const auto first = uint16_t(k * 4);
        index[0] = first;
        index[1] = uint16_t(first + 1);
        index[2] = uint16_t(first + 2);
        index[3] = uint16_t(first + 3);
        index[4] = uint16_t(first + 2);
        index[5] = uint16_t(first + 1);
    }
    setupBuffer();
    _glViewAssigned = true;
}

void Renderer::setupBuffer() {
    _usesVAO = GLExtensions::hasVertexArrayObject();
    if (_usesVAO) {
        setupVBOAndVAO();
    } else {
        TS_GL_CHECK(glGenBuffers(2, _buffersVBO));
        TS_GL_CHECK(glGenBuffers(2, _quadbuffersVBO));
        setupVBO();
    }
    _triangleVertices.setBuffer(_buffersVBO[0]);
    _quadVertices.setBuffer(_quadbuffersVBO[0]);
}

void Renderer::setBatchesDrawnFromFrameArray(bool enabled) {
    _drawsFromFrameArray = enabled;
}

void Renderer::setBatchMappingEnabled(bool enabled) {
    _triangleVertices.setMappingEnabled(enabled);
    _quadVertices.setMappingEnabled(enabled);
}

void Renderer::setupVBOAndVAO() {
    struct Batch {
        GLuint* vao;
        GLuint* buffers;
        const uint16_t* indices;
    };
    const Batch batches[] = {{&_buffersVAO, _buffersVBO, _indices.get()},
                             {&_quadVAO, _quadbuffersVBO, _quadIndices.get()}};
    for (const Batch& batch : batches) {
        GLExtensions::genVertexArrays(1, batch.vao);
        GLStateCache::bindVAO(*batch.vao);
        TS_GL_CHECK(glGenBuffers(2, batch.buffers));
        TS_GL_CHECK(glBindBuffer(GL_ARRAY_BUFFER, batch.buffers[0]));
        TS_GL_CHECK(glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(sizeof(TexturedVertex)) * kVertexCapacity,
                                 nullptr, GL_DYNAMIC_DRAW));
        // Inside the VAO: the state cache's array mask describes no VAO, so enable directly.
        TS_GL_CHECK(glEnableVertexAttribArray(GLProgram::VERTEX_ATTRIB_POSITION));
        TS_GL_CHECK(glEnableVertexAttribArray(GLProgram::VERTEX_ATTRIB_COLOR));
        TS_GL_CHECK(glEnableVertexAttribArray(GLProgram::VERTEX_ATTRIB_TEX_COORD));
        pointTexturedVertexAttribs();
        TS_GL_CHECK(glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, batch.buffers[1]));
        TS_GL_CHECK(glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(sizeof(uint16_t)) * kIndexCapacity,
                                 batch.indices, GL_STATIC_DRAW));
        GLStateCache::bindVAO(0);
        TS_GL_CHECK(glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0));
        TS_GL_CHECK(glBindBuffer(GL_ARRAY_BUFFER, 0));
    }
}

void Renderer::setupVBO() {
    GLStateCache::bindVAO(0);
    for (GLuint buffer : {_buffersVBO[0], _quadbuffersVBO[0]}) {
        TS_GL_CHECK(glBindBuffer(GL_ARRAY_BUFFER, buffer));
        TS_GL_CHECK(glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(sizeof(TexturedVertex)) * kVertexCapacity,
                                 nullptr, GL_DYNAMIC_DRAW));
    }
    TS_GL_CHECK(glBindBuffer(GL_ARRAY_BUFFER, 0));
    TS_GL_CHECK(glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _buffersVBO[1]));
    TS_GL_CHECK(glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(sizeof(uint16_t)) * kIndexCapacity,
                             _indices.get(), GL_STATIC_DRAW));
    TS_GL_CHECK(glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _quadbuffersVBO[1]));
    TS_GL_CHECK(glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(sizeof(uint16_t)) * kIndexCapacity,
                             _quadIndices.get(), GL_STATIC_DRAW));
    TS_GL_CHECK(glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0));
}

// ---- Queues ----

void Renderer::addCommand(RenderCommand* command) {
    if (_currentQueue == nullptr) {
        // Logs the bad id.
        addCommand(command, _groupStack.back());
        return;
    }
    TS_ASSERT_MAIN_THREAD();
    TS_ASSERT(command != nullptr, "Renderer::addCommand(nullptr)");
    queueOn(_currentQueue, command);
}

inline void Renderer::queueOn(RenderQueue* queue, RenderCommand* command) {
    RenderQueue::Entry entry;
    entry.command = command;
    entry.type = command->getType();
    if (entry.type == RenderCommand::Type::Quad || entry.type == RenderCommand::Type::Triangles) {
        queueVertices(&entry);
    }
    queue->push_back(entry);
}

void Renderer::discardRenderQueue(int renderQueueId) {
    TS_FAIL_IF(renderQueueId < 0 || size_t(renderQueueId) >= _renderQueues.size(), ,
               "renderer: discard of render queue %d, there are %zu", renderQueueId, _renderQueues.size());
    _renderQueues[size_t(renderQueueId)].clear();
}

void Renderer::updateCurrentQueue() {
    const int id = _groupStack.back();
    // Deque elements stay where they are as queues are added, so the pointer holds until the stack moves.
    _currentQueue = id >= 0 && size_t(id) < _renderQueues.size() ? &_renderQueues[size_t(id)] : nullptr;
}

void Renderer::addCommand(RenderCommand* command, int renderQueueId) {
    TS_ASSERT_MAIN_THREAD();
    TS_ASSERT(command != nullptr, "Renderer::addCommand(nullptr)");
    // A bad id would index past the queues: refuse it in every build.
    TS_FAIL_IF(renderQueueId < 0 || size_t(renderQueueId) >= _renderQueues.size(), ,
               "renderer: command for render queue %d, there are %zu", renderQueueId, _renderQueues.size());
    queueOn(&_renderQueues[size_t(renderQueueId)], command);
}

// Inline, as the next two: asked for every queued sprite.
inline bool Renderer::hasTriangles(const TrianglesCommand* command) {
    return command->getVertexCount() > 0 && command->getIndexCount() > 0 &&
           command->getVertices() != nullptr && command->getIndices() != nullptr;
}

inline TexturedVertex* Renderer::growFrameVertices(int64_t count) {
    const auto needed = size_t(_frameVertexCount + count);
    if (needed > _frameVertices.size()) [[unlikely]] {
        growFrameVerticesTo(needed);
    }
    TexturedVertex* at = _frameVertices.data() + _frameVertexCount;
    _frameVertexCount += count;
    return at;
}

void Renderer::growFrameVerticesTo(size_t needed) {
    _frameVertices.resize(std::max(needed, _frameVertices.size() * 2));
}

// The usual answer (the same as the last) is a few compares.
inline uint32_t Renderer::queueMaterial(const BatchMaterial& material) {
    if (_frameMaterials.empty() || !material.sameAs(_frameMaterials.back())) [[unlikely]] {
        // Held until drawn: the node may move on to another program state before the frame is drawn.
        TS_SAFE_RETAIN(material.programState);
        _frameMaterials.push_back(material);
    }
    return uint32_t(_frameMaterials.size() - 1);
}

void Renderer::queueVertices(RenderQueue::Entry* entry) {
    const TexturedVertex* source = nullptr;
    const Mat4* modelView = nullptr;
    int64_t written = 0;
    if (entry->type == RenderCommand::Type::Quad) {
        const auto* command = static_cast<const QuadCommand*>(entry->command);
        if (command->getQuadCount() <= 0 || command->getQuads() == nullptr) {
            return;
        }
        entry->vertexCount = command->getQuadCount() * 4;
        entry->indexCount = command->getQuadCount() * 6;
        entry->materialId = command->getMaterialID();
        entry->material = queueMaterial(command->getMaterial());
        entry->skipBatching = command->isSkipBatching();
        source = &command->getQuads()->tl;
        entry->clearColours = allColoursClear(source, entry->vertexCount);
        modelView = &command->getModelView();
        written = entry->vertexCount;
    } else {
        const auto* command = static_cast<const TrianglesCommand*>(entry->command);
        if (!hasTriangles(command)) {
            return;
        }
        describeTriangles(entry, command);
        source = command->getVertices();
        modelView = &command->getModelView();
        written = writtenVertexCount(entry->vertexCount);
    }
    entry->firstVertex = _frameVertexCount;
    copyTransformed(source, written, *modelView, growFrameVertices(written));
}

// Inlined into both callers: asked for every queued sprite, where the call itself cost a fifth of it.
[[gnu::always_inline]] inline void Renderer::describeTriangles(RenderQueue::Entry* entry,
                                                               const TrianglesCommand* command) {
    entry->vertexCount = command->getVertexCount();
    entry->indexCount = command->getIndexCount();
    entry->materialId = command->getMaterialID();
    entry->material = queueMaterial(command->getMaterial());
    entry->skipBatching = command->isSkipBatching();
    entry->quadPattern = isQuadPattern(command);
    entry->clearColours = allColoursClear(command->getVertices(), writtenVertexCount(entry->vertexCount));
    if (!entry->quadPattern) {
        entry->firstIndex = int64_t(_frameIndices.size());
        _frameIndices.insert(_frameIndices.end(), command->getIndices(),
                             command->getIndices() + entry->indexCount);
    }
}

[[gnu::noinline]] bool Renderer::addCommandIfVisibleInGeneral(TrianglesCommand* command,
                                                              const Rect& visibleInWorld,
                                                              CullBounds* outBounds) {
    RenderQueue* queue = _currentQueue;
    if (!hasTriangles(command) || queue == nullptr) {
        // addCommand queues what it can and logs a bad queue id.
        *outBounds = CullBounds();
        addCommand(command, _groupStack.back());
        return true;
    }
    const int64_t firstVertex = _frameVertexCount;
    const int64_t written = writtenVertexCount(command->getVertexCount());
    TexturedVertex* vertices = growFrameVertices(written);
    if (!transformAndCull(command->getVertices(), written, command->getModelView(), vertices, visibleInWorld,
                          outBounds)) {
        // Nothing else was queued after them: the frame array simply gives them back.
        _frameVertexCount = firstVertex;
        return false;
    }
    return queueCulledTriangles(queue, command, firstVertex);
}

[[gnu::noinline]] bool Renderer::queueCulledTriangles(RenderQueue* queue, TrianglesCommand* command,
                                                      int64_t firstVertex) {
    RenderQueue::Entry entry;
    entry.command = command;
    entry.type = RenderCommand::Type::Triangles;
    describeTriangles(&entry, command);
    entry.firstVertex = firstVertex;
    queue->push_back(entry);
    return true;
}

// The usual case without calls, so that it saves no registers for them: a sprite's quad with room in the
// frame array, the last material and room in its list. Everything else takes the general form, which
// gives the same vertices, bounds, answer and entry. Flattened, so that the list's push_back is inline
// too, its growth ruled out by the test of its room.
[[gnu::flatten]] bool Renderer::addCommandIfVisible(TrianglesCommand* command, const Rect& visibleInWorld,
                                                    CullBounds* outBounds) {
    TS_ASSERT_MAIN_THREAD();
    TS_ASSERT(command != nullptr && outBounds != nullptr, "Renderer::addCommandIfVisible(nullptr)");
    RenderQueue* queue = _currentQueue;
    const int64_t firstVertex = _frameVertexCount;
    const int64_t written = writtenVertexCount(command->getVertexCount());
    // Compared in bytes: the array's size in vertices would take a division.
    const auto bytesInArray =
        size_t(reinterpret_cast<const char*>(_frameVertices.data() + _frameVertices.size()) -
               reinterpret_cast<const char*>(_frameVertices.data()));
    if (!hasTriangles(command) || queue == nullptr ||
        size_t(firstVertex + written) * sizeof(TexturedVertex) > bytesInArray) [[unlikely]] {
        return addCommandIfVisibleInGeneral(command, visibleInWorld, outBounds);
    }
    TexturedVertex* vertices = _frameVertices.data() + firstVertex;
    if (!transformAndCull(command->getVertices(), written, command->getModelView(), vertices, visibleInWorld,
                          outBounds)) {
        // The frame array's count never took them.
        return false;
    }
    std::vector<RenderQueue::Entry>& list = queue->listFor(command);
    if (_frameMaterials.empty() || !command->getMaterial().sameAs(_frameMaterials.back()) ||
        !isQuadPattern(command) || list.size() == list.capacity()) [[unlikely]] {
        _frameVertexCount = firstVertex + written;
        return queueCulledTriangles(queue, command, firstVertex);
    }
    // describeTriangles' entry for one quad in the quad pattern of the last material; the list has room,
    // so nothing here calls out.
    RenderQueue::Entry entry;
    entry.command = command;
    entry.firstVertex = firstVertex;
    entry.vertexCount = 4;
    entry.indexCount = 6;
    entry.materialId = command->getMaterialID();
    entry.material = uint32_t(_frameMaterials.size() - 1);
    entry.type = RenderCommand::Type::Triangles;
    entry.skipBatching = command->isSkipBatching();
    entry.quadPattern = true;
    entry.clearColours = allColoursClear(command->getVertices(), 4);
    list.push_back(entry);
    _frameVertexCount = firstVertex + written;
    return true;
}

void Renderer::releaseMaterials() {
    for (const BatchMaterial& material : _frameMaterials) {
        TS_SAFE_RELEASE(material.programState);
    }
    _frameMaterials.clear();
}

void Renderer::pushGroup(int renderQueueId) {
    _groupStack.push_back(renderQueueId);
    updateCurrentQueue();
}

void Renderer::popGroup() {
    TS_ASSERT(_groupStack.size() > 1, "Renderer::popGroup without a matching pushGroup");
    if (_groupStack.size() > 1) {
        _groupStack.pop_back();
    }
    updateCurrentQueue();
}

int Renderer::createRenderQueue() {
    _renderQueues.emplace_back();
    // A group pushed before its queue was made has one now.
    updateCurrentQueue();
    return int(_renderQueues.size()) - 1;
}

void Renderer::render() {
    TS_ASSERT_MAIN_THREAD();
    if (_glViewAssigned) {
        for (RenderQueue& queue : _renderQueues) {
            queue.sort();
        }
        visitRenderQueue(0);
    }
    clean();
}

void Renderer::clean() {
    for (RenderQueue& queue : _renderQueues) {
        queue.clear();
    }
    _frameVertexCount = 0;
    _frameIndices.clear();
    releaseMaterials();
    _batchedCommands.clear();
    _batchQuadCommands.clear();
    _triangleVertices.discard();
    _quadVertices.discard();
    _filledVertex = 0;
    _filledIndex = 0;
    _trianglesFollowQuadPattern = true;
    _numberQuads = 0;
    _lastMaterialID = 0;
    _lastBatchedMeshCommand = nullptr;
}

void Renderer::setClearColor(const ColorRGBAF& color) {
    _clearColor = color;
    if (experimental::FrameBuffer* screen = experimental::FrameBuffer::getOrCreateDefaultFBO(nullptr)) {
        screen->setClearColor(color);
        _clearColorPending = false;
    } else {
        _clearColorPending = true;
    }
}

const ColorRGBAF& Renderer::getClearColor() const {
    const experimental::FrameBuffer* screen = experimental::FrameBuffer::getOrCreateDefaultFBO(nullptr);
    return screen != nullptr && !_clearColorPending ? screen->getClearColor() : _clearColor;
}

void Renderer::clear() {
    TS_GL_CHECK(glDepthMask(GL_TRUE));
    if (experimental::FrameBuffer* screen = experimental::FrameBuffer::getOrCreateDefaultFBO(nullptr)) {
        if (_clearColorPending) {
            screen->setClearColor(_clearColor);
            _clearColorPending = false;
        }
        // The screen's own values, in the one clear of the frame that covers everything it holds.
        screen->applyFBO();
        const ColorRGBAF& color = screen->getClearColor();
        TS_GL_CHECK(glClearColor(color.r, color.g, color.b, color.a));
        TS_GL_CHECK(glClearDepthf(screen->getClearDepth()));
        TS_GL_CHECK(glClearStencil(screen->getClearStencil()));
        TS_GL_CHECK(glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT));
    } else {
        TS_GL_CHECK(glClearColor(_clearColor.r, _clearColor.g, _clearColor.b, _clearColor.a));
        TS_GL_CHECK(glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT));
    }
    TS_GL_CHECK(glDepthMask(GL_FALSE));
    if (RenderState::StateBlock* mirror = RenderState::getDefaultStateBlock()) {
        mirror->setDepthWrite(false);
    }
}

void Renderer::setDepthTest(bool enabled) {
    RenderState::StateBlock* mirror = RenderState::getDefaultStateBlock();
    if (enabled) {
        TS_GL_CHECK(glClearDepthf(1.0f));
        TS_GL_CHECK(glEnable(GL_DEPTH_TEST));
        TS_GL_CHECK(glDepthFunc(GL_LEQUAL));
        if (mirror != nullptr) {
            mirror->setDepthTest(true);
            mirror->setDepthFunction(GL_LEQUAL);
        }
    } else {
        TS_GL_CHECK(glDisable(GL_DEPTH_TEST));
        if (mirror != nullptr) {
            mirror->setDepthTest(false);
        }
    }
    _isDepthTestFor2D = enabled;
}

void Renderer::apply2DState() {
    enableOrDisable(GL_DEPTH_TEST, _isDepthTestFor2D);
    TS_GL_CHECK(glDepthMask(_isDepthTestFor2D ? GL_TRUE : GL_FALSE));
    TS_GL_CHECK(glEnable(GL_BLEND));
    TS_GL_CHECK(glDisable(GL_CULL_FACE));
    if (RenderState::StateBlock* mirror = RenderState::getDefaultStateBlock()) {
        mirror->setDepthTest(_isDepthTestFor2D);
        mirror->setDepthWrite(_isDepthTestFor2D);
        mirror->setBlend(true);
        mirror->setCullFace(false);
    }
}

void Renderer::visitRenderQueue(int renderQueueId) {
    RenderQueue& queue = _renderQueues[size_t(renderQueueId)];
    queue.setVisiting(true);
    queue.saveRenderState();
    RenderState::StateBlock* mirror = RenderState::getDefaultStateBlock();

    auto processList = [&](Group group) {
        // By index and by value: the list is not to grow during render, but a misbehaving command must
        // not leave us walking freed storage.
        const std::vector<RenderQueue::Entry>& list = queue.getSubQueue(group);
        for (size_t i = 0; i < list.size(); ++i) {
            const RenderQueue::Entry entry = list[i];
            switch (entry.type) {
            case RenderCommand::Type::Quad:
                processQuadEntry(entry);
                break;
            case RenderCommand::Type::Triangles:
                processTrianglesEntry(entry);
                i = extendQuadRun(list, i + 1) - 1;
                break;
            default:
                processRenderCommand(entry.command);
                break;
            }
        }
        flush();
    };

    if (queue.getSubQueueSize(Group::NegativeOrder) > 0) {
        apply2DState();
        processList(Group::NegativeOrder);
    }
    if (queue.getSubQueueSize(Group::Opaque3D) > 0) {
        TS_GL_CHECK(glEnable(GL_DEPTH_TEST));
        TS_GL_CHECK(glDepthMask(GL_TRUE));
        TS_GL_CHECK(glDisable(GL_BLEND));
        TS_GL_CHECK(glEnable(GL_CULL_FACE));
        if (mirror != nullptr) {
            mirror->setDepthTest(true);
            mirror->setDepthWrite(true);
            mirror->setBlend(false);
            mirror->setCullFace(true);
        }
        processList(Group::Opaque3D);
    }
    if (queue.getSubQueueSize(Group::Transparent3D) > 0) {
        TS_GL_CHECK(glEnable(GL_DEPTH_TEST));
        TS_GL_CHECK(glDepthMask(GL_FALSE));
        TS_GL_CHECK(glEnable(GL_BLEND));
        TS_GL_CHECK(glEnable(GL_CULL_FACE));
        if (mirror != nullptr) {
            mirror->setDepthTest(true);
            mirror->setDepthWrite(false);
            mirror->setBlend(true);
            mirror->setCullFace(true);
        }
        processList(Group::Transparent3D);
    }
    if (queue.getSubQueueSize(Group::ZeroOrder) > 0) {
        apply2DState();
        processList(Group::ZeroOrder);
    }
    if (queue.getSubQueueSize(Group::PositiveOrder) > 0) {
        apply2DState();
        processList(Group::PositiveOrder);
    }
    queue.restoreRenderState();
    queue.setVisiting(false);
}

void Renderer::processRenderCommand(RenderCommand* command) {
    // Quad and triangles commands come through their queue entries.
    switch (command->getType()) {
    case RenderCommand::Type::Mesh:
        processMeshCommand(static_cast<MeshCommand*>(command));
        break;
    case RenderCommand::Type::Custom:
        flush();
        static_cast<CustomCommand*>(command)->execute();
        break;
    case RenderCommand::Type::Batch:
        flush();
        static_cast<BatchCommand*>(command)->execute();
        break;
    case RenderCommand::Type::Primitive:
        flush();
        static_cast<PrimitiveCommand*>(command)->execute(this);
        break;
    case RenderCommand::Type::Group: {
        flush();
        const int id = static_cast<GroupCommand*>(command)->getRenderQueueID();
        // A group made without a renderer has queue 0: its children were queued there and are drawn in
        // its order already.
        if (id == 0) {
            break;
        }
        // A queue being drawn would draw itself again without end.
        TS_FAIL_IF(
            id < 0 || size_t(id) >= _renderQueues.size() || _renderQueues[size_t(id)].isVisiting(), ,
            "renderer: group command for render queue %d skipped (no such queue, or it is being drawn)", id);
        visitRenderQueue(id);
        break;
    }
    case RenderCommand::Type::Unknown:
    default:
        break;
    }
}

bool Renderer::drawsNothing(const RenderQueue::Entry& entry) const {
    const BatchMaterial& material = _frameMaterials[entry.material];
    const GLProgram* program =
        material.programState != nullptr ? material.programState->getGLProgram() : nullptr;
    if (program == nullptr || !program->isOutputScaledByVertexColor() ||
        material.blend.dst != GL_ONE_MINUS_SRC_ALPHA ||
        (material.blend.src != GL_ONE && material.blend.src != GL_SRC_ALPHA)) {
        return false;
    }
    // A stencil or depth pass draws unseen shapes on purpose.
    GLboolean colourMask[4] = {GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE};
    GLboolean depthMask = GL_FALSE;
    TS_GL_CHECK(glGetBooleanv(GL_COLOR_WRITEMASK, colourMask));
    TS_GL_CHECK(glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask));
    return colourMask[0] && colourMask[1] && colourMask[2] && colourMask[3] &&
           !glIsEnabled(GL_STENCIL_TEST) && !(glIsEnabled(GL_DEPTH_TEST) && depthMask);
}

void Renderer::processQuadEntry(const RenderQueue::Entry& entry) {
    // A faded-out node: no flush either, so the batches around it may join.
    if (entry.clearColours && drawsNothing(entry)) {
        return;
    }
    if (_lastBatchedMeshCommand != nullptr) {
        flush3D();
    }
    if (_filledIndex > 0) {
        drawBatchedTriangles();
        _lastMaterialID = 0;
    }
    const int64_t quadCount = entry.vertexCount / 4;
    if (quadCount <= 0 || entry.firstVertex < 0) {
        return;
    }
    auto* command = static_cast<QuadCommand*>(entry.command);
    if (quadCount > kQuadCapacity) {
        // More quads than the batch arrays hold: draw the command in parts of a full batch each.
        drawBatchedQuads();
        for (int64_t first = 0; first < quadCount; first += kQuadCapacity) {
            const int64_t part = std::min<int64_t>(kQuadCapacity, quadCount - first);
            _batchQuadCommands.push_back(
                {command, entry.firstVertex + first * 4, part * 4, entry.materialId, entry.material});
            _numberQuads += part;
            drawBatchedQuads();
        }
        return;
    }
    if (entry.skipBatching || _numberQuads + quadCount > kQuadCapacity) {
        drawBatchedQuads();
    }
    if (!entry.skipBatching && continuesLastRun(_batchQuadCommands, entry)) {
        _batchQuadCommands.back().vertexCount += quadCount * 4;
    } else {
        _batchQuadCommands.push_back(
            {command, entry.firstVertex, quadCount * 4, entry.materialId, entry.material});
    }
    _numberQuads += quadCount;
    if (entry.skipBatching) {
        drawBatchedQuads();
    }
}

void Renderer::processTrianglesEntry(const RenderQueue::Entry& entry) {
    if (entry.clearColours && drawsNothing(entry)) {
        return;
    }
    if (_lastBatchedMeshCommand != nullptr) {
        flush3D();
    }
    if (_numberQuads > 0) {
        drawBatchedQuads();
        _lastMaterialID = 0;
    }
    const int64_t vertexCount = entry.vertexCount;
    const int64_t indexCount = entry.indexCount;
    if (vertexCount <= 0 || indexCount <= 0 || entry.firstVertex < 0) {
        return;
    }
    auto* command = static_cast<TrianglesCommand*>(entry.command);
    if (vertexCount > kVertexCapacity || indexCount > kIndexCapacity) {
        // Too large for the batch arrays. 16-bit indices reach the first 65,536 vertices only, so those
        // are all that can be drawn; the indices go in parts of a full batch (a multiple of 3).
        drawBatchedTriangles();
        const int64_t usedVertices = std::min<int64_t>(vertexCount, kVertexCapacity);
        for (int64_t first = 0; first < indexCount; first += kIndexCapacity) {
            const int64_t part = std::min<int64_t>(kIndexCapacity, indexCount - first);
            _batchedCommands.push_back(
                {command, entry.firstVertex, usedVertices, part, entry.materialId, entry.material});
            fillIndices(entry, usedVertices, first, part);
            drawBatchedTriangles();
        }
        return;
    }
    if (entry.skipBatching || _filledVertex + vertexCount > kVertexCapacity ||
        _filledIndex + indexCount > kIndexCapacity) {
        drawBatchedTriangles();
    }
    if (!entry.skipBatching && continuesLastRun(_batchedCommands, entry)) {
        TrianglesBatchEntry& last = _batchedCommands.back();
        last.vertexCount += vertexCount;
        last.indexCount += indexCount;
    } else {
        _batchedCommands.push_back(
            {command, entry.firstVertex, vertexCount, indexCount, entry.materialId, entry.material});
    }
    fillIndices(entry, vertexCount, 0, indexCount);
    if (entry.skipBatching) {
        drawBatchedTriangles();
    }
}

size_t Renderer::extendQuadRun(const std::vector<RenderQueue::Entry>& list, size_t next) {
    // processTrianglesEntry would only lengthen the batch's last entry and count the quad pattern's
    // indices: nothing to draw or flush first, and no indices to write.
    if (!_trianglesFollowQuadPattern || _batchedCommands.empty() || _lastBatchedMeshCommand != nullptr ||
        _numberQuads > 0) {
        return next;
    }
    TrianglesBatchEntry& last = _batchedCommands.back();
    if (last.materialId == 0) {
        return next;
    }
    // Past this many quads the batch is full: the next command draws it first, through the general path.
    const int64_t room = std::min((kVertexCapacity - _filledVertex) / 4, (kIndexCapacity - _filledIndex) / 6);
    const size_t stop = std::min(list.size(), next + size_t(std::max<int64_t>(room, 0)));
    int64_t end = last.sourceVertex + last.vertexCount;
    size_t i = next;
    for (; i < stop; ++i) {
        const RenderQueue::Entry& entry = list[i];
        if (entry.type != RenderCommand::Type::Triangles || !entry.quadPattern || entry.skipBatching ||
            entry.clearColours || entry.materialId != last.materialId || entry.firstVertex != end) {
            break;
        }
        end += 4;
    }
    const auto quads = int64_t(i - next);
    last.vertexCount += quads * 4;
    last.indexCount += quads * 6;
    _filledVertex += quads * 4;
    _filledIndex += quads * 6;
    return i;
}

void Renderer::processMeshCommand(MeshCommand* command) {
    flush2D();
    if (!command->isSkipBatching() && _lastBatchedMeshCommand != nullptr &&
        _lastBatchedMeshCommand->getMaterialID() == command->getMaterialID()) {
        command->batchDraw(this);
        return;
    }
    flush3D();
    if (command->isSkipBatching()) {
        command->execute(this);
    } else {
        command->preBatchDraw();
        command->batchDraw(this);
        _lastBatchedMeshCommand = command;
    }
}

void Renderer::flush() {
    flush2D();
    flush3D();
}

void Renderer::flush2D() {
    if (_numberQuads > 0) {
        drawBatchedQuads();
        _lastMaterialID = 0;
    }
    if (_filledIndex > 0) {
        drawBatchedTriangles();
        _lastMaterialID = 0;
    }
}

void Renderer::flush3D() {
    if (_lastBatchedMeshCommand != nullptr) {
        _lastBatchedMeshCommand->postBatchDraw();
        _lastBatchedMeshCommand = nullptr;
    }
}

// ---- Batches ----

void Renderer::fillIndices(const RenderQueue::Entry& entry, int64_t vertexCount, int64_t firstIndex,
                           int64_t indexCount) {
    if (_trianglesFollowQuadPattern) {
        if (firstIndex == 0 && entry.quadPattern) {
            // The indices are the quad batch's own, already on the GPU: nothing to write.
            _filledVertex += vertexCount;
            _filledIndex += indexCount;
            return;
        }
        // The batch stops being all quads: write out the pattern the earlier quads stand for.
        std::memcpy(_indices.get(), _quadIndices.get(), sizeof(uint16_t) * size_t(_filledIndex));
        _trianglesFollowQuadPattern = false;
    }
    // Taken when queued; one quad in the pattern has the quad batch's first six.
    const uint16_t* source = entry.quadPattern ? _quadIndices.get() + firstIndex
                                               : _frameIndices.data() + entry.firstIndex + firstIndex;
    uint16_t* destination = &_indices[size_t(_filledIndex)];
    const auto offset = uint16_t(_filledVertex);
    for (int64_t i = 0; i < indexCount; ++i) {
        destination[i] = uint16_t(source[i] + offset);
    }
    _filledVertex += vertexCount;
    _filledIndex += indexCount;
}

template <class Entry>
void Renderer::sendBatchVertices(BatchVertexStream& stream, GLuint buffer, const std::vector<Entry>& entries,
                                 int64_t count) {
    const TexturedVertex* frame = _frameVertices.data();
    // Commands queued one after the other lie in one run of the frame array: one copy for each run, not
    // for each command (a batch of sprites is mostly a single run).
    auto gather = [&](TexturedVertex* to) {
        forEachRun(entries, [&](int64_t first, int64_t runCount) {
            std::memcpy(to, frame + first, sizeof(TexturedVertex) * size_t(runCount));
            to += runCount;
        });
    };
    TexturedVertex* to = stream.open();
    TS_GL_CHECK(glBindBuffer(GL_ARRAY_BUFFER, buffer));
    if (!stream.isMapped() && isOneRun(entries)) {
        // Uploaded straight from the frame array, without gathering it first.
        stream.discard();
        stream.upload(frame + entries.front().sourceVertex, count);
        return;
    }
    gather(to);
    if (stream.close(count)) {
        return;
    }
    gather(stream.ownVertices());
    stream.upload(count);
}

template <class Entry>
const TexturedVertex* Renderer::bindBatchVertices(BatchVertexStream& stream, GLuint vao, GLuint buffer,
                                                  const std::vector<Entry>& entries, int64_t count) {
    if (_drawsFromFrameArray && isOneRun(entries)) {
        // GL reads client arrays while the draw call runs, straight from the frame array: no copy of
        // the batch at all, where the driver (the software rasteriser) reads them in place.
        stream.discard();
        if (_usesVAO) {
            GLStateCache::bindVAO(0);
        }
        const TexturedVertex* first = _frameVertices.data() + entries.front().sourceVertex;
        pointAtFrameVertices(first);
        return first;
    }
    if (_usesVAO) {
        GLStateCache::bindVAO(vao);
        sendBatchVertices(stream, buffer, entries, count);
        TS_GL_CHECK(glBindBuffer(GL_ARRAY_BUFFER, 0));
    } else {
        sendBatchVertices(stream, buffer, entries, count);
        GLStateCache::enableVertexAttribs(kTexturedVertexAttribs);
        pointTexturedVertexAttribs();
    }
    return nullptr;
}

void Renderer::pointAtFrameVertices(const TexturedVertex* first) {
    TS_GL_CHECK(glBindBuffer(GL_ARRAY_BUFFER, 0));
    GLStateCache::enableVertexAttribs(kTexturedVertexAttribs);
    pointTexturedVertexAttribs(first);
}

void Renderer::drawBatchedTriangles() {
    if (_filledVertex <= 0 || _filledIndex <= 0 || _batchedCommands.empty()) {
        _triangleVertices.discard();
        return;
    }
    const TexturedVertex* fromFrame =
        bindBatchVertices(_triangleVertices, _buffersVAO, _buffersVBO[0], _batchedCommands, _filledVertex);
    if (_trianglesFollowQuadPattern) {
        TS_GL_CHECK(glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _quadbuffersVBO[1]));
    } else {
        TS_GL_CHECK(glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _buffersVBO[1]));
        TS_GL_CHECK(glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(sizeof(uint16_t) * size_t(_filledIndex)),
                                 _indices.get(), GL_STATIC_DRAW));
    }

    drawRunsByMaterial(
        *this, _batchedCommands, &_lastMaterialID,
        [](const TrianglesBatchEntry& entry) { return entry.indexCount; },
        [this, fromFrame](const TrianglesBatchEntry& entry) {
            _frameMaterials[entry.material].use(entry.command->getModelView());
            // Applying a program state's own attributes unbinds any VAO: take the batch's back (or, drawn
            // from the frame array, its arrays).
            if (_usesVAO && fromFrame != nullptr) {
                pointAtFrameVertices(fromFrame);
            } else if (_usesVAO) {
                GLStateCache::bindVAO(_buffersVAO);
            }
        });

    if (_usesVAO && fromFrame == nullptr) {
        GLStateCache::bindVAO(0);
    } else {
        TS_GL_CHECK(glBindBuffer(GL_ARRAY_BUFFER, 0));
        TS_GL_CHECK(glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0));
    }
    _batchedCommands.clear();
    _filledVertex = 0;
    _filledIndex = 0;
    _trianglesFollowQuadPattern = true;
}

void Renderer::drawBatchedQuads() {
    if (_numberQuads <= 0 || _batchQuadCommands.empty()) {
        _quadVertices.discard();
        return;
    }
    const TexturedVertex* fromFrame =
        bindBatchVertices(_quadVertices, _quadVAO, _quadbuffersVBO[0], _batchQuadCommands, _numberQuads * 4);
    if (!_usesVAO || fromFrame != nullptr) {
        TS_GL_CHECK(glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _quadbuffersVBO[1]));
    }

    drawRunsByMaterial(
        *this, _batchQuadCommands, &_lastMaterialID,
        [](const QuadBatchEntry& entry) { return entry.vertexCount / 4 * 6; },
        [this](const QuadBatchEntry& entry) {
            _frameMaterials[entry.material].use(entry.command->getModelView());
        });

    if (_usesVAO && fromFrame == nullptr) {
        GLStateCache::bindVAO(0);
    } else {
        TS_GL_CHECK(glBindBuffer(GL_ARRAY_BUFFER, 0));
        TS_GL_CHECK(glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0));
    }
    _batchQuadCommands.clear();
    _numberQuads = 0;
}

// ---- Visibility ----

bool Renderer::checkVisibility(const Mat4& transform, const Size& size) const {
    const RendererCameraHooks* hooks = RendererCameraHooks::get();
    if (hooks == nullptr || !hooks->isVisitingDefaultCamera()) {
        return true;
    }
    return isVisible(CullBounds::of(transform, size));
}

bool Renderer::isVisible(const CullBounds& bounds) const {
    const RendererCameraHooks* hooks = RendererCameraHooks::get();
    if (hooks == nullptr) {
        return true;
    }
    if (const Rect* visibleInWorld = hooks->getVisibleRectInWorld()) {
        return bounds.meets(*visibleInWorld);
    }
    Vec2 projected;
    Rect visible;
    if (!hooks->projectForCulling(bounds.centre, &projected, &visible)) {
        return true;
    }
    visible.origin.x -= bounds.halfWidth;
    visible.origin.y -= bounds.halfHeight;
    visible.size.width += bounds.halfWidth * 2.0f;
    visible.size.height += bounds.halfHeight * 2.0f;
    return visible.containsPoint(projected);
}

} // namespace tessel
