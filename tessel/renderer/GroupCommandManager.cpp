/*
 * Keeps freed queue ids on a stack and asks the renderer for a new queue only when the stack is
 * empty.
 */
#include "renderer/GroupCommandManager.h"

#include "renderer/Renderer.h"

namespace tessel {

GroupCommandManager::GroupCommandManager(Renderer* renderer) : _renderer(renderer) {}

GroupCommandManager::~GroupCommandManager() = default;

int GroupCommandManager::getGroupID() {
    if (!_unusedIds.empty()) {
        int id = _unusedIds.back();
        _unusedIds.pop_back();
        return id;
    }
    return _renderer != nullptr ? _renderer->createRenderQueue() : 0;
}

void GroupCommandManager::releaseGroupID(int groupId) {
    // Repeats are not checked, so each id must be given back once.
    if (groupId > 0) {
        _unusedIds.push_back(groupId);
    }
}

} // namespace tessel
