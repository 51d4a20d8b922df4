// One shared program state per program: what nodes get when they are given a program by name or by
// pointer, so a value set through one of them is seen by all of them. Besides, states of fixed vec4
// values: one per program and values, shared by every node that holds it while any does, so that their
// quads can share a draw call.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <unordered_map>
#include <utility>

#include "math/Vec4.h"

namespace tessel {

class GLProgram;
class GLProgramState;

class GLProgramStateCache {
public:
    /// The cache, made on the first call. Main thread; no lock.
    static GLProgramStateCache* getInstance();
    /// The cache, or null when none has been made.
    static GLProgramStateCache* getInstanceIfExists();
    /// Releases every cached state and deletes the cache; the director's reset calls it.
    static void destroyInstance();

    ~GLProgramStateCache();

    /// The program's shared state, made and initialised on the first request; owned by the cache (not
    /// autoreleased). Null for a null program or when allocation fails.
    GLProgramState* getGLProgramState(GLProgram* program);

    /// The state of the program whose user uniforms named in `values` hold those values (the others
    /// zero), never changed after it is made (GLProgramState::hasFixedValues): the one every caller
    /// that retains it shares while it lives, or a new autoreleased one. The cache does not hold it.
    /// Null for a null program.
    GLProgramState* getFixedGLProgramState(GLProgram* program,
                                           std::initializer_list<std::pair<const char*, Vec4>> values);

    /// Releases every state and empties the cache.
    void removeAllGLProgramState();

    size_t getGLProgramStateCount() const { return _states.size(); }
    size_t getFixedGLProgramStateCount() const { return _fixedStates.size(); }

private:
    friend class GLProgramState;
    GLProgramStateCache() = default;
    /// A fixed-value state going away: it is no longer handed out.
    void forgetFixedState(GLProgramState* state);

    std::unordered_map<GLProgram*, GLProgramState*> _states;
    // Keyed by the program's address, then each name and the bytes of its value; not retained.
    std::unordered_map<std::string, GLProgramState*> _fixedStates;
};

} // namespace tessel
