// A command that draws with its own GL code: layers, draw nodes, labels, clipping and render-texture
// steps queue one with the function to call.
#pragma once

#include <functional>

#include "renderer/RenderCommand.h"

namespace tessel {

class CustomCommand : public RenderCommand {
public:
    CustomCommand();
    ~CustomCommand() override;

    /// RenderCommand::init.
    void init(float globalOrder, const Mat4& modelView, uint32_t flags);
    /// Stores only the global order: the 3D flag and the depth keep their values.
    void init(float globalOrder);

    /// Calls the function when one is set. A function that draws adds its draw calls and vertices to the
    /// renderer's counts itself.
    void execute();

    /// Called by execute on the main thread, during Renderer::render.
    std::function<void()> func;
};

} // namespace tessel
