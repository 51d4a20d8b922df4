/*
 * Emits particles at listed offsets, either at random entries or one after another. In list order
 * _nextIndex ties the steps together: the count is capped by the entries after it, each placed
 * particle moves it on by one, and a start sets it back to 0.
 */
#include "nimbus/emitters/NBPositionEmitter.h"

#include <algorithm>
#include <new>

#include "nimbus/core/NBRandom.h"

namespace tessel {

NBPositionEmitter* NBPositionEmitter::create() {
    auto* emitter = new (std::nothrow) NBPositionEmitter();
    if (emitter) {
        emitter->autorelease();
    }
    return emitter;
}

NBPositionEmitter::~NBPositionEmitter() = default;

void NBPositionEmitter::notifyStart() {
    NBEmitter::notifyStart();
    _nextIndex = 0;
}

unsigned int NBPositionEmitter::calculateRequestedParticles(float deltaTime) {
    if (_positionList.empty()) {
        return 0;
    }
    const unsigned int requested = NBEmitter::calculateRequestedParticles(deltaTime);
    if (_randomPosition) {
        return requested;
    }
    const size_t size = _positionList.size();
    // This also keeps the unsigned subtraction below from wrapping if a shorter list was copied in
    // while the index was further on.
    if (_nextIndex >= size) {
        return 0;
    }
    // With 5 entries, _nextIndex 3 and 4 particles asked for by the base, 2 entries are left and
    // the result is 2.
    const size_t left = size - _nextIndex;
    return static_cast<uint16_t>(std::min<size_t>(requested, left));
}

NBEmitter* NBPositionEmitter::clone() {
    NBPositionEmitter* copy = create();
    if (copy) {
        copyAttributesTo(copy);
    }
    return copy;
}

void NBPositionEmitter::copyAttributesTo(NBEmitter* emitter) {
    NBEmitter::copyAttributesTo(emitter);
    auto* positions = dynamic_cast<NBPositionEmitter*>(emitter);
    if (positions == nullptr) {
        return;
    }
    // The index is not copied, so a fresh clone begins at its first entry.
    positions->_randomPosition = _randomPosition;
    positions->_positionList = _positionList;
}

void NBPositionEmitter::initParticlePosition(NBParticle3D* particle) {
    const size_t size = _positionList.size();
    if (size == 0) {
        return;
    }
    const Vec3& s = _emitterScale;
    const auto place = [&](const Vec3& entry) {
        particle->position = getDerivedPosition() + Vec3(s.x * entry.x, s.y * entry.y, s.z * entry.z);
    };
    if (_randomPosition) {
        // r times n, capped at the last entry, so that every entry is as likely as the others.
        const auto drawn =
            static_cast<size_t>(static_cast<float>(nbRandUnitRandom()) * static_cast<float>(size));
        // With 4 entries a draw of 0.6 gives 2.4 and so index 2; a draw that comes to 4 is held at
        // index 3, the last valid one.
        place(_positionList[std::min(drawn, size - 1)]);
    } else if (_nextIndex < size) {
        place(_positionList[_nextIndex]);
        ++_nextIndex;
    }
    particle->initialPosition = particle->position;
}

} // namespace tessel
