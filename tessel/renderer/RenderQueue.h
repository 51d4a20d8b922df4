// One queue of render commands, split by where they fall in the frame: global order below 0, 3D opaque,
// 3D transparent, 2D at order 0, above 0. Each entry carries what the renderer's batching reads, taken
// when the command was queued, so drawing walks these compact records rather than the commands inside
// their nodes. It also saves the GL flags it found when visited, so drawing it leaves culling and depth
// as they were.
#pragma once

#include <GLES2/gl2.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "renderer/RenderCommand.h"

namespace tessel {

class RenderQueue {
public:
    /// A queued command. For quad and triangles commands, where their vertices (already moved by their
    /// model-view) start in the renderer's frame vertex array, how many there are, and the batching
    /// facts of the command as it was when queued: a command queued twice in one frame draws each time
    /// as it was then.
    struct Entry {
        RenderCommand* command = nullptr;
        /// -1: nothing in the frame vertex array (other types, or nothing to draw).
        int64_t firstVertex = -1;
        /// Vertices of the command (four per quad); only the first 65,536 of a larger triangles command
        /// are in the frame array, as 16-bit indices reach no further.
        int64_t vertexCount = 0;
        int64_t indexCount = 0;
        /// Where a triangles command's indices start in the renderer's frame index array; -1 for quads
        /// and for one quad in the quad pattern, whose indices are the quad batch's own.
        int64_t firstIndex = -1;
        uint32_t materialId = 0;
        /// The renderer's record of the texture, blend function and program state queued with it.
        uint32_t material = 0;
        RenderCommand::Type type = RenderCommand::Type::Unknown;
        bool skipBatching = false;
        /// A triangles command of one quad in the quad batch's index pattern (0 1 2 3 2 1).
        bool quadPattern = false;
        /// Every vertex has the colour (0, 0, 0, 0), as a node faded out has: with source-over blending
        /// and a program that scales by the vertex colour it draws nothing (Renderer::drawsNothing).
        bool clearColours = false;
    };

    /// The five lists, in the order they are drawn.
    enum class Group : int {
        NegativeOrder = 0,
        Opaque3D = 1,
        Transparent3D = 2,
        ZeroOrder = 3,
        PositiveOrder = 4,
        Count = 5,
    };

    /// Order below 0 or above 0 by sign; otherwise (0, or not a number) 2D, 3D transparent or 3D opaque.
    /// Within a list, commands keep the order they came in until sort(). Not owned.
    void push_back(RenderCommand* command);
    /// The same for an entry the renderer filled in.
    void push_back(const Entry& entry) { listFor(entry.command).push_back(entry); }
    /// The list push_back puts a command in.
    std::vector<Entry>& listFor(const RenderCommand* command);

    /// Transparent 3D far to near (greater depth first); negative and positive lists by global order,
    /// smallest first. The other lists keep the scene-graph order. Not stable.
    void sort();

    /// Empties the five lists; their storage stays for the next frame.
    void clear();

    const std::vector<Entry>& getSubQueue(Group group) const { return _commands[int(group)]; }
    size_t getSubQueueSize(Group group) const { return _commands[int(group)].size(); }
    /// Commands in all five lists.
    size_t size() const;

    /// Reads whether GL_CULL_FACE and GL_DEPTH_TEST are enabled and the depth write mask.
    void saveRenderState();
    /// Puts the three back as saved and records them in the default state block.
    void restoreRenderState();

    /// Whether the renderer is drawing this queue now (a group command must not draw it again inside).
    bool isVisiting() const { return _isVisiting; }
    void setVisiting(bool isVisiting) { _isVisiting = isVisiting; }

private:
    std::vector<Entry> _commands[int(Group::Count)];
    bool _isCullEnabled = false;
    bool _isDepthEnabled = false;
    GLboolean _isDepthWrite = GL_FALSE;
    bool _isVisiting = false;
};

/// Sort predicate of the order lists: a before b when its global order is smaller.
bool compareRenderCommand(const RenderCommand* a, const RenderCommand* b);
/// Sort predicate of the transparent 3D list: a before b when it lies farther from the camera.
bool compareRenderCommand3D(const RenderCommand* a, const RenderCommand* b);

// Inline: the renderer pushes every queued sprite through here.
inline std::vector<RenderQueue::Entry>& RenderQueue::listFor(const RenderCommand* command) {
    const float z = command->getGlobalOrder();
    Group group;
    if (z < 0.0f) {
        group = Group::NegativeOrder;
    } else if (z > 0.0f) {
        group = Group::PositiveOrder;
    } else if (!command->is3D()) {
        group = Group::ZeroOrder;
    } else if (command->isTransparent()) {
        group = Group::Transparent3D;
    } else {
        group = Group::Opaque3D;
    }
    return _commands[int(group)];
}

} // namespace tessel
