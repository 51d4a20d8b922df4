/*
 * Borrows a render queue id from the renderer's group manager for the life of the command, and
 * holds a reference to the manager so that the id can be given back.
 */
#include "renderer/GroupCommand.h"

#include "base/Director.h"
#include "base/Log.h"
#include "renderer/GroupCommandManager.h"
#include "renderer/Renderer.h"

namespace tessel {

GroupCommand::GroupCommand() : GroupCommand(Director::getInstance()->getRenderer()) {}

GroupCommand::GroupCommand(Renderer* renderer) {
    _type = Type::Group;
    if (renderer == nullptr) {
        log("renderer: group command made with no renderer; its commands go to the main queue");
        return;
    }
    // Retained: a node may outlive the renderer, and its group command then hands its id back here.
    _manager = renderer->getGroupCommandManager();
    _manager->retain();
    _renderQueueID = _manager->getGroupID();
}

GroupCommand::~GroupCommand() {
    if (_manager != nullptr) {
        // The id goes back first, since the release after it may destroy the manager.
        _manager->releaseGroupID(_renderQueueID);
        _manager->release();
    }
}

void GroupCommand::init(float globalOrder) {
    _globalOrder = globalOrder;
    if (_manager != nullptr) {
        // Freed ids are reused last in, first out: giving back 3 and asking again returns 3.
        _manager->releaseGroupID(_renderQueueID);
        _renderQueueID = _manager->getGroupID();
    }
}

} // namespace tessel
