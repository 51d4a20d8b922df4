// A command standing for a render queue of its own: the node that owns it pushes the id on the
// renderer's group stack while its children queue their commands, and the renderer draws that queue
// where the group command falls in the frame.
#pragma once

#include "renderer/RenderCommand.h"

namespace tessel {

class GroupCommandManager;
class Renderer;

class GroupCommand : public RenderCommand {
public:
    /// Takes a queue id from the director's renderer; with no renderer yet the id is 0 (logged): the
    /// children's commands then land in queue 0 and are drawn in its order.
    GroupCommand();
    /// Takes a queue id from the given renderer (null behaves as above).
    explicit GroupCommand(Renderer* renderer);
    /// Gives the id back.
    ~GroupCommand() override;

    GroupCommand(const GroupCommand&) = delete;
    GroupCommand& operator=(const GroupCommand&) = delete;

    /// Stores the global order and takes an id again (normally the same one).
    void init(float globalOrder);

    /// The render queue this command draws.
    int getRenderQueueID() const { return _renderQueueID; }

private:
    GroupCommandManager* _manager = nullptr;
    int _renderQueueID = 0;
};

} // namespace tessel
