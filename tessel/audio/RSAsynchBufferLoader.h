// Loads a list of sound files into the sound engine's buffers on a thread of its own.
#pragma once

#include <atomic>
#include <thread>
#include <vector>

#include "audio/RSBufferLoadRequest.h"

namespace Resonar {

class RSSoundEngine;

class RSAsynchBufferLoader {
public:
    /// The engine is not retained: it joins its loaders before it goes.
    RSAsynchBufferLoader(std::vector<RSBufferLoadRequest> requests, RSSoundEngine* engine);
    /// Joins the thread.
    ~RSAsynchBufferLoader();
    RSAsynchBufferLoader(const RSAsynchBufferLoader&) = delete;
    RSAsynchBufferLoader& operator=(const RSAsynchBufferLoader&) = delete;

    /// Starts the thread that runs main.
    void start();
    /// Waits for the thread to end.
    void join();
    /// Whether main has returned.
    bool isDone() const { return _done.load(); }

    /// Sets the engine's progress to 0, loads each request in order adding 1 / count after each, sets
    /// 1.0 and posts kRSNAsynchLoadComplete (object null) on the calling thread.
    void main();

private:
    std::vector<RSBufferLoadRequest> _requests;
    RSSoundEngine* _engine;
    std::thread _thread;
    std::atomic<bool> _done{false};
};

} // namespace Resonar
