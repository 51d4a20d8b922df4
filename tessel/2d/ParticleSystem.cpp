/*
 * Simulates a particle emitter: it loads settings, creates particles over time and moves them on
 * each update. Initialisation runs from file to dictionary to allocation, then the settings are
 * copied in, and the texture follows them because it can alter the blend function. update drives
 * the rest: it works out how many particles are due, has addParticles append them, removes expired
 * ones, advances motion, colour and size, and then calls updateParticleQuads. Particles in use
 * fill the indices 0 to _particleCount - 1 of _particleData without gaps, and both emission and
 * removal depend on that.
 */
#include "2d/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "2d/ParticleSettings.h"
#include "base/Director.h"
#include "base/Log.h"
#include "base/Macros.h"
#include "math/MathBase.h"
#include "platform/FileUtils.h"
#include "platform/Image.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"

namespace tessel {

namespace {

// Below this length a position counts as the emitter's centre: normalising it would overflow.
constexpr float kMinRadialLength = 2e-37f;

// The emitter's inline generator: a 32-bit LCG whose low 15 bits become the mantissa of a float in
// [2, 4), so one draw is a multiply, an add and a subtract. R lies in [-1, 1) in steps of 2^-14.
struct Lcg {
    uint32_t seed;
    float next() {
        seed = seed * 134775813u + 1u;
        // 0x40000000 is the bit pattern of 2.0f, and the shift puts the 15 random bits at the top
        // of the mantissa. Low bits of 0 give 2.0 and so -1; 0x4000 gives 3.0 and so 0; 0x7FFF
        // gives about 3.99994 and so just under 1.
        const uint32_t bits = 0x40000000u | ((seed & 0x7FFFu) << 8);
        float f;
        std::memcpy(&f, &bits, sizeof(f));
        return f - 3.0f;
    }
};

// A texture name from the file moved into the plist's folder: a bare name gets the folder in front, a
// name in another folder has its folder replaced.
std::string textureNameInDirectory(const std::string& name, const std::string& directory) {
    // The directory has to end in a slash, since the name is joined to it directly. With fx/, both
    // fire.png and img/fire.png become fx/fire.png.
    if (directory.empty()) {
        return name;
    }
    const size_t slash = name.rfind('/');
    if (slash == std::string::npos) {
        return directory + name;
    }
    const std::string nameDirectory = name.substr(0, slash + 1);
    return nameDirectory == directory ? name : directory + name.substr(slash + 1);
}

// The cache key of an embedded texture without a plist: a hash of the data itself, so that different
// images never share one texture.
std::string embeddedTextureKey(const std::string& data) {
    uint64_t hash = 1469598103934665603ull; // FNV-1a 64
    for (unsigned char c : data) {
        hash = (hash ^ c) * 1099511628211ull;
    }
    char text[48];
    std::snprintf(text, sizeof(text), "/ts_particle_image_%016llx", static_cast<unsigned long long>(hash));
    return text;
}

} // namespace

ParticleSystem::ParticleSystem() = default;

ParticleSystem::~ParticleSystem() {
    _particleData.release();
    TS_SAFE_RELEASE_NULL(_texture);
}

bool ParticleSystem::init() {
    return initWithTotalParticles(150);
}

// Allocates the arrays, dropping their earlier contents, and sets blending, position type and mode
// to defaults. Values from a dictionary must therefore be applied after this call, as
// initWithDictionary does.
bool ParticleSystem::initWithTotalParticles(int numberOfParticles) {
    TS_FAIL_IF(numberOfParticles < 1 || numberOfParticles > ParticleSettings::kMaxTotalParticles, false,
               "particle: %d particles asked for, outside 1..%d", numberOfParticles,
               ParticleSettings::kMaxTotalParticles);
    _totalParticles = numberOfParticles;
    TS_FAIL_IF(!_particleData.init(numberOfParticles), false, "particle: no memory for %d particles",
               numberOfParticles);
    _allocatedParticles = numberOfParticles;
    _isActive = true;
    _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    _positionType = PositionType::Free;
    _emitterMode = Mode::Gravity;
    _isAutoRemoveOnFinish = false;
    return true;
}

// A missing file is logged but does not return at once: the empty dictionary has no maxParticles,
// which reads as 0 and makes ParticleSettings::read refuse it. _plistFile must be set before the
// dictionary is processed, because initTexture builds a cache key from it.
bool ParticleSystem::initWithFile(const std::string& plistFile) {
    FileUtils* files = FileUtils::getInstance();
    _plistFile = files->fullPathForFilename(plistFile);
    const ValueMap dictionary = _plistFile.empty() ? ValueMap() : files->getValueMapFromFile(_plistFile);
    if (dictionary.empty()) {
        log("particle: '%s' is missing or holds no dictionary", plistFile.c_str());
    }
    const size_t slash = plistFile.rfind('/');
    const std::string directory = slash == std::string::npos ? std::string() : plistFile.substr(0, slash + 1);
    return initWithDictionary(dictionary, directory);
}

bool ParticleSystem::initWithDictionary(const ValueMap& dictionary) {
    return initWithDictionary(dictionary, "");
}

bool ParticleSystem::initWithDictionary(const ValueMap& dictionary, const std::string& directory) {
    ParticleSettings s;
    if (!ParticleSettings::read(dictionary, &s)) {
        return false;
    }
    // Through the virtual slot, so the drawing subclass allocates its quads too.
    if (!initWithTotalParticles(s.totalParticles)) {
        return false;
    }
    _configName = s.configName;
    _angle = s.angle;
    _angleVar = s.angleVar;
    _duration = s.duration;
    _blendFunc = s.blendFunc;
    _startColor = s.startColor;
    _startColorVar = s.startColorVar;
    _endColor = s.endColor;
    _endColorVar = s.endColorVar;
    _startSize = s.startSize;
    _startSizeVar = s.startSizeVar;
    _endSize = s.endSize;
    _endSizeVar = s.endSizeVar;
    setPositionVec(s.sourcePosition);
    _posVar = s.positionVar;
    _startSpin = s.startSpin;
    _startSpinVar = s.startSpinVar;
    _endSpin = s.endSpin;
    _endSpinVar = s.endSpinVar;
    _emitterMode = Mode(s.emitterMode);
    _modeA.gravity = s.gravity;
    _modeA.speed = s.speed;
    _modeA.speedVar = s.speedVar;
    _modeA.radialAccel = s.radialAccel;
    _modeA.radialAccelVar = s.radialAccelVar;
    _modeA.tangentialAccel = s.tangentialAccel;
    _modeA.tangentialAccelVar = s.tangentialAccelVar;
    _modeA.rotationIsDir = s.rotationIsDir;
    _modeB.startRadius = s.startRadius;
    _modeB.startRadiusVar = s.startRadiusVar;
    _modeB.endRadius = s.endRadius;
    _modeB.endRadiusVar = s.endRadiusVar;
    _modeB.rotatePerSecond = s.rotatePerSecond;
    _modeB.rotatePerSecondVar = s.rotatePerSecondVar;
    _life = s.life;
    _lifeVar = s.lifeVar;
    _emissionRate = emissionRateFor(_totalParticles);
    // Comes after _blendFunc is assigned, because setTexture may replace it to suit the texture's
    // alpha.
    if (!initTexture(s, directory)) {
        return false;
    }
    _yCoordFlipped = s.yCoordFlipped;
    return true;
}

// Tries the named texture first and falls back to the embedded image. Having neither is accepted
// and leaves the current texture alone; false comes only from embedded data that cannot be decoded
// or uploaded.
bool ParticleSystem::initTexture(const ParticleSettings& s, const std::string& directory) {
    _opacityModifyRGB = false;
    std::string textureName = textureNameInDirectory(s.textureFileName, directory);
    FileUtils* files = FileUtils::getInstance();
    if (!directory.empty() && files != nullptr && textureName.compare(0, directory.size(), directory) == 0) {
        // Empty, logged there, when a link beside the list leads out of the root the list lies in.
        textureName = files->fullPathFromRelativeFile(textureName.substr(directory.size()), directory);
    }
    TextureCache* cache = _director != nullptr ? _director->getTextureCache() : nullptr;
    if (!textureName.empty() && cache != nullptr) {
        const bool notify = files->isPopupNotify();
        files->setPopupNotify(false);
        Texture2D* texture = cache->addImage(textureName);
        files->setPopupNotify(notify);
        if (texture != nullptr) {
            setTexture(texture);
            return true;
        }
    }
    if (!s.hasTextureImageData || s.textureImageData.empty()) {
        return true;
    }
    Image* image = ParticleSettings::decodeEmbeddedImage(s.textureImageData);
    if (image == nullptr) {
        return false;
    }
    // Keyed by where the image comes from, so that two files (or two dictionaries) never share one.
    const std::string key =
        _plistFile.empty() ? embeddedTextureKey(s.textureImageData) : _plistFile + "#" + textureName;
    Texture2D* texture = cache != nullptr ? cache->addImage(image, key) : nullptr;
    image->release();
    TS_FAIL_IF(texture == nullptr, false, "particle: the embedded image of '%s' could not be uploaded",
               _plistFile.c_str());
    setTexture(texture);
    return true;
}

// The rate at which births balance deaths in a full system: 200 particles living 2 seconds need
// 100 a second. A life of 0 or less gives 0, which makes update skip emission.
float ParticleSystem::emissionRateFor(int totalParticles) const {
    return _life > 0.0f ? float(totalParticles) / _life : 0.0f;
}

// --- Emission --------------------------------------------------------------------------------------------

Vec2 ParticleSystem::emitterReferencePoint() const {
    // addParticles stores this point with each new particle. Free takes the node's origin in world
    // space, Relative the node's own position, and Grouped zero.
    switch (_positionType) {
    case PositionType::Free:
        return convertToWorldSpace(Vec2::ZERO);
    case PositionType::Relative:
        return _position;
    case PositionType::Grouped:
    default:
        return Vec2::ZERO;
    }
}

// Appends up to count particles behind those in use, limited by the room left in both the
// configured total and the allocated arrays. Attributes are filled one array at a time from a
// single random sequence, so reordering the passes changes the values a given seed produces.
void ParticleSystem::addParticles(int count) {
    count = std::min(count, _totalParticles - _particleCount);
    count = std::min(count, _allocatedParticles - _particleCount);
    if (count <= 0) {
        return;
    }
    Lcg random{uint32_t(std::rand())};
    const int start = _particleCount;
    const int end = start + count;
    _particleCount = end;
    ParticleData& p = _particleData;

    // Lifetimes must be settled first, because the rates of change further down divide by them. A
    // negative draw becomes 0.
    for (int i = start; i < end; ++i) {
        p.timeToLive[i] = std::max(0.0f, _life + _lifeVar * random.next());
    }
    // Positions are offsets around zero; the emitter's own place is kept apart in startPosX and
    // startPosY.
    for (int i = start; i < end; ++i) {
        p.posx[i] = _posVar.x * random.next();
    }
    for (int i = start; i < end; ++i) {
        p.posy[i] = _posVar.y * random.next();
    }
    auto clamped = [&random](float base, float variance) {
        return std::clamp(base + variance * random.next(), 0.0f, 1.0f);
    };
    for (int i = start; i < end; ++i) {
        p.colorR[i] = clamped(_startColor.r, _startColorVar.r);
    }
    for (int i = start; i < end; ++i) {
        p.colorG[i] = clamped(_startColor.g, _startColorVar.g);
    }
    for (int i = start; i < end; ++i) {
        p.colorB[i] = clamped(_startColor.b, _startColorVar.b);
    }
    for (int i = start; i < end; ++i) {
        p.colorA[i] = clamped(_startColor.a, _startColorVar.a);
    }
    // The delta arrays first hold the end colour itself, and the passes below turn it into a rate.
    // Red going from 1 to 0 over 2 seconds becomes -0.5 per second.
    for (int i = start; i < end; ++i) {
        p.deltaColorR[i] = clamped(_endColor.r, _endColorVar.r);
    }
    for (int i = start; i < end; ++i) {
        p.deltaColorG[i] = clamped(_endColor.g, _endColorVar.g);
    }
    for (int i = start; i < end; ++i) {
        p.deltaColorB[i] = clamped(_endColor.b, _endColorVar.b);
    }
    for (int i = start; i < end; ++i) {
        p.deltaColorA[i] = clamped(_endColor.a, _endColorVar.a);
    }
    // A particle born with no time to live dies in this frame's update: it changes by nothing rather
    // than by a division by zero.
    auto perSecond = [&p](int i, float change) {
        return p.timeToLive[i] > 0.0f ? change / p.timeToLive[i] : 0.0f;
    };
    for (int i = start; i < end; ++i) {
        p.deltaColorR[i] = perSecond(i, p.deltaColorR[i] - p.colorR[i]);
    }
    for (int i = start; i < end; ++i) {
        p.deltaColorG[i] = perSecond(i, p.deltaColorG[i] - p.colorG[i]);
    }
    for (int i = start; i < end; ++i) {
        p.deltaColorB[i] = perSecond(i, p.deltaColorB[i] - p.colorB[i]);
    }
    for (int i = start; i < end; ++i) {
        p.deltaColorA[i] = perSecond(i, p.deltaColorA[i] - p.colorA[i]);
    }
    for (int i = start; i < end; ++i) {
        p.size[i] = std::max(0.0f, _startSize + _startSizeVar * random.next());
    }
    // This special value keeps the size as it was at birth, so no end size is drawn.
    if (_endSize == kStartSizeEqualToEndSize) {
        for (int i = start; i < end; ++i) {
            p.deltaSize[i] = 0.0f;
        }
    } else {
        for (int i = start; i < end; ++i) {
            const float endSize = std::max(0.0f, _endSize + _endSizeVar * random.next());
            p.deltaSize[i] = perSecond(i, endSize - p.size[i]);
        }
    }
    for (int i = start; i < end; ++i) {
        p.rotation[i] = _startSpin + _startSpinVar * random.next();
    }
    for (int i = start; i < end; ++i) {
        const float endSpin = _endSpin + _endSpinVar * random.next();
        p.deltaRotation[i] = perSecond(i, endSpin - p.rotation[i]);
    }
    const Vec2 origin = emitterReferencePoint();
    for (int i = start; i < end; ++i) {
        p.startPosX[i] = origin.x;
        p.startPosY[i] = origin.y;
    }

    // Only the arrays of the current mode are filled, and those of the other keep undefined or
    // stale contents. _emitterMode must therefore not change while particles are alive, since
    // update picks its arrays by the same field.
    if (_emitterMode == Mode::Radius) {
        for (int i = start; i < end; ++i) {
            p.modeB.radius[i] = _modeB.startRadius + _modeB.startRadiusVar * random.next();
        }
        for (int i = start; i < end; ++i) {
            p.modeB.angle[i] = (_angle + _angleVar * random.next()) * kDegreesToRadians;
        }
        for (int i = start; i < end; ++i) {
            p.modeB.degreesPerSecond[i] =
                (_modeB.rotatePerSecond + _modeB.rotatePerSecondVar * random.next()) * kDegreesToRadians;
        }
        if (_modeB.endRadius == kStartRadiusEqualToEndRadius) {
            for (int i = start; i < end; ++i) {
                p.modeB.deltaRadius[i] = 0.0f;
            }
        } else {
            for (int i = start; i < end; ++i) {
                const float endRadius = _modeB.endRadius + _modeB.endRadiusVar * random.next();
                p.modeB.deltaRadius[i] = perSecond(i, endRadius - p.modeB.radius[i]);
            }
        }
    } else {
        for (int i = start; i < end; ++i) {
            p.modeA.radialAccel[i] = _modeA.radialAccel + _modeA.radialAccelVar * random.next();
        }
        for (int i = start; i < end; ++i) {
            p.modeA.tangentialAccel[i] = _modeA.tangentialAccel + _modeA.tangentialAccelVar * random.next();
        }
        for (int i = start; i < end; ++i) {
            // Angle and speed become a velocity: 90 degrees at speed 100 gives about (0, 100).
            const float a = (_angle + _angleVar * random.next()) * kDegreesToRadians;
            const float s = _modeA.speed + _modeA.speedVar * random.next();
            p.modeA.dirX[i] = std::cos(a) * s;
            p.modeA.dirY[i] = std::sin(a) * s;
            if (_modeA.rotationIsDir) {
                // Replaces the random start rotation with the direction of travel, negated, so a
                // heading of 90 degrees is stored as -90. deltaRotation, computed earlier, still
                // applies.
                p.rotation[i] = -std::atan2(p.modeA.dirY[i], p.modeA.dirX[i]) * kRadiansToDegrees;
            }
        }
    }
}

// Particles are not dropped at once: left without time, they are cleared by the next update. As
// update emits before it clears, a full system starts refilling one update later.
void ParticleSystem::resetSystem() {
    _isActive = true;
    _elapsed = 0.0f;
    for (int i = 0; i < _particleCount; ++i) {
        _particleData.timeToLive[i] = 0.0f;
    }
}

// Ends emission only; particles already born live on in update. Clearing the counter keeps unspent
// time from turning into particles after a restart.
void ParticleSystem::stopSystem() {
    _isActive = false;
    _elapsed = _duration;
    _emitCounter = 0.0f;
}

// --- Update ----------------------------------------------------------------------------------------------

void ParticleSystem::onEnter() {
    Node::onEnter();
    scheduleUpdateWithPriority(1);
}

void ParticleSystem::onExit() {
    unscheduleUpdate();
    Node::onExit();
}

void ParticleSystem::updateWithNoTime() {
    update(0.0f);
}

void ParticleSystem::update(float dt) {
    if (_isActive && _emissionRate != 0.0f) {
        // Seconds per particle. At 100 a second, a step of 0.025 s on an empty counter owes 2.5
        // particles: 2 are emitted and 0.005 s stays for the next update.
        const float rate = 1.0f / _emissionRate;
        // Time is not saved up while the system is full, so room that opens later is not filled by
        // a burst.
        if (_particleCount < _totalParticles) {
            _emitCounter = std::max(0.0f, _emitCounter + dt);
        }
        // Limited to the free room while still a float, so that the cast to int cannot receive a
        // value beyond its range.
        const float owed = std::min(float(_totalParticles - _particleCount), _emitCounter / rate);
        const int emitCount = owed > 0.0f ? int(owed) : 0;
        addParticles(emitCount);
        _emitCounter -= rate * float(emitCount);
        _elapsed = std::max(0.0f, _elapsed + dt);
        // Checked after emission, so the step that passes the duration still emits its share.
        if (_duration != kDurationInfinity && _duration < _elapsed) {
            stopSystem();
        }
    }

    ParticleData& p = _particleData;
    for (int i = 0; i < _particleCount; ++i) {
        p.timeToLive[i] -= dt;
    }
    for (int i = 0; i < _particleCount; ++i) {
        if (p.timeToLive[i] > 0.0f) {
            continue;
        }
        // Trims dead particles off the end first, so the one copied into slot i is alive and i
        // needs no second look. With lifetimes 1, 0, 2, 0, at i = 1 the last is trimmed, the 2
        // moves into slot 1 and the count ends at 2. If everything behind i is dead, the count
        // ends at i. The order of particles is not preserved.
        while (_particleCount - 1 > i && p.timeToLive[_particleCount - 1] <= 0.0f) {
            --_particleCount;
        }
        p.copyParticle(i, _particleCount - 1);
        --_particleCount;
        if (_particleCount == 0 && _isAutoRemoveOnFinish) {
            unscheduleUpdate();
            // The parent may hold the last reference; the autorelease pool keeps this system alive
            // until the frame ends, past this update and the scheduler's walk that called it.
            retain();
            removeFromParentAndCleanup(true);
            autorelease();
            return;
        }
    }

    const float yFlip = float(_yCoordFlipped);
    if (_emitterMode == Mode::Gravity) {
        for (int i = 0; i < _particleCount; ++i) {
            const float x = p.posx[i];
            const float y = p.posy[i];
            float radialX = 0.0f;
            float radialY = 0.0f;
            if (x != 0.0f || y != 0.0f) {
                const float length = std::sqrt(x * x + y * y);
                // Squares of tiny offsets can underflow and make the length 0, so this test also
                // prevents a division by zero. Such particles, like those exactly at the centre,
                // get no radial or tangential pull.
                if (length >= kMinRadialLength) {
                    radialX = x / length;
                    radialY = y / length;
                }
            }
            // The radial direction turned a quarter counterclockwise. At (3, 4) the radial is
            // (0.6, 0.8) and the tangential (-0.8, 0.6).
            const float tangentialX = -radialY;
            const float tangentialY = radialX;
            const float radial = p.modeA.radialAccel[i];
            const float tangential = p.modeA.tangentialAccel[i];
            // Velocity is advanced before position, so the position step below already uses the
            // new velocity.
            p.modeA.dirX[i] += (radialX * radial + tangentialX * tangential + _modeA.gravity.x) * dt;
            p.modeA.dirY[i] += (radialY * radial + tangentialY * tangential + _modeA.gravity.y) * dt;
            // The flip factor scales both axes here, whereas radius mode applies it to y alone.
            p.posx[i] += p.modeA.dirX[i] * dt * yFlip;
            p.posy[i] += p.modeA.dirY[i] * dt * yFlip;
        }
    } else {
        // Position is not accumulated in this mode but rebuilt from angle and radius, so both must
        // advance first. Angle 0 with radius 10 lies at (-10, 0).
        for (int i = 0; i < _particleCount; ++i) {
            p.modeB.angle[i] += p.modeB.degreesPerSecond[i] * dt;
        }
        for (int i = 0; i < _particleCount; ++i) {
            p.modeB.radius[i] += p.modeB.deltaRadius[i] * dt;
        }
        for (int i = 0; i < _particleCount; ++i) {
            p.posx[i] = -std::cos(p.modeB.angle[i]) * p.modeB.radius[i];
            p.posy[i] = -std::sin(p.modeB.angle[i]) * p.modeB.radius[i] * yFlip;
        }
    }
    for (int i = 0; i < _particleCount; ++i) {
        p.colorR[i] += p.deltaColorR[i] * dt;
        p.colorG[i] += p.deltaColorG[i] * dt;
        p.colorB[i] += p.deltaColorB[i] * dt;
        p.colorA[i] += p.deltaColorA[i] * dt;
        // Size is held at 0 or above, while colours are not clamped again after birth.
        p.size[i] = std::max(0.0f, p.size[i] + p.deltaSize[i] * dt);
        p.rotation[i] += p.deltaRotation[i] * dt;
    }

    updateParticleQuads();
    // An invisible system goes on simulating; only postStep is left out.
    if (_visible) {
        postStep();
    }
}

// --- Texture and blending --------------------------------------------------------------------------------

void ParticleSystem::setTexture(Texture2D* texture) {
    if (texture == _texture) {
        return;
    }
    // Retained before the old one is released, so that a new texture kept alive only through the
    // old one survives.
    TS_SAFE_RETAIN(texture);
    TS_SAFE_RELEASE(_texture);
    _texture = texture;
    updateBlendFunc();
}

void ParticleSystem::setBlendFunc(const BlendFunc& blendFunc) {
    if (blendFunc == _blendFunc) {
        return;
    }
    _blendFunc = blendFunc;
    updateBlendFunc();
}

// Fits premultiplied alpha blending to the texture and leaves other blend functions alone. A
// premultiplied texture keeps it and sets _opacityModifyRGB; any other texture switches blending
// to the non-premultiplied form. Without a texture nothing changes, and setTexture calls this
// again once there is one.
void ParticleSystem::updateBlendFunc() {
    if (_texture == nullptr) {
        return;
    }
    _opacityModifyRGB = false;
    if (_blendFunc == BlendFunc::ALPHA_PREMULTIPLIED) {
        if (_texture->hasPremultipliedAlpha()) {
            _opacityModifyRGB = true;
        } else {
            _blendFunc = BlendFunc::ALPHA_NON_PREMULTIPLIED;
        }
    }
}

bool ParticleSystem::isBlendAdditive() const {
    return _blendFunc == BlendFunc::ADDITIVE;
}

void ParticleSystem::setBlendAdditive(bool additive) {
    if (additive) {
        _blendFunc = BlendFunc::ADDITIVE;
    } else if (_texture != nullptr && !_texture->hasPremultipliedAlpha()) {
        _blendFunc = BlendFunc::ALPHA_NON_PREMULTIPLIED;
    } else {
        // Also chosen while there is no texture; setTexture then corrects it if the texture's
        // alpha is not premultiplied.
        _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    }
}

} // namespace tessel
