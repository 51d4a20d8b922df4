// One queue of render commands, split by where they fall in the frame: global order below 0, 3D opaque,
// 3D transparent, 2D at order 0, above 0. It also saves the GL flags it found when visited, so drawing
// it leaves culling and depth as they were.
#pragma once

#include <GLES2/gl2.h>

#include <cstddef>
#include <vector>

namespace tessel {

class RenderCommand;

class RenderQueue {
public:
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

    /// Transparent 3D far to near (greater depth first); negative and positive lists by global order,
    /// smallest first. The other lists keep the scene-graph order. Not stable.
    void sort();

    /// Empties the five lists; their storage stays for the next frame.
    void clear();

    const std::vector<RenderCommand*>& getSubQueue(Group group) const { return _commands[int(group)]; }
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
    std::vector<RenderCommand*> _commands[int(Group::Count)];
    bool _isCullEnabled = false;
    bool _isDepthEnabled = false;
    GLboolean _isDepthWrite = GL_FALSE;
    bool _isVisiting = false;
};

/// Sort predicate of the order lists: a before b when its global order is smaller.
bool compareRenderCommand(const RenderCommand* a, const RenderCommand* b);
/// Sort predicate of the transparent 3D list: a before b when it lies farther from the camera.
bool compareRenderCommand3D(const RenderCommand* a, const RenderCommand* b);

} // namespace tessel
