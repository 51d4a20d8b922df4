/*
 * A single front for background music and sound effects that passes its calls to the audio
 * manager, the sound engine and a buffer manager. These are gathered in a backend built by the
 * first call that needs it. File names are resolved to full paths first; effects then go from path
 * to buffer id to a source of group 0. Music goes by path straight to the audio manager.
 */
#include "audio/SimpleAudioEngine.h"

#include <algorithm>

#include "audio/RSAudioManager.h"
#include "audio/RSBufferManager.h"
#include "audio/RSLongAudioSource.h"
#include "audio/RSSoundEngine.h"
#include "base/Log.h"
#include "base/ResourceMisses.h"
#include "platform/FileUtils.h"

namespace Resonar {

namespace {
SimpleAudioEngine* s_simpleAudioEngine = nullptr;
// The engine starts with its sources all in group 0, so effects can draw on the whole table unless
// the groups are redefined.
constexpr int kEffectsSourceGroup = 0;
} // namespace

// Members are initialised in the order they are declared: the manager first, then the engine taken
// from it, then the buffer manager built on that engine. Reordering the fields would hand on
// pointers not yet set.
struct SimpleAudioEngine::Backend {
    Backend()
        : audioManager(RSAudioManager::sharedManager()), soundEngine(audioManager->getSoundEngine()),
          bufferManager(soundEngine) {}

