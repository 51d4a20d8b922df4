/*
 * Sorts queued commands and keeps the culling and depth flags the same around a queue's drawing.
 * Commands enter through push_back, sort orders three of the lists, and clear empties them all.
 * saveRenderState must run before restoreRenderState, which writes back the saved fields.
 */
#include "renderer/RenderQueue.h"

#include <algorithm>

#include "platform/GLCheck.h"
#include "renderer/RenderCommand.h"
#include "renderer/RenderState.h"

namespace tessel {

bool compareRenderCommand(const RenderCommand* a, const RenderCommand* b) {
    return a->getGlobalOrder() < b->getGlobalOrder();
}

bool compareRenderCommand3D(const RenderCommand* a, const RenderCommand* b) {
    // Greater than, so depth 20 is drawn before depth 5 and nearer surfaces blend over farther
    // ones. Equal depths give false both ways, as std::sort requires.
    return a->getDepth() > b->getDepth();
}

void RenderQueue::push_back(RenderCommand* command) {
    // Only the command and its type are filled in; firstVertex stays -1, so the entry claims no
    // vertices in the frame array.
    Entry entry;
    entry.command = command;
    entry.type = command->getType();
    push_back(entry);
}

void RenderQueue::sort() {
    auto byOrder = [](const Entry& a, const Entry& b) { return compareRenderCommand(a.command, b.command); };
    auto byDepth = [](const Entry& a, const Entry& b) {
        return compareRenderCommand3D(a.command, b.command);
    };
    auto& transparent = _commands[int(Group::Transparent3D)];
    std::sort(transparent.begin(), transparent.end(), byDepth);
    auto& negative = _commands[int(Group::NegativeOrder)];
    std::sort(negative.begin(), negative.end(), byOrder);
    auto& positive = _commands[int(Group::PositiveOrder)];
    std::sort(positive.begin(), positive.end(), byOrder);
}

void RenderQueue::clear() {
    for (auto& list : _commands) {
        list.clear();
    }
}

size_t RenderQueue::size() const {
    size_t count = 0;
    for (const auto& list : _commands) {
        count += list.size();
    }
    return count;
}

void RenderQueue::saveRenderState() {
    _isDepthEnabled = glIsEnabled(GL_DEPTH_TEST) == GL_TRUE;
    _isCullEnabled = glIsEnabled(GL_CULL_FACE) == GL_TRUE;
    TS_GL_CHECK(glGetBooleanv(GL_DEPTH_WRITEMASK, &_isDepthWrite));
}

void RenderQueue::restoreRenderState() {
    RenderState::StateBlock* mirror = RenderState::getDefaultStateBlock();
    if (_isCullEnabled) {
        TS_GL_CHECK(glEnable(GL_CULL_FACE));
    } else {
        TS_GL_CHECK(glDisable(GL_CULL_FACE));
    }
    if (_isDepthEnabled) {
        TS_GL_CHECK(glEnable(GL_DEPTH_TEST));
    } else {
        TS_GL_CHECK(glDisable(GL_DEPTH_TEST));
    }
    TS_GL_CHECK(glDepthMask(_isDepthWrite));
    // The GL calls above bypass the mirror, so it is told here; otherwise bindNoRestore could skip
    // a call that is needed. These setters make no GL calls.
    if (mirror != nullptr) {
        mirror->setCullFace(_isCullEnabled);
        mirror->setDepthTest(_isDepthEnabled);
        mirror->setDepthWrite(_isDepthWrite == GL_TRUE);
    }
}

} // namespace tessel
