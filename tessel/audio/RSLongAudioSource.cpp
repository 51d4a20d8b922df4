/*
 * Wraps one streaming player and keeps volume, mute, loop count and the pause and stop flags
 * outside it, so that they outlive a change of file. load replaces the player and then applies the
 * stored settings to it; the controls update the flags first and reach the player if there is one.
 * The player reports back through its delegate calls, which are passed on or used to restart play
 * after an interruption.
 */
#include "audio/RSLongAudioSource.h"

#include "audio/RSAudioManager.h"
#include "audio/RSLongAudioSourceDelegate.h"
#include "audio/RSSoundEngine.h"
#include "audio/RSUtilities.h"
#include "base/Macros.h"

namespace Resonar {

RSLongAudioSource* RSLongAudioSource::create(RSSoundEngine* engine) {
    auto* source = new RSLongAudioSource(engine);
    source->autorelease();
    return source;
}

RSLongAudioSource::RSLongAudioSource(RSSoundEngine* engine) : _engine(engine) {
    TS_SAFE_RETAIN(_engine);
}

RSLongAudioSource::~RSLongAudioSource() {
    // The player first: it streams on the engine's output.
    _player.reset();
    TS_SAFE_RELEASE(_engine);
}

void RSLongAudioSource::load(const std::string& filePath) {
    if (_state == 1 && filePath == _filePath) {
        pause();
        rewind();
    } else {
        // The old player goes before the new one is opened, so a failed open leaves none rather
        // than the previous file still playing.
        _player.reset();
        _filePath = filePath;
        _player = RSAudioPlayer::create(_engine, RSUtilities::fullPathFromRelativePath(filePath));
        if (_player) {
            _player->prepareToPlay();
            _player->setDelegate(this);
            // The delegate is told before the settings below are applied, so a volume or loop
            // count it sets on this source in the callback still reaches the new player.
            if (_delegate != nullptr) {
                _delegate->rsAudioSourceFileDidChange(this);
            }
        }
    }
    if (_player) {
        _player->setVolume(_mute ? 0.0f : _volume);
        _player->setNumberOfLoops(_numberOfLoops);
    }
    // Set even when no player could be opened; the methods that use the player therefore test
    // _player as well.
    _state = 1;
}

void RSLongAudioSource::play() {
    if (!_enabled) {
        return;
    }
    _paused = false;
    _stopped = false;
    _systemPaused = false;
    if (_player) {
        _player->play();
    }
}

void RSLongAudioSource::stop() {
    _paused = false;
    // Blocks resume() until play() or rewind() clears it.
    _stopped = true;
    if (_player) {
        _player->stop();
    }
}

void RSLongAudioSource::pause() {
    _paused = true;
    if (_player) {
        _player->pause();
    }
}

void RSLongAudioSource::rewind() {
    _paused = false;
    _stopped = false;
    if (_player) {
        // Seeking to 0 also restarts the player's loop count, so the file gets its full number of
        // passes again.
        _player->setCurrentTime(0.0);
        _player->play();
    }
}

void RSLongAudioSource::resume() {
    if (_stopped) {
        return;
    }
    _paused = false;
    if (_player) {
        _player->play();
    }
}

bool RSLongAudioSource::isPlaying() const {
    return _state == 1 && _player && _player->isPlaying();
}

void RSLongAudioSource::setVolume(float volume) {
    _volume = volume;
    // While muted the value is just stored: setting 0.5 leaves the player at 0, and setMute(false)
    // later sends it the 0.5.
    if (_state == 1 && !_mute && _player) {
        _player->setVolume(volume);
    }
}

void RSLongAudioSource::setNumberOfLoops(int64_t loops) {
    _numberOfLoops = loops;
    if (_player) {
        _player->setNumberOfLoops(loops);
    }
}

void RSLongAudioSource::setMute(bool mute) {
    if (mute == _mute) {
        return;
    }
    _mute = mute;
    if (_player) {
        _player->setVolume(mute ? 0.0f : _volume);
    }
}

void RSLongAudioSource::setEnabled(bool enabled) {
    if (enabled == _enabled) {
        return;
    }
    _enabled = enabled;
    if (!enabled && _player) {
        // Halted before the seek so that it does not play on from the start. The paused and
        // stopped flags stay as they were.
        _player->stop();
        _player->setCurrentTime(0.0);
    }
}

void RSLongAudioSource::audioPlayerDidFinishPlaying(RSAudioPlayer*, bool) {
    if (_delegate != nullptr) {
        _delegate->rsAudioSourceDidFinishPlaying(this);
    }
}

void RSLongAudioSource::audioPlayerBeginInterruption(RSAudioPlayer*) {}

void RSLongAudioSource::audioPlayerEndInterruption(RSAudioPlayer*) {
    RSAudioManager* manager = RSAudioManager::getInstanceIfCreated();
    // Background music restarts only if the manager agrees; without a manager, or for other
    // sources, play continues regardless.
    if (_backgroundMusic && manager != nullptr && !manager->willPlayBackgroundMusic()) {
        return;
    }
    if (_player) {
        _player->play();
    }
}

} // namespace Resonar