    RSAudioManager* audioManager;
    RSSoundEngine* soundEngine;
    RSBufferManager bufferManager;
    // The last values passed on from here, compared in setMute and setEnabled to skip repeated
    // calls.
    bool mute = false;
    bool enabled = true;
};

SimpleAudioEngine* SimpleAudioEngine::getInstance() {
    if (s_simpleAudioEngine == nullptr) {
        s_simpleAudioEngine = new SimpleAudioEngine();
    }
    return s_simpleAudioEngine;
}

// The backend goes first because its buffer manager was built on the sound engine obtained from
// the audio manager, which is ended after it. A later getInstance starts afresh.
void SimpleAudioEngine::end() {
    delete s_simpleAudioEngine;
    s_simpleAudioEngine = nullptr;
    RSAudioManager::end();
}

// Defaulted here, where Backend is a complete type and can be deleted.
SimpleAudioEngine::~SimpleAudioEngine() = default;

SimpleAudioEngine::Backend& SimpleAudioEngine::backend() {
    if (!_backend) {
        _backend = std::make_unique<Backend>();
    }
    return *_backend;
}

// Without file utilities the path counts as not found. An empty path comes back empty with no log
// line.
std::string SimpleAudioEngine::fullPath(const std::string& filePath) {
    tessel::FileUtils* fileUtils = tessel::FileUtils::getInstance();
    const std::string full = fileUtils ? fileUtils->fullPathForFilename(filePath) : std::string();
    if (full.empty()) {
        // Heard by nobody on a silent machine, so said here, once per sound, whatever the device.
        if (!filePath.empty() && tessel::ResourceMisses::note(tessel::ResourceKind::Sound, filePath)) {
            tessel::log("audio: no sound file '%s'", filePath.c_str());
        }
        // Passed on as it is, so that the failure names the file.
        return filePath;
    }
    return full;
}

void SimpleAudioEngine::preloadBackgroundMusic(const std::string& filePath) {
    backend().audioManager->preloadBackgroundMusic(fullPath(filePath));
}

void SimpleAudioEngine::playBackgroundMusic(const std::string& filePath, bool loop) {
    backend().audioManager->playBackgroundMusic(fullPath(filePath), loop);
}

void SimpleAudioEngine::stopBackgroundMusic() {
    backend().audioManager->stopBackgroundMusic();
}

void SimpleAudioEngine::pauseBackgroundMusic() {
    backend().audioManager->pauseBackgroundMusic();
}

void SimpleAudioEngine::resumeBackgroundMusic() {
    backend().audioManager->resumeBackgroundMusic();
}

void SimpleAudioEngine::rewindBackgroundMusic() {
    backend().audioManager->rewindBackgroundMusic();
}

bool SimpleAudioEngine::willPlayBackgroundMusic() {
    return backend().audioManager->willPlayBackgroundMusic();
}

bool SimpleAudioEngine::isBackgroundMusicPlaying() {
    return backend().audioManager->isBackgroundMusicPlaying();
}

float SimpleAudioEngine::getBackgroundMusicVolume() {
    return backend().audioManager->getBackgroundMusic()->getVolume();
}

void SimpleAudioEngine::setBackgroundMusicVolume(float volume) {
    // Out-of-range volumes are pulled to the nearest end: 1.5 becomes 1 and -0.2 becomes 0.
    backend().audioManager->getBackgroundMusic()->setVolume(std::clamp(volume, 0.0f, 1.0f));
}

float SimpleAudioEngine::getEffectsVolume() {
    return backend().soundEngine->getMasterGain();
}

void SimpleAudioEngine::setEffectsVolume(float volume) {
    backend().soundEngine->setMasterGain(std::clamp(volume, 0.0f, 1.0f));
}

// The value returned is the name of the source playing the effect, not the buffer id; it is what
// pauseEffect, resumeEffect and stopEffect take.
uint32_t SimpleAudioEngine::playEffect(const std::string& filePath, bool loop, float pitch, float pan,
                                       float gain) {
    Backend& audio = backend();
    const int soundId = audio.bufferManager.bufferForFile(fullPath(filePath), true);
    // A negative id means there is no buffer to play, so the caller gets the same answer as from a
    // muted engine.
    if (soundId < 0) {
        return kSoundMuted;
    }
    return audio.soundEngine->playSound(soundId, kEffectsSourceGroup, pitch, pan, gain, loop);
}

void SimpleAudioEngine::pauseEffect(uint32_t soundId) {
    backend().soundEngine->pauseSound(soundId);
}

void SimpleAudioEngine::pauseAllEffects() {
    backend().soundEngine->pauseAllSounds();
}

void SimpleAudioEngine::resumeEffect(uint32_t soundId) {
    backend().soundEngine->resumeSound(soundId);
}

void SimpleAudioEngine::resumeAllEffects() {
    backend().soundEngine->resumeAllSounds();
}

void SimpleAudioEngine::stopEffect(uint32_t soundId) {
    backend().soundEngine->stopSound(soundId);
}

void SimpleAudioEngine::stopAllEffects() {
    backend().soundEngine->stopAllSounds();
}

void SimpleAudioEngine::preloadEffect(const std::string& filePath) {
    backend().bufferManager.bufferForFile(fullPath(filePath), true);
}

void SimpleAudioEngine::unloadEffect(const std::string& filePath) {
    // Resolved in the same way as on loading, so both calls hand the buffer manager the same path
    // for a file.
    backend().bufferManager.releaseBufferForFile(fullPath(filePath));
}

RSSoundSource* SimpleAudioEngine::soundSourceForFile(const std::string& filePath) {
    Backend& audio = backend();
    const int soundId = audio.bufferManager.bufferForFile(fullPath(filePath), true);
    if (soundId < 0) {
        return nullptr;
    }
    // Can still be null with a valid id, for instance when the group has no source to give. Until
    // the handle is destroyed its source is kept out of playEffect.
    return audio.soundEngine->soundSourceForSound(soundId, kEffectsSourceGroup);
}

bool SimpleAudioEngine::isMute() {
    return backend().mute;
}

void SimpleAudioEngine::setMute(bool mute) {
    Backend& audio = backend();
    // Compared with the flag kept here, not with the audio manager's state: setMute(false) on a
    // new backend passes nothing on.
    if (mute != audio.mute) {
        audio.mute = mute;
        audio.audioManager->setMute(mute);
    }
}

bool SimpleAudioEngine::isEnabled() {
    return backend().enabled;
}

void SimpleAudioEngine::setEnabled(bool enabled) {
    Backend& audio = backend();
    if (enabled != audio.enabled) {
        audio.enabled = enabled;
        audio.audioManager->setEnabled(enabled);
    }
}

} // namespace Resonar
