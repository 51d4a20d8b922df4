// The frame renderer the director owns. Nodes queue render commands into it while the scene is visited;
// once per camera it sorts them, draws them in the scene graph's order and forgets them, merging
// consecutive 2D quad and triangle commands of one material into single draw calls from two
// preallocated batches. A quad or triangles command's vertices are moved by its model-view when it is
// queued, while the command is still in the cache, into one array for the frame; the batches are copied
// from there. It also keeps the frame's draw-call and vertex counts.
#pragma once

#include <GLES2/gl2.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "base/Types.h"
#include "renderer/BatchMaterial.h"
#include "renderer/BatchVertexStream.h"
#include "renderer/CullBounds.h"
#include "renderer/RenderQueue.h"
#include "renderer/TexturedVertex.h"

namespace tessel {

class GroupCommandManager;
class MeshCommand;
class QuadCommand;
class RenderCommand;
class TrianglesCommand;
struct Mat4;
struct Size;

class Renderer {
public:
    /// Vertices in each of the two batch vertex arrays.
    static constexpr int kVertexCapacity = 65536;
    /// 16-bit indices in each of the two batch index arrays (six per four vertices).
    static constexpr int kIndexCapacity = kVertexCapacity * 6 / 4;
    /// Quads the quad batch holds.
    static constexpr int kQuadCapacity = kVertexCapacity / 4;
    /// Entries reserved in the triangle batch list.
    static constexpr int kBatchListReserve = 64;

    /// Transparent black clear colour, queue 0, empty batches, the group command manager. No GL call.
    Renderer();
    /// Deletes the batch buffers and VAOs (when made) and gives up the group command manager.
    ~Renderer();

    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    /// Writes the quad index pattern, makes the batch buffers (and VAOs where supported) and allows
    /// drawing. Once, with the GL context current. Main thread.
    void initGLView();

    /// Queues the command on the queue on top of the group stack. The command must stay alive until
    /// render() has drawn it. A quad or triangles command's vertices are moved by its model-view now, and
    /// its indices, texture, blend function and program state are taken as they are, so it may be queued
    /// again in the same frame with another model-view or material (a node drawn into a render texture
    /// and onto the screen). The built-ins get the model-view the command has when drawn. Main thread;
    /// not while render() runs.
    void addCommand(RenderCommand* command);
    /// Queues the command on the queue `renderQueueId` (0 or an id of createRenderQueue).
    void addCommand(RenderCommand* command, int renderQueueId);

    /// Sends the following commands to the group's queue until popGroup. Callers balance the two.
    void pushGroup(int renderQueueId);
    /// Back to the queue below; the main queue is never popped.
    void popGroup();

    /// Appends an empty queue and returns its id (the group command manager's call).
    int createRenderQueue();

    /// Sorts every queue and draws queue 0 (groups draw theirs where their command falls), then empties
    /// every queue and batch. Before initGLView it only empties them. Main thread.
    void render();

    /// Empties every queue and both batches and forgets the last material and the open mesh batch.
    void clean();

    /// Clears the screen, once a frame: with the view's default frame buffer, binds it and clears its
    /// colour, depth and stencil with its clear values (so no second clear of the screen is needed);
    /// without one, the bound target's colour and depth with this renderer's colour. Depth writes are
    /// on for the clear and off after it (recorded in the default state block). Main thread.
    void clear();

    /// Depth testing for 2D drawing: on sets clear depth 1 and GL_LEQUAL, off disables the test; both
    /// are recorded in the default state block. Main thread.
    void setDepthTest(bool enabled);
    bool isDepthTestFor2D() const { return _isDepthTestFor2D; }

    /// Whether batches write their vertices straight into the mapped GL buffers they draw from (on by
    /// default, where the context can map buffers) or into the renderer's own arrays, uploaded once per
    /// batch. Both draw the same. Takes effect from the next batch. Main thread.
    void setBatchMappingEnabled(bool enabled);
    bool isBatchMappingEnabled() const { return _quadVertices.isMappingEnabled(); }
    /// Whether a batch whose vertices lie in one run of the frame array (consecutive commands, as a
    /// scene's sprites are) draws from there through client-side arrays (on by default), with no copy;
    /// other batches, and all with this off, go through the batch buffers as above. All draw the same.
    /// Takes effect from the next batch. Main thread.
    void setBatchesDrawnFromFrameArray(bool enabled);
    bool areBatchesDrawnFromFrameArray() const { return _drawsFromFrameArray; }

