// A handle on one OpenAL source of the sound engine, for a caller that steers a sound itself. The
// OpenAL calls are in audio/linux/RSSoundSource.cpp.
#pragma once

#include <cstdint>

#include "audio/RSAudioInterruptTarget.h"

namespace Resonar {

class RSSoundEngine;

class RSSoundSource : public RSAudioInterruptTarget {
public:
    /// Made by RSSoundEngine::soundSourceForSound, which locks the source for the handle. The engine is
    /// not retained; when it goes first the handle is cut off and its calls change nothing. Enabled,
    /// unmuted, remembering the source's current gain.
    RSSoundSource(uint32_t sourceId, int sourceIndex, RSSoundEngine* engine);
    /// Tells the engine, which unlocks the source.
    ~RSSoundSource() override;

    // Each getter and setter goes to the OpenAL source and records alGetError as getLastError.
    float getPitch();
    void setPitch(float pitch);
    /// While muted: the gain to come back to.
    float getGain();
    /// While muted only remembered.
    void setGain(float gain);
    /// The x of the source's position: -1 left, 1 right.
    float getPan();
    void setPan(float pan);
    bool isLooping();
    void setLooping(bool looping);
    int getSoundId() const { return _soundId; }
    /// Attaches that sound's buffer (stopping the source first); an id outside the engine's table is
    /// refused and the old sound kept.
    void setSoundId(int soundId);

    bool isMute() const override { return _mute; }
    /// Muting remembers the gain and sets it to 0; unmuting restores it.
    void setMute(bool mute) override;
    bool isEnabled() const override { return _enabled; }
    /// Disabling stops the source; play is refused while disabled.
    void setEnabled(bool enabled) override;

    bool isPlaying();
    /// The engine's duration of the handle's buffer, -1 when it holds nothing.
    float getDurationInSeconds();
    int getLastError() const { return _lastError; }

    /// Each is true when OpenAL reported no error. play is false while disabled; a failed play posts
    /// kRSNBadAlContext when no OpenAL context is current.
    bool play();
    bool stop();
    bool pause();
    bool rewind();

    uint32_t getSourceId() const { return _sourceId; }
    int getSourceIndex() const { return _sourceIndex; }

private:
    friend class RSSoundEngine;

    void recordError();
    // The engine is going: forget it.
    void detachFromEngine() { _engine = nullptr; }

    int _lastError = 0;
    uint32_t _sourceId;
    int _sourceIndex;
    RSSoundEngine* _engine;
    int _soundId = -1;
    float _preMuteGain = 1.0f;
    bool _enabled = true;
    bool _mute = false;
};

} // namespace Resonar
