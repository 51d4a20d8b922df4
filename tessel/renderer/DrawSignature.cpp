/*
 * Flattens a render queue into one string of bytes, so that two states of it can be compared with
 * a single memcmp. describe starts afresh and walks the groups in order, so a caller appends its
 * own bytes after it, not before, and then compares with sameAs. It reads the renderer's frame
 * vertices, indices and materials, which must still hold this frame's data when it runs.
 */
#include "renderer/DrawSignature.h"

#include <algorithm>
#include <cstring>

#include "math/Mat4.h"
#include "renderer/BatchMaterial.h"
#include "renderer/GLProgramState.h"
#include "renderer/QuadCommand.h"
#include "renderer/RenderQueue.h"
#include "renderer/Renderer.h"
#include "renderer/TexturedVertex.h"
#include "renderer/TrianglesCommand.h"

namespace tessel {

namespace {

// Only for quad and triangles entries: any other type would be cast to the wrong class. describe
// has turned those away before it calls this.
const Mat4& modelViewOf(const RenderQueue::Entry& entry) {
    if (entry.type == RenderCommand::Type::Quad) {
        return static_cast<const QuadCommand*>(entry.command)->getModelView();
    }
    return static_cast<const TrianglesCommand*>(entry.command)->getModelView();
}

} // namespace

bool DrawSignature::describe(const Renderer& renderer, int renderQueueId,
                             std::initializer_list<const RenderCommand*> passedOver) {
    clear();
    if (renderQueueId < 0 || renderQueueId >= renderer.getRenderQueueCount()) {
        return false;
    }
    const RenderQueue& queue = renderer.getRenderQueue(renderQueueId);
    for (int group = 0; group < int(RenderQueue::Group::Count); ++group) {
        const std::vector<RenderQueue::Entry>& list = queue.getSubQueue(RenderQueue::Group(group));
        // The count marks where a group begins, so the same commands split 2 and 1 over two groups
        // differ from 1 and 2. It includes the commands passed over.
        addValue(list.size());
        for (const RenderQueue::Entry& entry : list) {
            if (std::find(passedOver.begin(), passedOver.end(), entry.command) != passedOver.end()) {
                continue;
            }
            const bool batched =
                entry.type == RenderCommand::Type::Quad || entry.type == RenderCommand::Type::Triangles;
            // Uniforms of its own: their values are not in the queue (those of a fixed-value state
            // neither, and its address may be another's after it goes).
            const GLProgramState* state = batched && entry.firstVertex >= 0
                                              ? renderer.getFrameMaterial(entry.material).programState
                                              : nullptr;
            // An entry with a negative firstVertex passes without a material check, since only its
            // type and that fact are recorded.
            if (!batched || (entry.firstVertex >= 0 &&
                             (entry.materialId == 0 || state == nullptr || state->getUniformCount() > 0))) {
                clear();
                return false;
            }
            addValue(entry.type);
            addValue(entry.firstVertex >= 0);
            if (entry.firstVertex < 0) {
                continue;
            }
            const BatchMaterial& material = renderer.getFrameMaterial(entry.material);
            // Goes in as an address, not as contents. Fields are added one by one because padding
            // in a whole struct could differ between equal materials.
            addValue(material.programState);
            addValue(material.textureId);
            addValue(material.blend.src);
            addValue(material.blend.dst);
            addValue(material.appliesAttributes);
            addValue(entry.skipBatching);
            addValue(entry.quadPattern);
            addValue(entry.vertexCount);
            addValue(entry.indexCount);
            add(modelViewOf(entry).m, sizeof(float) * 16);
            // The full count is already recorded above; the cap only bounds how many vertices are
            // read.
            const int64_t vertices = std::min<int64_t>(entry.vertexCount, Renderer::kVertexCapacity);
            add(renderer.getFrameVertices() + entry.firstVertex, sizeof(TexturedVertex) * size_t(vertices));
            if (entry.firstIndex >= 0) {
                add(renderer.getFrameIndices() + entry.firstIndex,
                    sizeof(uint16_t) * size_t(entry.indexCount));
            }
        }
    }
    _known = true;
    return true;
}

void DrawSignature::add(const void* data, size_t size) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    _bytes.insert(_bytes.end(), bytes, bytes + size);
}

void DrawSignature::clear() {
    _bytes.clear();
    _known = false;
}

bool DrawSignature::sameAs(const DrawSignature& other) const {
    // The size test comes first so that memcmp stays within both buffers. Two known, empty
    // signatures are equal.
    return _known && other._known && _bytes.size() == other._bytes.size() &&
           (_bytes.empty() || std::memcmp(_bytes.data(), other._bytes.data(), _bytes.size()) == 0);
}

void DrawSignature::swap(DrawSignature& other) noexcept {
    _bytes.swap(other._bytes);
    std::swap(_known, other._known);
}

} // namespace tessel
