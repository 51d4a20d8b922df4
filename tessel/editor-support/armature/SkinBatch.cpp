/*
 * Gathers skins into runs of equal material. After begin, add writes each quad behind the last
 * one, and flush turns the open run into a command over its slice of the array. A draw has to end
 * with a flush, since add queues a run just when the material changes.
 */
#include "editor-support/armature/SkinBatch.h"

#include "editor-support/armature/Skin.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"

namespace mosaic {

namespace {

bool sameMaterial(const Skin* a, const Skin* b) {
    return a->getTexture() == b->getTexture() && a->getBlendFunc() == b->getBlendFunc() &&
           a->getGLProgramState() == b->getGLProgramState() && a->getGlobalZOrder() == b->getGlobalZOrder();
}

} // namespace

void SkinBatch::begin(size_t maxSkins, const tessel::Mat4& modelView, uint32_t flags) {
    // Growth happens before the draw's first quad: commands hold pointers into the array, so it
    // must not move while runs are being queued.
    if (maxSkins > _quads.size()) {
        _retiredQuads = std::move(_quads);
        _quads = std::vector<tessel::TexturedQuad>(maxSkins);
    }
    _quadCount = 0;
    _usedCommands = 0;
    _runStart = 0;
    _runOpen = false;
    _runSkin = nullptr;
    _modelView = modelView;
    _flags = flags;
}

void SkinBatch::add(tessel::Renderer* renderer, const Skin* skin) {
    if (skin->getTexture() == nullptr || _quadCount == _quads.size()) {
        return;
    }
    if (_runOpen && !sameMaterial(_runSkin, skin)) {
        // Has to precede the new quad, or the old run would count it as its own.
        flush(renderer);
    }
    if (!_runOpen) {
        _runOpen = true;
        _runStart = _quadCount;
        _runSkin = skin;
    }
    skin->writeArmatureQuad(&_quads[_quadCount++]);
}

void SkinBatch::flush(tessel::Renderer* renderer) {
    if (!_runOpen) {
        return;
    }
    _runOpen = false;
    if (_usedCommands == _commands.size()) {
        _commands.push_back(std::make_unique<tessel::QuadCommand>());
    }
    tessel::QuadCommand* command = _commands[_usedCommands++].get();
    // A run that began at quad 3 with _quadCount now 5 covers quads 3 and 4.
    command->init(_runSkin->getGlobalZOrder(), _runSkin->getTexture()->getName(),
                  _runSkin->getGLProgramState(), _runSkin->getBlendFunc(), &_quads[_runStart],
                  int64_t(_quadCount - _runStart), _modelView, _flags);
    renderer->addCommand(command);
}

} // namespace mosaic
