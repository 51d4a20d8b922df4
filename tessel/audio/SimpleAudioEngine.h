// The game's one audio interface: background music and sound effects by file name. Names are resolved
// through the file utilities; music goes to the audio manager, effects to its sound engine through a
// buffer manager. All effects play in source group 0. Main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "audio/RSAudioConfig.h"

namespace Resonar {

class RSAudioManager;
class RSBufferManager;
class RSSoundEngine;
class RSSoundSource;

class SimpleAudioEngine {
public:
    /// The instance, created on first use. Its first forwarding call creates the audio manager (if
    /// there is none yet), which opens the output device.
    static SimpleAudioEngine* getInstance();
    /// Deletes the instance and ends the audio manager; the next getInstance starts afresh.
    static void end();

    virtual void preloadBackgroundMusic(const std::string& filePath);
    /// Loops for ever when loop is set, else plays once.
    virtual void playBackgroundMusic(const std::string& filePath, bool loop);
    /// Loops for ever.
    void playBackgroundMusic(const std::string& filePath) { playBackgroundMusic(filePath, true); }
    virtual void stopBackgroundMusic();
    virtual void pauseBackgroundMusic();
    virtual void resumeBackgroundMusic();
    virtual void rewindBackgroundMusic();
    virtual bool willPlayBackgroundMusic();
    virtual bool isBackgroundMusicPlaying();
    virtual float getBackgroundMusicVolume();
    /// Clamped to 0..1.
    virtual void setBackgroundMusicVolume(float volume);
    virtual float getEffectsVolume();
    /// Clamped to 0..1; the sound engine's master gain.
    virtual void setEffectsVolume(float volume);

    /// Loads the file on its first play (later plays reuse the buffer) and plays it. The effect id (an
    /// OpenAL source name), kSoundMuted when the file cannot be decoded (each later play tries again)
    /// or the engine is off, or kSoundNoSource when no source is free.
    virtual uint32_t playEffect(const std::string& filePath, bool loop = false, float pitch = 1.0f,
                                float pan = 0.0f, float gain = 1.0f);
    virtual void pauseEffect(uint32_t soundId);
    virtual void pauseAllEffects();
    virtual void resumeEffect(uint32_t soundId);
    virtual void resumeAllEffects();
    virtual void stopEffect(uint32_t soundId);
    virtual void stopAllEffects();
    virtual void preloadEffect(const std::string& filePath);
    /// Frees the file's buffer; its sound id goes to the next new file.
    virtual void unloadEffect(const std::string& filePath);

    virtual ~SimpleAudioEngine();

    /// A handle on a source playing nothing yet with the file's buffer attached (see
    /// RSSoundEngine::soundSourceForSound); null when the file cannot be loaded. Autoreleased.
    RSSoundSource* soundSourceForFile(const std::string& filePath);
    /// A change goes to the audio manager, which passes it to the engine and the music.
    bool isMute();
    void setMute(bool mute);
    bool isEnabled();
    void setEnabled(bool enabled);

protected:
    SimpleAudioEngine() = default;

private:
    // The audio side, made by the first call that needs it.
    struct Backend;
    Backend& backend();
    static std::string fullPath(const std::string& filePath);

    std::unique_ptr<Backend> _backend;
};

} // namespace Resonar
