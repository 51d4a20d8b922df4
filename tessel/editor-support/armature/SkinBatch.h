// The quads of one armature's skins for one draw, gathered into one array and queued as one quad
// command per run of skins that share texture, blend function, program state and global z-order, so
// the renderer walks one command per run instead of one per skin. Runs keep the armature's draw order:
// anything drawn between skins (a child armature, another display) ends the run before it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "math/Mat4.h"
#include "renderer/QuadCommand.h"
#include "renderer/TexturedVertex.h"

namespace tessel {
class Renderer;
}

namespace mosaic {

class Skin;

class SkinBatch {
public:
    /// Starts a draw of at most `maxSkins` skins under `modelView`. The arrays are kept from draw to draw;
    /// when they must grow, the previous ones stay alive until the next growth, since commands queued
    /// earlier in the frame may still point at them.
    void begin(size_t maxSkins, const tessel::Mat4& modelView, uint32_t flags);
    /// Builds the skin's quad in armature space in the array; a skin whose material differs from the
    /// open run's queues that run first. Skins without a texture draw nothing.
    void add(tessel::Renderer* renderer, const Skin* skin);
    /// Queues the open run, if any.
    void flush(tessel::Renderer* renderer);

    /// The commands queued by the last draw (for the tests and the debug view).
    size_t getQueuedCommandCount() const { return _usedCommands; }

private:
    // Sized once to the most skins a draw can hold; _quadCount of them are this draw's.
    std::vector<tessel::TexturedQuad> _quads;
    std::vector<tessel::TexturedQuad> _retiredQuads;
    size_t _quadCount = 0;
    // Owned one by one: queued commands must not move when the list grows.
    std::vector<std::unique_ptr<tessel::QuadCommand>> _commands;
    size_t _usedCommands = 0;
    size_t _runStart = 0;
    bool _runOpen = false;
    const Skin* _runSkin = nullptr;
    tessel::Mat4 _modelView;
    uint32_t _flags = 0;
};

} // namespace mosaic
