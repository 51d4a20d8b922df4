/*
 * Hands out small integer ids for sound files and has the engine load or unload the matching
 * buffer. A path enters the map after its load succeeds, so a failed file is tried again on the
 * next request.
 */
#include "audio/RSBufferManager.h"

#include "audio/RSSoundEngine.h"

namespace Resonar {

namespace {
constexpr size_t kInitialBufferCapacity = 64;
}

RSBufferManager::RSBufferManager(RSSoundEngine* engine) : _soundEngine(engine) {
    _loadedBuffers.reserve(kInitialBufferCapacity);
}

int RSBufferManager::bufferForFile(const std::string& filePath, bool create) {
    auto found = _loadedBuffers.find(filePath);
    if (found != _loadedBuffers.end()) {
        return found->second;
    }
    if (!create || _soundEngine == nullptr) {
        return -1;
    }
    int soundId;
    if (!_freedBuffers.empty()) {
        // Last in, first out: after ids 3 and then 5 are released, the next new file gets 5.
        soundId = _freedBuffers.back();
        _freedBuffers.pop_back();
    } else {
        soundId = _nextBufferId++;
    }
    if (!_soundEngine->loadBuffer(soundId, filePath)) {
        _freedBuffers.push_back(soundId);
        return -1;
    }
    _loadedBuffers.emplace(filePath, soundId);
    return soundId;
}

void RSBufferManager::releaseBufferForFile(const std::string& filePath) {
    const int soundId = bufferForFile(filePath, false);
    // Also covers a null engine: nothing can have been loaded then, so the engine call below is
    // not reached.
    if (soundId < 0) {
        return;
    }
    _soundEngine->unloadBuffer(soundId);
    _loadedBuffers.erase(filePath);
    _freedBuffers.push_back(soundId);
}

} // namespace Resonar
