// Which thread is the engine's main thread, for the debug checks of main-thread-only entry points.
#pragma once

#include "base/Macros.h"

namespace tessel {

/// True on the thread that started the process (the one that ran the engine's static initialisers),
/// which runs the director, the scene graph, the renderer and every GL call. Any thread may ask.
bool isMainThread();

} // namespace tessel

// Asserts (in builds with asserts) that a main-thread-only entry point is called on the main thread.
#define TS_ASSERT_MAIN_THREAD()                                                                              \
    TS_ASSERT(::tessel::isMainThread(), "%s called off the main thread: only the main thread may use it",    \
              __func__)
