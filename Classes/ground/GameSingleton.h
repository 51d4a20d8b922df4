// The game's one way to keep a process-wide manager: made on first use, and dropped with every other
// one by a single reset, which a new run and every test fixture call, so that no test sees the state a
// previous one left behind. Main thread only.
#pragma once

#include <new>

/// The reset of every game singleton made so far.
class GameSingletons {
public:
    /// Destroys every game singleton that exists, the last made first; the next use makes a fresh one.
    static void resetAll();
    /// Remembers how to destroy a singleton just made, and forgets it once destroyed (called by
    /// GameSingleton itself).
    static void remember(void (*destroy)());
    static void forget(void (*destroy)());
    /// How many singletons exist now.
    static int liveCount();
};

/// Base of a game manager: `class ShopMgr : public GameSingleton<ShopMgr>` gives it getInstance and
/// destroyInstance. T's default constructor may be private when T befriends GameSingleton<T>.
template <class T> class GameSingleton {
public:
    /// The instance, made on first use; null only when its allocation failed (a later call tries again).
    static T* getInstance() {
        if (!s_instance) {
            s_instance = new (std::nothrow) T();
            if (s_instance) {
                GameSingletons::remember(&GameSingleton::destroyInstance);
            }
        }
        return s_instance;
    }
    /// Whether the instance exists now (without making it).
    static bool hasInstance() { return s_instance != nullptr; }
    /// Destroys the instance; the next getInstance makes a fresh one.
    static void destroyInstance() {
        T* instance = s_instance;
        if (instance) {
            s_instance = nullptr;
            GameSingletons::forget(&GameSingleton::destroyInstance);
            delete instance;
        }
    }

protected:
    GameSingleton() = default;
    ~GameSingleton() = default;

private:
    static inline T* s_instance = nullptr;
};
