// Creates the audio manager on a thread of its own.
#pragma once

#include <thread>

namespace Resonar {

class RSAsynchInitialiser {
public:
    RSAsynchInitialiser() = default;
    /// Joins the thread.
    ~RSAsynchInitialiser();
    RSAsynchInitialiser(const RSAsynchInitialiser&) = delete;
    RSAsynchInitialiser& operator=(const RSAsynchInitialiser&) = delete;

    /// Starts the thread, which calls RSAudioManager::sharedManager.
    void start();
    void join();

private:
    std::thread _thread;
};

} // namespace Resonar
