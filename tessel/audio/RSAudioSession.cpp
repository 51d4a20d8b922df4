/*
 * Keeps the category, the active flag and the interruption state, and passes interruptions on to
 * registered observers. The _interrupted flag makes begin and end alternate: a repeated begin, or
 * an end with none under way, returns before anyone is told. Observers are raw pointers, held once
 * each however often they are added.
 */
#include "audio/RSAudioSession.h"

#include <algorithm>

namespace Resonar {

RSAudioSession* RSAudioSession::getInstance() {
    static RSAudioSession s_session;
    return &s_session;
}

bool RSAudioSession::setCategory(const std::string& category) {
    _category = category;
    return true;
}

bool RSAudioSession::setActive(bool active) {
    _active = active;
    return true;
}

void RSAudioSession::addObserver(Observer* observer) {
    if (observer != nullptr &&
        std::find(_observers.begin(), _observers.end(), observer) == _observers.end()) {
        _observers.push_back(observer);
    }
}

void RSAudioSession::removeObserver(Observer* observer) {
    std::erase(_observers, observer);
}

void RSAudioSession::beginInterruption() {
    if (_interrupted) {
        return;
    }
    _interrupted = true;
    // A copy: an observer may remove itself.
    const std::vector<Observer*> observers = _observers;
    for (Observer* observer : observers) {
        // An earlier callback in this pass may have removed this observer, and its owner may then
        // have destroyed it. The copy still holds the pointer, so the live list decides.
        if (std::find(_observers.begin(), _observers.end(), observer) != _observers.end()) {
            observer->beginInterruption();
        }
    }
}

void RSAudioSession::endInterruption() {
    if (!_interrupted) {
        return;
    }
    _interrupted = false;
    const std::vector<Observer*> observers = _observers;
    for (Observer* observer : observers) {
        if (std::find(_observers.begin(), _observers.end(), observer) != _observers.end()) {
            observer->endInterruption();
        }
    }
}

} // namespace Resonar
