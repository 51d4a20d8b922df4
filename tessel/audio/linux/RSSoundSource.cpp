// Implements: a handle on one sound-engine source through OpenAL. Not: 3D position beyond the pan.
#include "audio/RSSoundSource.h"

#include <AL/al.h>
#include <AL/alc.h>

#include "audio/RSAudioConfig.h"
#include "audio/RSNotificationCenter.h"
#include "audio/RSSoundEngine.h"

namespace Resonar {

// Starts the remembered gain from what the source reports now, so there is a value to return if
// the engine goes away before any mute.
RSSoundSource::RSSoundSource(uint32_t sourceId, int sourceIndex, RSSoundEngine* engine)
    : _sourceId(sourceId), _sourceIndex(sourceIndex), _engine(engine) {
    _preMuteGain = getGain();
}

RSSoundSource::~RSSoundSource() {
    if (_engine != nullptr) {
        _engine->soundSourceDestroyed(this);
    }
}

// alGetError returns the stored error and clears it, so this has to follow each AL call directly;
// _lastError then describes the latest call, and a success overwrites an earlier failure.
void RSSoundSource::recordError() {
    _lastError = alGetError();
}

// Once the engine is gone its source names may belong to another engine's context: touch nothing.
float RSSoundSource::getPitch() {
    ALfloat pitch = 1.0f;
    if (_engine != nullptr) {
        alGetSourcef(_sourceId, AL_PITCH, &pitch);
        recordError();
    }
    return pitch;
}

void RSSoundSource::setPitch(float pitch) {
    if (_engine != nullptr) {
        alSourcef(_sourceId, AL_PITCH, pitch);
        recordError();
    }
}

float RSSoundSource::getGain() {
    // While muted the AL gain is 0, so callers get the remembered gain, the one that unmuting will
    // restore.
    if (_mute || _engine == nullptr) {
        return _preMuteGain;
    }
    ALfloat gain = _preMuteGain;
    alGetSourcef(_sourceId, AL_GAIN, &gain);
    recordError();
    return gain;
}

void RSSoundSource::setGain(float gain) {
    // While muted the new gain is only remembered. With gain 0.7, then mute, setGain(0.3) and
    // unmute, the source comes back at 0.3 and stays silent until then.
    if (_mute || _engine == nullptr) {
        _preMuteGain = gain;
        return;
    }
    alSourcef(_sourceId, AL_GAIN, gain);
    recordError();
}

float RSSoundSource::getPan() {
    ALfloat x = 0.0f;
    ALfloat y = 0.0f;
    ALfloat z = 0.0f;
    if (_engine != nullptr) {
        alGetSource3f(_sourceId, AL_POSITION, &x, &y, &z);
        recordError();
    }
    return x;
}

// The pan is the x coordinate of the source's position, with y and z held at 0; getPan reads the
// same x back.
void RSSoundSource::setPan(float pan) {
    if (_engine != nullptr) {
        alSource3f(_sourceId, AL_POSITION, pan, 0.0f, 0.0f);
        recordError();
    }
}

bool RSSoundSource::isLooping() {
    ALint looping = AL_FALSE;
    if (_engine != nullptr) {
        alGetSourcei(_sourceId, AL_LOOPING, &looping);
        recordError();
    }
    return looping == AL_TRUE;
}

void RSSoundSource::setLooping(bool looping) {
    if (_engine != nullptr) {
        alSourcei(_sourceId, AL_LOOPING, looping ? AL_TRUE : AL_FALSE);
        recordError();
    }
}

// The id changes only when the engine attached the buffer, so after a failure _soundId still names
// the former sound, and the duration is looked up for that one.
void RSSoundSource::setSoundId(int soundId) {
    if (_engine != nullptr && _engine->attachBufferToSource(_sourceIndex, soundId)) {
        _soundId = soundId;
    }
}

void RSSoundSource::setMute(bool mute) {
    if (mute == _mute) {
        return;
    }
    if (mute) {
        // Must run before _mute is set: once muted, getGain returns _preMuteGain itself and the
        // real gain would be lost.
        _preMuteGain = getGain();
        if (_engine != nullptr) {
            alSourcef(_sourceId, AL_GAIN, 0.0f);
            recordError();
        }
        _mute = true;
    } else {
        // Cleared before setGain, which would otherwise only store the value and leave the source
        // at 0.
        _mute = false;
        setGain(_preMuteGain);
    }
}

// Disabling stops the source and makes play refuse; enabling again only lifts the refusal and does
// not resume the sound.
void RSSoundSource::setEnabled(bool enabled) {
    _enabled = enabled;
    if (!enabled) {
        stop();
    }
}

// A paused source counts as not playing, as does any source once the engine is gone.
bool RSSoundSource::isPlaying() {
    ALint state = AL_STOPPED;
    if (_engine != nullptr) {
        alGetSourcei(_sourceId, AL_SOURCE_STATE, &state);
        recordError();
    }
    return state == AL_PLAYING;
}

float RSSoundSource::getDurationInSeconds() {
    return _engine != nullptr ? _engine->bufferDurationInSeconds(_soundId) : -1.0f;
}

bool RSSoundSource::play() {
    if (!_enabled || _engine == nullptr) {
        return false;
    }
    // OpenAL resumes a paused source here, but starts one that is already playing again from the
    // beginning.
    alSourcePlay(_sourceId);
    recordError();
    // An error with no current context means the context itself is lost, not just this call, so
    // listeners are notified.
    if (_lastError != AL_NO_ERROR && alcGetCurrentContext() == nullptr) {
        RSNotificationCenter::getDefaultCenter()->postNotification(kRSNBadAlContext);
    }
    return _lastError == AL_NO_ERROR;
}

bool RSSoundSource::stop() {
    if (_engine == nullptr) {
        return false;
    }
    alSourceStop(_sourceId);
    recordError();
    return _lastError == AL_NO_ERROR;
}

bool RSSoundSource::pause() {
    if (_engine == nullptr) {
        return false;
    }
    alSourcePause(_sourceId);
    recordError();
    return _lastError == AL_NO_ERROR;
}

// Unlike stop, which leaves the source in AL_STOPPED, this puts it back to AL_INITIAL at the start
// of its sound.
bool RSSoundSource::rewind() {
    if (_engine == nullptr) {
        return false;
    }
    alSourceRewind(_sourceId);
    recordError();
    return _lastError == AL_NO_ERROR;
}

} // namespace Resonar
