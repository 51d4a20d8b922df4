#include "renderer/GLProgramStateCache.h"

#include <new>

#include "renderer/GLProgramState.h"

namespace tessel {

namespace {

GLProgramStateCache* s_instance = nullptr;

} // namespace

GLProgramStateCache* GLProgramStateCache::getInstance() {
    if (s_instance == nullptr) {
        s_instance = new GLProgramStateCache();
    }
    return s_instance;
}

void GLProgramStateCache::destroyInstance() {
    delete s_instance;
    s_instance = nullptr;
}

GLProgramStateCache::~GLProgramStateCache() {
    removeAllGLProgramState();
}

GLProgramState* GLProgramStateCache::getGLProgramState(GLProgram* program) {
    if (program == nullptr) {
        return nullptr;
    }
    auto it = _states.find(program);
    if (it != _states.end()) {
        return it->second;
    }
    // Not autoreleased: the creation reference becomes the cache's.
    auto* state = new (std::nothrow) GLProgramState();
    if (state == nullptr) {
        return nullptr;
    }
    state->init(program);
    _states.emplace(program, state);
    return state;
}

void GLProgramStateCache::removeAllGLProgramState() {
    for (auto& [program, state] : _states) {
        state->release();
    }
    _states.clear();
}

} // namespace tessel
