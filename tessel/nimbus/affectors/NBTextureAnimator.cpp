/*
 * Walks particles through texture cells on one of two clocks. With a shared step, the pass before
 * the particles decides once per frame whether they all move on. Without one, each particle gets a
 * step from its life at emission and counts its own time. Both paths end in the same advance,
 * which picks the next cell by animation type.
 */
#include "nimbus/affectors/NBTextureAnimator.h"

#include <new>

#include "base/RandomHelper.h"
#include "nimbus/core/NBParticle3D.h"

namespace tessel {

NBTextureAnimator* NBTextureAnimator::create() {
    auto* affector = new (std::nothrow) NBTextureAnimator();
    if (affector) {
        affector->autorelease();
    }
    return affector;
}

NBTextureAnimator::~NBTextureAnimator() = default;

uint16_t NBTextureAnimator::randomCell() const {
    // The low 32 bits of the engine's output become a fraction of 1. Adding 0.999 gives the last
    // cell nearly a full share: for cells 2 to 5 the span is 3.999, so 0.5 gives 3.9995, cut to
    // cell 3.
    const double unit = static_cast<double>(RandomHelper::getEngine()() & 0xffffffffu) * 0x1p-32;
    const float start = _textureCoordsStart;
    const float span = static_cast<float>(endInUse()) + 0.999f - start;
    return static_cast<uint16_t>(start + span * static_cast<float>(unit));
}

void NBTextureAnimator::initParticleForEmission(NBParticle3D* particle) {
    particle->textureCoordsCurrent = _textureStartRandom ? randomCell() : _textureCoordsStart;
    if (_timeStepSet) {
        return;
    }
    // The end in use is not below the start, so the span is at least 0 and both divisors at least
    // 1.
    const int span = static_cast<int>(endInUse()) - static_cast<int>(_textureCoordsStart);
    switch (_textureAnimationType) {
    case kUpDown:
        // Up and back over cells 0 to 3 shows 0, 1, 2, 3, 2, 1, 0: seven stops, 2 x 3 + 1, so a
        // life of 7 seconds gives each one second.
        particle->textureAnimationTimeStep = particle->timeToLive / static_cast<float>(2 * span + 1);
        break;
    case kRandom:
        // The step is the whole life, so the first cell is held for about that long.
        particle->textureAnimationTimeStep = particle->timeToLive;
        break;
    default:
        particle->textureAnimationTimeStep = particle->timeToLive / static_cast<float>(span + 1);
        break;
    }
}

void NBTextureAnimator::preUpdateAffector(float deltaTime) {
    if (!_timeStepSet) {
        return;
    }
    _nextIndexDue = false;
    _timeStepCount += deltaTime;
    // Subtracting keeps the remainder: frames of 0.04 against a step of 0.1 tick on the third, at
    // 0.12, and carry 0.02 over. One frame ticks at most once, however long it is.
    if (_timeStepCount > _timeStep) {
        _timeStepCount -= _timeStep;
        _nextIndexDue = true;
    }
}

void NBTextureAnimator::updateParticle(NBParticle3D* particle, float deltaTime) {
    if (_timeStepSet) {
        if (_nextIndexDue) {
            advance(particle);
        }
        return;
    }
    particle->textureAnimationTimeStepCount += deltaTime;
    if (particle->textureAnimationTimeStepCount > particle->textureAnimationTimeStep) {
        particle->textureAnimationTimeStepCount -= particle->textureAnimationTimeStep;
        advance(particle);
    }
}

void NBTextureAnimator::advance(NBParticle3D* particle) const {
    const uint16_t start = _textureCoordsStart;
    const uint16_t end = endInUse();
    uint16_t& cell = particle->textureCoordsCurrent;
    switch (_textureAnimationType) {
    case kUpDown:
        // One cell has nowhere to turn to: stepping past it would leave the range.
        if (start == end) {
            cell = start;
        } else if (particle->textureAnimationDirectionUp) {
            if (cell < end) {
                ++cell;
            } else {
                // At the end it turns and moves in the same call, so the last cell is not shown
                // twice.
                --cell;
                particle->textureAnimationDirectionUp = false;
            }
        } else {
            if (cell > start) {
                --cell;
            } else {
                ++cell;
                particle->textureAnimationDirectionUp = true;
            }
        }
        break;
    case kRandom:
        cell = randomCell();
        break;
    default:
        cell = cell < end ? static_cast<uint16_t>(cell + 1) : start;
        break;
    }
}

void NBTextureAnimator::copyAttributesTo(NBAffector* affector) {
    NBAffector::copyAttributesTo(affector);
    auto* target = dynamic_cast<NBTextureAnimator*>(affector);
    if (target == nullptr || target == this) {
        return;
    }
    // Fields are copied directly because the step's setter would also turn the shared clock on.
    // The running count and the due flag stay the target's own.
    target->_timeStep = _timeStep;
    target->_textureStartRandom = _textureStartRandom;
    target->_timeStepSet = _timeStepSet;
    target->_textureAnimationType = _textureAnimationType;
    target->_textureCoordsStart = _textureCoordsStart;
    target->_textureCoordsEnd = _textureCoordsEnd;
}

} // namespace tessel