    /// Whether a node of `size` (points) under `transform` may show on screen: with the running scene's
    /// default camera visiting, whether its world-space bounds meet the camera's visible rectangle in
    /// world space (RendererCameraHooks::getVisibleRectInWorld) or, for a camera without one, whether its
    /// centre projects inside the visible rectangle grown by its half extents; true in every other case
    /// (no scene, a user camera, no camera hooks).
    bool checkVisibility(const Mat4& transform, const Size& size) const;
    /// checkVisibility for bounds a node computed when its transform last changed.
    bool isVisible(const CullBounds& bounds) const;
    /// Queues a triangles command as addCommand does, but only when the bounds of its vertices, moved by
    /// its model-view, meet `visibleInWorld` (CullBounds::meets): the vertices are transformed once, for
    /// the frame and for the test, which suits a node whose vertices span exactly the box it culls by.
    /// The bounds go to `outBounds` either way; returns whether the command was queued. A command without
    /// vertices or indices is queued as addCommand does, with zero bounds, and counts as queued.
    bool addCommandIfVisible(TrianglesCommand* command, const Rect& visibleInWorld, CullBounds* outBounds);

    /// The screen's one clear colour. Once the view has a default frame buffer this is that frame
    /// buffer's colour: setting either sets both, and a colour set before the frame buffer existed
    /// reaches it at the next clear.
    void setClearColor(const ColorRGBAF& color);
    const ColorRGBAF& getClearColor() const;

    // Draw statistics: every GL draw call of the engine adds one batch and its indices (or vertices,
    // for non-indexed draws). The director reads and clears them once per frame.
    void addDrawnBatches(int64_t count) { _drawnBatches += uint64_t(count); }
    void addDrawnVertices(int64_t count) { _drawnVertices += uint64_t(count); }
    uint64_t getDrawnBatches() const { return _drawnBatches; }
    uint64_t getDrawnVertices() const { return _drawnVertices; }
    void clearDrawStats() {
        _drawnBatches = 0;
        _drawnVertices = 0;
    }

    GroupCommandManager* getGroupCommandManager() const { return _groupCommandManager; }
    /// Queues made so far, the main queue included.
    int getRenderQueueCount() const { return int(_renderQueues.size()); }
    const RenderQueue& getRenderQueue(int renderQueueId) const {
        return _renderQueues[size_t(renderQueueId)];
    }
    bool isGLViewAssigned() const { return _glViewAssigned; }
    /// Empties the queue, so that nothing of it is drawn this frame (a render texture whose content is
    /// the one it holds already). Main thread; not while render() runs.
    void discardRenderQueue(int renderQueueId);

    /// What the queue entries of this frame point at: the moved vertices and the indices of quad and
    /// triangles commands, and their material records (RenderQueue::Entry's firstVertex, firstIndex and
    /// material). Valid until the next command is queued.
    const TexturedVertex* getFrameVertices() const { return _frameVertices.data(); }
    const uint16_t* getFrameIndices() const { return _frameIndices.data(); }
    const BatchMaterial& getFrameMaterial(uint32_t material) const { return _frameMaterials[material]; }

private:
    // A command's share of a batch (a command larger than a batch is drawn in several parts), or a run
    // of commands of one material whose vertices follow one another, as consecutive sprites' do. The
    // vertices are `vertexCount` from `sourceVertex` of the frame array; the material id and record (the
    // run's first command's) are copied in so that the draw loop reads the commands only where
    // materials change.
    struct QuadBatchEntry {
        QuadCommand* command;
        int64_t sourceVertex;
        int64_t vertexCount;
        uint32_t materialId;
        uint32_t material;
    };
    struct TrianglesBatchEntry {
        TrianglesCommand* command;
        int64_t sourceVertex;
        int64_t vertexCount;
        int64_t indexCount;
        uint32_t materialId;
        uint32_t material;
    };

    void setupBuffer();
    void setupVBOAndVAO();
    void setupVBO();

    /// Moves a quad or triangles command's vertices into the frame array, copies other indices than the
    /// quad pattern into the frame index array, and notes in `entry` where they are, how the command
    /// batches and which material record it draws with.
    void queueVertices(RenderQueue::Entry* entry);
    /// Fills in `entry` how a triangles command with vertices and indices batches (counts, material,
    /// indices) from the command; where its vertices are is the caller's part.
    void describeTriangles(RenderQueue::Entry* entry, const TrianglesCommand* command);
    /// addCommandIfVisible's general form, for every case its inline path leaves: no vertices or indices,
    /// no current queue, a frame array to grow, another material, indices other than the quad pattern or
    /// a full list.
    bool addCommandIfVisibleInGeneral(TrianglesCommand* command, const Rect& visibleInWorld,
                                      CullBounds* outBounds);
    /// Queues a triangles command whose vertices are in the frame array from `firstVertex`; true.
    bool queueCulledTriangles(RenderQueue* queue, TrianglesCommand* command, int64_t firstVertex);
    /// Whether the triangles command has vertices and indices to queue.
    static bool hasTriangles(const TrianglesCommand* command);
    /// The index of the frame's material record of `material`: the last one when it is the same, else a
    /// new one, which holds on to its program state until the frame is drawn.
    uint32_t queueMaterial(const BatchMaterial& material);
    /// Gives up the frame's material records.
    void releaseMaterials();
    /// Room for `count` more vertices at the end of the frame array; returns where they start.
    TexturedVertex* growFrameVertices(int64_t count);
    void growFrameVerticesTo(size_t needed);
    /// Moves a quad or triangles command's vertices into the frame (queueVertices) and queues it.
    void queueOn(RenderQueue* queue, RenderCommand* command);
    /// Points _currentQueue at the queue on top of the group stack, or null for an id with no queue.
    void updateCurrentQueue();

