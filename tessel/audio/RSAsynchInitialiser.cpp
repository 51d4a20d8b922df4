/*
 * Runs a call for the shared audio manager on a separate thread, which the destructor waits for.
 */
#include "audio/RSAsynchInitialiser.h"

#include "audio/RSAudioManager.h"

namespace Resonar {

RSAsynchInitialiser::~RSAsynchInitialiser() {
    join();
}

void RSAsynchInitialiser::start() {
    _thread = std::thread([] { RSAudioManager::sharedManager(); });
}

void RSAsynchInitialiser::join() {
    if (_thread.joinable()) {
        _thread.join();
    }
}

} // namespace Resonar
