#pragma once

namespace tessel {

/// The engine's pool of worker task queues. This game never creates one (all engine work runs on the
/// main thread, the texture loader and the HTTP worker), so only its shutdown exists, for the director.
class AsyncTaskPool {
public:
    /// Stops and frees the pool when one exists; with none, nothing happens.
    static void destroyInstance();

private:
    AsyncTaskPool() = delete;
};

} // namespace tessel