    void visitRenderQueue(int renderQueueId);
    void processRenderCommand(RenderCommand* command);
    void processQuadEntry(const RenderQueue::Entry& entry);
    void processTrianglesEntry(const RenderQueue::Entry& entry);
    /// After processTrianglesEntry: adds the entries from `next` on that are one quad in the quad
    /// pattern continuing the batch's last entry (a run of sprites) to it in one go, as many as fit, as
    /// processTrianglesEntry would one at a time. Returns the first entry it left.
    size_t extendQuadRun(const std::vector<RenderQueue::Entry>& list, size_t next);
    void processMeshCommand(MeshCommand* command);
    /// Whether a quad or triangles entry with clear colours leaves the target as it is: its program's
    /// output is scaled by the vertex colour, its blending is source-over (GL_ONE or GL_SRC_ALPHA over
    /// GL_ONE_MINUS_SRC_ALPHA), and nothing but the colour is written (no stencil test, no depth
    /// writes, every colour channel on), so that skipping it changes no pixel. Asked while drawing.
    bool drawsNothing(const RenderQueue::Entry& entry) const;
    void apply2DState();

    void flush();
    void flush2D();
    void flush3D();
    void drawBatchedQuads();
    void drawBatchedTriangles();
    void fillIndices(const RenderQueue::Entry& entry, int64_t vertexCount, int64_t firstIndex,
                     int64_t indexCount);
    /// Hands the batch's vertices, copied from the frame array, to GL through the stream (mapped, or
    /// uploaded), writing them again when a mapped store was lost. Leaves `buffer` bound.
    /// Makes the batch's vertices the ones the next draws read: straight from the frame array where
    /// they are one run there and that is enabled (returns their first vertex; VAO 0 bound), else through
    /// the stream into `buffer` (returns null; with VAOs, `vao` bound).
    template <class Entry>
    const TexturedVertex* bindBatchVertices(BatchVertexStream& stream, GLuint vao, GLuint buffer,
                                            const std::vector<Entry>& entries, int64_t count);
    /// Enables the three arrays and points them at frame vertices, with no array buffer bound.
    void pointAtFrameVertices(const TexturedVertex* first);
    template <class Entry>
    void sendBatchVertices(BatchVertexStream& stream, GLuint buffer, const std::vector<Entry>& entries,
                           int64_t count);

    ColorRGBAF _clearColor{0.0f, 0.0f, 0.0f, 0.0f};
    // Set while a colour given before the default frame buffer existed has yet to reach it.
    bool _clearColorPending = false;
    std::vector<int> _groupStack;
    // A deque: a group command visited from inside a queue must not move the queues being walked.
    std::deque<RenderQueue> _renderQueues;
    // The queue on top of the group stack; null while that id names no queue.
    RenderQueue* _currentQueue = nullptr;

    // The frame's moved vertices of every queued quad and triangles command, in the order queued; its
    // storage stays for the next frame.
    std::vector<TexturedVertex> _frameVertices;
    int64_t _frameVertexCount = 0;
    // The indices of the frame's triangles commands outside the quad pattern, in the order queued.
    std::vector<uint16_t> _frameIndices;
    // The materials of the frame's quad and triangles commands, one for each run of one material.
    std::vector<BatchMaterial> _frameMaterials;

    uint32_t _lastMaterialID = 0;
    MeshCommand* _lastBatchedMeshCommand = nullptr;
    std::vector<TrianglesBatchEntry> _batchedCommands;
    std::vector<QuadBatchEntry> _batchQuadCommands;

    BatchVertexStream _triangleVertices{kVertexCapacity};
    std::unique_ptr<uint16_t[]> _indices;
    GLuint _buffersVAO = 0;
    GLuint _buffersVBO[2] = {0, 0};
    int64_t _filledVertex = 0;
    int64_t _filledIndex = 0;
    // While every command in the triangle batch is one quad in the quad pattern, its indices are those
    // of the quad batch: they are neither written to _indices nor uploaded.
    bool _trianglesFollowQuadPattern = true;

    BatchVertexStream _quadVertices{kVertexCapacity};
    std::unique_ptr<uint16_t[]> _quadIndices;
    GLuint _quadVAO = 0;
    GLuint _quadbuffersVBO[2] = {0, 0};
    int64_t _numberQuads = 0;

    bool _drawsFromFrameArray = true;
    bool _glViewAssigned = false;
    bool _usesVAO = false;
    uint64_t _drawnBatches = 0;
    uint64_t _drawnVertices = 0;
    bool _isDepthTestFor2D = false;
    GroupCommandManager* _groupCommandManager = nullptr;
};

} // namespace tessel
