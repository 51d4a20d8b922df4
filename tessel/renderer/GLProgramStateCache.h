// One shared program state per program: what nodes get when they are given a program by name or by
// pointer, so a value set through one of them is seen by all of them.
#pragma once

#include <cstddef>
#include <unordered_map>

namespace tessel {

class GLProgram;
class GLProgramState;

class GLProgramStateCache {
public:
    /// The cache, made on the first call. Main thread; no lock.
    static GLProgramStateCache* getInstance();
    /// Releases every cached state and deletes the cache; the director's reset calls it.
    static void destroyInstance();

    ~GLProgramStateCache();

    /// The program's shared state, made and initialised on the first request; owned by the cache (not
    /// autoreleased). Null for a null program or when allocation fails.
    GLProgramState* getGLProgramState(GLProgram* program);

    /// Releases every state and empties the cache.
    void removeAllGLProgramState();

    size_t getGLProgramStateCount() const { return _states.size(); }

private:
    GLProgramStateCache() = default;

    std::unordered_map<GLProgram*, GLProgramState*> _states;
};

} // namespace tessel
