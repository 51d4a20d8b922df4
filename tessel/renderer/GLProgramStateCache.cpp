/*
 * Finds or makes program states in two maps with different ownership. A shared state is keyed by
 * its program and keeps its creation reference for the cache, while a fixed-value state is only
 * noted here and removes its own entry through forgetFixedState when it is destroyed. In both maps
 * the state retains its program, so the address used in the key cannot pass to another program
 * while the state lives.
 */
#include "renderer/GLProgramStateCache.h"

#include <new>

#include "renderer/GLProgramState.h"

namespace tessel {

namespace {

GLProgramStateCache* s_programStateCache = nullptr;

} // namespace

GLProgramStateCache* GLProgramStateCache::getInstance() {
    if (s_programStateCache == nullptr) {
        s_programStateCache = new GLProgramStateCache();
    }
    return s_programStateCache;
}

GLProgramStateCache* GLProgramStateCache::getInstanceIfExists() {
    return s_programStateCache;
}

void GLProgramStateCache::destroyInstance() {
    delete s_programStateCache;
    s_programStateCache = nullptr;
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

GLProgramState*
GLProgramStateCache::getFixedGLProgramState(GLProgram* program,
                                            std::initializer_list<std::pair<const char*, Vec4>> values) {
    if (program == nullptr) {
        return nullptr;
    }
    // The key is raw bytes and may contain zeros. With 8-byte pointers, one value named "u_tint"
    // gives 8 + 6 + 1 + 16 = 31 bytes. Order counts: the same values listed in another order make
    // a separate state.
    std::string key(reinterpret_cast<const char*>(&program), sizeof(program));
    for (const auto& [name, value] : values) {
        key.append(name).push_back('\0');
        key.append(reinterpret_cast<const char*>(&value), sizeof(value));
    }
    auto it = _fixedStates.find(key);
    if (it != _fixedStates.end()) {
        return it->second;
    }
    auto* state = new (std::nothrow) GLProgramState();
    if (state == nullptr) {
        return nullptr;
    }
    state->init(program);
    for (const auto& [name, value] : values) {
        state->setUniformVec4(name, value);
    }
    state->_fixedValues = true;
    // Copied before the key is moved into the map, since forgetFixedState needs it to find the
    // entry.
    state->_fixedKey = key;
    state->_inFixedCache = true;
    _fixedStates.emplace(std::move(key), state);
    state->autorelease();
    return state;
}

void GLProgramStateCache::forgetFixedState(GLProgramState* state) {
    auto it = _fixedStates.find(state->_fixedKey);
    // The pointer is compared too, so an entry that holds another state under the same key stays.
    if (it != _fixedStates.end() && it->second == state) {
        _fixedStates.erase(it);
    }
}

void GLProgramStateCache::removeAllGLProgramState() {
    for (auto& [program, state] : _states) {
        state->release();
    }
    _states.clear();
    // Their holders keep them; they are no longer handed out.
    for (auto& [key, state] : _fixedStates) {
        state->_inFixedCache = false;
    }
    _fixedStates.clear();
}

} // namespace tessel
