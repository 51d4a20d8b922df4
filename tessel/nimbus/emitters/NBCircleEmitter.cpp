/*
 * Places each particle on a circle and, with auto direction, sends it outwards from there. The
 * angle is either drawn at random or carried from particle to particle in _circleAngle, which a
 * start resets. initParticlePosition leaves the cosine and sine of that angle in _x and _z, and
 * initParticleDirection reads them, so the position must be set first for the same particle.
 */
#include "nimbus/emitters/NBCircleEmitter.h"

#include <cmath>
#include <new>

#include "base/RandomHelper.h"
#include "nimbus/core/NBParticleSystem3D.h"
#include "nimbus/core/NBVectorUtil.h"

namespace tessel {

namespace {

constexpr double kCircleFullTurn = 6.283185307179586;

/// A double in [0, 2 pi) from two draws of the engine's Mersenne-Twister, the first the low word.
double randomTurn() {
    // The two draws are separate statements because the order of calls inside one expression is
    // not fixed. A high word of 2^31 with a low word of 0 gives 0.5, half a turn.
    std::mt19937& engine = RandomHelper::getEngine();
    const double low = engine();
    const double high = engine();
    return (low + high * 0x1p32) * 0x1p-64 * kCircleFullTurn;
}

/// The rotation turning `from` onto `to`, both unit vectors.
Quaternion rotationBetween(const Vec3& from, const Vec3& to) {
    const float d = from.dot(to);
    if (d >= 1.0f) {
        return Quaternion::identity();
    }
    // For opposite vectors s nears zero and the cross product vanishes, so the formula below would
    // have no usable axis.
    if (d < 1e-6f - 1.0f) {
        return Quaternion(Vec3(1.0f, 0.0f, 0.0f), static_cast<float>(kCircleFullTurn / 2));
    }
    // s is twice the cosine of half the angle, which gives the half-angle quaternion without
    // trigonometric calls. From (0, 1, 0) to (1, 0, 0), d = 0 and s = 1.414, giving (0, 0, -0.707,
    // 0.707), a quarter turn about -z. A zero `to` leaves only the w part, which normalises to the
    // identity.
    const float s = std::sqrt((1.0f + d) * 2.0f);
    Vec3 c;
    Vec3::cross(from, to, &c);
    Quaternion q(c.x / s, c.y / s, c.z / s, s * 0.5f);
    q.normalize();
    return q;
}

} // namespace

NBCircleEmitter* NBCircleEmitter::create() {
    auto* emitter = new (std::nothrow) NBCircleEmitter();
    if (emitter) {
        emitter->autorelease();
    }
    return emitter;
}

NBCircleEmitter::~NBCircleEmitter() = default;

void NBCircleEmitter::notifyStart() {
    NBEmitter::notifyStart();
    _circleAngle = _initialCircleAngle;
}

NBEmitter* NBCircleEmitter::clone() {
    NBCircleEmitter* copy = create();
    if (copy) {
        copyAttributesTo(copy);
    }
    return copy;
}

void NBCircleEmitter::copyAttributesTo(NBEmitter* emitter) {
    NBEmitter::copyAttributesTo(emitter);
    auto* circle = dynamic_cast<NBCircleEmitter*>(emitter);
    if (circle == nullptr) {
        return;
    }
    circle->_radius = _radius;
    // The running angle is copied as well, so a stepping copy carries on from where the source
    // stands until its next start.
    circle->_circleAngle = _circleAngle;
    circle->_initialCircleAngle = _initialCircleAngle;
    circle->_step = _step;
    circle->_emitRandom = _emitRandom;
    circle->_normal = _normal;
    circle->_orientation = _orientation;
}

void NBCircleEmitter::initParticlePosition(NBParticle3D* particle) {
    float angle = 0.0f;
    if (_emitRandom) {
        angle = static_cast<float>(randomTurn());
    } else {
        // The step is added before use: from angle 0 with step 0.1 the first particle sits at 0.1
        // radians.
        angle = _circleAngle + _step;
        if (static_cast<double>(angle) > kCircleFullTurn) {
            angle = static_cast<float>(angle - kCircleFullTurn);
        }
        _circleAngle = angle;
    }
    _x = std::cos(angle);
    _z = std::sin(angle);
    NBParticleSystem3D* technique = getTechnique();
    Quaternion turn = technique ? technique->getDerivedOrientation() : Quaternion::identity();
    turn.multiply(_orientation);
    const Vec3& s = _emitterScale;
    // The x and z scales apply separately, so unequal ones stretch the circle into an ellipse. The
    // y scale has no part, as the circle is flat before it is turned.
    const Vec3 offset(_radius * _x * s.x, 0.0f, _radius * _z * s.z);
    particle->position = getDerivedPosition() + NBVectorUtil::rotate(turn, offset);
    particle->initialPosition = particle->position;
}

void NBCircleEmitter::initParticleDirection(NBParticle3D* particle) {
    if (!_autoDirection) {
        NBEmitter::initParticleDirection(particle);
        return;
    }
    const float angle = generateAngle();
    const Vec3 outwards = NBVectorUtil::rotate(_orientation, Vec3(_x, 0.0f, _z));
    if (angle == 0.0f) {
        particle->direction = outwards;
        return;
    }
    particle->direction = NBVectorUtil::randomDeviant(outwards, _upVector, angle);
    particle->initialDirection = particle->direction;
}

void NBCircleEmitter::setCircleAngle(float angle) {
    _circleAngle = angle;
    _initialCircleAngle = angle;
}

void NBCircleEmitter::setNormal(const Vec3& normal) {
    _orientation = rotationBetween(Vec3(0.0f, 1.0f, 0.0f), normal.getNormalized());
    // Kept as given, not normalised, so getNormal returns the value that was set.
    _normal = normal;
}

} // namespace tessel
