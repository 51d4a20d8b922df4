// One long sound file (background music) played through a streaming player, with loops, volume, mute,
// enable and pause flags of its own.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "audio/RSAudioInterruptTarget.h"
#include "audio/RSAudioPlayer.h"

namespace Resonar {

class RSLongAudioSourceDelegate;
class RSSoundEngine;

class RSLongAudioSource : public RSAudioInterruptTarget, public RSAudioPlayer::Delegate {
public:
    /// A new autoreleased source with nothing loaded that will play on the engine's output (retained).
    static RSLongAudioSource* create(RSSoundEngine* engine);
    /// The same, holding one reference for the caller (for threads without an autorelease pool).
    explicit RSLongAudioSource(RSSoundEngine* engine);
    ~RSLongAudioSource() override;

    /// The same file again: pauses and rewinds (which plays from the start). Another file: replaces the
    /// player (relative paths through the file utilities); a file that cannot be opened leaves no player,
    /// and the controls then do nothing. Either way the player gets the stored volume (0 while muted) and
    /// loop count, and the source counts as loaded.
    void load(const std::string& filePath);

    /// Only when enabled; clears paused, stopped and paused-by-system.
    void play();
    /// Sets stopped, clears paused; the position is kept.
    void stop();
    /// Sets paused.
    void pause();
    /// Clears paused and stopped; plays from the start.
    void rewind();
    /// Nothing when stopped; else clears paused and plays.
    void resume();
    /// False when nothing is loaded.
    bool isPlaying() const;

    float getVolume() const { return _volume; }
    /// Stored, and set on the player while loaded and not muted.
    void setVolume(float volume);
    int64_t getNumberOfLoops() const { return _numberOfLoops; }
    /// -1 loops for ever; 0 plays once.
    void setNumberOfLoops(int64_t loops);

    bool isMute() const override { return _mute; }
    /// Muting sets the player's volume to 0; unmuting restores the stored volume.
    void setMute(bool mute) override;
    bool isEnabled() const override { return _enabled; }
    /// Disabling pauses and moves the player back to the start without playing.
    void setEnabled(bool enabled) override;

    /// Not retained.
    RSLongAudioSourceDelegate* getDelegate() const { return _delegate; }
    void setDelegate(RSLongAudioSourceDelegate* delegate) { _delegate = delegate; }
    bool isBackgroundMusic() const { return _backgroundMusic; }
    void setBackgroundMusic(bool backgroundMusic) { _backgroundMusic = backgroundMusic; }
    bool isPaused() const { return _paused; }
    bool isStopped() const { return _stopped; }
    bool isPausedBySystem() const { return _systemPaused; }
    void setPausedBySystem(bool paused) { _systemPaused = paused; }
    /// Whether a file was ever loaded.
    bool isLoaded() const { return _state == 1; }

    /// The player, or null when nothing could be opened.
    RSAudioPlayer* getAudioSourcePlayer() const { return _player.get(); }
    /// The path as given to load.
    const std::string& getAudioSourceFilePath() const { return _filePath; }

    // RSAudioPlayer::Delegate
    void audioPlayerDidFinishPlaying(RSAudioPlayer* player, bool successfully) override;
    void audioPlayerBeginInterruption(RSAudioPlayer* player) override;
    void audioPlayerEndInterruption(RSAudioPlayer* player) override;

private:
    RSSoundEngine* _engine;
    std::unique_ptr<RSAudioPlayer> _player;
    std::string _filePath;
    int64_t _numberOfLoops = 0;
    float _volume = 1.0f;
    RSLongAudioSourceDelegate* _delegate = nullptr;
    bool _mute = false;
    bool _enabled = true;
    bool _backgroundMusic = false;
    bool _paused = false;
    bool _stopped = false;
    bool _systemPaused = false;
    int _state = 0;
};

} // namespace Resonar
